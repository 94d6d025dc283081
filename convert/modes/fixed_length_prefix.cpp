// Fixed length prefix: removes a number of characters from the front of each name and puts
// the replacement in their place. Its own trap reports a failing entry and goes on with the
// next one.
#include <exception>
#include <utility>

#include "convert/batch_run.h"
#include "convert/messages.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"
#include "convert/naming_rules.h"

namespace varnholt {

namespace {

// Whether a failure is the rule's own. The run reports a failure from the clause that
// caught it, so it is the exception in flight: caught again by its type, and held to be
// the very one reported.
bool isRuleFailure(const std::exception& failure)
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return false;
    try {
        std::rethrow_exception(current);
    } catch (const NameRuleError& caught) {
        return &caught == &failure;
    } catch (...) {
        return false;
    }
}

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
    void reportFailure(const std::exception& failure, const std::string& /*name*/,
                       ModeContext& context) override
    {
        context.prompter.show(isRuleFailure(failure)
                                  ? messages::kNameTrap
                                  : messages::nameTrapMessage(describeFailure(failure)),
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
