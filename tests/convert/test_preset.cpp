// The text of a preset's file: what it looks like, every mode of the catalog written and
// read back, fields left out taking the mode's values at start, and every way a file can
// be wrong, each refused with what is wrong; and the names a preset may have.
#include <optional>
#include <string>
#include <vector>

#include <QTest>

#include "convert/messages.h"
#include "convert/mode_catalog.h"
#include "convert/preset.h"
#include "support/step_text.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// Gives the reason presetFromText refuses a text, or a marker in parentheses that is none of the
// expected problems, so a wrongly accepted file fails the comparison and shows why.
QString problemOf(const std::string& text)
{
    try {
        presetFromText(text);
    } catch (const PresetProblem& problem) {
        return QString::fromStdString(problem.what());
    }
    return QStringLiteral("(taken)");
}

// The counterpart for writing: presetText checks the preset before giving its text, and the marker
// stands for a preset that was written.
QString problemWriting(const Preset& preset)
{
    try {
        presetText(preset);
    } catch (const PresetProblem& problem) {
        return QString::fromStdString(problem.what());
    }
    return QStringLiteral("(written)");
}

// A value the field does not have at start, which its window control could hold.
std::string otherValue(const ModeField& field)
{
    switch (field.kind) {
    // The field's key is part of the value, so two text fields swapped on the way through the file
    // would show. The last character is not ASCII and takes two bytes.
    case ModeField::Kind::Text:
        return "x " + field.key + " \xc3\xa9";
    // One digit fits whatever limit of digits a field has; 8 steps in where 7 is already the
    // start.
    case ModeField::Kind::Digits:
        return field.initialText == "7" ? "8" : "7";
    // A single character of two bytes, which a limit counted in bytes would refuse.
    case ModeField::Kind::Character:
        return "\xc3\xa9";
    // In a step a tick is "1" when set and an empty text when not; in the file it is true or
    // false.
    case ModeField::Kind::Tick:
        return field.initialText.empty() ? "1" : "";
    // The last choice, or the first if the field starts with the last. A field with a single
    // choice has no other value, and the check in the test that uses this would report it.
    case ModeField::Kind::Choice:
        return field.choices.back() == field.initialText ? field.choices.front()
                                                         : field.choices.back();
    }
    return {};
}

// "key=value" for every field of the step, in the catalog's order.
QString valuesText(const Step& step)
{
    // The catalog gives the fields and their order, so two steps of one mode can be compared as
    // texts. For a mode it does not have, just the mode and its switch remain.
    QStringList values;
    for (const ModeRow& row : modeCatalog()) {
        if (row.terminalName != step.mode)
            continue;
        for (const ModeField& field : row.fields)
            values << QString::fromStdString(field.key + "=" + step.values.text(field.key));
    }
    return QString::fromStdString(step.mode + (step.enabled ? " on: " : " off: ")) +
           values.join(QLatin1Char(' '));
}

// The smallest file around the given steps: its format is right and it has no pattern, so a
// refusal comes from the steps themselves.
std::string wrapped(const std::string& steps)
{
    return "{\"format\": 1, \"steps\": [" + steps + "]}";
}

} // namespace

// The slots go both ways between a Preset and its text: writing one, writing and reading it back,
// and reading files that leave things out. The tables then hold the refusals for reading, for
// writing and for names. Refusals of a file or a preset come as a PresetProblem, which the helpers
// above turn into text; a name's problem is returned, empty if there is none.
class TestPreset : public QObject {
    Q_OBJECT

private slots:
    // What a person opening the file sees.
    void theFileIsReadableJson()
    {
        Preset preset{stepsFromText("case to=upper part=both"), "*.jpg"};
        // The whole text is compared, with indentation, order and the line break at the end. A
        // writer that sorts keys would put "enabled" before "mode" and "part" before "to".
        QCOMPARE(QString::fromStdString(presetText(preset)),
                 QStringLiteral("{\n"
                                "  \"format\": 1,\n"
                                "  \"pattern\": \"*.jpg\",\n"
                                "  \"steps\": [\n"
                                "    {\n"
                                "      \"mode\": \"case\",\n"
                                "      \"enabled\": true,\n"
                                "      \"fields\": {\n"
                                "        \"to\": \"upper\",\n"
                                "        \"part\": \"both\"\n"
                                "      }\n"
                                "    }\n"
                                "  ]\n"
                                "}\n"));
    }

