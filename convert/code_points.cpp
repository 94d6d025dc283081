// Decoding is utfcpp's: it decides which byte sequences are valid UTF-8 (shortest form,
// no surrogates, nothing beyond U+10FFFF). This file adds only the one rule of its own,
// that a byte outside every valid sequence is a character by itself.
#include "convert/code_points.h"

#include <algorithm>
#include <iterator>

#include <utf8.h>

namespace varnholt {

namespace {

// Calls visit(bytes, value) for each character of the text, in order.
template <typename Visit> void forEachCodePoint(std::string_view text, Visit visit)
{
    const char* it = text.data();
    const char* const end = it + text.size();
    while (it != end) {
        const char* const start = it;
        const auto lead = static_cast<unsigned char>(*it);
        if (lead < 0x80) { // most names are ASCII
            ++it;
            visit(std::string_view(start, 1), static_cast<char32_t>(lead));
            continue;
        }
        // utfcpp judges the one sequence that starts here; it is at most four bytes long.
        const char* const window = end - it < 4 ? end : it + 4;
        if (utf8::find_invalid(it, window) == it) {
            ++it;
            visit(std::string_view(start, 1), kStrayByte + lead);
            continue;
        }
        const auto value = static_cast<char32_t>(utf8::unchecked::next(it));
        visit(std::string_view(start, static_cast<std::size_t>(it - start)), value);
    }
}

} // namespace

std::size_t characterSizeAt(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return 0;
    if (static_cast<unsigned char>(text[at]) < 0x80)
        return 1;
    // utfcpp judges the one sequence that starts here; it is at most four bytes long.
    const char* it = text.data() + at;
    const char* const end = text.data() + text.size();
    const char* const window = end - it < 4 ? end : it + 4;
    if (utf8::find_invalid(it, window) == it)
        return 1;
    const char* const start = it;
    utf8::unchecked::next(it);
    return static_cast<std::size_t>(it - start);
}

std::size_t cutAtCharacter(std::string_view text, std::size_t limit)
{
    if (limit >= text.size())
        return text.size();
    // A sequence is at most four bytes: only one that starts up to three bytes before the
    // cut can hold the byte at it, and only one that starts with a lead byte counts.
    for (std::size_t back = 0; back < 4 && back <= limit; ++back) {
        const std::size_t start = limit - back;
        const auto byte = static_cast<unsigned char>(text[start]);
        const bool continuation = (byte & 0xC0) == 0x80;
        if (!continuation || back == 3 || start == 0) {
            if (continuation)
                return limit;
            return start + characterSizeAt(text, start) > limit ? start : limit;
        }
    }
    return limit;
}

std::vector<std::string_view> splitCodePoints(std::string_view text)
{
    std::vector<std::string_view> result;
    result.reserve(text.size());
    forEachCodePoint(text, [&](std::string_view bytes, char32_t) { result.push_back(bytes); });
    return result;
}

void decodeCodePoints(std::string_view text, std::u32string& out)
{
    out.clear();
    forEachCodePoint(text, [&](std::string_view, char32_t value) { out.push_back(value); });
}

void appendCodePoint(char32_t value, std::string& out)
{
    if (isStrayByte(value))
        out.push_back(static_cast<char>(value - kStrayByte));
    else
        utf8::unchecked::append(value, std::back_inserter(out));
}

int firstDotPosition(const std::vector<std::string_view>& codePoints)
{
    const auto dot = std::find(codePoints.begin(), codePoints.end(), std::string_view("."));
    return dot == codePoints.end() ? 0 : static_cast<int>(dot - codePoints.begin()) + 1;
}

std::string joinCodePoints(const std::vector<std::string_view>& codePoints, std::size_t from)
{
    std::size_t size = 0;
    for (std::size_t k = from; k < codePoints.size(); ++k)
        size += codePoints[k].size();
    std::string result;
    result.reserve(size);
    for (std::size_t k = from; k < codePoints.size(); ++k)
        result.append(codePoints[k]);
    return result;
}

bool allAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

int firstDotPosition(std::string_view text)
{
    // No byte of a valid sequence and no stray byte is a ".": the first "." byte is the
    // first "." character.
    const auto dot = text.find('.');
    if (dot == std::string_view::npos)
        return 0;
    if (allAscii(text.substr(0, dot)))
        return static_cast<int>(dot) + 1;
    int before = 0;
    forEachCodePoint(text.substr(0, dot), [&](std::string_view, char32_t) { ++before; });
    return before + 1;
}

std::string_view fromCharacter(std::string_view text, std::size_t from)
{
    if (from <= text.size() && allAscii(text.substr(0, from)))
        return text.substr(from);
    std::size_t index = 0;
    std::size_t offset = text.size();
    forEachCodePoint(text, [&](std::string_view bytes, char32_t) {
        if (index++ == from)
            offset = static_cast<std::size_t>(bytes.data() - text.data());
    });
    return text.substr(offset);
}

std::size_t extensionStart(std::string_view name)
{
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

} // namespace varnholt
