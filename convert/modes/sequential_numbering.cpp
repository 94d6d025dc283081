// Sequential Numbering: gives every selected file prefix + running number + suffix + its
// name from the first ".". Every selected entry takes the next number, also one the
// transfer leaves alone. Every failure ends the run in the frame's Error trap.
#include <cstdint>
#include <utility>

#include "convert/naming_mode.h"
#include "convert/naming_modes.h"
#include "convert/naming_rules.h"

namespace varnholt {

namespace {

class SequentialNumbering : public NamingMode {
public:
    SequentialNumbering(std::string prefix, std::string startText, std::string suffix)
        : m_prefix(std::move(prefix)), m_startText(std::move(startText)),
          m_suffix(std::move(suffix))
    {
    }

    FieldCheck checkFieldTexts(int listSize) override
    {
        const auto start = checkSequenceStart(m_startText, listSize);
        if (!start.message.empty())
            return {start.message, MessageStyle::OkOnly, {}};
        m_numberBeforeFirst = start.sequenceNumber;
        return {};
    }

    // The checks keep start + the list's size within 32 bits, so the sum cannot overflow.
    EntryPlan rule(const std::string& name, int ordinal, FileFacts&) override
    {
        return EntryPlan::named(
            sequenceRule(name, m_prefix, m_suffix, m_numberBeforeFirst + ordinal).newName);
    }

private:
    std::string m_prefix;
    std::string m_startText;
    std::string m_suffix;
    std::int32_t m_numberBeforeFirst = 0;
};

} // namespace

std::unique_ptr<NamingMode> makeSequentialNumbering(std::string prefix, std::string startText,
                                                    std::string suffix)
{
    return std::make_unique<SequentialNumbering>(std::move(prefix), std::move(startText),
                                                 std::move(suffix));
}

} // namespace varnholt
