// The case mappings are ICU's own; what this file adds is the handling of bytes (ICU's
// UTF-8 entry points, with room for a name that grows) and the shortcut for ASCII names.
#include "convert/letter_case.h"

#include <cstddef>
#include <cstdint>
#include <limits>

#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

#include "convert/code_points.h"
#include "convert/file_services.h"
#include "convert/messages.h"

namespace varnholt {

namespace {

// ICU's root locale: the same mappings for every user, whatever the desktop's language.
constexpr char kRootLocale[] = "";

UCaseMap* openMap(std::uint32_t options)
{
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open(kRootLocale, options, &status);
    if (U_FAILURE(status)) {
        ucasemap_close(map);
        throw FileError(messages::kCaseNotChanged);
    }
    return map;
}

// In plain ASCII the full mappings of the root locale are the 26 letters' own, so most names
// need no call into ICU.
void appendAscii(std::string_view text, LetterCase to, std::string& out)
{
    const char from = to == LetterCase::Lower ? 'A' : 'a';
    const std::size_t start = out.size();
    out.append(text);
    for (auto it = out.begin() + static_cast<std::ptrdiff_t>(start); it != out.end(); ++it) {
        if (static_cast<unsigned char>(*it - from) < 26)
            *it = static_cast<char>(*it ^ 0x20);
    }
}

// One of ICU's UTF-8 mappings: lower, upper or title case.
using Mapping = std::int32_t (*)(UCaseMap*, char*, std::int32_t, const char*, std::int32_t,
                                 UErrorCode*);

std::int32_t toLower(UCaseMap* map, char* dest, std::int32_t capacity, const char* src,
                     std::int32_t length, UErrorCode* status)
{
    return ucasemap_utf8ToLower(map, dest, capacity, src, length, status);
}

std::int32_t toUpper(UCaseMap* map, char* dest, std::int32_t capacity, const char* src,
                     std::int32_t length, UErrorCode* status)
{
    return ucasemap_utf8ToUpper(map, dest, capacity, src, length, status);
}

// Maps text into the end of out: into room for the common growth first (an upper-case
// letter takes at most three times the bytes of its lower case), then, if ICU asks for more,
// once again into the room it asked for.
void appendMapped(Mapping mapping, UCaseMap* map, std::string_view text, std::string& out)
{
    if (text.empty())
        return;
    constexpr std::size_t kLongest = std::numeric_limits<std::int32_t>::max() / 4;
    if (text.size() > kLongest)
        throw FileError(messages::kCaseNotChanged);
    const auto length = static_cast<std::int32_t>(text.size());
    const std::size_t start = out.size();
    std::int32_t room = length * 3 + 16;
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.resize(start + static_cast<std::size_t>(room));
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t written =
            mapping(map, out.data() + start, room, text.data(), length, &status);
        if (U_SUCCESS(status)) {
            out.resize(start + static_cast<std::size_t>(written));
            return;
        }
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        room = written;
    }
    out.resize(start);
    throw FileError(messages::kCaseNotChanged);
}

} // namespace

void CaseMapper::Close::operator()(UCaseMap* map) const
{
    ucasemap_close(map);
}

CaseMapper::CaseMapper()
    : m_words(openMap(0)),
      // The whole text is one segment, whose first letter with a case is titlecased.
      m_whole(openMap(U_TITLECASE_WHOLE_STRING | U_TITLECASE_ADJUST_TO_CASED))
{
}

void CaseMapper::append(std::string_view text, LetterCase to, std::string& out)
{
    if ((to == LetterCase::Lower || to == LetterCase::Upper) && allAscii(text))
        appendAscii(text, to, out);
    else
        appendThroughIcu(text, to, out);
}

void CaseMapper::appendThroughIcu(std::string_view text, LetterCase to, std::string& out)
{
    switch (to) {
    case LetterCase::Lower:
        return appendMapped(toLower, m_words.get(), text, out);
    case LetterCase::Upper:
        return appendMapped(toUpper, m_words.get(), text, out);
    case LetterCase::Title:
        return appendMapped(ucasemap_utf8ToTitle, m_words.get(), text, out);
    case LetterCase::Sentence:
        return appendMapped(ucasemap_utf8ToTitle, m_whole.get(), text, out);
    }
}

std::string nameInCase(std::string_view name, LetterCase to, NamePart part, CaseMapper& mapper)
{
    const std::size_t extension = extensionStart(name);
    const std::string_view base = name.substr(0, extension);
    const std::string_view ending = name.substr(extension);
    std::string result;
    result.reserve(name.size());
    if (part == NamePart::Extension)
        result.append(base);
    else
        mapper.append(base, to, result);
    if (part == NamePart::Name)
        result.append(ending);
    else
        mapper.append(ending,
                      part == NamePart::Both && to == LetterCase::Sentence ? LetterCase::Lower : to,
                      result);
    return result;
}

} // namespace varnholt
