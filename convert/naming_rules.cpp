/*
 * Works out new names by cutting a prefix, adding or stripping fill characters, or numbering in
 * sequence. Each rule finds the first "." as a position from 1, with 0 for none, and measures the
 * base name from it. Expected obstacles come back as a verdict or a message, while unusable input
 * is thrown. A sequence starts with checkSequenceStart, whose number goes to sequenceRule, and
 * each result's number feeds the next call.
 */
#include "convert/naming_rules.h"

#include <limits>

#include "convert/code_points.h"
#include "convert/messages.h"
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

// Rewraps the conversion's failure with the same description, so that callers can catch
// NameRuleError apart from other FileErrors.
std::int32_t ruleInt32(double value)
{
    try {
        return toInt32(value);
    } catch (const FileError& failure) {
        throw NameRuleError(failure.description());
    }
}

} // namespace

// Failures are stored, not thrown, so building the object never reports a bad text; the accessors
// do. The two failures stay apart because a size such as 3000000000 has no 32-bit rounding and yet
// is a usable value(), which the prefix rule caps before it would ask for rounded().
PrefixSize::PrefixSize(std::string_view sizeText)
{
    try {
        m_value = ruleNumber(sizeText);
    } catch (const NameRuleError& failure) {
        m_failure = failure.description();
        return;
    }
    try {
        m_rounded = ruleInt32(m_value);
    } catch (const NameRuleError& failure) {
        m_roundingFailure = failure.description();
    }
}

double PrefixSize::value() const
{
    if (!m_failure.empty())
        throw NameRuleError(m_failure);
    return m_value;
}

std::int32_t PrefixSize::rounded() const
{
    if (!m_failure.empty())
        throw NameRuleError(m_failure);
    if (!m_roundingFailure.empty())
        throw NameRuleError(m_roundingFailure);
    return m_rounded;
}

PrefixRuleResult fixedLengthPrefixRule(std::string_view name, std::string_view sizeText,
                                       std::string_view replacement)
{
    return fixedLengthPrefixRule(name, PrefixSize(sizeText), replacement);
}

// The dot is checked before the size, so a name without "." fails as such even when the size text
// is bad too. For "abc.txt" the base length is 3: size 2.5 rounds to 2 and leaves "c.txt" behind
// the replacement, while 3.5 rounds to 4 and is a name problem.
PrefixRuleResult fixedLengthPrefixRule(std::string_view name, const PrefixSize& sizeField,
                                       std::string_view replacement)
{
    PrefixRuleResult result;
    result.dotPosition = firstDotPosition(name);
    if (result.dotPosition == 0)
        throw NameRuleError(kInvalidArgument, std::string(name));
    const double size = sizeField.value();
    const int baseLength = result.dotPosition - 1;
    // The cut is made with the rounded size, so the rounded size is what must stay inside
    // the base name: a pasted fraction may not reach the first ".". A size beyond the base
    // name by more than one counts as one past it, so that it never overflows.
    const std::int32_t rounded = size > baseLength + 1 ? baseLength + 1 : sizeField.rounded();
    // Cutting the whole base name with nothing to replace it would leave a name that starts with
    // its extension.
    if (rounded > baseLength || (rounded == baseLength && replacement.empty())) {
        result.verdict = RuleVerdict::NameProblem;
        return result;
    }
    result.prefixSize = rounded;
    // A negative size gets past the test above and must stop here, before the cast to an unsigned
    // type turns it into a huge count.
    if (result.prefixSize < 0)
        throw NameRuleError(kInvalidArgument, std::string(name));
    const auto kept = fromCharacter(name, static_cast<std::size_t>(result.prefixSize));
    result.newName.reserve(replacement.size() + kept.size());
    result.newName = replacement;
    result.newName += kept;
    return result;
}

} // namespace varnholt

namespace varnholt {

// For "7.txt" and a final length of 3, T is 3 + 5 - 2 + 1 = 7, so two fill characters are missing
// and "0" gives "007.txt".
FillAdditionResult fillAdditionRule(std::string_view name, double finalLength,
                                    std::string_view fillChar)
{
    const auto points = splitCodePoints(name);
    const auto fillLength = static_cast<int>(splitCodePoints(fillChar).size());
    // An empty fill would never reduce the missing count, and the loop below would not end.
    if (fillLength == 0)
        throw NameRuleError(kInvalidArgument);
    FillAdditionResult result;
    const int length = static_cast<int>(points.size());
    const int dot = firstDotPosition(points);
    // A T outside 16 bits throws a plain FileError here, not a NameRuleError.
    result.targetLength = toInt16(finalLength + length - dot + 1);
    if (length > result.targetLength) {
        result.verdict = RuleVerdict::TooLong;
        return result;
    }
    int missing = result.targetLength - length;
    std::string fill;
    // The fill text is added whole each round, so one of several characters can go past T: 3
    // missing with "ab" adds 4.
    for (; missing > 0; missing -= fillLength)
        fill.append(fillChar);
    result.newName = fill + std::string(name);
    return result;
}

// With fill "0", "007.txt" goes from dot position 4 to 2 and ends as "7.txt"; "00.txt" stops at
// "0.txt". A name without "." has position 0, meets neither condition and comes back unchanged.
FillSubtractionResult fillSubtractionRule(std::string_view name, std::string_view fillChar)
{
    const auto points = splitCodePoints(name);
    FillSubtractionResult result;
    result.dotPosition = firstDotPosition(points);
    std::size_t first = 0;
    const auto startsWithFill = [&] { return first < points.size() && points[first] == fillChar; };
    if (startsWithFill() && result.dotPosition == 2) {
        result.verdict = RuleVerdict::NameProblem;
        return result;
    }
    while (startsWithFill() && result.dotPosition > 2) {
        ++first;
        --result.dotPosition;
    }
    result.newName = joinCodePoints(points, first);
    return result;
}

std::string withoutFirstCharacter(std::string_view name)
{
    return joinCodePoints(splitCodePoints(name), 1);
}

// The result is one below the start because sequenceRule adds one before use: start 10 gives 9,
// and the first name gets 10.
SequenceStart checkSequenceStart(std::string_view startText, int entryCount)
{
    SequenceStart result;
    if (startText.empty()) {
        result.message = messages::kSequentialStartNull;
        return result;
    }
    const double start = textToNumber(startText);
    // The sum is taken in double, so it cannot overflow as an integer would.
    if (start + entryCount > 2147483647.0) {
        result.message = messages::kSequenceTooLarge;
        return result;
    }
    result.sequenceNumber = toInt32(start - 1);
    return result;
}

SequenceRuleResult sequenceRule(std::string_view name, std::string_view prefix,
                                std::string_view suffix, std::int32_t previousNumber)
{
    // Adding one to the largest value would be signed overflow, which is undefined.
    if (previousNumber == std::numeric_limits<std::int32_t>::max())
        throw FileError(kOverflow);
    SequenceRuleResult result;
    result.sequenceNumber = previousNumber + 1;
    const auto points = splitCodePoints(name);
    const int dot = firstDotPosition(points);
    if (dot == 0)
        throw NameRuleError(kInvalidArgument, std::string(name));
    // The check for 0 has to come first, or dot - 1 would wrap to a huge index. "a.b.txt" has its
    // dot at 2, so the part kept is ".b.txt".
    result.extensionPart = joinCodePoints(points, static_cast<std::size_t>(dot - 1));
    result.newName = std::string(prefix) + std::to_string(result.sequenceNumber) +
                     std::string(suffix) + result.extensionPart;
    return result;
}

} // namespace varnholt
