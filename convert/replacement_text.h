// What Find and replace puts in place of each match: the text of its Replace with field,
// read once per run. Beside plain text it is written as it stands, "$" and all. Beside a
// regular expression a "$" brings in part of the match: $1 or ${1} a group by its number,
// $name or ${name} a group by its name, $0 the whole match, and $$ a "$" itself. A group
// that took no part in the match brings in nothing, as in Perl.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/find_pattern.h"

namespace varnholt {

// What is wrong with a Replace with text beside a regular expression.
struct ReplacementProblem {
    enum class Kind {
        Malformed,   // a "$" followed by no group: "$", "$-", "${1", "${}"
        MissingGroup // a group the pattern does not have
    };
    Kind kind = Kind::Malformed;
    std::size_t character = 0; // of the "$", from 1
    std::string reference;     // as written: "$3", "${year}"
};

class ReplacementText {
public:
    // The text as it stands.
    static ReplacementText plain(std::string text);
    // The text with its "$" references to the groups of `pattern`, which compiled.
    static ReplacementText withGroups(std::string_view text, const FindPattern& pattern);

    const std::optional<ReplacementProblem>& problem() const { return m_problem; }

    // Appends the replacement for the pattern's last match.
    void appendTo(std::string& out, const FindPattern& match) const;

private:
    // Text as written, then the first of `groups` that took part in the match (none: no
    // group follows).
    struct Piece {
        std::string text;
        std::vector<int> groups;
    };
    class Reader;

    std::vector<Piece> m_pieces;
    std::optional<ReplacementProblem> m_problem;
};

} // namespace varnholt
