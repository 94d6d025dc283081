// Step lists built from bytes: up to four steps of any catalog mode, each with its fields
// from the input and switched on or off. Whatever the steps, nothing crashes and nothing
// escapes as an exception; no "/" or NUL reaches a new name unless the input had it; the
// name the run gives is the last of the names the preview shows after each step; and a
// list of one step switched on is its mode alone: its checks, rule and policies.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "convert/mode_catalog.h"
#include "convert/naming_mode.h"
#include "convert/step_list.h"
#include "fuzz/fuzz_support.h"

using namespace varnholt;
using namespace varnholt::fuzz;

namespace {

// A step's fields from the input; every text given is added to `texts`.
Step stepOf(FuzzedDataProvider& input, std::string& texts)
{
    const auto& rows = modeCatalog();
    const ModeRow& row = rows[input.ConsumeIntegralInRange<std::size_t>(0, rows.size() - 1)];
    Step step{row.terminalName, {}, input.ConsumeBool()};
    for (const ModeField& modeField : row.fields) {
        if (modeField.isTick()) {
            step.values.tick(modeField.key, input.ConsumeBool());
        } else if (modeField.isChoice()) {
            step.values.set(modeField.key,
                            modeField.choices[input.ConsumeIntegralInRange<std::size_t>(
                                0, modeField.choices.size() - 1)]);
        } else {
            std::string text = field(input);
            texts += text;
            step.values.set(modeField.key, std::move(text));
        }
    }
    return step;
}

// The field check as text, or the failure it throws.
std::string checkOf(NamingMode& mode, int listSize, bool& passed)
{
    try {
        const FieldCheck check = mode.checkFieldTexts(listSize);
        passed = check.message.empty();
        return check.message + "|" + std::to_string(static_cast<int>(check.style)) + "|" +
               check.focus;
    } catch (const std::exception& failure) {
        passed = false;
        return std::string("throws ") + failure.what();
    }
}

std::string planText(const EntryPlan& plan)
{
    return std::to_string(static_cast<int>(plan.kind)) + "|" + plan.newName + "|" + plan.detail;
}

const ModeRow& rowOf(const std::string& terminalName)
{
    for (const ModeRow& row : modeCatalog()) {
        if (row.terminalName == terminalName)
            return row;
    }
    broken("every step's mode is in the catalog", terminalName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    FuzzedDataProvider input(data, length);
    std::string texts;
    std::vector<Step> steps;
    const int count = input.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < count; ++i)
        steps.push_back(stepOf(input, texts));
    const std::string name = field(input);
    const int ordinal = input.ConsumeIntegralInRange(0, 100);
    const int listSize = ordinal + 1 + input.ConsumeIntegralInRange(0, 100);

    const auto list = makeStepList(steps);
    bool passed = false;
    const std::string listCheck = checkOf(*list, listSize, passed);

    std::vector<const Step*> enabled;
    for (const Step& step : steps) {
        if (step.enabled)
            enabled.push_back(&step);
    }
    require(list->enabledSteps() == static_cast<int>(enabled.size()),
            "the list runs its switched-on steps");
    if (enabled.empty()) {
        require(!passed, "no step switched on stops the run", listCheck);
        return 0;
    }

    FileFacts facts;
    if (enabled.size() == 1) {
        const auto alone = rowOf(enabled.front()->mode).make(enabled.front()->values);
        bool alonePassed = false;
        const std::string aloneCheck = checkOf(*alone, listSize, alonePassed);
        if (steps.size() == 1)
            require(listCheck == aloneCheck, "one step checks its fields as its mode alone",
                    listCheck);
        require(passed == alonePassed, "one step passes its checks as its mode alone", listCheck);
        require(list->asksAboutProblems() == alone->asksAboutProblems() &&
                    list->trapsFailures() == alone->trapsFailures(),
                "one step keeps its mode's policies");
        if (!passed)
            return 0;
        const std::string listPlan = planText(list->planEntry(name, ordinal, facts));
        require(listPlan == planText(alone->planEntry(name, ordinal, facts)),
                "one step names a file as its mode alone", listPlan);
        return 0;
    }
    if (!passed)
        return 0;
    require(!list->asksAboutProblems() && list->trapsFailures(),
            "several steps tell problems and report failures");

    const EntryPlan plan = list->planEntry(name, ordinal, facts);
    require(plan.kind != EntryPlan::Kind::NameProblemAsk || !plan.detail.empty(),
            "a problem is told in words");
    const auto names = list->namesAfterEachStep(name, ordinal, facts);
    require(!names.empty() && names.size() <= enabled.size(),
            "the preview shows a name for each step it reached");
    if (plan.kind != EntryPlan::Kind::NewName)
        return 0;
    require(names.size() == enabled.size() && names.back().plan.kind == EntryPlan::Kind::NewName &&
                names.back().plan.newName == plan.newName,
            "the run's name is the preview's name after the last step", plan.newName);
    require(!plan.newName.empty() && plan.newName.size() <= 255,
            "a new name is never empty nor longer than 255 bytes", plan.newName);
    requireNoNewSeparators(plan.newName, name, texts);
    return 0;
}
