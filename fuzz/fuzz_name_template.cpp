// Name template: whatever the template, the name and the facts of the file, a template the
// checks pass gives each file a new name or tells a problem, never fails; a template with a
// "/" never passes; a new name holds no "/" or NUL that the name, the template or the folder
// did not have; and a template built of known pieces gives exactly the name it spells out:
// the old name's bytes kept, the counter padded and never cut, the date digit by digit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "convert/date_format.h"
#include "convert/file_facts.h"
#include "convert/file_services.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"
#include "fuzz/fuzz_support.h"

using namespace varnholt;
using namespace varnholt::fuzz;

namespace {

// What the input says of the file: a date taken where it is a real one (as the file layer
// gives only real dates), a modification time where there is one, and the folder's name.
class InputFacts : public FileFacts {
public:
    std::optional<LocalTime> takenDate;
    std::optional<std::int64_t> modifiedTime;
    std::string folder;

    std::optional<std::int64_t> modified(const std::string&) override { return modifiedTime; }
    std::optional<LocalTime> taken(const std::string&) override { return takenDate; }
    std::string folderName() override { return folder; }
};

// The text with every brace and "/" taken out: plain text of a template.
std::string plain(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c != '{' && c != '}' && c != '/')
            out += c;
    }
    return out;
}

// Digits only, at most nine of them, as the counter fields take them.
std::string digits(FuzzedDataProvider& input)
{
    return std::to_string(input.ConsumeIntegralInRange<std::int32_t>(0, 999999999));
}

std::string padded(std::int64_t value, int width)
{
    std::string text = std::to_string(value);
    return std::string(text.size() < std::size_t(width) ? width - text.size() : 0, '0') + text;
}

std::string dateText(const LocalTime& time)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", time.year, time.month, time.day,
                  time.hour, time.minute, time.second);
    return text;
}

// The date the taken field shows, or nothing where the file is a problem.
std::optional<LocalTime> shownDate(const InputFacts& facts, bool fallback)
{
    if (facts.takenDate)
        return facts.takenDate;
    if (!fallback || !facts.modifiedTime)
        return std::nullopt;
    return localTimeOf(*facts.modifiedTime);
}

// Any template at all: the checks and the rule keep their promises.
void checkAnyTemplate(const std::string& text, const std::string& name, int ordinal,
                      InputFacts& facts, const std::string& start, const std::string& step,
                      bool fallback)
{
    const auto mode = makeNameTemplate(text, start, step, fallback);
    const FieldCheck check = mode->checkFieldTexts(ordinal + 1);
    if (text.find('/') != std::string::npos)
        require(!check.message.empty() && check.focus == "template",
                "a template with a \"/\" is refused", text);
    if (!check.message.empty()) {
        require(check.focus == "template" || check.focus == "start" || check.focus == "step",
                "a failed check sends the focus to a field", check.focus);
        if (check.focus == "template") {
            // A failure's words are C text: they end at a NUL, which no one can type.
            const EntryPlan plan = mode->planEntry(name, ordinal, facts);
            const std::string words = check.message.substr(0, check.message.find('\0'));
            require(plan.kind == EntryPlan::Kind::Failure && plan.detail == words,
                    "a rule asked after a failed check fails with the check's words", plan.detail);
        }
        return;
    }
    const EntryPlan plan = mode->rule(name, ordinal, facts);
    if (plan.kind != EntryPlan::Kind::NewName) {
        require(plan.kind == EntryPlan::Kind::NameProblemAsk && !plan.detail.empty(),
                "a file the template cannot name is told", plan.detail);
        return;
    }
    require(!plan.newName.empty() && plan.newName.size() <= 255,
            "a new name is 1 to 255 bytes long", plan.newName);
    requireNoNewSeparators(plan.newName, name, text + facts.folder);
    if (text == "{name}{ext}")
        require(plan.newName == name, "{name}{ext} gives the name back", plan.newName);
    if (text.find_first_of("{}") == std::string::npos)
        require(plan.newName == text, "plain text is the new name", plan.newName);
}

// A template of known pieces: the new name is exactly what they spell out.
void checkKnownPieces(const std::string& before, const std::string& after, const std::string& name,
                      int ordinal, InputFacts& facts, bool fallback, int width)
{
    const std::int64_t start = 7;
    const std::int64_t step = 3;
    const std::string text = before + "{name}{{{n:" + std::to_string(width) +
                             "}}}{taken:%Y%m%d-%H%M%S}" + after + "{ext}";
    const auto mode = makeNameTemplate(text, std::to_string(start), std::to_string(step), fallback);
    require(mode->checkFieldTexts(ordinal + 1).message.empty(),
            "a template of known pieces passes the checks", text);
    const EntryPlan plan = mode->rule(name, ordinal, facts);
    const auto date = shownDate(facts, fallback);
    if (!date) {
        require(plan.kind == EntryPlan::Kind::NameProblemAsk &&
                    plan.detail.find(name) != std::string::npos,
                "a file with no date to show is told, by its name", plan.detail);
        return;
    }
    const auto dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot != 0;
    const std::string base = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    const std::string expected = before + base + "{" + padded(start + step * ordinal, width) + "}" +
                                 dateText(*date) + after + extension;
    if (expected.size() > 255) {
        require(plan.kind == EntryPlan::Kind::NameProblemAsk, "a name over 255 bytes is told",
                plan.newName);
        return;
    }
    if (expected.starts_with('.') && !name.starts_with('.')) {
        require(plan.kind == EntryPlan::Kind::NameProblemAsk,
                "a name that would hide its file is told", plan.newName);
        return;
    }
    require(plan.kind == EntryPlan::Kind::NewName && plan.newName == expected,
            "the new name is the pieces filled in, the old name's bytes kept",
            plan.newName + " instead of " + expected);
    require(plan.detail == (facts.takenDate ? "date taken" : "modified date, no date taken"),
            "the plan says which date the file got", plan.detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    FuzzedDataProvider input(data, length);
    const std::string name = field(input);
    const std::string text = field(input);
    const std::string before = plain(field(input));
    const std::string after = plain(field(input));
    InputFacts facts;
    facts.folder = field(input);
    const std::string start = digits(input);
    const std::string step = digits(input);
    const bool fallback = input.ConsumeBool();
    const int width = input.ConsumeIntegralInRange<int>(1, 9);
    const int ordinal = input.ConsumeIntegralInRange<int>(0, 1 << 20);
    if (input.ConsumeBool()) {
        const LocalTime taken{
            input.ConsumeIntegralInRange<int>(0, 10000), input.ConsumeIntegralInRange<int>(0, 13),
            input.ConsumeIntegralInRange<int>(0, 32),    input.ConsumeIntegralInRange<int>(0, 24),
            input.ConsumeIntegralInRange<int>(0, 60),    input.ConsumeIntegralInRange<int>(0, 60)};
        if (isCalendarTime(taken))
            facts.takenDate = taken;
    }
    if (input.ConsumeBool())
        facts.modifiedTime = input.ConsumeIntegral<std::int64_t>();

    checkAnyTemplate(text, name, ordinal, facts, start, step, fallback);
    checkKnownPieces(before, after, name, ordinal, facts, fallback, width);
    return 0;
}