    void everyModeIsReadBackAsWritten()
    {
        Preset preset;
        preset.pattern = "*.jpg;*.PNG";
        // Going through the catalog includes a mode added to it later without a change here.
        for (const ModeRow& row : modeCatalog()) {
            Step step{row.terminalName, row.initialValues(), true};
            for (const ModeField& field : row.fields) {
                const std::string value = otherValue(field);
                // The value has to differ from the start: reading fills in the start for a missing
                // field, so a field that was lost in writing would otherwise look right.
                QVERIFY2(value != field.initialText, field.key.c_str());
                step.values.set(field.key, value);
            }
            preset.steps.push_back(step);
            // push_back has copied the step, so switching it off here changes the second copy
            // alone, and each mode is written once on and once off.
            step.enabled = false;
            preset.steps.push_back(step);
        }
        const Preset read = presetFromText(presetText(preset));
        QCOMPARE(read.pattern, preset.pattern);
        // The sizes are compared first, as the loop takes both lists by the same index.
        QCOMPARE(read.steps.size(), preset.steps.size());
        for (std::size_t i = 0; i < read.steps.size(); ++i)
            QCOMPARE(valuesText(read.steps[i]), valuesText(preset.steps[i]));
    }

    void whatAFileLeavesOutTakesTheStart()
    {
        // Three ways to leave things out: one field of two, all the fields while the switch is
        // given, and an empty object of fields. A step without "enabled" is on.
        const Preset read = presetFromText(wrapped(R"({"mode": "case", "fields": {"part": "both"}},
                       {"mode": "template", "enabled": false},
                       {"mode": "replace", "fields": {}})"));
        // A missing pattern stays unset, which is not the same as an empty one.
        QVERIFY(!read.pattern);
        QCOMPARE(read.steps.size(), std::size_t(3));
        QCOMPARE(valuesText(read.steps[0]), QStringLiteral("case on: to=lower part=both"));
        QCOMPARE(valuesText(read.steps[1]),
                 QStringLiteral("template off: template={name}{ext} start=1 step=1 "
                                "fallback-modified="));
        QCOMPARE(valuesText(read.steps[2]),
                 QStringLiteral("replace on: find= with= regex= ignore-case= first= "
                                "whole-name="));
        // A pattern that is there, even empty, is the preset's.
        QCOMPARE(
            presetFromText(R"({"format": 1, "pattern": "", "steps": [{"mode": "case"}]})").pattern,
            std::optional<std::string>(""));
    }

    void aFileThatIsNoPresetIsRefused_data()
    {
        // The texts are kept as bytes, since one of them is not valid UTF-8 and a QString would
        // replace the bad byte.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("problem");
        // For the parser's own words, only their start.
        QTest::addColumn<bool>("whole");
        const auto row = [](const char* name, const std::string& text, const std::string& problem,
                            bool whole = true) {
            QTest::newRow(name) << QByteArray::fromStdString(text)
                                << QString::fromStdString(problem) << whole;
        };
        row("empty", "", "it is not valid JSON: parse error at line 1, column 1: ", false);
        // The text is 24 characters long, so the parser misses the rest at column 25.
        row("cut short", R"({"format": 1, "steps": [)",
            "it is not valid JSON: parse error at line 1, column 25: ", false);
        // The opening quote of the pattern is character 26 and the bad byte follows at column 27,
        // so it is refused where it stands and not replaced.
        row("not UTF-8", "{\"format\": 1, \"pattern\": \"\xff\"}",
            "it is not valid JSON: parse error at line 1, column 27: ", false);
        row("a list", "[1, 2]", messages::kPresetNotObject);
        // The message takes the format number as an argument, so it can name the one that is
        // expected.
        row("no format", R"({"steps": [{"mode": "case"}]})", messages::presetNoFormat(1));
        row("format as a text", R"({"format": "1", "steps": [{"mode": "case"}]})",
            messages::kPresetBadFormat);
        row("format 0", R"({"format": 0, "steps": [{"mode": "case"}]})",
            messages::kPresetBadFormat);
        row("negative format", R"({"format": -1, "steps": [{"mode": "case"}]})",
            messages::kPresetBadFormat);
        // Read as an integer, 1.5 would become 1 and pass as the current format.
        row("fractional format", R"({"format": 1.5, "steps": [{"mode": "case"}]})",
            messages::kPresetBadFormat);
        row("newer", R"({"format": 2, "steps": [{"mode": "case"}]})",
            "it was written by a newer Varnholt (format 2; this one reads format 1)");
        // Whatever else a newer file holds, it is told as newer.
        row("newer with entries of its own", R"({"format": 12, "rules": {}})",
            "it was written by a newer Varnholt (format 12; this one reads format 1)");
        // A misspelled entry is refused by name. If it were passed over, the pattern would be
        // missing without a word.
        row("unknown entry", R"({"format": 1, "patern": "*", "steps": [{"mode": "case"}]})",
            "it has an unknown entry \"patern\"");
        row("pattern as a number", R"({"format": 1, "pattern": 5, "steps": [{"mode": "case"}]})",
            messages::kPresetBadPattern);
        row("no steps", R"({"format": 1})", messages::kPresetNoSteps);
        // A list without steps is told the same way as no list at all, whereas steps of the wrong
        // type get a message of their own.
        row("an empty list of steps", R"({"format": 1, "steps": []})", messages::kPresetNoSteps);
        row("steps as an object", R"({"format": 1, "steps": {"mode": "case"}})",
            messages::kPresetBadSteps);
        // Steps are counted from 1 in the messages: the second entry, at index 1, is step 2.
        row("a step as a text", wrapped(R"({"mode": "case"}, "replace")"),
            "step 2 is not a JSON object");
        row("a step without a mode", wrapped(R"({"fields": {"to": "upper"}})"),
            "step 1 names no mode (\"mode\": \"replace\", say)");
        // A mode of the wrong type is told like a missing one, since neither gives a name to look
        // up.
        row("a mode as a number", wrapped(R"({"mode": 4})"),
            "step 1 names no mode (\"mode\": \"replace\", say)");
        row("unknown mode", wrapped(R"({"mode": "case"}, {"mode": "shuffle"})"),
            "step 2 names an unknown mode \"shuffle\"");
        row("a mode in another case", wrapped(R"({"mode": "Case"})"),
            "step 1 names an unknown mode \"Case\"");
        row("unknown entry of a step", wrapped(R"({"mode": "case", "enable": false})"),
            "step 1 (case) has an unknown entry \"enable\"");
        row("a switch as a text", wrapped(R"({"mode": "case", "enabled": "no"})"),
            "the \"enabled\" of step 1 (case) is not true or false");
        row("fields as a list", wrapped(R"({"mode": "case", "fields": ["upper"]})"),
            "the \"fields\" of step 1 (case) is not a JSON object");
        // The field exists, but in the mode of step 1. Fields are looked up in the step's own
        // mode, so it is unknown in step 2.
        row("another mode's field", wrapped(R"({"mode": "replace"}, {"mode": "case",
                                                 "fields": {"find": "a"}})"),
            "step 2 (case) has no field \"find\"");
        // "1" is how a step holds a tick in memory; the file does not accept it.
        row("a tick as a text", wrapped(R"({"mode": "replace", "fields": {"regex": "1"}})"),
            "the field \"regex\" of step 1 (replace) takes true or false");
        // Digits are kept as a text, so a JSON number is refused even where its value would fit.
        row("a number as a number", wrapped(R"({"mode": "prefix", "fields": {"size": 3}})"),
            "the field \"size\" of step 1 (prefix) takes a text in quotes");
        row("a text as null", wrapped(R"({"mode": "replace", "fields": {"find": null}})"),
            "the field \"find\" of step 1 (replace) takes a text in quotes");
        row("a choice the list lacks", wrapped(R"({"mode": "case", "fields": {"to": "Upper"}})"),
            "the field \"to\" of step 1 (case) takes lower|upper|title|sentence");
        // The sign is refused although "-1" has no more than the two characters the field would
        // allow.
        row("a number with a sign", wrapped(R"({"mode": "prefix", "fields": {"size": "-1"}})"),
            "the field \"size\" of step 1 (prefix) takes a number of at most 2 digits, "
            "without a sign");
        row("two fill characters", wrapped(R"({"mode": "fill-sub", "fields": {"fill": "ab"}})"),
            "the field \"fill\" of step 1 (fill-sub) takes one character");
    }

