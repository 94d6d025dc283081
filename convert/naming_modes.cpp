#include "convert/naming_modes.h"

#include <exception>
#include <optional>
#include <utility>

#include "convert/batch_run.h"
#include "convert/messages.h"
#include "convert/naming_rules.h"
#include "convert/number_conversion.h"
#include "convert/prompter.h"
#include "convert/run_host.h"

namespace varnholt {

namespace {

using namespace messages;

// The keys of the fields a failed check sends the user to, as the mode catalog names them.
constexpr const char* kFillField = "fill";
constexpr const char* kLengthField = "length";

// Shows what is wrong with a name, then asks whether the run goes on.
bool reportNameProblem(const std::string& problem, ModeContext& context)
{
    context.prompter.show(problem, MessageStyle::Stop);
    return context.prompter.show(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle) ==
           Answer::Yes;
}

// An entry plan from a rule that may throw: a thrown failure is the entry's failure.
template <typename Rule> EntryPlan planned(Rule rule)
{
    try {
        return rule();
    } catch (const std::exception& failure) {
        return {EntryPlan::Kind::Failure, {}, describeFailure(failure)};
    }
}

EntryPlan newNamePlan(std::string name)
{
    return {EntryPlan::Kind::NewName, std::move(name), {}};
}

EntryPlan problemPlan(bool passedOver, std::string message)
{
    return {passedOver ? EntryPlan::Kind::NameProblemPass : EntryPlan::Kind::NameProblemAsk,
            {},
            std::move(message)};
}

// The fill character may not be empty.
FieldCheck checkFillChar(const std::string& fillChar)
{
    if (!fillChar.empty())
        return {};
    return {kFillCharNull, MessageStyle::Exclamation, kFillField};
}

// Removes a number of characters from the front of the name and puts the replacement in
// their place. Its own trap reports a failing entry and goes on with the next one.
class FixedLengthPrefix : public NamingMode {
public:
    FixedLengthPrefix(std::string sizeText, std::string replacement, bool ignoreSmaller)
        : m_sizeText(std::move(sizeText)), m_size(m_sizeText),
          m_replacement(std::move(replacement)), m_ignoreSmaller(ignoreSmaller)
    {
    }

    NameVerdict nameRule(const std::string& name, ModeContext& context) override
    {
        auto result = fixedLengthPrefixRule(name, m_size, m_replacement);
        if (result.verdict == RuleVerdict::NameProblem)
            return NameVerdict::NameProblem;
        context.state.newName = std::move(result.newName);
        return NameVerdict::NewName;
    }

    bool handleNameProblem(const std::string& name, ModeContext& context) override
    {
        if (m_ignoreSmaller)
            return true;
        return reportNameProblem(removalPrefixProblem(name, m_sizeText), context);
    }

    bool trapsFailures() const override { return true; }

    EntryPlan planEntry(const std::string& name, int) override
    {
        return planned([&] {
            const auto result = fixedLengthPrefixRule(name, m_size, m_replacement);
            if (result.verdict == RuleVerdict::NameProblem)
                return problemPlan(m_ignoreSmaller, removalPrefixProblem(name, m_sizeText));
            return newNamePlan(result.newName);
        });
    }

    // A failure of the rule itself needs no more words; any other failure says what
    // failed, so the user can act on it.
    void reportFailure(const std::exception& failure, ModeContext& context) override
    {
        const bool ruleFailure = dynamic_cast<const NameRuleError*>(&failure) != nullptr;
        context.prompter.show(ruleFailure ? kNameTrap : nameTrapMessage(describeFailure(failure)),
                              MessageStyle::Stop, kFileNameErrorTitle);
    }

private:
    std::string m_sizeText;
    PrefixSize m_size; // read once, not for every name
    std::string m_replacement;
    bool m_ignoreSmaller;
};

// Puts fill characters in front of each name until the part before its first "." has the
// final length. Every failure ends the run in the frame's Error trap.
class CharacterFillAddition : public NamingMode {
public:
    CharacterFillAddition(std::string lengthText, std::string fillChar, bool ignoreLarger)
        : m_lengthText(std::move(lengthText)), m_fillChar(std::move(fillChar)),
          m_ignoreLarger(ignoreLarger)
    {
    }

    FieldCheck checkFieldTexts(int) override
    {
        m_finalLength = textToNumber(m_lengthText);
        if (m_finalLength < 1)
            return {kFileLengthBelowOne, MessageStyle::Exclamation, kLengthField};
        return checkFillChar(m_fillChar);
    }

    NameVerdict nameRule(const std::string& name, ModeContext& context) override
    {
        auto result = fillAdditionRule(name, m_finalLength, m_fillChar);
        if (result.verdict == RuleVerdict::TooLong) {
            if (m_ignoreLarger) {
                context.state.overwriteAnswer = Answer::Yes;
            } else {
                context.state.overwriteAnswer = context.prompter.show(
                    tooLongQuestion(name), MessageStyle::Question, kFileNameErrorTitle);
            }
            return context.state.overwriteAnswer == Answer::Yes ? NameVerdict::LeaveAlone
                                                                : NameVerdict::Stop;
        }
        context.state.newName = std::move(result.newName);
        return NameVerdict::NewName;
    }

