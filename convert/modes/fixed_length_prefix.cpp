// Fixed length prefix: removes a number of characters from the front of each name and puts
// the replacement in their place. Its own trap reports a failing entry and goes on with the
// next one.
#include <utility>

#include "convert/messages.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"
#include "convert/naming_rules.h"

namespace varnholt {

namespace {

class FixedLengthPrefix : public NamingMode {
public:
    FixedLengthPrefix(std::string sizeText, std::string replacement, bool ignoreSmaller)
        : m_sizeText(std::move(sizeText)), m_size(m_sizeText),
          m_replacement(std::move(replacement)), m_ignoreSmaller(ignoreSmaller)
    {
    }

    EntryPlan rule(const std::string& name, int, FileFacts&) override
    {
        auto result = fixedLengthPrefixRule(name, m_size, m_replacement);
        if (result.verdict == RuleVerdict::NameProblem)
            return EntryPlan::problem(m_ignoreSmaller,
                                      messages::removalPrefixProblem(name, m_sizeText));
        return EntryPlan::named(std::move(result.newName));
    }

    bool trapsFailures() const override { return true; }

    // A failure of the rule itself needs no more words; any other failure says what
    // failed, so the user can act on it.
    void reportFailure(const EntryFailure& failure, const std::string& /*name*/,
                       ModeContext& context) override
    {
        context.prompter.show(failure.ofRule ? messages::kNameTrap
                                             : messages::nameTrapMessage(failure.description),
                              MessageStyle::Stop, messages::kFileNameErrorTitle);
    }

private:
    std::string m_sizeText;
    PrefixSize m_size; // read once, not for every name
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
