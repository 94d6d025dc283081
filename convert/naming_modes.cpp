#include "convert/naming_modes.h"

#include <utility>

#include "convert/batch_run.h"
#include "convert/naming_rules.h"
#include "convert/prompter.h"
#include "convert/run_host.h"

namespace varnholt {

namespace {

const std::string kContinueQuestion = "Would you like to continue with the conversion process?";
const std::string kFileNameErrorTitle = "File Name Error";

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
        } else {
            context.prompter.show("Removal prefix cannot be larger then file length.\r\n" + name +
                                      " is < " + m_sizeText,
                                  MessageStyle::Stop);
            context.state.continueAnswer = context.prompter.show(
                kContinueQuestion, MessageStyle::Question, kFileNameErrorTitle);
        }
        return context.state.continueAnswer == Answer::Yes;
    }

    bool trapsFailures() const override { return true; }

    // A failure of the rule itself needs no more words; any other failure says what
    // failed, so the user can act on it.
    void reportFailure(const std::exception& failure, ModeContext& context) override
    {
        std::string text = "Target file name can not be null or less the zero in length.";
        if (dynamic_cast<const NameRuleError*>(&failure) == nullptr)
            text += "\r\n" + describeFailure(failure);
        context.prompter.show(text, MessageStyle::Stop, kFileNameErrorTitle);
    }

private:
    std::string m_sizeText;
    std::string m_replacement;
    bool m_ignoreSmaller;
};

} // namespace

std::unique_ptr<NamingMode> makeFixedLengthPrefix(std::string sizeText, std::string replacement,
                                                  bool ignoreSmaller)
{
    return std::make_unique<FixedLengthPrefix>(std::move(sizeText), std::move(replacement),
                                               ignoreSmaller);
}

} // namespace varnholt
