#include "convert/mode_catalog.h"

#include <algorithm>

#include "convert/naming_mode.h"
#include "convert/naming_modes.h"

namespace varnholt {

std::string FieldValues::text(const std::string& key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? std::string() : found->second;
}

bool ModeField::takes(const std::string& value) const
{
    return !isChoice() || std::find(choices.begin(), choices.end(), value) != choices.end();
}

const ModeField* ModeRow::field(std::string_view key) const
{
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [key](const ModeField& field) { return field.key == key; });
    return found == fields.end() ? nullptr : &*found;
}

FieldValues ModeRow::initialValues() const
{
    FieldValues values;
    for (const ModeField& field : fields)
        values.set(field.key, field.initialText);
    return values;
}

namespace {

using Kind = ModeField::Kind;

// The fill character, one field that both fill modes share.
ModeField fillCharacter(const char* help)
{
    return {"fill", Kind::Character, "Fill character:", "txtFillChar", "lblFillChar", "", 2, "CHAR",
            help};
}

std::vector<ModeRow> makeCatalog()
{
    std::vector<ModeRow> rows;
    rows.push_back(
        {"Fixed length prefix",
         "optLenPrefix",
         "cmdLenPrefix",
         "mnuHelpFLP",
         "fixed_length_prefix.htm",
         "prefix",
         "the first N characters of each name give way to TEXT",
         {{"size", Kind::Digits, "Removal prefix size: ", "txtPrefixSize", "lblPrefixSize", "0", 2,
           "N", "characters taken off the front of each name"},
          {"replacement", Kind::Text, "Replacement prefix: ", "txtReplacementPrefix",
           "lblReplacementPrefix", "", 0, "TEXT", "what takes their place"},
          {"ignore", Kind::Tick, "Ignore files smaller then removal prefix size", "chkFixedPrefix",
           "", "", 0, "", "pass over names too short for the cut, quietly"}},
         [](const FieldValues& values) {
             return makeFixedLengthPrefix(values.text("size"), values.text("replacement"),
                                          values.ticked("ignore"));
         }});
    rows.push_back(
        {"Character fill addition",
         "optCharAdd",
         "cmdCharAdd",
         "mnuHelpCFA",
         "character_fill_addition.htm",
         "fill-add",
         "CHAR goes in front until the part before the first \".\" is N long",
         {{"length", Kind::Digits, "Final File length:", "txtFileLength", "lblFileLength", "2", 2,
           "N", "the length of the part before the first \".\""},
          fillCharacter("the character put in front"),
          {"ignore", Kind::Tick, "Ignore files larger then final file length ", "chkFileLength", "",
           "", 0, "", "pass over names already longer, quietly"}},
         [](const FieldValues& values) {
             return makeCharacterFillAddition(values.text("length"), values.text("fill"),
                                              values.ticked("ignore"));
         }});
    rows.push_back({"Character fill subtraction",
                    "optCharSub",
                    "cmdCharSub",
                    "mnuHelpCFS",
                    "character_fill_subtraction.htm",
                    "fill-sub",
                    "the leading CHARs come off each name, one character always staying",
                    {fillCharacter("the character taken off")},
                    [](const FieldValues& values) {
                        return makeCharacterFillSubtraction(values.text("fill"));
                    }});
    rows.push_back(
        {"Sequential Numbering",
         "optSequential",
         "cmdSequentialStart",
         "mnuHelpSN",
         "Sequential_Numbering.htm",
         "sequence",
         "PREFIX, a running number from N and SUFFIX, then the name from its first \".\"",
         {{"prefix", Kind::Text, "Sequential Prefix", "txtSequentialPrefix", "lblSeqPrefix", "", 0,
           "TEXT", "the text before the number"},
          {"start", Kind::Digits, "Sequential Start", "txtSequentialStart", "lblSeqStart", "", 10,
           "N", "the first number"},
          {"suffix", Kind::Text, "Sequential Suffix", "txtSequentialSuffix", "lblSeqSuffix", "", 0,
           "TEXT", "the text after the number"}},
         [](const FieldValues& values) {
             return makeSequentialNumbering(values.text("prefix"), values.text("start"),
                                            values.text("suffix"));
         }});
    rows.push_back({"Find and replace",
                    "optReplace",
                    "cmdReplace",
                    "mnuHelpFR",
                    "find_and_replace.htm",
                    "replace",
                    "what FIND matches in each name (not its extension) gives way to WITH",
                    {{"find", Kind::Text, "Find:", "txtFind", "lblFind", "", 0, "TEXT",
                      "the text to look for, or with --regex a pattern"},
                     {"with", Kind::Text, "Replace with:", "txtReplaceWith", "lblReplaceWith", "",
                      0, "TEXT", "what takes its place ($1, ${name}: a group)"},
                     {"regex", Kind::Tick, "Regular expression", "chkRegex", "", "", 0, "",
                      "FIND is a Perl-style regular expression"},
                     {"ignore-case", Kind::Tick, "Ignore case", "chkIgnoreCase", "", "", 0, "",
                      "letters match in either case, in any script"},
                     {"first", Kind::Tick, "First match only", "chkFirstMatch", "", "", 0, "",
                      "only the first match in each name"},
                     {"whole-name", Kind::Tick, "Include the extension", "chkWholeName", "", "", 0,
                      "", "search the extension too"}},
                    [](const FieldValues& values) {
                        return makeFindAndReplace(
                            {values.text("find"), values.text("with"), values.ticked("regex"),
                             values.ticked("ignore-case"), values.ticked("first"),
                             values.ticked("whole-name")});
                    }});
    rows.push_back({"Change case",
                    "optCase",
                    "cmdCase",
                    "mnuHelpCC",
                    "change_case.htm",
                    "case",
                    "the letters of each name, of its extension or of both in another case",
                    {{"to",
                      Kind::Choice,
                      "Change to:",
                      "cboCaseTo",
                      "lblCaseTo",
                      "lower",
                      0,
                      "CASE",
                      "title: each word's first letter up, sentence: the first letter only",
                      {"lower", "upper", "title", "sentence"},
                      {"lower case", "UPPER CASE", "Title Case", "Sentence case"}},
                     {"part",
                      Kind::Choice,
                      "Part:",
                      "cboCasePart",
                      "lblCasePart",
                      "name",
                      0,
                      "PART",
                      "the name before its last \".\", the extension, or both",
                      {"name", "extension", "both"},
                      {"Name", "Extension", "Name and extension"}}},
                    [](const FieldValues& values) {
                        return makeChangeCase(values.text("to"), values.text("part"));
                    }});
    rows.push_back(
        {"Name template",
         "optTemplate",
         "cmdTemplate",
         "mnuHelpNT",
         "name_template.htm",
         "template",
         "each name made from TEXT, its fields ({name}, {n:3}, ...) filled in",
         {{"template", Kind::Text, "Template:", "txtTemplate", "lblTemplate", "{name}{ext}", 0,
           "TEXT", "the new name, text and fields"},
          {"start", Kind::Digits, "Counter start:", "txtCounterStart", "lblCounterStart", "1", 9,
           "N", "the first file's {n}"},
          {"step", Kind::Digits, "Counter step:", "txtCounterStep", "lblCounterStep", "1", 9, "N",
           "what {n} grows by from one file to the next"},
          {"fallback-modified", Kind::Tick, "Modified date for photos without one",
           "chkFallbackModified", "", "", 0, "", "{taken:...} falls back on the modified date"}},
         [](const FieldValues& values) {
             return makeNameTemplate(values.text("template"), values.text("start"),
                                     values.text("step"), values.ticked("fallback-modified"));
         }});
    return rows;
}

} // namespace

const std::vector<ModeRow>& modeCatalog()
{
    static const std::vector<ModeRow> rows = makeCatalog();
    return rows;
}

} // namespace varnholt
