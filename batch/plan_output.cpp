/*
 * Writes the plan of a run to a stream as a table, as tab-separated values or as JSON, and holds
 * the escaping and the width measure these need. printPlan picks the form. The table is for
 * reading: names are put on one line and padded by the columns they take up on a terminal. The
 * other two are for scripts: text is escaped, and the names after each step are added where step
 * columns are given. Those columns run parallel to the plan's rows, so entry i of one belongs to
 * row i of the other.
 */
#include "batch/plan_output.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "batch/terminal_output.h"
#include "convert/code_points.h"

namespace varnholt::batch {

namespace {

// U+FFFD, which stands for a byte that is not UTF-8.
constexpr char32_t kReplacement = 0xFFFD;
// Used for both the hex names and the JSON escapes; the position of a digit is its value.
constexpr char kHex[] = "0123456789abcdef";

// Two digits a byte, the high half first: the byte 0xE9 gives "e9". The cast matters where char is
// signed, as such a byte would be negative and index outside the digits.
std::string hexBytes(const std::string& text)
{
    std::string hex;
    hex.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xF];
    }
    return hex;
}

// "old": "…", and "old_hex": "…" where the name is not UTF-8.
std::string jsonName(const char* key, const std::string& name)
{
    // jsonString shows a stray byte as U+FFFD, so the name itself can no longer be told from that
    // text. The hex form keeps the exact bytes: "a" followed by 0xFF gives "61ff".
    bool utf8 = true;
    std::string text = std::string("\"") + key + "\": " + jsonString(name, &utf8);
    if (!utf8)
        text += std::string(", \"") + key + "_hex\": \"" + hexBytes(name) + "\"";
    return text;
}

// Counts terminal columns, not bytes, and leaves a gap of two: a text 5 columns wide in a column
// of 8 gets 5 blanks. The width must not be less than the text's own, as the subtraction is
// unsigned; printTable passes the widest of the column.
std::string padded(const std::string& text, std::size_t width)
{
    return text + std::string(width - displayWidth(text) + 2, ' ');
}

void printTable(const RunPlan& plan, std::ostream& out)
{
    // When the fields stop the run, the message stands alone, without header, rows or summary.
    if (!plan.fieldProblem.empty()) {
        out << plan.fieldProblem << '\n';
        return;
    }
    std::vector<std::pair<std::string, std::string>> names;
    names.reserve(plan.rows.size());
    // The width of the headings "OLD NAME" and "NEW NAME", below which a column must not fall.
    std::size_t oldWidth = 8;
    std::size_t newWidth = 8;
    for (const auto& row : plan.rows) {
        // The one-line forms are kept, so that the text measured here is the very text printed
        // below.
        names.emplace_back(oneLineName(row.oldName), oneLineName(row.newName));
        oldWidth = std::max(oldWidth, displayWidth(names.back().first));
        newWidth = std::max(newWidth, displayWidth(names.back().second));
    }
    out << padded("OLD NAME", oldWidth) << padded("NEW NAME", newWidth) << "STATUS\n";
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const PlanRow& row = plan.rows[i];
        out << padded(names[i].first, oldWidth) << padded(names[i].second, newWidth)
            << statusText(row.status, plan.transfer);
        if (!row.detail.empty())
            out << ": " << oneLineName(oneLine(row.detail));
        out << '\n';
    }
    out << plan.summary() << '\n';
}

// A header line, then one line a file: old name, new name, status, detail, and with steps
// the name after each ("step1", "step2", ...; empty where a step gave none).
void printTsv(const RunPlan& plan, std::ostream& out, const StepColumns* steps)
{
    out << "old\tnew\tstatus\tdetail";
    if (steps) {
        for (const int number : steps->numbers)
            out << "\tstep" << number;
    }
    out << '\n';
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const PlanRow& row = plan.rows[i];
        out << tsvField(row.oldName) << '\t' << tsvField(row.newName) << '\t'
            << statusText(row.status, plan.transfer) << '\t' << tsvField(row.detail);
        if (steps) {
            // A step without a name still gets its tab, so every line has as many fields as the
            // header.
            for (const std::optional<std::string>& name : steps->names[i])
                out << '\t' << (name ? tsvField(*name) : std::string());
        }
        out << '\n';
    }
}

