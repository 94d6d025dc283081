/*
 * Builds the table of naming modes and answers questions about their fields. The first call of
 * modeCatalog() runs makeCatalog(), and later calls return the same rows. Values travel as text
 * under each field's key: initialValues() or a caller fills a FieldValues, and the row's make
 * function reads the texts back by key and hands them to the factory that returns the NamingMode.
 * refusal() tells whether a field could hold a value; make does not call it, so that check has to
 * come first.
 */
#include "convert/mode_catalog.h"

#include <algorithm>

#include "convert/code_points.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"

namespace varnholt {

// Uses find because operator[] would insert a missing key and so cannot be called in a const
// method. A key that was never set and a key set to "" give the same answer, and ticked() rests on
// that: a tick box nobody set reads as not ticked.
std::string FieldValues::text(const std::string& key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? std::string() : found->second;
}

// Kinds other than Choice pass here whatever the value, since their limits are checked in
// refusal(). Choices are compared exactly, case included, so "upper" is taken and "Upper" is not.
bool ModeField::takes(const std::string& value) const
{
    return !isChoice() || std::find(choices.begin(), choices.end(), value) != choices.end();
}

std::string ModeField::choiceList() const
{
    std::string text;
    // The bar goes before a choice once there is text to separate it from, so none leads or
    // trails: the case mode's first field gives "lower|upper|title|sentence".
    for (const std::string& choice : choices)
        text += (text.empty() ? "" : "|") + choice;
    return text;
}

std::string ModeField::refusal(const std::string& value) const
{
    // A choice is settled here either way, so the checks below see only the other kinds.
    if (isChoice())
        return takes(value) ? std::string() : "takes " + choiceList();
    if (kind == Kind::Digits) {
        // all_of is true for an empty range, so an empty text counts as digits and is held.
        // Comparing with '0' and '9' directly does not depend on the locale and keeps out signs
        // and spaces. With a maxLength of 2, "07" is held, "-1" fails here and "100" fails on its
        // length below.
        const bool digitsOnly =
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        // A maxLength of 0 sets no limit on the length. Each digit is one byte, so once digitsOnly
        // holds, size() is the number of digits.
        if (digitsOnly && (maxLength == 0 || value.size() <= std::size_t(maxLength)))
            return {};
        return "takes a number of at most " + std::to_string(maxLength) + " digits, without a sign";
    }
    // Counts code points and not bytes, because one character such as "é" takes more than one byte
    // in UTF-8 and must still be held. maxLength plays no part in this check.
    if (kind == Kind::Character && splitCodePoints(value).size() > 1)
        return "takes one character";
    // Text and Tick fields come through to here with any value, and a Character field with an
    // empty value or a single character.
    return {};
}

// Null means that the mode has no field of that key, so the result must be tested before use. The
// pointer leads into this row's own vector and stays good while the row lives and its fields are
// unchanged; for a row of modeCatalog() that is until the program ends. Keys must differ within a
// row, as the first match wins.
const ModeField* ModeRow::field(std::string_view key) const
{
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [key](const ModeField& field) { return field.key == key; });
    return found == fields.end() ? nullptr : &*found;
}

FieldValues ModeRow::initialValues() const
{
    FieldValues values;
    // Each field gets an entry, even when its initialText is empty. The tick boxes in the catalog
    // set no initialText, so they start as "", which ticked() reads as not ticked.
    for (const ModeField& field : fields)
        values.set(field.key, field.initialText);
    return values;
}

