#include "convert/code_points.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "convert/file_services.h"

namespace varnholt {

namespace {

[[noreturn]] void invalidText(std::string_view text)
{
    throw FileError(std::error_code(EILSEQ, std::generic_category()),
                    std::filesystem::path(std::string(text)));
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

std::vector<std::string_view> splitCodePoints(std::string_view text)
{
    std::vector<std::string_view> result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
            smallest = 0x10000;
        } else {
            invalidText(text);
        }
        if (i + length > text.size())
            invalidText(text);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (!isContinuation(next))
                invalidText(text);
            value = (value << 6) | (next & 0x3F);
        }
        if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            invalidText(text);
        result.push_back(text.substr(i, length));
        i += length;
    }
    return result;
}

int firstDotPosition(const std::vector<std::string_view>& codePoints)
{
    const auto dot = std::find(codePoints.begin(), codePoints.end(), std::string_view("."));
    return dot == codePoints.end() ? 0 : static_cast<int>(dot - codePoints.begin()) + 1;
}

std::string joinCodePoints(const std::vector<std::string_view>& codePoints, std::size_t from,
                           std::size_t count)
{
    std::string result;
    const std::size_t end = count == std::string_view::npos
                                ? codePoints.size()
                                : std::min(codePoints.size(), from + count);
    for (std::size_t k = from; k < end; ++k)
        result.append(codePoints[k]);
    return result;
}

} // namespace varnholt
