// Character fill subtraction: takes leading fill characters off each name, always keeping
// one character in front of the first ".". Every failure ends the run in the frame's Error
// trap.
#include <utility>

#include "convert/messages.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"
#include "convert/naming_rules.h"

namespace varnholt {

namespace {

class CharacterFillSubtraction : public NamingMode {
public:
    explicit CharacterFillSubtraction(std::string fillChar) : m_fillChar(std::move(fillChar)) {}

    FieldCheck checkFieldTexts(int) override { return checkFillCharacter(m_fillChar); }

    EntryPlan rule(const std::string& name, int, FileFacts&) override
    {
        auto result = fillSubtractionRule(name, m_fillChar);
        if (result.verdict == RuleVerdict::NameProblem)
            return EntryPlan::problem(
                false, messages::subtractionProblem(name, withoutFirstCharacter(name)));
        return EntryPlan::named(std::move(result.newName));
    }

private:
    std::string m_fillChar;
};

} // namespace

std::unique_ptr<NamingMode> makeCharacterFillSubtraction(std::string fillChar)
{
    return std::make_unique<CharacterFillSubtraction>(std::move(fillChar));
}

} // namespace varnholt
