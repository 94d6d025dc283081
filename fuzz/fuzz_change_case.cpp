// Change case: whatever the name, the rule gives a new name or tells that it would be too
// long, and never fails. Only letters change: the bytes outside valid UTF-8 and the ASCII
// signs stay, in their order, so no "/" or NUL appears; the part not chosen is kept byte for
// byte; a name changed once is not changed again; ASCII names change exactly as their 26
// letters say, and the shortcut for them gives what ICU gives.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/code_points.h"
#include "convert/file_services.h"
#include "convert/letter_case.h"
#include "convert/messages.h"
#include "convert/naming_modes.h"
#include "fuzz/fuzz_support.h"

using namespace varnholt;
using namespace varnholt::fuzz;

namespace {

constexpr const char* kCases[] = {"lower", "upper", "title", "sentence"};
constexpr LetterCase kLetterCases[] = {LetterCase::Lower, LetterCase::Upper, LetterCase::Title,
                                       LetterCase::Sentence};
constexpr const char* kParts[] = {"name", "extension", "both"};

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What no case change may touch: every byte outside valid UTF-8, and every ASCII byte
// that is no letter, in order.
std::string caseless(std::string_view text)
{
    std::string kept;
    for (const std::string_view character : splitCodePoints(text)) {
        const auto byte = static_cast<unsigned char>(character[0]);
        const bool stray = character.size() == 1 && byte >= 0x80;
        const bool asciiSign = byte < 0x80 && !isAsciiLetter(character[0]);
        if (stray || asciiSign)
            kept += character;
    }
    return kept;
}

std::string asciiInCase(std::string_view text, bool upper)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                    : std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// The rule's outcome: the new name, or nothing for a name problem (checked here).
bool newNameOf(NamingMode& mode, const std::string& name, std::string& newName)
{
    FileFacts facts;
    EntryPlan plan;
    try {
        plan = mode.rule(name, 0, facts);
    } catch (const FileError& error) {
        broken("the rule never fails for a listed case and part", error.fullText());
    }
    if (plan.kind == EntryPlan::Kind::NewName) {
        require(!plan.newName.empty() && plan.newName.size() <= 255,
                "a new name is never empty nor longer than 255 bytes", plan.newName);
        newName = plan.newName;
        return true;
    }
    require(plan.kind == EntryPlan::Kind::NameProblemAsk, "a name problem is told, not passed");
    require(plan.detail ==
                (name.empty() ? messages::emptyNewName(name) : messages::newNameTooLong(name)),
            "the only name problems are an empty name and a name grown too long", plan.detail);
    return false;
}

void checkShortcut(CaseMapper& mapper, const std::string& text)
{
    for (const LetterCase to : kLetterCases) {
        std::string shortcut;
        std::string icu;
        mapper.append(text, to, shortcut);
        mapper.appendThroughIcu(text, to, icu);
        require(shortcut == icu, "the shortcut for ASCII gives what ICU gives", text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    FuzzedDataProvider input(data, length);
    const std::string name = field(input);
    const int to = input.ConsumeIntegralInRange(0, 3);
    const int part = input.ConsumeIntegralInRange(0, 2);
    const auto mode = makeChangeCase(kCases[to], kParts[part]);

    static CaseMapper mapper;
    checkShortcut(mapper, name);

    std::string newName;
    if (!newNameOf(*mode, name, newName))
        return 0;
    require(caseless(newName) == caseless(name),
            "bytes outside UTF-8 and ASCII signs are kept, in order", newName);
    requireNoNewSeparators(newName, name, {});

    const std::string_view base = std::string_view(name).substr(0, extensionStart(name));
    const std::string_view ending = std::string_view(name).substr(extensionStart(name));
    if (kParts[part] == std::string_view("name"))
        require(endsWith(newName, ending), "the extension is kept when the name changes", newName);
    if (kParts[part] == std::string_view("extension"))
        require(startsWith(newName, base), "the name is kept when the extension changes", newName);

    std::string again;
    require(newNameOf(*mode, newName, again) && again == newName,
            "a name changed once is not changed again", newName);

    if (isAscii(name) && to < 2) {
        const bool upper = to == 1;
        const std::string expected = kParts[part] == std::string_view("name")
                                         ? asciiInCase(base, upper) + std::string(ending)
                                     : kParts[part] == std::string_view("extension")
                                         ? std::string(base) + asciiInCase(ending, upper)
                                         : asciiInCase(name, upper);
        require(newName == expected, "an ASCII name changes exactly in its letters", newName);
    }
    return 0;
}