    void aFileThatIsNoPresetIsRefused()
    {
        // The bytes go straight into a std::string, without a detour through QString that would
        // change the invalid one.
        QFETCH(QByteArray, text);
        QFETCH(QString, problem);
        QFETCH(bool, whole);
        const QString told = problemOf(text.toStdString());
        if (whole)
            QCOMPARE(told, problem);
        else
            QVERIFY2(told.startsWith(problem), qPrintable(told));
    }

    void aPresetThatCannotBeWrittenIsRefused_data()
    {
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QString>("problem");
        // An empty text of steps gives a preset without any, which is refused in writing as it is
        // in reading, with the same message.
        QTest::newRow("no steps") << QByteArray() << QByteArray() << messages::kPresetNoSteps;
        // The unknown mode must get through stepsFromText, so that it is the writing that refuses
        // it.
        QTest::newRow("unknown mode") << QByteArray("case;shuffle") << QByteArray()
                                      << "step 2 names an unknown mode \"shuffle\"";
        // JSON holds only UTF-8: such a text is refused rather than changed.
        QTest::newRow("a field not UTF-8")
            << QByteArray("case;replace find=\xff") << QByteArray()
            << "the field \"find\" of step 2 (replace) is not valid UTF-8";
        QTest::newRow("a pattern not UTF-8")
            << QByteArray("case") << QByteArray("*.\xff") << messages::kPresetPatternNotUtf8;
    }