// ", "steps": ["a b.txt", "a_b.txt", null]": null where a step gave no name.
std::string jsonSteps(const std::vector<std::optional<std::string>>& names)
{
    std::string text = ", \"steps\": [";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : ", ") + (names[i] ? jsonString(*names[i]) : std::string("null"));
    return text + "]";
}

// The same three keys are written in every case: "problem" is empty when the fields are in order,
// and "summary" is empty when they are not.
void printJson(const RunPlan& plan, std::ostream& out, const StepColumns* steps)
{
    out << "{\n  \"problem\": " << jsonString(plan.fieldProblem) << ",\n  \"summary\": "
        << jsonString(plan.fieldProblem.empty() ? plan.summary() : std::string())
        << ",\n  \"files\": [";
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const PlanRow& row = plan.rows[i];
        // The comma goes before each file but the first, since JSON allows none after the last.
        out << (i == 0 ? "\n" : ",\n") << "    {" << jsonName("old", row.oldName) << ", "
            << jsonName("new", row.newName)
            << ", \"status\": " << jsonString(statusText(row.status, plan.transfer))
            << ", \"detail\": " << jsonString(row.detail)
            << (steps ? jsonSteps(steps->names[i]) : std::string()) << "}";
    }
    // An empty plan closes its list at once, as "files": [].
    out << (plan.rows.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

} // namespace

// wcwidth goes by the LC_CTYPE locale, so this relies on the UTF-8 one that main sets before any
// output. It gives 2 for wide characters such as CJK, 0 for combining marks and -1 for control
// characters, which count as 1 here. A stray byte also counts as 1 and is not passed to it.
std::size_t displayWidth(const std::string& text)
{
    std::u32string characters;
    decodeCodePoints(text, characters);
    std::size_t width = 0;
    for (const char32_t c : characters) {
        const int columns = isStrayByte(c) ? 1 : ::wcwidth(static_cast<wchar_t>(c));
        width += columns < 0 ? 1 : static_cast<std::size_t>(columns);
    }
    return width;
}

// Null step columns mean none are printed; the table leaves them out in any case.
void printPlan(const RunPlan& plan, PlanFormat format, std::ostream& out, const StepColumns* steps)
{
    switch (format) {
    case PlanFormat::Table:
        printTable(plan, out);
        return;
    case PlanFormat::Tsv:
        printTsv(plan, out, steps);
        return;
    case PlanFormat::Json:
        printJson(plan, out, steps);
        return;
    }
}

// Keeps a field from breaking its line or column. The backslash is doubled so that the escapes can
// be undone: a tab becomes \t, while a backslash followed by a t becomes \\t. Other bytes pass
// unchanged, UTF-8 or not.
std::string tsvField(const std::string& text)
{
    std::string field;
    field.reserve(text.size());
    for (const char c : text) {
        if (c == '\\')
            field += "\\\\";
        else if (c == '\t')
            field += "\\t";
        else if (c == '\n')
            field += "\\n";
        else
            field += c;
    }
    return field;
}

// Gives the text with its quotes. Where the caller passes a flag, it is set to whether the text
// was valid UTF-8, which the result alone does not tell.
std::string jsonString(const std::string& text, bool* utf8)
{
    std::u32string characters;
    decodeCodePoints(text, characters);
    if (utf8)
        *utf8 = std::none_of(characters.begin(), characters.end(), isStrayByte);
    std::string json = "\"";
    for (const char32_t c : characters) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20) {
            json += "\\u00";
            json += kHex[c >> 4];
            json += kHex[c & 0xF];
        } else {
            // A stray byte is replaced because JSON has to be valid Unicode text; other characters
            // are written as UTF-8, unescaped.
            appendCodePoint(isStrayByte(c) ? kReplacement : c, json);
        }
    }
    return json + "\"";
}

} // namespace varnholt::batch
