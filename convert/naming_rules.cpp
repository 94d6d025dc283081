#include "convert/naming_rules.h"

#include "convert/code_points.h"
#include "convert/number_conversion.h"

namespace varnholt {

namespace {

// A field text that is no number is a failure of the rule, not of a file.
double ruleNumber(std::string_view text)
{
    try {
        return textToNumber(text);
    } catch (const FileError& failure) {
        throw NameRuleError(failure.description());
    }
}

std::int32_t ruleInt32(double value)
{
    try {
        return toInt32(value);
    } catch (const FileError& failure) {
        throw NameRuleError(failure.description());
    }
}

} // namespace

PrefixRuleResult fixedLengthPrefixRule(std::string_view name, std::string_view sizeText,
                                       std::string_view replacement)
{
    PrefixRuleResult result;
    const auto points = splitCodePoints(name);
    result.dotPosition = firstDotPosition(points);
    if (result.dotPosition == 0)
        throw NameRuleError(kInvalidArgument, std::string(name));
    const double size = ruleNumber(sizeText);
    const int baseLength = result.dotPosition - 1;
    if (size > baseLength || (size == baseLength && replacement.empty())) {
        result.verdict = RuleVerdict::NameProblem;
        return result;
    }
    result.prefixSize = ruleInt32(size);
    if (result.prefixSize < 0)
        throw NameRuleError(kInvalidArgument, std::string(name));
    result.newName = std::string(replacement) +
                     joinCodePoints(points, static_cast<std::size_t>(result.prefixSize));
    return result;
}

} // namespace varnholt