    void aPresetThatCannotBeWrittenIsRefused()
    {
        QFETCH(QByteArray, steps);
        QFETCH(QByteArray, pattern);
        QFETCH(QString, problem);
        Preset preset{stepsFromText(steps.toStdString()), std::nullopt};
        // A null QByteArray stands for no pattern. An empty one that is not null would set an
        // empty pattern, so testing isEmpty here would mix up the two.
        if (!pattern.isNull())
            preset.pattern = pattern.toStdString();
        QCOMPARE(problemWriting(preset), problem);
    }

    void namesArePlainFileNamesOfLimitedLength_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("problem"); // empty: the name is taken
        // A name has two limits, 100 characters and 200 bytes, and characters of two and three
        // bytes reach them separately.
        const QByteArray e = "\xc3\xa9";      // two bytes, one character
        QTest::newRow("plain") << QByteArray("photos") << QString();
        QTest::newRow("blanks, dots and case") << QByteArray("Holiday 2024.v2") << QString();
        QTest::newRow("empty") << QByteArray() << messages::kPresetNameEmpty;
        QTest::newRow("a slash") << QByteArray("a/b") << messages::kPresetNameSlash;
        QTest::newRow("only a slash") << QByteArray("/") << messages::kPresetNameSlash;
        // The length is given because the constructor would otherwise stop at the null character
        // and test the name "a".
        QTest::newRow("a null character") << QByteArray("a\0b", 3) << messages::kPresetNameNull;
        QTest::newRow("a leading dot") << QByteArray(".hidden") << messages::kPresetNameDot;
        // A name that begins with a dot is refused, and that covers the parent folder's name as
        // well.
        QTest::newRow("dot dot") << QByteArray("..") << messages::kPresetNameDot;
        QTest::newRow("not UTF-8") << QByteArray("a\xff") << messages::kPresetNameNotUtf8;
        QTest::newRow("100 characters") << QByteArray(100, 'x') << QString();
        QTest::newRow("101 characters")
            << QByteArray(101, 'x') << QString::fromStdString(messages::presetNameTooLong(100));
        // Exactly at both limits: 100 characters of two bytes each make 200 bytes, and the name is
        // taken.
        QTest::newRow("100 characters in 200 bytes") << e.repeated(100) << QString();
        // This name breaks both limits, and the one on characters is told.
        QTest::newRow("101 characters in 202 bytes")
            << e.repeated(101) << QString::fromStdString(messages::presetNameTooLong(100));
        // 99 characters of two bytes and one of three make 100 characters in 99 * 2 + 3 = 201
        // bytes, so the limit on bytes alone is passed.
        QTest::newRow("100 characters in 201 bytes")
            << e.repeated(99) + "\xe2\x82\xac"
            << QString::fromStdString(messages::presetNameTooManyBytes(200));
        // Far from 100 characters, 67 of three bytes each still make 201 bytes.
        QTest::newRow("67 characters in 201 bytes")
            << QByteArray("\xe2\x82\xac").repeated(67)
            << QString::fromStdString(messages::presetNameTooManyBytes(200));
    }

    void namesArePlainFileNamesOfLimitedLength()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, problem);
        // toStdString keeps the length of the bytes, so the name with a null character inside
        // arrives whole.
        const std::string typed = name.toStdString();
        // The table holds the bare reason; the full message is built from it and the name. A name
        // that is taken gives an empty text.
        const std::string expected =
            problem.isEmpty() ? std::string()
                              : messages::presetNameRefused(typed, problem.toStdString());
        QCOMPARE(presetNameProblem(typed), expected);
    }
};

// The main function it makes creates no application object, as these tests need no event loop. The
// moc file is included below because the class with Q_OBJECT is defined in this source file.
QTEST_APPLESS_MAIN(TestPreset)
#include "test_preset.moc"
