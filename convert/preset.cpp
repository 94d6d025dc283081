/*
 * Turns a preset into JSON text and back, and checks names for presets. Both directions look each
 * step's mode up in the catalog, whose row says which fields exist and whether each is a tick box
 * or a text. Reading goes from the outside in: the JSON itself, the format number, the entries of
 * the file, then step by step its mode, switch and fields. The first fault found ends the work
 * through refuse, which throws PresetProblem, so a caller gets a whole preset or none;
 * presetNameProblem instead returns its message.
 */
#include "convert/preset.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "convert/code_points.h"
#include "convert/messages.h"

namespace varnholt {

namespace {

// Written in this order, so that a person reads the format first and each step's mode
// before its fields.
using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;

// Marked as never returning, so that parsed may end in a catch without a return, and callers may
// use a pointer or value right after the check that refuses it.
[[noreturn]] void refuse(const std::string& problem)
{
    throw PresetProblem(problem);
}

// The row is pointed to inside `catalog`, so the pointer holds only while that vector lives
// unchanged. Null when no row has the name.
const ModeRow* rowNamed(const std::vector<ModeRow>& catalog, const std::string& name)
{
    const auto found = std::find_if(catalog.begin(), catalog.end(),
                                    [&](const ModeRow& row) { return row.terminalName == name; });
    return found == catalog.end() ? nullptr : &*found;
}

// Decodes the whole text and looks for bytes the decoder had to mark as stray; an empty text has
// none and passes.
bool isUtf8(std::string_view text)
{
    std::u32string characters;
    decodeCodePoints(text, characters);
    return std::none_of(characters.begin(), characters.end(), isStrayByte);
}

// Goes by the catalog row's fields, not by what the step holds, so each field of the mode is
// written, in the row's order.
OrderedJson fieldsJson(const Step& step, const ModeRow& row, const std::string& where)
{
    OrderedJson fields = OrderedJson::object();
    for (const ModeField& field : row.fields) {
        if (field.isTick()) {
            fields[field.key] = step.values.ticked(field.key);
            continue;
        }
        const std::string value = step.values.text(field.key);
        // Checked here because the JSON library's dump throws an error of its own on invalid
        // UTF-8, which would name neither the step nor the field.
        if (!isUtf8(value))
            refuse(messages::presetFieldRefused(where, field.key, messages::kNotUtf8));
        fields[field.key] = value;
    }
    return fields;
}

OrderedJson stepJson(const Step& step, int number, const std::vector<ModeRow>& catalog)
{
    const ModeRow* row = rowNamed(catalog, step.mode);
    if (!row)
        refuse(messages::presetUnknownMode(number, step.mode));
    OrderedJson json = OrderedJson::object();
    json["mode"] = step.mode;
    json["enabled"] = step.enabled;
    json["fields"] = fieldsJson(step, *row, messages::presetStep(number, step.mode));
    return json;
}

Json parsed(std::string_view text)
{
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        // The parser's own words without its code: "[json.exception.parse_error.101] ".
        const std::string what = error.what();
        // The code ends at the first "] ", and the two characters are skipped with it. A message
        // without one is passed on whole.
        const auto codeEnd = what.find("] ");
        refuse(messages::presetNotJson(codeEnd == std::string::npos ? what
                                                                    : what.substr(codeEnd + 2)));
    }
}

// Looked at before anything else, so that a newer file is named as such rather than for
// an entry this version does not know.
void checkFormat(const Json& file)
{
    const auto format = file.find("format");
    if (format == file.end())
        refuse(messages::presetNoFormat(kPresetFormat));
    // The library stores a whole number without a minus sign as unsigned, so -1, 1.5 and "1" are
    // refused here, as is 0. Read as 64 bits, a very large version still reaches the comparison
    // below and is reported as newer.
    if (!format->is_number_unsigned() || format->get<std::uint64_t>() == 0)
        refuse(messages::kPresetBadFormat);
    if (const auto version = format->get<std::uint64_t>(); version > kPresetFormat)
        refuse(messages::presetNewer(std::to_string(version), kPresetFormat));
}

// An entry this version does not know is refused rather than dropped: a misspelt one
// would otherwise be lost without a word.
template <typename Unknown>
void checkEntries(const Json& object, std::initializer_list<std::string_view> known,
                  Unknown unknown)
{
    for (const auto& [key, value] : object.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end())
            refuse(unknown(key));
    }
}

// Gives the value in the form FieldValues keeps: a tick box becomes "1" or an empty text, and a
// text is kept as written once the field itself has accepted it. No conversion is made between
// types: "true" in quotes is refused for a tick box, and the number 3 for a text field.
std::string fieldValue(const Json& value, const ModeField& field, const std::string& where)
{
    if (field.isTick()) {
        if (!value.is_boolean())
            refuse(messages::presetFieldRefused(where, field.key, messages::kTakesTrueOrFalse));
        return value.get<bool>() ? "1" : "";
    }
    if (!value.is_string())
        refuse(messages::presetFieldRefused(where, field.key, messages::kTakesText));
    std::string text = value.get<std::string>();
    if (const std::string refusal = field.refusal(text); !refusal.empty())
        refuse(messages::presetFieldRefused(where, field.key, refusal));
    return text;
}