namespace {

using Kind = ModeField::Kind;

// The fill character: one control that both fill modes share, with a help line of each.
ModeField fillCharacter(const char* help)
{
    // Designated initialisers must follow the order in which ModeField declares its members, which
    // is why shared stands last; members left out keep their defaults. As the key and the
    // objectNames are written once here, the two fill modes cannot drift apart and name different
    // controls. The maxLength of 2 bounds the window's text box, while refusal() still holds the
    // field to one code point.
    return {.key = "fill",
            .kind = Kind::Character,
            .caption = "Fill character:",
            .controlName = "txtFillChar",
            .labelName = "lblFillChar",
            .maxLength = 2,
            .valueName = "CHAR",
            .help = help,
            .shared = true};
}

// The order of the push_back calls is the order of the catalog, so moving a block moves the mode,
// and the block put first becomes the opening mode. The keys that a row's make function reads must
// match the keys of its fields letter for letter: the compiler does not check them, and text()
// answers a misspelt key with "" instead of an error.
std::vector<ModeRow> makeCatalog()
{
    std::vector<ModeRow> rows;
    // The size starts as "0" and has at most two digits, so refusal() holds values up to "99" and
    // refuses "100".
    rows.push_back({
        .caption = "Fixed length prefix",
        .optionName = "optLenPrefix",
        .startName = "cmdLenPrefix",
        .helpItemName = "mnuHelpFLP",
        .helpPage = "fixed_length_prefix.htm",
        .terminalName = "prefix",
        .summary = "the first N characters of each name give way to TEXT",
        .fields = {{.key = "size",
                    .kind = Kind::Digits,
                    .caption = "Removal prefix size: ",
                    .controlName = "txtPrefixSize",
                    .labelName = "lblPrefixSize",
                    .initialText = "0",
                    .maxLength = 2,
                    .valueName = "N",
                    .help = "characters taken off the front of each name"},
                   {.key = "replacement",
                    .kind = Kind::Text,
                    .caption = "Replacement prefix: ",
                    .controlName = "txtReplacementPrefix",
                    .labelName = "lblReplacementPrefix",
                    .valueName = "TEXT",
                    .help = "what takes their place"},
                   {.key = "ignore",
                    .kind = Kind::Tick,
                    .caption = "Ignore files smaller then removal prefix size",
                    .controlName = "chkFixedPrefix",
                    .help = "pass over names too short for the cut, quietly"}},
        .make =
            [](const FieldValues& values) {
                // The size goes on as the text the user gave, not as a number, so reading it, and
                // dealing with an empty one, falls to makeFixedLengthPrefix.
                return makeFixedLengthPrefix(values.text("size"), values.text("replacement"),
                                             values.ticked("ignore"));
            },
    });
    // The key "ignore" also appears in the prefix mode. That is no clash, because keys are looked
    // up within one row; the objectNames do differ, as neither tick box is marked shared.
    rows.push_back({
        .caption = "Character fill addition",
        .optionName = "optCharAdd",
        .startName = "cmdCharAdd",
        .helpItemName = "mnuHelpCFA",
        .helpPage = "character_fill_addition.htm",
        .terminalName = "fill-add",
        .summary = "CHAR goes in front until the part before the first \".\" is N long",
        .fields = {{.key = "length",
                    .kind = Kind::Digits,
                    .caption = "Final File length:",
                    .controlName = "txtFileLength",
                    .labelName = "lblFileLength",
                    .initialText = "2",
                    .maxLength = 2,
                    .valueName = "N",
                    .help = "the length of the part before the first \".\""},
                   fillCharacter("the character put in front"),
                   {.key = "ignore",
                    .kind = Kind::Tick,
                    .caption = "Ignore files larger then final file length ",
                    .controlName = "chkFileLength",
                    .help = "pass over names already longer, quietly"}},
        .make =
            [](const FieldValues& values) {
                // The fill character is read under "fill", the key set in fillCharacter(); a
                // change of the key there has to be made here and in the subtraction mode too.
                return makeCharacterFillAddition(values.text("length"), values.text("fill"),
                                                 values.ticked("ignore"));
            },
    });
    // The single field comes from the same helper as in the addition mode, with its own help line,
    // so the window serves both with one control and the text typed for one mode is there for the
    // other.
    rows.push_back({
        .caption = "Character fill subtraction",
        .optionName = "optCharSub",
        .startName = "cmdCharSub",
        .helpItemName = "mnuHelpCFS",
        .helpPage = "character_fill_subtraction.htm",
        .terminalName = "fill-sub",
        .summary = "the leading CHARs come off each name, one character always staying",
        .fields = {fillCharacter("the character taken off")},
        .make =
            [](const FieldValues& values) {
                return makeCharacterFillSubtraction(values.text("fill"));
            },
    });
    // None of the three fields has an initialText, so initialValues() gives "" for the start
    // number as well, and makeSequentialNumbering receives an empty start if nobody fills it in.
    rows.push_back({
        .caption = "Sequential Numbering",
        .optionName = "optSequential",
        .startName = "cmdSequentialStart",
        .helpItemName = "mnuHelpSN",
        .helpPage = "Sequential_Numbering.htm",
        .terminalName = "sequence",
        .summary = "PREFIX, a running number from N and SUFFIX, then the name from its first \".\"",
        .fields = {{.key = "prefix",
                    .kind = Kind::Text,
                    .caption = "Sequential Prefix",
                    .controlName = "txtSequentialPrefix",
                    .labelName = "lblSeqPrefix",
                    .valueName = "TEXT",
                    .help = "the text before the number"},
                   {.key = "start",
                    .kind = Kind::Digits,
                    .caption = "Sequential Start",
                    .controlName = "txtSequentialStart",
                    .labelName = "lblSeqStart",
                    .maxLength = 10,
                    .valueName = "N",
                    .help = "the first number"},
                   {.key = "suffix",
                    .kind = Kind::Text,
                    .caption = "Sequential Suffix",
                    .controlName = "txtSequentialSuffix",
                    .labelName = "lblSeqSuffix",
                    .valueName = "TEXT",
                    .help = "the text after the number"}},
        .make =
            [](const FieldValues& values) {
                // The start may have ten digits, up to 9999999999, which is more than a 32-bit
                // integer holds; it is passed on as text and not converted here.
                return makeSequentialNumbering(values.text("prefix"), values.text("start"),
                                               values.text("suffix"));
            },
    });
    // The four tick boxes start unticked, so the defaults are a plain text search that minds the
    // case, replaces each match and leaves the extension alone.
    rows.push_back({
        .caption = "Find and replace",
        .optionName = "optReplace",
        .startName = "cmdReplace",
        .helpItemName = "mnuHelpFR",
        .helpPage = "find_and_replace.htm",
        .terminalName = "replace",
        .summary = "what FIND matches in each name (not its extension) gives way to WITH",
        .fields = {{.key = "find",
                    .kind = Kind::Text,
                    .caption = "Find:",
                    .controlName = "txtFind",
                    .labelName = "lblFind",
                    .valueName = "TEXT",
                    .help = "the text to look for, or with --regex a pattern"},
                   {.key = "with",
                    .kind = Kind::Text,
                    .caption = "Replace with:",
                    .controlName = "txtReplaceWith",
                    .labelName = "lblReplaceWith",
                    .valueName = "TEXT",
                    .help = "what takes its place ($1, ${name}: a group)"},
                   {.key = "regex",
                    .kind = Kind::Tick,
                    .caption = "Regular expression",
                    .controlName = "chkRegex",
                    .help = "FIND is a Perl-style regular expression"},
                   {.key = "ignore-case",
                    .kind = Kind::Tick,
                    .caption = "Ignore case",
                    .controlName = "chkIgnoreCase",
                    .help = "letters match in either case, in any script"},
                   {.key = "first",
                    .kind = Kind::Tick,
                    .caption = "First match only",
                    .controlName = "chkFirstMatch",
                    .help = "only the first match in each name"},
                   {.key = "whole-name",
                    .kind = Kind::Tick,
                    .caption = "Include the extension",
                    .controlName = "chkWholeName",
                    .help = "search the extension too"}},
        .make =
            [](const FieldValues& values) {
                // The braces fill the factory's argument by position: find, with, regex,
                // ignore-case, first, whole-name. The last four are all bool, so two of them
                // swapped would still compile and quietly change what the mode does.
                return makeFindAndReplace({values.text("find"), values.text("with"),
                                           values.ticked("regex"), values.ticked("ignore-case"),
                                           values.ticked("first"), values.ticked("whole-name")});
            },
    });
    // choices and choiceCaptions pair up by position, "upper" with "UPPER CASE", so an entry added
    // to or moved in one list needs the same change in the other. Each initialText has to be one
    // of the choices, or takes() would refuse the field's own default.
    rows.push_back({
        .caption = "Change case",
        .optionName = "optCase",
        .startName = "cmdCase",
        .helpItemName = "mnuHelpCC",
        .helpPage = "change_case.htm",
        .terminalName = "case",
        .summary = "the letters of each name, of its extension or of both in another case",
        .fields = {{.key = "to",
                    .kind = Kind::Choice,
                    .caption = "Change to:",
                    .controlName = "cboCaseTo",
                    .labelName = "lblCaseTo",
                    .initialText = "lower",
                    .valueName = "CASE",
                    .help = "title: each word's first letter up, sentence: the first letter only",
                    .choices = {"lower", "upper", "title", "sentence"},
                    .choiceCaptions = {"lower case", "UPPER CASE", "Title Case", "Sentence case"}},
                   {.key = "part",
                    .kind = Kind::Choice,
                    .caption = "Part:",
                    .controlName = "cboCasePart",
                    .labelName = "lblCasePart",
                    .initialText = "name",
                    .valueName = "PART",
                    .help = "the name before its last \".\", the extension, or both",
                    .choices = {"name", "extension", "both"},
                    .choiceCaptions = {"Name", "Extension", "Name and extension"}}},
        .make =
            [](const FieldValues& values) {
                // Hands on the values and not the captions: with the initial values the call is
                // makeChangeCase("lower", "name"). A choice renamed above must therefore also be
                // known to that factory.
                return makeChangeCase(values.text("to"), values.text("part"));
            },
    });
    // The initial template puts name and extension back together, and the counter starts at 1 and
    // grows by 1. Start and step are limited to nine digits, so the largest value refusal() holds
    // for them is 999999999. The key "start" is also used by the sequence mode, with a limit of
    // ten.
    rows.push_back({
        .caption = "Name template",
        .optionName = "optTemplate",
        .startName = "cmdTemplate",
        .helpItemName = "mnuHelpNT",
        .helpPage = "name_template.htm",
        .terminalName = "template",
        .summary = "each name made from TEXT, its fields ({name}, {n:3}, ...) filled in",
        .fields = {{.key = "template",
                    .kind = Kind::Text,
                    .caption = "Template:",
                    .controlName = "txtTemplate",
                    .labelName = "lblTemplate",
                    .initialText = "{name}{ext}",
                    .valueName = "TEXT",
                    .help = "the new name, text and fields"},
                   {.key = "start",
                    .kind = Kind::Digits,
                    .caption = "Counter start:",
                    .controlName = "txtCounterStart",
                    .labelName = "lblCounterStart",
                    .initialText = "1",
                    .maxLength = 9,
                    .valueName = "N",
                    .help = "the first file's {n}"},
                   {.key = "step",
                    .kind = Kind::Digits,
                    .caption = "Counter step:",
                    .controlName = "txtCounterStep",
                    .labelName = "lblCounterStep",
                    .initialText = "1",
                    .maxLength = 9,
                    .valueName = "N",
                    .help = "what {n} grows by from one file to the next"},
                   {.key = "fallback-modified",
                    .kind = Kind::Tick,
                    .caption = "Modified date for photos without one",
                    .controlName = "chkFallbackModified",
                    .help = "{taken:...} falls back on the modified date"}},
        .make =
            [](const FieldValues& values) {
                // The counter values go on as text, in the order start, then step; both are
                // strings, so the compiler would not notice them swapped.
                return makeNameTemplate(values.text("template"), values.text("start"),
                                        values.text("step"), values.ticked("fallback-modified"));
            },
    });
    return rows;
}

} // namespace

const std::vector<ModeRow>& modeCatalog()
{
    // A static local is built on the first call, and the language makes that safe when several
    // threads call at once. The rows are const and never rebuilt, so references to them and
    // pointers from field() can be kept.
    static const std::vector<ModeRow> rows = makeCatalog();
    return rows;
}

} // namespace varnholt
