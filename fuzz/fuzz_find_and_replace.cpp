// Find and replace: whatever the name, Find, Replace with and the four boxes, the fields
// either fail their check (and every name then fails with the same message) or each name
// gets a new name, the problem of a name that is empty, too long or would hide the file,
// or the search's own failure. The extension stays unless the whole name is searched; no
// match touches a byte outside a valid sequence; a name and a replacement of valid UTF-8
// make a valid new name; and for plain text (its case, or ASCII case, ignored) the new name
// is known in advance.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/code_points.h"
#include "convert/naming_modes.h"
#include "fuzz/fuzz_support.h"

using namespace varnholt;
using namespace varnholt::fuzz;

namespace {

constexpr std::size_t kLongestName = 255;

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiLowered(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = asciiLower(c);
    return lowered;
}

// Plain text replaced by hand, byte by byte: every match, or the first, left to right.
std::string replacedByHand(std::string_view text, std::string_view find, std::string_view with,
                           bool ignoreCase, bool firstOnly)
{
    const std::string haystack = ignoreCase ? asciiLowered(text) : std::string(text);
    const std::string needle = ignoreCase ? asciiLowered(find) : std::string(find);
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, from)) {
        result.append(text.substr(from, at - from));
        result.append(with);
        from = at + needle.size();
        if (firstOnly)
            break;
    }
    return result.append(text.substr(from));
}

// The bytes outside every valid sequence, in order.
std::string strayBytes(std::string_view text)
{
    std::u32string values;
    decodeCodePoints(text, values);
    std::string stray;
    for (const char32_t value : values) {
        if (isStrayByte(value))
            stray.push_back(static_cast<char>(value - kStrayByte));
    }
    return stray;
}

// Whether `part` is found in `text` in order, not necessarily side by side.
bool inOrderWithin(std::string_view part, std::string_view text)
{
    std::size_t at = 0;
    for (const char c : part) {
        at = text.find(c, at);
        if (at == std::string_view::npos)
            return false;
        ++at;
    }
    return true;
}

void checkKnownOutcome(const std::string& name, const FindAndReplaceFields& fields,
                       const EntryPlan& plan)
{
    const std::size_t searched = fields.wholeName ? name.size() : extensionStart(name);
    const std::string expected =
        replacedByHand(std::string_view(name).substr(0, searched), fields.find, fields.with,
                       fields.ignoreCase, fields.firstOnly) +
        name.substr(searched);
    if (expected == name) {
        require(plan.kind == EntryPlan::Kind::NewName && plan.newName == name,
                "a name plain text does not change keeps its name", name);
        return;
    }
    if (expected.empty() || expected.size() > kLongestName) {
        require(plan.kind == EntryPlan::Kind::NameProblemAsk,
                "an empty or too long new name is a problem to tell", expected);
        return;
    }
    if (expected.starts_with('.') && !name.starts_with('.') && expected != "." &&
        expected != "..") {
        require(plan.kind == EntryPlan::Kind::NameProblemAsk,
                "a new name that would hide the file is a problem to tell", expected);
        return;
    }
    require(plan.kind == EntryPlan::Kind::NewName && plan.newName == expected,
            "plain text gets exactly the new name a byte search gives", expected);
}

void checkNewName(const std::string& name, const FindAndReplaceFields& fields,
                  const std::string& newName)
{
    // A name the rule leaves alone is no new name, however long or short it is.
    if (newName == name)
        return;
    require(!newName.empty() && newName.size() <= kLongestName,
            "a new name is never empty nor longer than 255 bytes", newName);
    if (!fields.wholeName)
        require(endsWith(newName, std::string_view(name).substr(extensionStart(name))),
                "the extension stays", newName);
    requireNoNewSeparators(newName, name, fields.with);
    require(inOrderWithin(strayBytes(name), newName),
            "no match takes a byte that belongs to no valid sequence", newName);
    if (strayBytes(name).empty() && strayBytes(fields.with).empty())
        require(strayBytes(newName).empty(), "valid UTF-8 in makes valid UTF-8 out", newName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    FuzzedDataProvider input(data, length);
    FindAndReplaceFields fields;
    const std::string name = field(input);
    fields.find = field(input);
    const auto boxes = input.ConsumeIntegral<std::uint8_t>();
    fields.with = input.ConsumeRemainingBytesAsString();
    fields.regex = (boxes & 1) != 0;
    fields.ignoreCase = (boxes & 2) != 0;
    fields.firstOnly = (boxes & 4) != 0;
    fields.wholeName = (boxes & 8) != 0;

    const auto mode = makeFindAndReplace(fields);
    const FieldCheck check = mode->checkFieldTexts(1);
    FileFacts facts;
    const EntryPlan plan = mode->planEntry(name, 0, facts);
    if (!check.message.empty()) {
        // A failure carries its text as a C string, so a NUL (which no window field or
        // command line can hold) ends the message there.
        const std::string shown = check.message.substr(0, check.message.find('\0'));
        require(plan.kind == EntryPlan::Kind::Failure && plan.detail == shown,
                "with a field problem every name fails with its message", plan.detail);
        return 0;
    }
    require(fields.with.find('/') == std::string::npos, "a \"/\" in Replace with is refused");
    if (plan.kind == EntryPlan::Kind::Failure) {
        require(fields.regex && startsWith(plan.detail, "the search for Find gave up"),
                "only a regular expression's search may fail", plan.detail);
        return 0;
    }
    const bool asciiCase = isAscii(name) && isAscii(fields.find);
    if (!fields.regex && (!fields.ignoreCase || asciiCase))
        checkKnownOutcome(name, fields, plan);
    if (plan.kind == EntryPlan::Kind::NewName)
        checkNewName(name, fields, plan.newName);
    else
        require(plan.kind == EntryPlan::Kind::NameProblemAsk,
                "a name problem is told, never passed over", plan.detail);
    return 0;
}