// The mode's values at start, with those the step gives.
FieldValues fieldValues(const Json& fields, const ModeRow& row, const std::string& where)
{
    if (!fields.is_object())
        refuse(messages::presetStepBadFields(where));
    // Begins with the full set of starting values and overwrites only what the file gives, so a
    // field left out of the file still has a value.
    FieldValues values = row.initialValues();
    for (const auto& [key, value] : fields.items()) {
        const ModeField* field = row.field(key);
        if (!field)
            refuse(messages::presetUnknownField(where, key));
        values.set(key, fieldValue(value, *field, where));
    }
    return values;
}

Step stepFrom(const Json& json, int number, const std::vector<ModeRow>& catalog)
{
    if (!json.is_object())
        refuse(messages::presetStepNotObject(number));
    const auto mode = json.find("mode");
    if (mode == json.end() || !mode->is_string())
        refuse(messages::presetStepNoMode(number));
    Step step;
    step.mode = mode->get<std::string>();
    const ModeRow* row = rowNamed(catalog, step.mode);
    if (!row)
        refuse(messages::presetUnknownMode(number, step.mode));
    const std::string where = messages::presetStep(number, step.mode);
    // Comes after the mode is known, since the message says which step and mode the unknown entry
    // stands in.
    checkEntries(json, {"mode", "enabled", "fields"}, [&](const std::string& key) {
        return messages::presetStepUnknownEntry(where, key);
    });
    if (const auto enabled = json.find("enabled"); enabled != json.end()) {
        if (!enabled->is_boolean())
            refuse(messages::presetStepNotSwitch(where));
        step.enabled = enabled->get<bool>();
    }
    // A missing "fields" gives the same values as an empty object; anything else that is not an
    // object is refused in fieldValues.
    const auto fields = json.find("fields");
    step.values = fields == json.end() ? row->initialValues() : fieldValues(*fields, *row, where);
    return step;
}

} // namespace

std::string presetText(const Preset& preset, const std::vector<ModeRow>& catalog)
{
    if (preset.steps.empty())
        refuse(messages::kPresetNoSteps);
    OrderedJson file = OrderedJson::object();
    file["format"] = kPresetFormat;
    if (preset.pattern) {
        if (!isUtf8(*preset.pattern))
            refuse(messages::kPresetPatternNotUtf8);
        file["pattern"] = *preset.pattern;
    }
    OrderedJson steps = OrderedJson::array();
    // Raised before each use, so the first step is number 1 in messages, as it is in
    // presetFromText.
    int number = 0;
    for (const Step& step : preset.steps)
        steps.push_back(stepJson(step, ++number, catalog));
    file["steps"] = std::move(steps);
    return file.dump(2) + "\n";
}

Preset presetFromText(std::string_view text, const std::vector<ModeRow>& catalog)
{
    const Json file = parsed(text);
    // The checks that follow look entries up by name, which only an object has.
    if (!file.is_object())
        refuse(messages::kPresetNotObject);
    checkFormat(file);
    checkEntries(file, {"format", "pattern", "steps"}, messages::presetUnknownEntry);
    Preset preset;
    // An empty pattern in the file is still a pattern: it sets the optional, while a missing entry
    // leaves it without a value.
    if (const auto pattern = file.find("pattern"); pattern != file.end()) {
        if (!pattern->is_string())
            refuse(messages::kPresetBadPattern);
        preset.pattern = pattern->get<std::string>();
    }
    const auto steps = file.find("steps");
    // A missing list and an empty one get the same message; a value of another type, such as a
    // text, falls through to the next check.
    if (steps == file.end() || (steps->is_array() && steps->empty()))
        refuse(messages::kPresetNoSteps);
    if (!steps->is_array())
        refuse(messages::kPresetBadSteps);
    int number = 0;
    for (const Json& step : *steps)
        preset.steps.push_back(stepFrom(step, ++number, catalog));
    return preset;
}

std::string presetNameProblem(std::string_view name)
{
    const std::string typed(name);
    const auto refused = [&](const std::string& problem) {
        return messages::presetNameRefused(typed, problem);
    };
    // Must come before the look at the first character, which an empty name does not have.
    if (name.empty())
        return refused(messages::kPresetNameEmpty);
    if (name.find('/') != std::string_view::npos)
        return refused(messages::kPresetNameSlash);
    if (name.find('\0') != std::string_view::npos)
        return refused(messages::kPresetNameNull);
    if (name.front() == '.')
        return refused(messages::kPresetNameDot);
    if (!isUtf8(name))
        return refused(messages::kPresetNameNotUtf8);
    // Characters and bytes are limited separately: 100 two-byte characters make 200 bytes and pass
    // both, while 70 three-byte characters pass here but make 210 bytes and are refused below. The
    // UTF-8 check comes first, so that what is counted are real characters.
    if (splitCodePoints(name).size() > kPresetNameCharacters)
        return refused(messages::presetNameTooLong(kPresetNameCharacters));
    if (name.size() > kPresetNameBytes)
        return refused(messages::presetNameTooManyBytes(kPresetNameBytes));
    return {};
}

} // namespace varnholt
