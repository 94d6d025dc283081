// Sequential numbering: the start check either passes with the number before the first
// entry or explains why not, and the name rule gives exactly prefix + number + suffix +
// the name from its first ".", or fails with a FileError.
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/naming_rules.h"
#include "convert/number_conversion.h"
#include "fuzz/fuzz_support.h"

using namespace varnholt;
using namespace varnholt::fuzz;

namespace {

// Cuts one input into four texts, a previous number and an entry count, then tests two things that
// share no state. checkStart goes first and compares the start check's answer with the same limit
// worked out again in double. After it, sequenceRule names one entry, and its result or exception
// is judged against the inputs. A promise that does not hold ends in require, which aborts the
// process.
void checkStart(const std::string& startText, int entryCount)
{
    SequenceStart start;
    try {
        start = checkSequenceStart(startText, entryCount);
    } catch (const FileError& error) {
        require(error.description() == kTypeMismatch || error.description() == kOverflow,
                "a start text fails only as no number or too large", error.description());
        return;
    }
    // An empty text has to leave here: textToNumber below runs outside the try and throws for a
    // text that is no number.
    if (startText.empty()) {
        require(!start.message.empty(), "an empty start is refused with a message");
        return;
    }
    const double value = textToNumber(startText);
    if (!start.message.empty()) {
        // The sum is taken in double, so a large count cannot overflow int. With 7 entries a start
        // of 2147483640 just passes; with 8 it must be refused.
        require(value + entryCount > 2147483647.0, "a start is refused only when too large",
                startText);
        return;
    }
    require(value + entryCount <= 2147483647.0, "a start that is too large is refused", startText);
    // In the default rounding mode "2.5" gives 1.5 and so 2, while "3.5" gives 2.5 and also 2.
    require(start.sequenceNumber == std::nearbyint(value - 1),
            "the number before the first entry is start - 1, rounded half-to-even", startText);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    FuzzedDataProvider input(data, length);
    const std::string name = field(input);
    const std::string prefix = field(input);
    const std::string suffix = field(input);
    const std::string startText = field(input);
    // The second draw keeps to the last three int32 values, so that running out of numbers is
    // tried often.
    const auto previous =
        input.ConsumeBool() ? input.ConsumeIntegral<std::int32_t>()
                            : input.ConsumeIntegralInRange<std::int32_t>(INT32_MAX - 2, INT32_MAX);
    checkStart(startText, input.ConsumeIntegralInRange<int>(0, INT_MAX));

    SequenceRuleResult result;
    try {
        result = sequenceRule(name, prefix, suffix, previous);
    } catch (const NameRuleError& error) {
        // When the numbers have run out too, a name without "." must fail through the FileError
        // handler below instead.
        require(name.find('.') == std::string::npos && previous != INT32_MAX,
                "the rule's own failure is a name without \".\"", name);
        require(error.description() == kInvalidArgument, "a name without \".\" says so",
                error.description());
        return 0;
    } catch (const FileError& error) {
        require(previous == INT32_MAX || !isAscii(name),
                "an ASCII name fails only when the numbers run out", error.description());
        return 0;
    }
    // Has to come before the next check, where previous + 1 would overflow int.
    require(previous != INT32_MAX, "the number after the largest one overflows");
    require(result.sequenceNumber == previous + 1, "every entry takes the next number");
    const auto extensionPart = extension(name);
    require(!extensionPart.empty(), "a name without \".\" gets no new name", name);
    require(result.extensionPart == extensionPart, "the extension is the name from its \".\"",
            result.extensionPart);
    // For example "a.tar.gz" with prefix "x", suffix "_" and previous 4 becomes "x5_.tar.gz".
    require(result.newName ==
                prefix + std::to_string(result.sequenceNumber) + suffix + result.extensionPart,
            "the new name is prefix + number + suffix + extension", result.newName);
    requireNoNewSeparators(result.newName, name, prefix + suffix);
    return 0;
}
