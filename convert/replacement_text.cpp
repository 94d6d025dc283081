/*
 * Reads a replacement text once into pieces, each a stretch of plain text followed by the groups
 * that may fill in after it, and then writes those pieces out for each match. Reader does the
 * splitting: referenceLength finds where a reference ends, groupsOf turns it into group numbers,
 * and the first fault stops the reading and is kept in the result. Those numbers belong to the
 * pattern given to withGroups, so appendTo needs a match of that same pattern.
 */
#include "convert/replacement_text.h"

#include <algorithm>
#include <utility>

#include "convert/code_points.h"

namespace varnholt {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A group's name as $name takes it: an ASCII letter or "_", then letters, digits and "_".
bool startsName(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool continuesName(char c)
{
    return startsName(c) || isDigit(c);
}

// Gives the whole length when every character fits, and 0 for an empty text.
template <typename Predicate> std::size_t leadingCount(std::string_view text, Predicate predicate)
{
    return static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), predicate) -
                                    text.begin());
}

} // namespace

// Reads the text piece by piece: the text up to a "$", then what the "$" brings in.
class ReplacementText::Reader {
public:
    Reader(std::string_view text, const FindPattern& pattern) : m_text(text), m_pattern(pattern) {}

    ReplacementText read()
    {
        ReplacementText result;
        Piece piece;
        for (std::size_t at = 0; at < m_text.size();) {
            // With no "$" left, find gives npos and min makes it the text's end, so the rest is
            // taken as plain text.
            const std::size_t dollar = std::min(m_text.find('$', at), m_text.size());
            piece.text.append(m_text.substr(at, dollar - at));
            if (dollar == m_text.size())
                break;
            // Tested before any reference. The "$" joins the piece being built, so "a$$b$1"
            // becomes one piece: the text "a$b", then group 1.
            if (m_text.substr(dollar, 2) == "$$") {
                piece.text.push_back('$');
                at = dollar + 2;
                continue;
            }
            const std::size_t written = referenceLength(dollar);
            if (written == 0) {
                result.m_problem = problem(ReplacementProblem::Kind::Malformed, dollar, 1);
                return result;
            }
            piece.groups = groupsOf(m_text.substr(dollar, written));
            if (piece.groups.empty()) {
                result.m_problem = problem(ReplacementProblem::Kind::MissingGroup, dollar, written);
                return result;
            }
            result.m_pieces.push_back(std::move(piece));
            // Moving from the piece leaves its contents unspecified, so it is reset before it
            // collects the next text.
            piece = {};
            at = dollar + written;
        }
        if (!piece.text.empty())
            result.m_pieces.push_back(std::move(piece));
        return result;
    }

private:
    // How many bytes the reference that begins with the "$" at `dollar` takes: "$12",
    // "${12}", "$name", "${name}"; 0 when no reference follows the "$".
    std::size_t referenceLength(std::size_t dollar) const
    {
        const std::string_view rest = m_text.substr(dollar + 1);
        if (rest.empty())
            return 0;
        // Takes all the digits that follow: "$12" is group 12 even where the pattern has fewer
        // groups, and group 1 followed by a "2" is written "${1}2".
        if (isDigit(rest.front()))
            return 1 + leadingCount(rest, isDigit);
        if (startsName(rest.front()))
            return 1 + leadingCount(rest, continuesName);
        const std::size_t close = rest.find('}');
        if (rest.front() != '{' || close == std::string_view::npos || close == 1)
            return 0;
        // Counts the "$" and the closing brace too: for "${12}" the brace is at 3 in `rest`, which
        // gives 5.
        return close + 2;
    }

    // The groups a reference as written names: one number, or the groups of a name.
    std::vector<int> groupsOf(std::string_view reference) const
    {
        // referenceLength has made sure that at least one character follows the "$", and that
        // braces are not empty, so front() has something to read.
        std::string_view inner = reference.substr(1);
        if (inner.front() == '{')
            inner = inner.substr(1, inner.size() - 2);
        if (leadingCount(inner, isDigit) < inner.size())
            return m_pattern.groupsNamed(std::string(inner));
        // More digits than any pattern has groups would overflow the count.
        const std::size_t digits =
            inner.size() - leadingCount(inner, [](char c) { return c == '0'; });
        // Leading zeros are not counted: "$007" has one digit that matters and is group 7. Five
        // digits at most, 99999, fit an int, so stoi cannot overflow.
        if (digits > 5)
            return {};
        const int number = digits == 0 ? 0 : std::stoi(std::string(inner));
        if (number > m_pattern.groupCount())
            return {};
        return {number};
    }

    // The position is counted in characters, not bytes: in "é$-" the "$" is at byte 2 and is
    // reported as character 2, counted from 1.
    ReplacementProblem problem(ReplacementProblem::Kind kind, std::size_t dollar,
                               std::size_t written) const
    {
        return {kind, splitCodePoints(m_text.substr(0, dollar)).size() + 1,
                std::string(m_text.substr(dollar, written))};
    }

    std::string_view m_text;
    const FindPattern& m_pattern;
};

// An empty text makes no piece, so each match is replaced by nothing.
ReplacementText ReplacementText::plain(std::string text)
{
    ReplacementText result;
    if (!text.empty())
        result.m_pieces.push_back({std::move(text), {}});
    return result;
}

ReplacementText ReplacementText::withGroups(std::string_view text, const FindPattern& pattern)
{
    return Reader(text, pattern).read();
}

void ReplacementText::appendTo(std::string& out, const FindPattern& match) const
{
    for (const Piece& piece : m_pieces) {
        out += piece.text;
        for (const int group : piece.groups) {
            // A name can stand for several groups; the first that has a value is used, even an
            // empty one, and the others are passed over. If none has one, only the piece's text is
            // added.
            if (const auto bytes = match.group(group)) {
                out += *bytes;
                break;
            }
        }
    }
}

} // namespace varnholt
