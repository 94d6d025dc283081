/*
 * Wraps a mode's field check and rule in the handling that modes share. planEntry turns an
 * exception from the rule into a Failure plan, and plannedName builds on it, giving a name only
 * when the plan has one and checkNewName accepts it. ReportingMode tells of a problem where the
 * default asks. checkedNewName stands apart, turning a finished name into a plan or a name
 * problem.
 */
#include "convert/naming_mode.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "convert/batch_run.h"
#include "convert/messages.h"

namespace varnholt {

bool NamingMode::askAboutProblem(const std::string& problem, ModeContext& context)
{
    context.prompter.show(problem, MessageStyle::Stop);
    // Any answer but Yes ends the run; the answer to the first message is not looked at.
    return context.prompter.show(messages::kContinueQuestion, MessageStyle::Question,
                                 messages::kFileNameErrorTitle) == Answer::Yes;
}

bool NamingMode::checkFields(ModeContext& context, int listSize)
{
    const FieldCheck check = checkFieldTexts(listSize);
    if (check.message.empty())
        return true;
    context.prompter.show(check.message, check.style);
    if (!check.focus.empty())
        context.host.focus(check.focus);
    return false;
}

// Name problems come back from the rule as ordinary plans and pass through unchanged; only
// exceptions derived from std::exception become a Failure.
EntryPlan NamingMode::planEntry(const std::string& name, int ordinal, FileFacts& facts)
{
    try {
        return rule(name, ordinal, facts);
    } catch (const std::exception& failure) {
        return {EntryPlan::Kind::Failure, {}, describeFailure(failure)};
    }
}

std::optional<std::string> NamingMode::plannedName(const std::string& name, int ordinal,
                                                   FileFacts& facts)
{
    EntryPlan plan = planEntry(name, ordinal, facts);
    if (plan.kind != EntryPlan::Kind::NewName)
        return std::nullopt;
    try {
        // checkNewName refuses a name by throwing, which here means that the entry keeps its old
        // name.
        checkNewName(plan.newName);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::move(plan.newName);
}

bool ReportingMode::askAboutProblem(const std::string& problem, ModeContext& context)
{
    context.prompter.show(problem, MessageStyle::Stop, messages::kFileNameErrorTitle);
    return true;
}

void ReportingMode::reportFailure(const EntryFailure& failure, const std::string& name,
                                  ModeContext& context)
{
    context.prompter.show(messages::notRenamed(name, failure.description), MessageStyle::Stop,
                          messages::kFileNameErrorTitle);
}

namespace {

// "." and ".." are no names at all: their transfer fails, and is told as such.
bool isDotOrDotDot(std::string_view name)
{
    return name == "." || name == "..";
}

bool becomesHidden(std::string_view name, std::string_view newName)
{
    // "a.txt" to ".txt" counts as hiding, while ".a" to ".b" does not, as that file was hidden
    // already.
    return newName.starts_with('.') && !name.starts_with('.') && !isDotOrDotDot(newName);
}

} // namespace

EntryPlan checkedNewName(const std::string& name, std::string newName)
{
    if (newName.empty())
        return EntryPlan::problem(false, messages::emptyNewName(name));
    if (becomesHidden(name, newName))
        return EntryPlan::problem(false, messages::hiddenNewName(name, newName));
    // size() counts bytes, not letters: 128 letters of two bytes each in UTF-8 make 256, one over
    // the limit of 255.
    if (newName.size() > kLongestName)
        return EntryPlan::problem(false, messages::newNameTooLong(name));
    return EntryPlan::named(std::move(newName));
}

} // namespace varnholt
