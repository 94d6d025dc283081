// The catalog of naming modes: one row per mode, with everything the window and
// varnholt-batch show of it (its caption, its fields with their limits, its help page, its
// name and options on the command line) and how its rule is made from the fields. The
// window's option buttons, fields, START buttons and Help menu items, and the terminal
// tool's modes, options and usage, all come from here.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

class NamingMode;

// One field of a mode: a text box or a choice list (each with its label), or a tick box.
struct ModeField {
    enum class Kind {
        Text,      // any text
        Digits,    // digits only (the window filters the keys)
        Character, // at most one character
        Tick,      // a tick box: ticked or not
        Choice     // one of `choices`
    };
    // The field's name in the mode's values, and its option on the command line (--key).
    std::string key = {};
    Kind kind = Kind::Text;
    std::string caption = {};     // the label before a text box, or the tick box's own caption
    std::string controlName = {}; // the window control's objectName
    std::string labelName = {};   // the objectName of a text box's label
    std::string initialText = {}; // the window's text at start, and the option's default
    int maxLength = 0;            // characters the window's text box takes; 0 for its default
    std::string valueName = {};   // how the usage names the option's value: N, TEXT, CHAR
    std::string help = {};        // what the option does, one line
    // A choice list's values, as the window lists them and the command line takes them;
    // the initial text is one of them.
    std::vector<std::string> choices = {};
    // How the window lists the choices, in the same order; empty to list them as written.
    std::vector<std::string> choiceCaptions = {};
    // One control of the window serves this field in every mode whose row has it shared
    // (the fill character of the two fill modes), keeping its text from mode to mode.
    // Without it, two fields with one objectName are a mistake in the catalog.
    bool shared = false;

    bool isTick() const { return kind == Kind::Tick; }
    bool isChoice() const { return kind == Kind::Choice; }
    // Whether the command line may give `value`: a choice list takes only its choices.
    bool takes(const std::string& value) const;
    // The choices as the usage and its complaints name them: "lower|upper|title".
    std::string choiceList() const;
    // What the field says of a value its window control could never hold ("takes one
    // character", "takes lower|upper|title"), or "" when it could hold it: a number that
    // is not digits alone or longer than the field, more than one fill character, a value
    // no choice names. An empty value is held; the mode's own checks speak of it.
    std::string refusal(const std::string& value) const;
};

// A mode's field texts as the user gave them, by key; a tick box is "1" when ticked.
class FieldValues {
public:
    void set(const std::string& key, std::string value) { m_values[key] = std::move(value); }
    void tick(const std::string& key, bool ticked) { set(key, ticked ? "1" : ""); }
    // The text given, or "" for a field not given.
    std::string text(const std::string& key) const;
    bool ticked(const std::string& key) const { return !text(key).empty(); }

private:
    std::map<std::string, std::string> m_values;
};

// One mode. Rows are written with designated initialisers, so that each value is named
// where it is written.
struct ModeRow {
    std::string caption = {};      // the option button's caption and the Help menu item's
    std::string optionName = {};   // objectNames: the option button,
    std::string startName = {};    // its START button,
    std::string helpItemName = {}; // its Help menu item
    std::string helpPage = {};     // the help page's file name
    std::string terminalName = {}; // the mode's name on the command line
    std::string summary = {};      // what the mode does, one line of the usage
    std::vector<ModeField> fields = {};
    // The mode, made from its field texts.
    std::function<std::unique_ptr<NamingMode>(const FieldValues&)> make = {};

    const ModeField* field(std::string_view key) const;
    // The field values the window shows at start (and the command line's defaults).
    FieldValues initialValues() const;
};

// Every mode, in the order the window shows them; the first is the one it opens in.
const std::vector<ModeRow>& modeCatalog();

} // namespace varnholt
