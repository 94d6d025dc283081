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

// Shows what is wrong with a name, then asks whether the run goes on; keeps the answer.
bool reportNameProblem(const std::string& problem, ModeContext& context)
{
    context.prompter.show(problem, MessageStyle::Stop);
    context.state.continueAnswer =
        context.prompter.show(kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle);
    return context.state.continueAnswer == Answer::Yes;
}

// The rule's new name when it is one the run could give; nothing when the rule or the name
// fails.
template <typename Rule> std::optional<std::string> validName(Rule rule)
{
    try {
        auto name = rule();
        if (name)
            checkNewName(*name);
        return name;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Removes a number of characters from the front of the name and puts the replacement in
// their place. Its own trap reports a failing entry and goes on with the next one.
class FixedLengthPrefix : public NamingMode {
public:
    FixedLengthPrefix(std::string sizeText, std::string replacement, bool ignoreSmaller)
        : m_sizeText(std::move(sizeText)), m_replacement(std::move(replacement)),
          m_ignoreSmaller(ignoreSmaller)
    {
    }

    NameVerdict nameRule(const std::string& name, ModeContext& context) override
    {
        const auto result = fixedLengthPrefixRule(name, m_sizeText, m_replacement);
        context.state.dotPosition = result.dotPosition;
        if (result.verdict == RuleVerdict::NameProblem)
            return NameVerdict::NameProblem;
        context.state.prefixSize = result.prefixSize;
        context.state.newName = result.newName;
        return NameVerdict::NewName;
    }

    bool handleNameProblem(const std::string& name, ModeContext& context) override
    {
        if (m_ignoreSmaller) {
            context.state.continueAnswer = Answer::Yes;
            return true;
        }
        return reportNameProblem(removalPrefixProblem(name, m_sizeText), context);
    }

    bool trapsFailures() const override { return true; }

    std::optional<std::string> plannedName(const std::string& name, int) override
    {
        return validName([&] {
            const auto result = fixedLengthPrefixRule(name, m_sizeText, m_replacement);
            return result.verdict == RuleVerdict::NewName ? std::optional(result.newName)
                                                          : std::nullopt;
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
    std::string m_replacement;
    bool m_ignoreSmaller;
};

// The fill character may not be empty: says so and moves the focus to its field.
bool checkFillChar(const std::string& fillChar, ModeContext& context)
{
    if (!fillChar.empty())
        return true;
    context.prompter.show(kFillCharNull, MessageStyle::Exclamation);
    context.host.focus(FocusTarget::FillChar);
    return false;
}

// Puts fill characters in front of each name until the part before its first "." has the
// final length. Every failure ends the run in the frame's Error trap.
class CharacterFillAddition : public NamingMode {
public:
    CharacterFillAddition(std::string lengthText, std::string fillChar, bool ignoreLarger)
        : m_lengthText(std::move(lengthText)), m_fillChar(std::move(fillChar)),
          m_ignoreLarger(ignoreLarger)
    {
    }

    bool checkFields(ModeContext& context) override
    {
        m_finalLength = textToNumber(m_lengthText);
        if (m_finalLength < 1) {
            context.prompter.show(kFileLengthBelowOne, MessageStyle::Exclamation);
            context.host.focus(FocusTarget::FileLength);
            return false;
        }
        return checkFillChar(m_fillChar, context);
    }

    NameVerdict nameRule(const std::string& name, ModeContext& context) override
    {
        const auto result = fillAdditionRule(name, m_finalLength, m_fillChar);
        context.state.dotPosition = result.targetLength;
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
        context.state.newName = result.newName;
        return NameVerdict::NewName;
    }

    std::optional<std::string> plannedName(const std::string& name, int) override
    {
        return validName([&] {
            const auto result = fillAdditionRule(name, m_finalLength, m_fillChar);
            return result.verdict == RuleVerdict::NewName ? std::optional(result.newName)
                                                          : std::nullopt;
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

    bool checkFields(ModeContext& context) override { return checkFillChar(m_fillChar, context); }

    NameVerdict nameRule(const std::string& name, ModeContext& context) override
    {
        const auto result = fillSubtractionRule(name, m_fillChar);
        context.state.dotPosition = result.dotPosition;
        if (result.verdict == RuleVerdict::NameProblem)
            return NameVerdict::NameProblem;
        context.state.newName = result.newName;
        return NameVerdict::NewName;
    }

    bool handleNameProblem(const std::string& name, ModeContext& context) override
    {
        return reportNameProblem(subtractionProblem(name, withoutFirstCharacter(name)), context);
    }

    std::optional<std::string> plannedName(const std::string& name, int) override
    {
        return validName([&] {
            const auto result = fillSubtractionRule(name, m_fillChar);
            return result.verdict == RuleVerdict::NewName ? std::optional(result.newName)
                                                          : std::nullopt;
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

    bool checkFields(ModeContext& context) override
    {
        // After the selection check fileIndex holds the number of entries of the list.
        const auto start = checkSequenceStart(m_startText, context.state.fileIndex);
        if (!start.message.empty()) {
            context.prompter.show(start.message, MessageStyle::OkOnly);
            return false;
        }
        context.state.sequenceNumber = start.sequenceNumber;
        m_numberBeforeFirst = start.sequenceNumber;
        return true;
    }

    std::optional<std::string> plannedName(const std::string& name, int ordinal) override
    {
        return validName([&] {
            return std::optional(
                sequenceRule(name, m_prefix, m_suffix, m_numberBeforeFirst + ordinal).newName);
        });
    }

    NameVerdict nameRule(const std::string& name, ModeContext& context) override
    {
        // Every selected entry takes the next number, also one the transfer leaves alone.
        const auto result = sequenceRule(name, m_prefix, m_suffix, context.state.sequenceNumber);
        context.state.sequenceNumber = result.sequenceNumber;
        context.state.extensionPart = result.extensionPart;
        context.state.newName = result.newName;
        return NameVerdict::NewName;
    }

private:
    std::string m_prefix;
    std::string m_startText;
    std::string m_suffix;
    std::int32_t m_numberBeforeFirst = 0;
};

} // namespace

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
