// Turning field texts into numbers the way a run reads them: a strict, locale-independent
// text-to-number conversion, and rounding half-to-even into 16-bit and 32-bit integers.
#pragma once

#include <cstdint>
#include <string_view>

#include "convert/messages.h"

namespace varnholt {

// The descriptions of the failures below.
using messages::kInvalidArgument;
using messages::kOverflow;
using messages::kTypeMismatch;

// Surrounding blanks are ignored; then an optional sign, digits with an optional fraction,
// and an optional exponent. Anything else, the empty text included, throws
// FileError("Type mismatch"); a value beyond double's range throws FileError("Overflow").
double textToNumber(std::string_view text);

// Rounds half-to-even; a result outside the type's range throws FileError("Overflow").
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);

} // namespace varnholt
