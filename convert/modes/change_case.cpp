// Change case: puts the letters of each name, of its extension or of both in lower case,
// upper case, title case or sentence case. A name that comes out longer than a file name
// may be is told and kept, and so is a failure of a file's transfer; the run goes on with
// the next file.
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "convert/file_services.h"
#include "convert/letter_case.h"
#include "convert/messages.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"

namespace varnholt {

namespace {

// The choices as the catalog lists them, each with what it stands for.
template <typename Value, std::size_t Count>
std::optional<Value> chosen(std::string_view choice,
                            const std::array<std::pair<std::string_view, Value>, Count>& choices)
{
    for (const auto& [text, value] : choices) {
        if (text == choice)
            return value;
    }
    return std::nullopt;
}

std::optional<LetterCase> letterCaseChosen(std::string_view choice)
{
    static constexpr std::array<std::pair<std::string_view, LetterCase>, 4> kChoices{
        {{"lower", LetterCase::Lower},
         {"upper", LetterCase::Upper},
         {"title", LetterCase::Title},
         {"sentence", LetterCase::Sentence}}};
    return chosen(choice, kChoices);
}

std::optional<NamePart> namePartChosen(std::string_view choice)
{
    static constexpr std::array<std::pair<std::string_view, NamePart>, 3> kChoices{
        {{"name", NamePart::Name}, {"extension", NamePart::Extension}, {"both", NamePart::Both}}};
    return chosen(choice, kChoices);
}

// ICU's mappings, or nothing when they could not be opened: every name then fails as the
// file's failure, and the run goes on reporting them.
std::unique_ptr<CaseMapper> openCaseMapper()
{
    try {
        return std::make_unique<CaseMapper>();
    } catch (const FileError&) {
        return nullptr;
    }
}

class ChangeCase : public ReportingMode {
public:
    ChangeCase(const std::string& to, const std::string& part)
        : m_to(letterCaseChosen(to)), m_part(namePartChosen(part)), m_mapper(openCaseMapper())
    {
    }

    // The window and the command line offer only the listed choices; anything else is a
    // caller's slip, stopped before the first file.
    FieldCheck checkFieldTexts(int) override
    {
        if (!m_to)
            return {messages::kInvalidArgument, MessageStyle::Exclamation, "to"};
        if (!m_part)
            return {messages::kInvalidArgument, MessageStyle::Exclamation, "part"};
        return {};
    }

    EntryPlan rule(const std::string& name, int, FileFacts&) override
    {
        if (!m_to || !m_part)
            throw FileError(messages::kInvalidArgument);
        if (!m_mapper)
            throw FileError(messages::kCaseNotChanged);
        return checkedNewName(name, nameInCase(name, *m_to, *m_part, *m_mapper));
    }

private:
    std::optional<LetterCase> m_to;
    std::optional<NamePart> m_part;
    std::unique_ptr<CaseMapper> m_mapper;
};

} // namespace

std::unique_ptr<NamingMode> makeChangeCase(std::string to, std::string part)
{
    return std::make_unique<ChangeCase>(to, part);
}

} // namespace varnholt
