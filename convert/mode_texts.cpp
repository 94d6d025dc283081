/*
 * Fills the places in help and metadata texts that depend on the catalog of modes, so that they
 * follow the catalog when a mode is added or renamed. fillModeTexts() goes through a text line by
 * line: a marker alone in an HTML comment becomes a block of lines, and a marker within a line
 * becomes a word or a list of names. The descriptions it takes are keyed by help page file name,
 * and pageDescription() reads such a description out of a page. An unknown marker, or a missing
 * description that a list needs, throws ModeTextError.
 */
#include "convert/mode_texts.h"

#include <array>
#include <regex>
#include <sstream>
#include <utility>

#include "convert/mode_catalog.h"

namespace varnholt {

namespace {

// The help pages that are no mode's: before the modes in the bar, and after them.
const std::vector<std::pair<std::string, std::string>> kPagesBeforeModes = {
    {"index.htm", "Contents"}};
const std::vector<std::pair<std::string, std::string>> kPagesAfterModes = {
    {"safe_runs.htm", "Safe runs"},
    {"steps_and_presets.htm", "Steps and presets"},
    {"techsupport.htm", "Tech Support"}};

// Changes the ASCII letters only and ignores the locale, so the bytes of other UTF-8 characters
// pass through unharmed.
std::string lowerCase(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// An absent entry and an empty one are treated alike, so no list shows a mode without its text.
// The result refers into the caller's map and is good only as long as that map is.
const std::string& descriptionOf(const ModeRow& row,
                                 const std::map<std::string, std::string>& descriptions)
{
    const auto found = descriptions.find(row.helpPage);
    if (found == descriptions.end() || found->second.empty())
        throw ModeTextError("the help page " + row.helpPage + " of the mode \"" + row.caption +
                            "\" has no <meta name=\"description\" content=\"...\">, which the "
                            "contents page and the metadata list the mode with");
    return found->second;
}

std::string link(const std::string& page, const std::string& caption)
{
    return "<a href=\"" + page + "\">" + caption + "</a>";
}

std::vector<std::string> pagesBar(const std::vector<ModeRow>& catalog)
{
    std::vector<std::string> lines;
    for (const auto& [page, caption] : kPagesBeforeModes)
        lines.push_back(link(page, caption));
    for (const ModeRow& row : catalog)
        lines.push_back(link(row.helpPage, row.caption));
    for (const auto& [page, caption] : kPagesAfterModes)
        lines.push_back(link(page, caption));
    return lines;
}

std::vector<std::string> helpModeList(const std::vector<ModeRow>& catalog,
                                      const std::map<std::string, std::string>& descriptions)
{
    std::vector<std::string> lines;
    for (const ModeRow& row : catalog)
        lines.push_back("<li>" + link(row.helpPage, row.caption) + ": " +
                        descriptionOf(row, descriptions) + "</li>");
    return lines;
}

std::vector<std::string> metainfoModeList(const std::vector<ModeRow>& catalog,
                                          const std::map<std::string, std::string>& descriptions)
{
    std::vector<std::string> lines;
    for (const ModeRow& row : catalog)
        lines.push_back("<li>" + row.caption + ": " + descriptionOf(row, descriptions) + "</li>");
    return lines;
}

// Gives one line of running text in catalog order: "fixed length prefix, character fill addition,
// ...".
std::string modeNames(const std::vector<ModeRow>& catalog)
{
    std::string names;
    for (const ModeRow& row : catalog)
        names += (names.empty() ? "" : ", ") + lowerCase(row.caption);
    return names;
}

} // namespace

// The table starts at zero, so 21 entries reach up to twenty: 7 gives "seven", and 21 gives "21".
std::string countInWords(std::size_t count)
{
    static const std::array<const char*, 21> words = {
        "none",     "one",     "two",     "three",     "four",     "five",     "six",
        "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
        "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
    return count < words.size() ? words[count] : std::to_string(count);
}

// Finds the first tag with name before content, both in double quotes; any other form counts as
// having no description and gives "". The text is returned as written, with entities such as &amp;
// not decoded, so it can go into HTML again.
std::string pageDescription(const std::string& html)
{
    static const std::regex meta(R"re(<meta\s+name="description"\s+content="([^"]*)"\s*/?>)re");
    std::smatch match;
    return std::regex_search(html, match, meta) ? match[1].str() : std::string();
}

std::string fillModeTexts(const std::string& text, const std::vector<ModeRow>& catalog,
                          const std::map<std::string, std::string>& descriptions)
{
    static const std::regex lineMarker(R"re(^(\s*)<!-- @([A-Z_]+)@ -->\s*$)re");
    static const std::regex marker("@([A-Z_]+)@");
    std::istringstream lines(text);
    std::string filled;
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        // This test must come before the search for markers within a line, which would also find
        // @HELP_PAGES@ inside the comment and throw on it. The two sets of names are separate:
        // @MODE_COUNT@ alone in a comment is unknown here, and @HELP_PAGES@ amid other text is
        // unknown below.
        if (std::regex_match(line, match, lineMarker)) {
            const std::string indent = match[1].str();
            const std::string name = match[2].str();
            std::vector<std::string> made;
            if (name == "HELP_PAGES")
                made = pagesBar(catalog);
            else if (name == "HELP_MODE_LIST")
                made = helpModeList(catalog, descriptions);
            else if (name == "METAINFO_MODE_LIST")
                made = metainfoModeList(catalog, descriptions);
            else
                throw ModeTextError("unknown marker @" + name + "@");
            // Each line made gets the marker's own indent, so the block lines up with the HTML
            // around it.
            for (const std::string& madeLine : made)
                filled += indent + madeLine + "\n";
            continue;
        }
        std::string out;
        auto from = line.cbegin();
        // Copies the text between markers and puts the replacement in out, leaving line untouched,
        // as the iterators point into it. Replacements are not searched again. With seven modes,
        // "all @MODE_COUNT@ modes" becomes "all seven modes".
        for (std::sregex_iterator it(line.begin(), line.end(), marker), end; it != end; ++it) {
            const std::string name = (*it)[1].str();
            out.append(from, (*it)[0].first);
            if (name == "MODE_COUNT")
                out += countInWords(catalog.size());
            else if (name == "MODE_NAMES")
                out += modeNames(catalog);
            else
                throw ModeTextError("unknown marker @" + name + "@");
            from = (*it)[0].second;
        }
        // Adds what follows the last marker, or the whole line when it has none.
        out.append(from, line.cend());
        filled += out + "\n";
    }
    return filled;
}

// Wraps each line by itself and never joins two. Words are split at white space, so indents and
// runs of spaces are lost. The width counts bytes: at 10, "one two three" breaks after "one two",
// as 7 + 1 + 5 is 13.
std::string wrapLines(const std::string& text, std::size_t width)
{
    std::istringstream lines(text);
    std::string wrapped;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        std::string current;
        while (words >> word) {
            // The test for an empty line lets a word longer than the width stand on a line of its
            // own, with no blank line before it.
            if (!current.empty() && current.size() + 1 + word.size() > width) {
                wrapped += current + "\n";
                current.clear();
            }
            current += (current.empty() ? "" : " ") + word;
        }
        // Runs for a line without words too, so blank lines between paragraphs stay.
        wrapped += current + "\n";
    }
    return wrapped;
}

} // namespace varnholt
