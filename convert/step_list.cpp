/*
 * Runs a name through several naming modes and presents them as one mode. The constructor makes a
 * mode for each switched-on step; the field check and the rule then walk those steps in order, the
 * rule handing each step's new name to the next. With exactly one step on, calls go straight to
 * its mode and its messages stay unprefixed. With more, whatever a step reports or throws is led
 * by its number and caption, and the first step that gives no new name ends the entry.
 */
#include "convert/step_list.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "convert/file_services.h"
#include "convert/messages.h"
#include "convert/naming_rules.h"

namespace varnholt {

std::string StepList::MadeStep::told(const std::string& text) const
{
    return messages::ofStep(number, caption, text);
}

std::string stepFocusKey(int step, std::string_view key)
{
    return std::to_string(step) + ":" + std::string(key);
}

// Splits at the first colon, so "2:a:b" gives step 2 and key "a:b", and "2:" gives an empty key.
// The number must fill all the text before the colon: "2x:a", "0:a" and ":a" give nothing, as does
// a number too large for an int.
std::optional<StepFocus> parseStepFocusKey(std::string_view focus)
{
    const auto colon = focus.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    int step = 0;
    const auto [end, error] = std::from_chars(focus.data(), focus.data() + colon, step);
    if (error != std::errc() || end != focus.data() + colon || step < 1)
        return std::nullopt;
    return StepFocus{step, std::string(focus.substr(colon + 1))};
}

namespace {

const ModeRow& rowOf(const std::string& terminalName)
{
    const auto& rows = modeCatalog();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const ModeRow& row) {
        return row.terminalName == terminalName;
    });
    if (found == rows.end())
        throw std::invalid_argument("no naming mode is called " + terminalName);
    return *found;
}

// The facts of the file a run names, whatever name a step before gave it: its dates are
// those of the file in the source folder, under its own name.
class FactsOfTheFile : public FileFacts {
public:
    // Keeps references only, so the facts and the name must outlive this object; both callers make
    // it on the stack for one entry.
    FactsOfTheFile(FileFacts& facts, const std::string& name) : m_facts(facts), m_name(name) {}

    std::optional<std::int64_t> modified(const std::string&) override
    {
        return m_facts.modified(m_name);
    }
    std::optional<LocalTime> taken(const std::string&) override { return m_facts.taken(m_name); }
    std::string folderName() override { return m_facts.folderName(); }

private:
    FileFacts& m_facts;
    const std::string& m_name;
};

} // namespace

// A failure of a step, told with the step; the path it concerns and whether the rule
// itself failed stay.
[[noreturn]] void StepList::rethrowOfStep(const std::exception& failure, const MadeStep& step)
{
    // Called from catch handlers, where the failure is still alive. Any exception of another type
    // becomes a FileError without a path.
    if (const auto* ruleError = dynamic_cast<const NameRuleError*>(&failure))
        throw NameRuleError(step.told(ruleError->description()), ruleError->path());
    if (const auto* fileError = dynamic_cast<const FileError*>(&failure))
        throw FileError(step.told(fileError->description()), fileError->path());
    throw FileError(step.told(failure.what()));
}

StepList::StepList(const std::vector<Step>& steps) : m_onlyStep(steps.size() == 1)
{
    int number = 0;
    for (const Step& step : steps) {
        // Counted before the switch is looked at, so with step 1 off the next one is still told as
        // step 2. The mode is looked up for switched-off steps too, so an unknown name throws even
        // there.
        ++number;
        const ModeRow& row = rowOf(step.mode);
        if (step.enabled)
            m_steps.push_back({number, row.caption, row.make(step.values)});
    }
}

StepList::~StepList() = default;

