/*
 * Turns a mode's fields into one line of text, the parts separated by single blanks, and puts the
 * step's number and caption in front of it.
 */
#include "app/step_summary.h"

#include "convert/mode_catalog.h"

namespace varnholt {

namespace {

std::string shownValue(const std::string& value)
{
    // An empty value becomes "" and a b becomes "a b", while upper stays bare.
    const bool quoted = value.empty() || value.find_first_of(" \t") != std::string::npos;
    return quoted ? '"' + value + '"' : value;
}

} // namespace

std::string fieldSummary(const ModeRow& mode, const FieldValues& values)
{
    std::string summary;
    const auto add = [&summary](const std::string& part) {
        if (!summary.empty())
            summary += ' ';
        summary += part;
    };
    for (const ModeField& field : mode.fields) {
        // A box that is not ticked leaves no trace, whereas an empty text field is still written,
        // as its key with ="".
        if (field.isTick()) {
            if (values.ticked(field.key))
                add(field.key);
        } else {
            add(field.key + '=' + shownValue(values.text(field.key)));
        }
    }
    return summary;
}

std::string stepLine(int number, const ModeRow& mode, const FieldValues& values)
{
    std::string line = std::to_string(number) + ". " + mode.caption;
    const std::string fields = fieldSummary(mode, values);
    // A mode with nothing to show ends at its caption, without a colon.
    if (!fields.empty())
        line += ": " + fields;
    return line;
}

} // namespace varnholt
