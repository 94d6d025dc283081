// Character fill addition: puts fill characters in front of each name until the part
// before its first "." has the final length. Every failure ends the run in the frame's
// Error trap.
#include <utility>

#include "convert/messages.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"
#include "convert/naming_rules.h"
#include "convert/number_conversion.h"

namespace varnholt {

namespace {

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
            return {messages::kFileLengthBelowOne, MessageStyle::Exclamation, "length"};
        return checkFillCharacter(m_fillChar);
    }

    EntryPlan rule(const std::string& name, int, FileFacts&) override
    {
        auto result = fillAdditionRule(name, m_finalLength, m_fillChar);
        if (result.verdict == RuleVerdict::TooLong)
            return EntryPlan::problem(m_ignoreLarger, messages::tooLongQuestion(name));
        return EntryPlan::named(std::move(result.newName));
    }

    // A name already longer than the rule makes names: the question itself asks whether
    // the run goes on, leaving the file as it is.
    bool askAboutProblem(const std::string& question, ModeContext& context) override
    {
        return context.prompter.show(question, MessageStyle::Question,
                                     messages::kFileNameErrorTitle) == Answer::Yes;
    }

private:
    std::string m_lengthText;
    std::string m_fillChar;
    bool m_ignoreLarger;
    double m_finalLength = 0;
};

} // namespace

FieldCheck checkFillCharacter(const std::string& fillChar)
{
    if (!fillChar.empty())
        return {};
    return {messages::kFillCharNull, MessageStyle::Exclamation, "fill"};
}

std::unique_ptr<NamingMode> makeCharacterFillAddition(std::string lengthText, std::string fillChar,
                                                      bool ignoreLarger)
{
    return std::make_unique<CharacterFillAddition>(std::move(lengthText), std::move(fillChar),
                                                   ignoreLarger);
}

} // namespace varnholt
