// The first four naming rules as plain functions: names and field values in, an outcome out.
// They touch no file and no window; the modes in naming_modes.cpp act on what they say.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/file_services.h"

namespace varnholt {

// A failure of a naming rule itself: a name without ".", a field text that is no number,
// a cut out of range. Names are counted in characters as convert/code_points.h takes them
// apart, so a name that is not valid UTF-8 is converted like any other.
class NameRuleError : public FileError {
public:
    using FileError::FileError;
};

enum class RuleVerdict {
    NewName,     // newName holds the name to give
    NameProblem, // the name cannot be converted; the mode asks the user
    TooLong      // the name is already longer than the rule makes names
};

// Fixed length prefix: with P the size text as a number rounded half-to-even and L the
// length of the part of the name before its first ".", P > L, or P == L with an empty
// replacement, is a name problem; otherwise the first P characters give way to the
// replacement.
struct PrefixRuleResult {
    RuleVerdict verdict = RuleVerdict::NewName;
    std::string newName;
    int dotPosition = 0;         // of the first ".", from 1
    std::int32_t prefixSize = 0; // the characters cut, once the name passed
};
PrefixRuleResult fixedLengthPrefixRule(std::string_view name, std::string_view sizeText,
                                       std::string_view replacement);

// The size text of the rule above read once, for a run over many names. A text that is
// no number keeps its failure, which every name that gets as far as the size throws.
class PrefixSize {
public:
    explicit PrefixSize(std::string_view sizeText);
    // The size as a number; throws NameRuleError when the text is none.
    double value() const;
    // The size rounded half to even, worked out once for a whole run; throws NameRuleError
    // as value() does, or when the size is beyond 32 bits.
    std::int32_t rounded() const;

private:
    double m_value = 0;
    std::int32_t m_rounded = 0;
    std::string m_failure;
    std::string m_roundingFailure;
};
PrefixRuleResult fixedLengthPrefixRule(std::string_view name, const PrefixSize& size,
                                       std::string_view replacement);

// Character fill addition: fill characters go in front of the name until the part before
// its first "." is finalLength characters long. T (targetLength) is finalLength + the
// length of the name - the position of its first "." + 1, rounded half-to-even into 16
// bits (Overflow beyond); a name longer than T is TooLong. A name without "." has T =
// finalLength + its length + 1, so it takes finalLength + 1 fill characters.
struct FillAdditionResult {
    RuleVerdict verdict = RuleVerdict::NewName;
    std::string newName;
    int targetLength = 0;
};
FillAdditionResult fillAdditionRule(std::string_view name, double finalLength,
                                    std::string_view fillChar);

// Character fill subtraction: leading fill characters are removed while more than one
// character stands before the first "."; a name that is one fill character, a ".", and
// the rest is a name problem. Comparisons are exact.
struct FillSubtractionResult {
    RuleVerdict verdict = RuleVerdict::NewName;
    std::string newName;
    int dotPosition = 0; // of the first "." in newName, from 1
};
FillSubtractionResult fillSubtractionRule(std::string_view name, std::string_view fillChar);

// The name without its first character, as the subtraction's name-problem message shows it.
std::string withoutFirstCharacter(std::string_view name);

// Sequential numbering, mode checks: an empty start text fails with its message; so does
// start + entryCount above 2,147,483,647 (compared as real numbers). Otherwise the
// sequence number before the first entry: start - 1, rounded half-to-even. A start text
// that is no number throws FileError("Type mismatch").
struct SequenceStart {
    std::string message; // empty when the checks passed
    std::int32_t sequenceNumber = 0;
};
SequenceStart checkSequenceStart(std::string_view startText, int entryCount);

// Sequential numbering, name rule: the next number, and prefix + number + suffix + the
// name from its first ".". A name without "." throws
// NameRuleError("Invalid procedure call or argument").
struct SequenceRuleResult {
    std::int32_t sequenceNumber = 0;
    std::string extensionPart;
    std::string newName;
};
SequenceRuleResult sequenceRule(std::string_view name, std::string_view prefix,
                                std::string_view suffix, std::int32_t previousNumber);

} // namespace varnholt
