// Character fill subtraction: whatever the name and the fill character, the rule fails
// with a FileError, flags a name problem, or takes whole fill characters off the front
// while at least one character stays in front of the first ".".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/naming_rules.h"
#include "fuzz/fuzz_support.h"

using namespace varnholt;
using namespace varnholt::fuzz;

namespace {

// For single-byte texts: how many fill characters come off, or -1 for a name problem.
long expectedCut(const std::string& name, const std::string& fillChar)
{
    const auto dot = name.find('.');
    // Without a character in front of the first "." there is nothing to take, and a fill of
    // several ASCII characters, or none, takes nothing off.
    if (fillChar.size() != 1 || dot == std::string::npos || dot == 0)
        return 0;
    if (dot == 1 && name[0] == fillChar[0])
        return -1;
    // The search always stops at or before the first ".", and dot - 1 leaves one character there:
    // "000.jpg" has 3 leading zeros but dot - 1 is 2, so "0.jpg" remains.
    const auto leading = name.find_first_not_of(fillChar[0]);
    return static_cast<long>(std::min(leading, dot - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    FuzzedDataProvider input(data, length);
    const std::string name = field(input);
    // Takes whatever input is left, so the fill may be empty or several characters long.
    const std::string fillChar = input.ConsumeRemainingBytesAsString();
    const bool ascii = isAscii(name) && isAscii(fillChar);

    FillSubtractionResult result;
    try {
        result = fillSubtractionRule(name, fillChar);
    } catch (const FileError& error) {
        require(!ascii, "ASCII texts never fail", error.description());
        return 0;
    }
    if (result.verdict == RuleVerdict::NameProblem) {
        require(!fillChar.empty() && startsWith(name, fillChar) &&
                    name.compare(fillChar.size(), 1, ".") == 0,
                "a name problem only for one fill character and a \".\"", name);
        if (ascii)
            require(expectedCut(name, fillChar) == -1, "an ASCII name problem is expected", name);
        return 0;
    }
    require(result.verdict == RuleVerdict::NewName, "the rule never says too long");
    const std::string& newName = result.newName;
    require(endsWith(name, newName), "the new name is the end of the name", newName);
    // The new name was just shown to be an ending of the name, so this unsigned difference cannot
    // wrap.
    const std::size_t cut = name.size() - newName.size();
    if (cut > 0) {
        // The emptiness test comes first because an empty fill would make the remainder a division
        // by zero.
        require(!fillChar.empty() && cut % fillChar.size() == 0,
                "only whole fill characters come off", newName);
        for (std::size_t at = 0; at < cut; at += fillChar.size())
            require(name.compare(at, fillChar.size(), fillChar) == 0,
                    "nothing but the fill character comes off", newName);
        // Asked only after a cut: a name left alone may have no "." or begin with one.
        const auto dot = newName.find('.');
        require(dot != std::string::npos && dot > 0,
                "a character stays in front of the first \".\"", newName);
    }
    require(endsWith(newName, extension(name)), "the extension is kept", newName);
    const auto dot = newName.find('.');
    // 0 stands for no ".". Beyond ASCII only its presence is compared, since a byte offset need
    // not equal a character position.
    require(result.dotPosition == 0 ? dot == std::string::npos : dot != std::string::npos,
            "dotPosition tells whether the new name has a \".\"", newName);
    if (ascii) {
        // A missed name problem shows up here too, as -1 equals no cut.
        require(static_cast<long>(cut) == expectedCut(name, fillChar),
                "an ASCII name loses exactly its leading fill characters", newName);
        // Positions count from 1: "0012.jpg" without its zeros is "12.jpg", with dot 2 and
        // dotPosition 3.
        require(result.dotPosition == (dot == std::string::npos ? 0 : static_cast<int>(dot) + 1),
                "dotPosition is the position of the first \".\" in the new name", newName);
    }
    requireNoNewSeparators(newName, name, {});
    return 0;
}