    EntryPlan planEntry(const std::string& name, int) override
    {
        return planned([&] {
            const auto result = fillAdditionRule(name, m_finalLength, m_fillChar);
            if (result.verdict == RuleVerdict::TooLong)
                return problemPlan(m_ignoreLarger, tooLongQuestion(name));
            return newNamePlan(result.newName);
        });
    }

private:
    std::string m_lengthText;
    std::string m_fillChar;
    bool m_ignoreLarger;
    double m_finalLength = 0;
};

// Takes leading fill characters off each name, always keeping one character in front of
// the first ".". Every failure ends the run in the frame's Error trap.
class CharacterFillSubtraction : public NamingMode {
public:
    explicit CharacterFillSubtraction(std::string fillChar) : m_fillChar(std::move(fillChar)) {}

    FieldCheck checkFieldTexts(int) override { return checkFillChar(m_fillChar); }

    NameVerdict nameRule(const std::string& name, ModeContext& context) override
    {
        auto result = fillSubtractionRule(name, m_fillChar);
        if (result.verdict == RuleVerdict::NameProblem)
            return NameVerdict::NameProblem;
        context.state.newName = std::move(result.newName);
        return NameVerdict::NewName;
    }

    bool handleNameProblem(const std::string& name, ModeContext& context) override
    {
        return reportNameProblem(subtractionProblem(name, withoutFirstCharacter(name)), context);
    }

    EntryPlan planEntry(const std::string& name, int) override
    {
        return planned([&] {
            const auto result = fillSubtractionRule(name, m_fillChar);
            if (result.verdict == RuleVerdict::NameProblem)
                return problemPlan(false, subtractionProblem(name, withoutFirstCharacter(name)));
            return newNamePlan(result.newName);
        });
    }

private:
    std::string m_fillChar;
};

// Gives every selected file prefix + running number + suffix + its name from the first
// ".". Every failure ends the run in the frame's Error trap.
class SequentialNumbering : public NamingMode {
public:
    SequentialNumbering(std::string prefix, std::string startText, std::string suffix)
        : m_prefix(std::move(prefix)), m_startText(std::move(startText)),
          m_suffix(std::move(suffix))
    {
    }

    FieldCheck checkFieldTexts(int entryCount) override
    {
        const auto start = checkSequenceStart(m_startText, entryCount);
        if (!start.message.empty())
            return {start.message, MessageStyle::OkOnly, {}};
        m_numberBeforeFirst = start.sequenceNumber;
        return {};
    }

    EntryPlan planEntry(const std::string& name, int ordinal) override
    {
        return planned([&] {
            return newNamePlan(
                sequenceRule(name, m_prefix, m_suffix, m_numberBeforeFirst + ordinal).newName);
        });
    }

protected:
    void fieldsPassed(ModeContext& context) override
    {
        context.state.sequenceNumber = m_numberBeforeFirst;
    }

public:
    NameVerdict nameRule(const std::string& name, ModeContext& context) override
    {
        // Every selected entry takes the next number, also one the transfer leaves alone.
        auto result = sequenceRule(name, m_prefix, m_suffix, context.state.sequenceNumber);
        context.state.sequenceNumber = result.sequenceNumber;
        context.state.newName = std::move(result.newName);
        return NameVerdict::NewName;
    }

private:
    std::string m_prefix;
    std::string m_startText;
    std::string m_suffix;
    std::int32_t m_numberBeforeFirst = 0;
};

} // namespace

bool NamingMode::checkFields(ModeContext& context, int entryCount)
{
    const FieldCheck check = checkFieldTexts(entryCount);
    if (check.message.empty()) {
        fieldsPassed(context);
        return true;
    }
    context.prompter.show(check.message, check.style);
    if (!check.focus.empty())
        context.host.focus(check.focus);
    return false;
}

std::optional<std::string> NamingMode::plannedName(const std::string& name, int ordinal)
{
    EntryPlan plan = planEntry(name, ordinal);
    if (plan.kind != EntryPlan::Kind::NewName)
        return std::nullopt;
    try {
        checkNewName(plan.newName);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::move(plan.newName);
}

std::unique_ptr<NamingMode> makeFixedLengthPrefix(std::string sizeText, std::string replacement,
                                                  bool ignoreSmaller)
{
    return std::make_unique<FixedLengthPrefix>(std::move(sizeText), std::move(replacement),
                                               ignoreSmaller);
}

std::unique_ptr<NamingMode> makeCharacterFillAddition(std::string lengthText, std::string fillChar,
                                                      bool ignoreLarger)
{
    return std::make_unique<CharacterFillAddition>(std::move(lengthText), std::move(fillChar),
                                                   ignoreLarger);
}

std::unique_ptr<NamingMode> makeCharacterFillSubtraction(std::string fillChar)
{
    return std::make_unique<CharacterFillSubtraction>(std::move(fillChar));
}

std::unique_ptr<NamingMode> makeSequentialNumbering(std::string prefix, std::string startText,
                                                    std::string suffix)
{
    return std::make_unique<SequentialNumbering>(std::move(prefix), std::move(startText),
                                                 std::move(suffix));
}

} // namespace varnholt
