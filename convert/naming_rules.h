// The four naming rules as plain functions: names and field values in, an outcome out.
// They touch no file and no window; the modes in naming_modes.cpp act on what they say.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/file_services.h"

namespace varnholt {

// A failure of a naming rule itself: a name without ".", a field text that is no number,
// a cut out of range. A name that is not valid UTF-8 is a plain FileError instead.
class NameRuleError : public FileError {
public:
    using FileError::FileError;
};

enum class RuleVerdict {
    NewName,     // newName holds the name to give
    NameProblem, // the name cannot be converted; the mode asks the user
    TooLong      // the name is already longer than the rule makes names
};

// Fixed length prefix: with P the size text as a number and L the length of the part of
// the name before its first ".", P > L, or P == L with an empty replacement, is a name
// problem; otherwise the first P characters give way to the replacement.
struct PrefixRuleResult {
    RuleVerdict verdict = RuleVerdict::NewName;
    std::string newName;
    int dotPosition = 0;         // of the first ".", from 1
    std::int32_t prefixSize = 0; // the characters cut, once the name passed
};
PrefixRuleResult fixedLengthPrefixRule(std::string_view name, std::string_view sizeText,
                                       std::string_view replacement);

} // namespace varnholt
