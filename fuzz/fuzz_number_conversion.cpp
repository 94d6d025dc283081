// Text to number: a text is a number exactly when the C library reads all of it as a
// decimal number, and then it has the same value; rounding into 16 and 32 bits is
// half-to-even or fails with "Overflow".
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "convert/file_services.h"
#include "convert/number_conversion.h"
#include "fuzz/fuzz_support.h"

using namespace varnholt;
using namespace varnholt::fuzz;

namespace {

struct Reference {
    bool number = false;
    bool overflow = false;
    bool underflow = false;
    double value = 0.0;
};

// strtod in the C locale, limited to the characters of a plain decimal number so that
// it takes neither hexadecimal, "inf" nor "nan", over the text without its blanks.
Reference readWithStrtod(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::string trimmed = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (trimmed.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return {};
    errno = 0;
    char* end = nullptr;
    Reference result;
    result.value = std::strtod(trimmed.c_str(), &end);
    result.number = end == trimmed.c_str() + trimmed.size();
    if (errno == ERANGE) {
        result.overflow = std::isinf(result.value);
        result.underflow = !result.overflow;
    }
    return result;
}

template <typename Int> void checkRounding(double value, Int (*round)(double))
{
    const double expected = std::nearbyint(value);
    const bool fits =
        expected >= std::numeric_limits<Int>::min() && expected <= std::numeric_limits<Int>::max();
    try {
        const Int rounded = round(value);
        require(fits && rounded == expected, "rounding is half-to-even within the range");
    } catch (const FileError& error) {
        require(!fits && error.description() == kOverflow,
                "rounding fails with Overflow only out of range", error.description());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    const std::string text(reinterpret_cast<const char*>(data), length);
    const Reference reference = readWithStrtod(text);
    double value = 0.0;
    try {
        value = textToNumber(text);
    } catch (const FileError& error) {
        if (error.description() == kOverflow)
            require(reference.number && reference.overflow,
                    "Overflow only for a number beyond the range of double", text);
        else
            require(!reference.number && error.description() == kTypeMismatch,
                    "Type mismatch only for a text that is no number", text);
        return 0;
    }
    require(reference.number, "only a plain decimal number is a number", text);
    require(!reference.overflow, "a number beyond the range of double overflows", text);
    require(std::isfinite(value), "a number is finite", text);
    require(value == reference.value || (reference.underflow && value == 0.0),
            "the value is the nearest double", text);
    checkRounding<std::int16_t>(value, toInt16);
    checkRounding<std::int32_t>(value, toInt32);
    return 0;
}
