// Find and replace: what Find matches in each name gives way to Replace with, in the part
// of the name before its extension, or in the whole name. Every match, or the first only;
// plain text or a regular expression; with or without regard to case. A name that Find
// does not match keeps its name. Its fields are read once per run (and once per plan),
// and a problem with one file is told while the run goes on with the next.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "convert/code_points.h"
#include "convert/file_services.h"
#include "convert/find_pattern.h"
#include "convert/messages.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"
#include "convert/replacement_text.h"

namespace varnholt {

namespace {

ReplacementText readReplacement(const FindAndReplaceFields& fields, const FindPattern& pattern)
{
    if (fields.regex && !pattern.error())
        return ReplacementText::withGroups(fields.with, pattern);
    return ReplacementText::plain(fields.with);
}

FieldCheck withFocus(std::string message, const char* field)
{
    return {std::move(message), MessageStyle::Exclamation, field};
}

FieldCheck replacementCheck(const ReplacementProblem& problem)
{
    if (problem.kind == ReplacementProblem::Kind::MissingGroup)
        return withFocus(messages::missingGroup(problem.reference), "with");
    return withFocus(messages::replacementDollarError(problem.character), "with");
}

// A "/" in Replace with would be in every new name with a match: no file could take one.
FieldCheck fieldCheck(const FindAndReplaceFields& fields, const FindPattern& pattern,
                      const ReplacementText& replacement)
{
    if (fields.find.empty())
        return withFocus(messages::kFindEmpty, "find");
    if (const auto& error = pattern.error())
        return withFocus(messages::findError(error->character, error->text), "find");
    if (fields.with.find('/') != std::string::npos)
        return withFocus(messages::kSlashInReplacement, "with");
    if (const auto& problem = replacement.problem())
        return replacementCheck(*problem);
    return {};
}

class FindAndReplace : public ReportingMode {
public:
    explicit FindAndReplace(const FindAndReplaceFields& fields)
        : m_pattern(fields.find, {fields.regex, fields.ignoreCase}),
          m_replacement(readReplacement(fields, m_pattern)),
          m_check(fieldCheck(fields, m_pattern, m_replacement)), m_firstOnly(fields.firstOnly),
          m_wholeName(fields.wholeName)
    {
    }

    FieldCheck checkFieldTexts(int) override { return m_check; }

    // A plan made without the checks gives each name the message of the check that failed.
    EntryPlan rule(const std::string& name, int, FileFacts&) override
    {
        if (!m_check.message.empty())
            throw FileError(m_check.message);
        const std::size_t searched = m_wholeName ? name.size() : extensionStart(name);
        std::optional<std::string> newName =
            replaceMatches(std::string_view(name).substr(0, searched));
        if (!newName)
            return EntryPlan::named(name);
        newName->append(name, searched);
        // Matches replaced by the same text leave the name as it is.
        if (*newName == name)
            return EntryPlan::named(name);
        return checkedNewName(name, std::move(*newName));
    }

private:
    // The text with its matches replaced, or nothing when there is no match. After an empty
    // match the search goes on from the same place but takes no empty match there, as
    // Perl's s///g does, so that "x*" puts the replacement between any two characters.
    std::optional<std::string> replaceMatches(std::string_view text)
    {
        std::optional<std::string> result;
        std::size_t from = 0;
        auto empty = FindPattern::EmptyMatch::Allowed;
        while (m_pattern.find(text, from, empty)) {
            if (!result)
                result.emplace().reserve(text.size() + 32);
            const std::size_t start = m_pattern.matchStart();
            result->append(text.substr(from, start - from));
            m_replacement.appendTo(*result, m_pattern);
            from = m_pattern.matchEnd();
            if (m_firstOnly)
                break;
            empty = start == from ? FindPattern::EmptyMatch::NotAtStart
                                  : FindPattern::EmptyMatch::Allowed;
        }
        if (result)
            result->append(text.substr(from));
        return result;
    }

    FindPattern m_pattern; // one search at a time: a plan or a run has a mode of its own
    ReplacementText m_replacement;
    FieldCheck m_check;
    bool m_firstOnly;
    bool m_wholeName;
};

} // namespace

std::unique_ptr<NamingMode> makeFindAndReplace(const FindAndReplaceFields& fields)
{
    return std::make_unique<FindAndReplace>(fields);
}

} // namespace varnholt
