#include "convert/find_pattern.h"

#include <cstdint>
#include <new>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "convert/code_points.h"
#include "convert/file_services.h"
#include "convert/messages.h"

namespace varnholt {

namespace {

// Names are UTF-8 that may hold stray bytes; letters match in either case by Unicode's
// case folding, in plain text as in a regular expression.
constexpr std::uint32_t kTextOptions = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
// In a regular expression \w, \d, \b and the POSIX classes know the letters and digits of
// every script, and \C, which could cut a character in two, is refused.
constexpr std::uint32_t kExpressionOptions = PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C;

std::uint32_t compileOptions(FindPattern::Options options)
{
    return kTextOptions | (options.regex ? kExpressionOptions : PCRE2_LITERAL) |
           (options.ignoreCase ? PCRE2_CASELESS : 0);
}

std::string errorText(int code)
{
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    if (length < 0)
        return "error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

// PCRE2 tells where it found a fault in bytes; the user counts characters, from 1.
std::size_t characterAt(std::string_view text, std::size_t offset)
{
    return splitCodePoints(text.substr(0, offset)).size() + 1;
}

} // namespace

void FindPattern::CodeDeleter::operator()(pcre2_code* code) const
{
    pcre2_code_free(code);
}

void FindPattern::MatchDataDeleter::operator()(pcre2_match_data* data) const
{
    pcre2_match_data_free(data);
}

FindPattern::FindPattern(std::string_view find, Options options)
{
    int code = 0;
    PCRE2_SIZE offset = 0;
    m_code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(find.data()), find.size(),
                               compileOptions(options), &code, &offset, nullptr));
    if (!m_code) {
        m_error = PatternError{errorText(code), characterAt(find, offset)};
        return;
    }
    // Without JIT (a machine or a build that has none) the interpreter matches alike.
    pcre2_jit_compile(m_code.get(), PCRE2_JIT_COMPLETE);
    m_match.reset(pcre2_match_data_create_from_pattern(m_code.get(), nullptr));
    if (!m_match)
        throw std::bad_alloc();
    m_offsets = pcre2_get_ovector_pointer(m_match.get());
}

FindPattern::~FindPattern() = default;

int FindPattern::groupCount() const
{
    std::uint32_t count = 0;
    if (m_code)
        pcre2_pattern_info(m_code.get(), PCRE2_INFO_CAPTURECOUNT, &count);
    return static_cast<int>(count);
}

std::vector<int> FindPattern::groupsNamed(const std::string& name) const
{
    std::vector<int> numbers;
    if (!m_code)
        return numbers;
    PCRE2_SPTR first = nullptr;
    PCRE2_SPTR last = nullptr;
    const int found = pcre2_substring_nametable_scan(
        m_code.get(), reinterpret_cast<PCRE2_SPTR>(name.c_str()), &first, &last);
    if (found < 0)
        return numbers;
    std::uint32_t entrySize = 0;
    pcre2_pattern_info(m_code.get(), PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
    // Each entry of the name table begins with its group's number in two bytes, high first.
    for (PCRE2_SPTR entry = first; entry <= last; entry += entrySize)
        numbers.push_back(entry[0] << 8 | entry[1]);
    return numbers;
}

bool FindPattern::find(std::string_view subject, std::size_t from, EmptyMatch empty)
{
    m_subject = subject;
    const std::uint32_t options = empty == EmptyMatch::NotAtStart ? PCRE2_NOTEMPTY_ATSTART : 0;
    const int result = pcre2_match(m_code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                   subject.size(), from, options, m_match.get(), nullptr);
    if (result == PCRE2_ERROR_NOMATCH)
        return false;
    if (result < 0)
        throw FileError(messages::searchGaveUp(errorText(result)));
    return true;
}

std::size_t FindPattern::matchStart() const
{
    return m_offsets[0];
}

std::size_t FindPattern::matchEnd() const
{
    return m_offsets[1];
}

std::optional<std::string_view> FindPattern::group(int number) const
{
    const auto index = 2 * static_cast<std::size_t>(number);
    if (m_offsets[index] == PCRE2_UNSET)
        return std::nullopt;
    return m_subject.substr(m_offsets[index], m_offsets[index + 1] - m_offsets[index]);
}

} // namespace varnholt
