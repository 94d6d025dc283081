// The words and fields of the journal's records: step kinds by name, escapes undone, a
// record taken apart into fields and identities.
#include "system/journal_records.h"

namespace varnholt::journal_file {

namespace {

// Upper-case digits only, as putEscaped writes them; -1 for any other character, as 0 is a digit's
// value.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "%20" gives 2 * 16 + 0 = 32, a blank. A "%" without two such digits after it stays as it
        // is. Decoded text is not looked at again: "%2520" gives "%20".
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// These words stand in journals on disk and kindOf compares with them: change one, and intents
// written with the old word are dropped on reading.
std::string_view kindWord(StepKind kind)
{
    switch (kind) {
    case StepKind::Move:
        return "move";
    case StepKind::Copy:
        return "copy";
    case StepKind::MoveLink:
        return "link";
    case StepKind::Remove:
        return "remove";
    case StepKind::Keep:
        return "keep";
    }
    return "move";
}

std::optional<StepKind> kindOf(std::string_view word)
{
    // A new kind must be added to this list too, or its intents are not read back.
    for (const StepKind kind :
         {StepKind::Move, StepKind::Copy, StepKind::MoveLink, StepKind::Remove, StepKind::Keep}) {
        if (kindWord(kind) == word)
            return kind;
    }
    return std::nullopt;
}

std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        // Two blanks in a row give an empty field between them, so later fields keep their places;
        // a blank at the very end adds none.
        const auto blank = line.find(' ');
        fields.push_back(line.substr(0, blank));
        if (blank == std::string_view::npos)
            break;
        line.remove_prefix(blank + 1);
    }
    return fields;
}

bool parseIdentity(const std::vector<std::string_view>& fields, std::size_t first,
                   FileIdentity& identity)
{
    const auto unknown = [](std::string_view field) { return field == kUnknownField.substr(1); };
    if (fields.size() < first + 4 || !parseNumber(fields[first], identity.device) ||
        !parseNumber(fields[first + 1], identity.inode))
        return false;
    // Set beforehand, as a "-" field is accepted without being parsed and leaves these standing.
    // On false the identity may be half filled, and callers drop it.
    identity.size = FileIdentity::kUnknownSize;
    identity.modified = FileIdentity::kUnknownTime;
    return (unknown(fields[first + 2]) || parseNumber(fields[first + 2], identity.size)) &&
           (unknown(fields[first + 3]) || parseNumber(fields[first + 3], identity.modified));
}

} // namespace varnholt::journal_file
