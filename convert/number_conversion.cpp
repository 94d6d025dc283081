/*
 * Converts a text to a double in two stages, a check of the whole shape and then std::from_chars,
 * and rounds doubles into 16-bit or 32-bit integers. When from_chars reports a value out of range,
 * decimalExponent tells too large from too small. Failures leave as FileError, with a type
 * mismatch for a bad shape and an overflow for a value that does not fit.
 */
#include "convert/number_conversion.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "convert/file_services.h"

namespace varnholt {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

[[noreturn]] void typeMismatch()
{
    throw FileError(kTypeMismatch);
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. NaN is refused here
// because it would pass both range comparisons in roundInto. An infinity stays infinite and fails
// there.
double roundHalfEven(double value)
{
    if (std::isnan(value))
        throw FileError(kOverflow);
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

// The range test is on the rounded value and comes before the cast, which is undefined for a value
// that does not fit. For 16 bits, 32767.4 passes as 32767, but 32767.5 rounds to 32768 and
// overflows.
template <typename Int> Int roundInto(double value)
{
    const double rounded = roundHalfEven(value);
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        throw FileError(kOverflow);
    return static_cast<Int>(rounded);
}

// The power of ten of the first significant digit of a number already checked for shape.
long long decimalExponent(std::string_view text)
{
    long long position = 0; // power of ten of the digit at hand
    std::size_t i = 0;
    std::size_t integerDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++integerDigits;
        ++i;
    }
    // The lowest value marks that no nonzero digit has been found yet.
    long long firstSignificant = std::numeric_limits<long long>::min();
    for (std::size_t k = 0; k < integerDigits; ++k) {
        if (text[k] != '0') {
            // In "0025" the first nonzero digit is at k = 2 of 4, which gives 1, the tens.
            firstSignificant = static_cast<long long>(integerDigits - k) - 1;
            break;
        }
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        // Digits after the point count down from -1, so ".005" gives -3.
        position = -1;
        while (i < text.size() && isDigit(text[i])) {
            if (text[i] != '0' && firstSignificant == std::numeric_limits<long long>::min())
                firstSignificant = position;
            --position;
            ++i;
        }
    }
    if (firstSignificant == std::numeric_limits<long long>::min())
        return std::numeric_limits<long long>::min(); // zero
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        // Reading without a bounds check relies on textToNumber having required a digit after the
        // exponent letter.
        if (text[i] == '+' || text[i] == '-') {
            negative = text[i] == '-';
            ++i;
        }
        for (; i < text.size(); ++i) {
            // Further digits are dropped once the exponent reaches a billion, so a very long one
            // cannot overflow.
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (text[i] - '0');
        }
        if (negative)
            exponent = -exponent;
    }
    // "0.001e400" gives -3 + 400 = 397, an overflow, and "123e-400" gives 2 - 400 = -398, which
    // becomes zero.
    return firstSignificant + exponent;
}

} // namespace

double textToNumber(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);

    // The sign is taken off here because from_chars does not accept a leading "+".
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    // Check the whole shape here: from_chars alone would accept "inf", "nan" and hex.
    std::size_t i = 0;
    // Counted on both sides of the point together, so "5." and ".5" pass but "." does not.
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        typeMismatch();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            typeMismatch();
    }
    if (i != text.size())
        typeMismatch();

    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // from_chars gives the same error for both ends of the range and leaves the value unset.
    if (error == std::errc::result_out_of_range) {
        // Beyond double's range: a large magnitude overflows, a tiny one is zero.
        if (decimalExponent(text) > 0)
            throw FileError(kOverflow);
        value = 0.0;
    } else if (error != std::errc() || end != text.data() + text.size()) {
        typeMismatch();
    }
    return negative ? -value : value;
}

std::int16_t toInt16(double value)
{
    return roundInto<std::int16_t>(value);
}

std::int32_t toInt32(double value)
{
    return roundInto<std::int32_t>(value);
}

} // namespace varnholt