FieldCheck StepList::checkFieldTexts(int listSize)
{
    if (m_steps.empty())
        return {messages::kNoStepEnabled, MessageStyle::Exclamation, {}};
    if (single()) {
        FieldCheck check = m_steps.front().mode->checkFieldTexts(listSize);
        // Among steps switched off, the focus must still find its step.
        if (!m_onlyStep && !check.message.empty())
            check.focus = stepFocusKey(m_steps.front().number, check.focus);
        return check;
    }
    for (const MadeStep& step : m_steps) {
        FieldCheck check;
        try {
            check = step.mode->checkFieldTexts(listSize);
        } catch (const std::exception& failure) {
            rethrowOfStep(failure, step);
        }
        // The first step with a message ends the check; later steps are not asked.
        if (!check.message.empty())
            return {step.told(check.message), check.style, stepFocusKey(step.number, check.focus)};
    }
    return {};
}

EntryPlan StepList::rule(const std::string& name, int ordinal, FileFacts& facts)
{
    if (m_steps.empty())
        throw FileError(messages::kNoStepEnabled);
    if (single())
        return m_steps.front().mode->rule(name, ordinal, facts);
    // Built on the original name, not on the changing one: if step 1 turns "a.txt" into "b.txt",
    // step 2 is given "b.txt" but its dates are still asked of "a.txt".
    FactsOfTheFile fileFacts(facts, name);
    std::string current = name;
    for (const MadeStep& step : m_steps) {
        EntryPlan plan;
        try {
            plan = step.mode->rule(current, ordinal, fileFacts);
        } catch (const std::exception& failure) {
            rethrowOfStep(failure, step);
        }
        switch (plan.kind) {
        case EntryPlan::Kind::NewName:
            current = std::move(plan.newName);
            break;
        case EntryPlan::Kind::NameProblemAsk:
        case EntryPlan::Kind::NameProblemPass:
            // Told, never asked; one the user chose to pass over stays unsaid.
            return EntryPlan::problem(plan.kind == EntryPlan::Kind::NameProblemPass,
                                      step.told(messages::withoutContinueQuestion(plan.detail)));
        case EntryPlan::Kind::Failure:
            throw FileError(step.told(plan.detail));
        }
    }
    // Outside the try, so a failure here carries no step number: it concerns the result of the
    // whole chain.
    return checkedNewName(name, std::move(current));
}

// This override and the three below must branch on single() just as the rule does, because only
// then do problems and failures reach them in the mode's own form.
bool StepList::askAboutProblem(const std::string& problem, ModeContext& context)
{
    if (single())
        return m_steps.front().mode->askAboutProblem(problem, context);
    return ReportingMode::askAboutProblem(problem, context);
}

bool StepList::asksAboutProblems() const
{
    return single() ? m_steps.front().mode->asksAboutProblems()
                    : ReportingMode::asksAboutProblems();
}

bool StepList::trapsFailures() const
{
    return single() ? m_steps.front().mode->trapsFailures() : ReportingMode::trapsFailures();
}

void StepList::reportFailure(const EntryFailure& failure, const std::string& name,
                             ModeContext& context)
{
    if (single())
        m_steps.front().mode->reportFailure(failure, name, context);
    else
        ReportingMode::reportFailure(failure, name, context);
}

// Uses each step's planEntry rather than its rule, and leaves out the rule's final name check, so
// the last name shown here can still be refused by the rule. A step that stops the chain is
// included as the last element; with no step on, the result is empty.
std::vector<StepName> StepList::namesAfterEachStep(const std::string& name, int ordinal,
                                                   FileFacts& facts)
{
    std::vector<StepName> names;
    FactsOfTheFile fileFacts(facts, name);
    std::string current = name;
    for (const MadeStep& step : m_steps) {
        EntryPlan plan = step.mode->planEntry(current, ordinal, fileFacts);
        const bool goesOn = plan.kind == EntryPlan::Kind::NewName;
        // Copied, not moved, because the plan itself goes into the result below with its new name
        // intact.
        if (goesOn)
            current = plan.newName;
        names.push_back({step.number, step.caption, std::move(plan)});
        if (!goesOn)
            break;
    }
    return names;
}

std::unique_ptr<StepList> makeStepList(const std::vector<Step>& steps)
{
    return std::make_unique<StepList>(steps);
}

} // namespace varnholt
