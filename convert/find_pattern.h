// What Find and replace looks for, compiled by PCRE2 once per run: the text of its Find
// field, taken literally or as a regular expression, in UTF-8. A name that is not valid
// UTF-8 is searched as it is: a byte outside every valid sequence matches nothing, and
// the search goes on past it. Where the machine allows, PCRE2 compiles the pattern to
// machine code (JIT); elsewhere its interpreter does the same work, more slowly.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace varnholt {

// Why Find did not compile: PCRE2's own words, and the character of Find (from 1) where
// PCRE2 found the fault.
struct PatternError {
    std::string text;
    std::size_t character = 0;
};

class FindPattern {
public:
    struct Options {
        bool regex = false;      // Find is a regular expression, else plain text
        bool ignoreCase = false; // letters match in either case, by Unicode's case folding
    };

    FindPattern(std::string_view find, Options options);
    ~FindPattern();
    FindPattern(const FindPattern&) = delete;
    FindPattern& operator=(const FindPattern&) = delete;

    // Set when Find did not compile; nothing can be found then.
    const std::optional<PatternError>& error() const { return m_error; }

    // How many capture groups the pattern has (none for plain text).
    int groupCount() const;
    // The numbers of the groups called `name`: none, or more than one where the pattern
    // allows one name twice ((?J)).
    std::vector<int> groupsNamed(const std::string& name) const;

    // Where the search may take an empty match.
    enum class EmptyMatch {
        Allowed,
        NotAtStart // not at `from` itself: after an empty match there, as Perl's s///g goes on
    };
    // Looks for the next match in `subject` from byte `from` on. False when there is none;
    // throws FileError when PCRE2 gives the search up (too much backtracking, say). The
    // match, and `subject`, stay in use until the next search.
    bool find(std::string_view subject, std::size_t from, EmptyMatch empty);

    // The last match: where it begins and ends in the subject, in bytes.
    std::size_t matchStart() const;
    std::size_t matchEnd() const;
    // The bytes of group `number` (0: the whole match) in the last match, or nothing when
    // the group took no part in it.
    std::optional<std::string_view> group(int number) const;

private:
    struct CodeDeleter {
        void operator()(pcre2_real_code_8* code) const;
    };
    struct MatchDataDeleter {
        void operator()(pcre2_real_match_data_8* data) const;
    };

    std::unique_ptr<pcre2_real_code_8, CodeDeleter> m_code;
    std::unique_ptr<pcre2_real_match_data_8, MatchDataDeleter> m_match;
    const std::size_t* m_offsets = nullptr; // PCRE2's vector of start and end offsets
    std::string_view m_subject;
    std::optional<PatternError> m_error;
};

} // namespace varnholt
