// Fixed length prefix: whatever the name, the size text and the replacement, the rule
// fails with a FileError, flags a name problem, or gives the replacement followed by a
// tail of the name that keeps everything from the first "." on. The size is rounded
// half-to-even and the cut never reaches the first ".".
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "convert/naming_rules.h"
#include "convert/number_conversion.h"
#include "fuzz/fuzz_support.h"

using namespace varnholt;
using namespace varnholt::fuzz;

namespace {

std::optional<double> numberIn(const std::string& text)
{
    try {
        return textToNumber(text);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// For a name of single-byte characters every outcome is known in advance: "failure",
// "problem" or "new NAME".
void checkAsciiOutcome(const std::string& name, const std::string& replacement,
                       const std::optional<double>& size, const std::string& actual)
{
    const auto dot = name.find('.');
    std::string expected = "failure";
    if (dot != std::string::npos && size) {
        const double rounded = std::nearbyint(*size);
        const auto baseLength = static_cast<double>(dot);
        if (rounded > baseLength || (rounded == baseLength && replacement.empty()))
            expected = "problem";
        else if (rounded >= 0)
            expected = "new " + replacement + name.substr(static_cast<std::size_t>(rounded));
    }
    require(actual == expected, "an ASCII name gets exactly the outcome its size calls for",
            actual + " instead of " + expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    FuzzedDataProvider input(data, length);
    const std::string name = field(input);
    const std::string sizeText = field(input);
    const std::string replacement = input.ConsumeRemainingBytesAsString();
    const auto size = numberIn(sizeText);
    const bool ascii = isAscii(name);
    const auto dot = name.find('.');

    PrefixRuleResult result;
    try {
        result = fixedLengthPrefixRule(name, sizeText, replacement);
    } catch (const NameRuleError&) {
        if (ascii)
            checkAsciiOutcome(name, replacement, size, "failure");
        return 0;
    } catch (const FileError&) {
        // Only the bytes of a name can fail outside the rule itself.
        require(!ascii, "an ASCII name fails only as the rule's own failure", name);
        return 0;
    }
    require(dot != std::string::npos, "a name without \".\" gets no outcome", name);
    require(size.has_value(), "a size text that is no number gets no outcome", sizeText);
    const double rounded = std::nearbyint(*size);

    if (result.verdict == RuleVerdict::NameProblem) {
        // The base name has between dot / 4 and dot characters.
        require(rounded >= std::ceil(static_cast<double>(dot) / 4.0) &&
                    (rounded > 0 || replacement.empty()),
                "a name problem only for a size that reaches the base name", sizeText);
        if (ascii)
            checkAsciiOutcome(name, replacement, size, "problem");
        return 0;
    }
    require(result.verdict == RuleVerdict::NewName, "the rule never says too long");
    const std::string& newName = result.newName;
    require(result.prefixSize == rounded, "the size is rounded half-to-even", sizeText);
    require(startsWith(newName, replacement), "the new name begins with the replacement", newName);
    const std::string_view tail = std::string_view(newName).substr(replacement.size());
    require(endsWith(name, tail), "the rest of the new name is the end of the name", newName);
    const std::size_t cut = name.size() - tail.size();
    require(cut <= dot && (cut < dot || !replacement.empty()),
            "the cut never reaches the first \".\"", newName);
    require(endsWith(newName, extension(name)), "the extension is kept", newName);
    const auto characters = static_cast<std::size_t>(result.prefixSize);
    require(characters <= cut && cut <= 4 * characters,
            "the cut is prefixSize characters of one to four bytes", newName);
    requireNoNewSeparators(newName, name, replacement);
    if (ascii)
        checkAsciiOutcome(name, replacement, size, "new " + newName);
    return 0;
}
