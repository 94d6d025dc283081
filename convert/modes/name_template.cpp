// Name template: every selected file gets the template with its fields filled in: its old
// name and extension, a counter, the date the photo was taken, its modification time, its
// folder's name. A problem with one file (no date to show, a name too long) is told, and
// the run goes on with the next file; so does a failure of a file's transfer.
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include "convert/date_format.h"
#include "convert/file_services.h"
#include "convert/messages.h"
#include "convert/name_template.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"

namespace varnholt {

namespace {

// The counter stays within 32 bits, as the program's other numbers do.
constexpr std::int64_t kLargestCounter = 2147483647;

// A counter field's text, read once: its value, or why it has none (an empty text has
// neither a value nor a failure).
struct CounterField {
    std::optional<std::int64_t> value;
    std::string failure;
};

CounterField readCounterField(std::string_view text)
{
    if (text.empty())
        return {};
    std::int64_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error == std::errc::result_out_of_range)
        return {std::nullopt, messages::kOverflow};
    if (error != std::errc() || stop != end || text.front() == '-')
        return {std::nullopt, messages::kTypeMismatch};
    return {value, {}};
}

class NameTemplateMode : public ReportingMode {
public:
    NameTemplateMode(std::string_view templateText, std::string_view startText,
                     std::string_view stepText, bool fallbackModified)
        : m_template(NameTemplate::read(templateText, m_templateProblem)),
          m_start(readCounterField(startText)), m_step(readCounterField(stepText)),
          m_fallbackModified(fallbackModified)
    {
    }

    FieldCheck checkFieldTexts(int listSize) override
    {
        if (!m_templateProblem.empty())
            return {m_templateProblem, MessageStyle::Exclamation, "template"};
        if (!m_template.usesCounter())
            return {};
        if (!m_start.value)
            return {counterProblem(m_start, messages::kCounterStartEmpty),
                    MessageStyle::Exclamation, "start"};
        if (!m_step.value)
            return {counterProblem(m_step, messages::kCounterStepEmpty), MessageStyle::Exclamation,
                    "step"};
        const std::int64_t start = *m_start.value;
        const std::int64_t step = *m_step.value;
        const std::int64_t lastOrdinal = listSize > 1 ? listSize - 1 : 0;
        if (start <= kLargestCounter &&
            (step == 0 || lastOrdinal <= (kLargestCounter - start) / step))
            return {};
        // The focus goes to the field that makes the larger part of the last counter.
        const bool stepMostly = step > 0 && lastOrdinal > start / step;
        return {messages::counterTooLarge(messages::fileCount(listSize)), MessageStyle::Exclamation,
                stepMostly ? "step" : "start"};
    }

    EntryPlan rule(const std::string& name, int ordinal, FileFacts& facts) override
    {
        if (!m_templateProblem.empty())
            throw FileError(m_templateProblem);
        TemplateValues values;
        if (m_template.usesCounter())
            values.counter = counterAt(ordinal);
        std::string detail;
        if (m_template.usesTaken()) {
            if (const auto taken = facts.taken(name)) {
                values.taken = *taken;
                detail = messages::kDateTakenNote;
            } else if (!m_fallbackModified) {
                return EntryPlan::problem(false, messages::noDateTaken(name));
            } else if (const auto modified = modifiedTime(name, facts)) {
                values.taken = *modified;
                detail = messages::kModifiedDateNote;
            } else {
                return EntryPlan::problem(false, messages::modifiedDateUnknown(name));
            }
        }
        if (m_template.usesModified()) {
            const auto modified = modifiedTime(name, facts);
            if (!modified)
                return EntryPlan::problem(false, messages::modifiedDateUnknown(name));
            values.modified = *modified;
        }
        if (m_template.usesFolder())
            values.folder = facts.folderName();
        EntryPlan plan = checkedNewName(name, m_template.fill(name, values));
        if (plan.kind == EntryPlan::Kind::NewName)
            plan.detail = std::move(detail);
        return plan;
    }

private:
    static std::string counterProblem(const CounterField& field, const char* emptyMessage)
    {
        return field.failure.empty() ? std::string(emptyMessage) : field.failure;
    }

    static std::optional<LocalTime> modifiedTime(const std::string& name, FileFacts& facts)
    {
        const auto nanoseconds = facts.modified(name);
        return nanoseconds ? localTimeOf(*nanoseconds) : std::nullopt;
    }

    // start + step * ordinal; a rule asked before the checks passed fails as they would.
    std::int64_t counterAt(int ordinal) const
    {
        if (!m_start.value)
            throw FileError(counterProblem(m_start, messages::kCounterStartEmpty));
        if (!m_step.value)
            throw FileError(counterProblem(m_step, messages::kCounterStepEmpty));
        const std::int64_t start = *m_start.value;
        const std::int64_t step = *m_step.value;
        if (start > kLargestCounter || (step > 0 && ordinal > (kLargestCounter - start) / step))
            throw FileError(messages::kOverflow);
        return start + step * ordinal;
    }

    std::string m_templateProblem; // before m_template, which the constructor reads into it
    NameTemplate m_template;
    CounterField m_start;
    CounterField m_step;
    bool m_fallbackModified;
};

} // namespace

std::unique_ptr<NamingMode> makeNameTemplate(std::string_view templateText,
                                             std::string_view startText, std::string_view stepText,
                                             bool fallbackModified)
{
    return std::make_unique<NameTemplateMode>(templateText, startText, stepText, fallbackModified);
}

} // namespace varnholt
