// Character fill addition: whatever the name, the final length and the fill character,
// the rule fails with a FileError, says the name is too long, or puts whole fill
// characters in front of the unchanged name.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/naming_rules.h"
#include "convert/number_conversion.h"
#include "fuzz/fuzz_support.h"

using namespace varnholt;
using namespace varnholt::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    FuzzedDataProvider input(data, length);
    const std::string name = field(input);
    const std::string fillChar = field(input);
    // Mostly lengths a user could give, halves included; now and then any double at all.
    const double finalLength = input.ConsumeBool()
                                   ? input.ConsumeIntegralInRange<int>(-8, 300) / 2.0
                                   : input.ConsumeFloatingPoint<double>();
    const bool ascii = isAscii(name) && isAscii(fillChar);

    FillAdditionResult result;
    try {
        result = fillAdditionRule(name, finalLength, fillChar);
    } catch (const NameRuleError&) {
        require(fillChar.empty(), "only an empty fill character is the rule's own failure");
        return 0;
    } catch (const FileError& error) {
        // The target length overflows 16 bits, or the bytes cannot be read.
        require(!ascii || error.description() == kOverflow, "ASCII texts fail only by overflow",
                error.description());
        return 0;
    }
    require(!fillChar.empty(), "an empty fill character fills nothing");
    if (ascii) {
        const auto dot = name.find('.');
        const double position = dot == std::string::npos ? 0.0 : static_cast<double>(dot + 1);
        const double target =
            std::nearbyint(finalLength + static_cast<double>(name.size()) - position + 1.0);
        require(result.targetLength == target, "the target length is rounded half-to-even", name);
    }
    if (result.verdict == RuleVerdict::TooLong) {
        require(static_cast<double>(name.size()) > result.targetLength,
                "too long only when the name has more than the target length in bytes", name);
        return 0;
    }
    require(result.verdict == RuleVerdict::NewName, "the rule never flags a name problem");
    const std::string& newName = result.newName;
    require(endsWith(newName, name), "the whole name is kept behind the fill", newName);
    const std::size_t fill = newName.size() - name.size();
    require(fill % fillChar.size() == 0, "only whole fill characters are added", newName);
    for (std::size_t at = 0; at < fill; at += fillChar.size())
        require(newName.compare(at, fillChar.size(), fillChar) == 0,
                "nothing but the fill character is added", newName);
    require(static_cast<double>(name.size()) <= 4.0 * result.targetLength,
            "a name longer than the target length is too long", name);
    if (ascii && fillChar.size() == 1)
        require(static_cast<int>(newName.size()) == result.targetLength,
                "an ASCII name is filled to exactly the target length", newName);
    requireNoNewSeparators(newName, name, fillChar);
    return 0;
}
