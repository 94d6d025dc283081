// varnholt-batch with several steps and presets, as a script runs it: a run of three steps
// in place through a chain of names and its undo, presets saved from a line and written by
// hand, run with --preset and refused when they cannot be used, and the names after each
// step that a dry run gives scripts.
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTest>

#include "convert/messages.h"
#include "convert/preset.h"
#include "support/batch_driver.h"
#include "support/private_config_home.h"
#include "support/private_user_folders.h"
#include "support/step_text.h"
#include "support/test_dir.h"
#include "system/preset_folder.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// Each word becomes one argument as it stands: nothing is split at spaces or unquoted, so " " or
// "by hand" reaches the driver whole.
QStringList line(std::initializer_list<const char*> words)
{
    QStringList arguments;
    for (const char* word : words)
        arguments << QString::fromUtf8(word);
    return arguments;
}

// MODE SOURCE TARGET, the source and target being `folder`, then the rest of the line.
QStringList inPlace(const char* mode, const fs::path& folder, const QStringList& rest)
{
    // The folder is given twice because source and target are separate arguments. With both the
    // same, a new name can be one that another file of the run still holds.
    return QStringList{QString::fromUtf8(mode), text(folder), text(folder)} + rest;
}

// Output and errors are filled in by one arg() call with two values, so a percent sign followed by
// a digit in the driver's output is not taken for the place of the errors.
QString failureText(const DriverResult& result)
{
    return QStringLiteral("status %1\n%2%3").arg(result.exitCode).arg(result.output, result.errors);
}

// Writes the text as it is, without going through PresetFolder, so a test can also place JSON that
// is damaged or has fields left out. The folder is made first; making it again does no harm.
void writePreset(const PrivateConfigHome& config, const std::string& name, const std::string& json)
{
    fs::create_directories(config.presets());
    writeFile(config.presets() / (name + ".json"), json);
}

} // namespace

// Each test makes its own directory, user folders and, where presets matter, configuration home,
// so no journal or preset of one test is met by the next. A test gives runDriver a command line,
// then checks the exit status, the two output streams and what is on disk. Qt Test fills a table
// from the slot named like the test with _data added, and runs the test once for each row.
class TestBatchSteps : public QObject {
    Q_OBJECT

private slots:
    // 1.txt becomes 2.txt while 2.txt becomes 3.txt, and so on: each file's last name is the
    // name another file of the run has, and no file is seen under a name between.
    void aChainOfThreeStepsInPlaceIsTakenBackByOneUndo()
    {
        TestDir dir;
        const PrivateUserFolders user;
        // The content records the name a file began with, so a snapshot shows which file ended
        // under which name and not only that the names exist.
        for (const char* name : {"1.txt", "2.txt", "3.txt"})
            dir.write(std::string("src/") + name, std::string("was ") + name);
        const Snapshot before = snapshot(dir / "src");

        // Followed for the first file: 1.txt becomes 1.TXT, the sequence starting at 2 makes it
        // 2.TXT, and the last step, which names no --to, lowers the extension to give 2.txt. The
        // options after each --then belong to the step it opens.
        const DriverResult run = runDriver(
            inPlace("case", dir / "src",
                    line({"--to=upper", "--part=extension", "--then", "sequence", "--start=2",
                          "--then", "case", "--part", "extension", "--delete", "--verbose"})));
        QVERIFY2(run.exitCode == 0, qPrintable(failureText(run)));
        // Comparing contents matters here: if 1.txt were put on 2.txt before the old 2.txt had
        // moved on, the names could still look right while "was 2.txt" was lost.
        QCOMPARE(
            snapshot(dir / "src"),
            (Snapshot{{"2.txt", "was 1.txt"}, {"3.txt", "was 2.txt"}, {"4.txt", "was 3.txt"}}));
        // Each file moves once, from its old name straight to its last.
        QVERIFY2(run.output.contains(QStringLiteral("1.txt -> 2.txt\n")), qPrintable(run.output));
        // A name such as 1.TXT or 2.TXT exists only between steps. Seeing one in the verbose
        // output would mean that the steps were carried out on disk one after another.
        QVERIFY2(!run.output.contains(QStringLiteral(".TXT")), qPrintable(run.output));
        // The three steps share one journal. With a journal for each step, a single --undo could
        // take back only part of the run.
        QCOMPARE(user.journalFiles().size(), std::size_t(1));

        // The undo is given no folder or names, so what it takes back must come from the journal
        // the run left behind.
        const DriverResult undo = runDriver(line({"--undo"}));
        QVERIFY2(undo.exitCode == 0, qPrintable(failureText(undo)));
        QVERIFY2(undo.output.endsWith(QStringLiteral("3 files were taken back.\n")),
                 qPrintable(undo.output));
        QCOMPARE(snapshot(dir / "src"), before);
        // One run, one journal: nothing is left to take back.
        QCOMPARE(runDriver(line({"--undo"})).exitCode, 1);
    }

    void stepsSavedFromALineRunAsAPreset()
    {
        TestDir dir;
        const PrivateUserFolders user;
        const PrivateConfigHome config;
        dir.write("src/a b.txt");
        dir.write("src/c d.jpg");

        // Without folders it saves and does nothing else.
        const DriverResult save =
            runDriver(line({"replace", "--find", " ", "--with", "_", "--then", "case", "--to",
                            "upper", "--pattern", "*.txt", "--save-preset", "tidy"}));
        QVERIFY2(save.exitCode == 0, qPrintable(failureText(save)));
        QVERIFY2(save.errors.isEmpty(), qPrintable(save.errors));
        // "a b.txt" matches the pattern and would be renamed by a run, so its unchanged name shows
        // that only the preset was written.
        QCOMPARE(dir.names("src"), (std::vector<std::string>{"a b.txt", "c d.jpg"}));
        // Reading the preset back through PresetFolder also checks that the driver saved it in the
        // place, and in the form, that the library reads.
        const Preset saved = PresetFolder().load("tidy");
        QCOMPARE(saved.pattern, std::optional<std::string>("*.txt"));
        QCOMPARE(saved.steps.size(), std::size_t(2));
        QCOMPARE(saved.steps[1].values.text("to"), std::string("upper"));

        const DriverResult list = runDriver(line({"--presets"}));
        QCOMPARE(list.exitCode, 0);
        // The list gives the bare name, without the folder or the .json ending, so a line of it
        // can be handed to --preset.
        QCOMPARE(list.output, QStringLiteral("tidy\n"));

        // The preset's pattern chooses the files.
        const DriverResult run = runDriver(
            QStringList{QStringLiteral("--preset"), QStringLiteral("tidy"), text(dir / "src"),
                        text(dir / "src"), QStringLiteral("--delete")});
        QVERIFY2(run.exitCode == 0, qPrintable(failureText(run)));
        // "a b.txt" becomes "a_b.txt" and then "A_B.txt": with no --part, the case step leaves the
        // extension alone. "c d.jpg" has a space too and stays only because the pattern leaves it
        // out.
        QCOMPARE(dir.names("src"), (std::vector<std::string>{"A_B.txt", "c d.jpg"}));
        // The undo brings "a b.txt" back. The next run's expected names rely on that, so this is a
        // step of the test as well as a check.
        QCOMPARE(runDriver(line({"--undo"})).exitCode, 0);

        // A --pattern on the line wins over the preset's.
        const DriverResult jpegs =
            runDriver(QStringList{QStringLiteral("--preset"), QStringLiteral("tidy"),
                                  text(dir / "src"), text(dir / "src"), QStringLiteral("--delete"),
                                  QStringLiteral("--pattern"), QStringLiteral("*.jpg")});
        QVERIFY2(jpegs.exitCode == 0, qPrintable(failureText(jpegs)));
        // Only the .jpg file is renamed, so the pattern on the line replaces the saved one and is
        // not added to it. The expected names are in byte order, where "C" comes before "a".
        QCOMPARE(dir.names("src"), (std::vector<std::string>{"C_D.jpg", "a b.txt"}));
    }

    // With folders, the line saves its steps and runs them; a preset of that name is
    // replaced, and that is said.
    void aLineWithFoldersSavesAndRuns()
    {
        TestDir dir;
        const PrivateUserFolders user;
        const PrivateConfigHome config;
        dir.write("src/x.txt");
        // The earlier preset holds a case step, so finding a sequence step under the same name
        // afterwards shows that the old steps were replaced and not added to.
        PresetFolder().save("numbers", {stepsFromText("case"), std::nullopt});

        const DriverResult run = runDriver(inPlace(
            "sequence", dir / "src",
            line({"--prefix", "n", "--start", "7", "--delete", "--save-preset", "numbers"})));
        QVERIFY2(run.exitCode == 0, qPrintable(failureText(run)));
        // The prefix n and the start number 7 give n7, and the extension is kept. This shows that
        // the steps ran as well as being saved.
        QCOMPARE(dir.names("src"), std::vector<std::string>{"n7.txt"});
        // The notice comes on the error stream and gives both the preset's name and its full path.
        // The run still ends with status 0.
        QVERIFY2(run.errors.contains(QStringLiteral("the preset numbers (") +
                                     text(config.presets() / "numbers.json") +
                                     QStringLiteral(") was replaced")),
                 qPrintable(run.errors));
        const Preset saved = PresetFolder().load("numbers");
        QCOMPARE(saved.steps.size(), std::size_t(1));
        QCOMPARE(saved.steps[0].mode, std::string("sequence"));
        // Field values are kept as text, so the start number is compared as "7" and not as an
        // integer.
        QCOMPARE(saved.steps[0].values.text("start"), std::string("7"));
        // No --pattern was on the line, so the preset must hold none, as opposed to a default
        // pattern written out.
        QVERIFY(!saved.pattern);
    }

    // As a person writes it: fields left out, a step switched off.
    void aPresetWrittenByHandRuns()
    {
        TestDir dir;
        const PrivateUserFolders user;
        const PrivateConfigHome config;
        dir.write("src/Big Cat.TXT");
        // "Big Cat.TXT" becomes "big cat.txt", since part "both" covers the extension and the
        // missing "to" means lower case. The second step is switched off, which is why "cat" is
        // still there, and the third turns the space into a hyphen: "big-cat.txt".
        writePreset(config, "by hand", R"({
  "format": 1,
  "steps": [
    {"mode": "case", "fields": {"part": "both"}},
    {"mode": "replace", "enabled": false, "fields": {"find": "cat"}},
    {"mode": "replace", "fields": {"find": " ", "with": "-"}}
  ]
})");
        const DriverResult run = runDriver(
            QStringList{QStringLiteral("--preset"), QStringLiteral("by hand"), text(dir / "src"),
                        text(dir / "src"), QStringLiteral("--delete")});
        QVERIFY2(run.exitCode == 0, qPrintable(failureText(run)));
        QCOMPARE(dir.names("src"), std::vector<std::string>{"big-cat.txt"});
    }

    void aPresetThatCannotBeUsedRunsNothing_data()
    {
        QTest::addColumn<QByteArray>("json"); // none: no file
        QTest::addColumn<QString>("problem");
        // The text breaks off after 33 characters, where the value of "mode" should begin, so the
        // parser reports the end of input at column 34.
        QTest::newRow("damaged") << QByteArray(R"({"format": 1, "steps": [{"mode": )")
                                 << "it is not valid JSON: parse error at line 1, column 34: "
                                    "syntax error while parsing value - unexpected end of input; "
                                    "expected '[', '{', or a literal";
        // Steps are counted from one in the message. The first step is good, so the row also shows
        // that a preset with one bad step is refused whole.
        QTest::newRow("unknown mode")
            << QByteArray(R"({"format": 1, "steps": [{"mode": "case"}, {"mode": "shuffle"}]})")
            << "step 2 names an unknown mode \"shuffle\"";
        // The step itself is valid, so the format number alone must be enough for the refusal.
        QTest::newRow("newer") << QByteArray(R"({"format": 2, "steps": [{"mode": "case"}]})")
                               << "it was written by a newer Varnholt (format 2; this one reads "
                                  "format 1)";
        // A default QByteArray is null, which the test tells apart from an empty text. No problem
        // is named because this row expects the other message.
        QTest::newRow("missing") << QByteArray() << QString();
    }

    void aPresetThatCannotBeUsedRunsNothing()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, problem);
        TestDir dir;
        const PrivateUserFolders user;
        const PrivateConfigHome config;
        dir.write("src/A.txt");
        if (!json.isNull())
            writePreset(config, "photos", json.toStdString());
        // The message must give the full path of the preset file, also when no such file exists.
        const std::string file = (config.presets() / "photos.json").string();
        const std::string message = json.isNull()
                                        ? messages::presetMissing("photos", file)
                                        : messages::presetUnusable(file, problem.toStdString());

        const DriverResult run = runDriver(
            QStringList{QStringLiteral("--preset"), QStringLiteral("photos"), text(dir / "src"),
                        text(dir / "src"), QStringLiteral("--delete")});
        // A missing preset and an unusable one end with the same status, so only the message tells
        // them apart. The error text is compared whole: nothing may follow that one line.
        QCOMPARE(run.exitCode, 66);
        QCOMPARE(run.errors, QString::fromStdString("varnholt-batch: " + message + "\n"));
        QCOMPARE(dir.names("src"), std::vector<std::string>{"A.txt"});
        // A refused run must leave no journal either, or a later --undo would find a run that
        // never renamed anything.
        QVERIFY(user.journalFiles().empty());
    }

    void aNameWithASlashIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--preset") << line({"--preset", "../photos", "src", "src"});
        // This line has no folders, so it would only save. The name must therefore be refused on
        // saving as well as on loading.
        QTest::newRow("--save-preset") << line({"case", "--save-preset", "../photos"});
    }

    void aNameWithASlashIsRefused()
    {
        QFETCH(QStringList, arguments);
        TestDir dir;
        const PrivateUserFolders user;
        const PrivateConfigHome config;
        dir.write("src/A.txt");
        const DriverResult run = runDriver(arguments, {}, text(dir.path()));
        // The status differs from the 66 of a well-formed name whose preset cannot be used: here
        // the line itself is refused.
        QCOMPARE(run.exitCode, 64);
        // Only the start is compared, so the driver may print more after the problem with the
        // name.
        QVERIFY2(run.errors.startsWith(QString::fromStdString(
                     "varnholt-batch: " + presetNameProblem("../photos") + "\n")),
                 qPrintable(run.errors));
        // The name must be refused before any folder is made for presets, and "../photos" must not
        // have put a photos.json higher up.
        QVERIFY(!fs::exists(config.path() / "varnholt"));
        QVERIFY(!fs::exists(config.path() / "photos.json"));
        QCOMPARE(dir.names("src"), std::vector<std::string>{"A.txt"});
    }

    // The name after each switched-on step, up to a step that gives none (its problem is
    // the row's detail).
    void aDryRunGivesScriptsTheNamesAfterEachStep_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("tsv") << "tsv";
        QTest::newRow("json") << "json";
    }

    void aDryRunGivesScriptsTheNamesAfterEachStep()
    {
        QFETCH(QString, format);
        TestDir dir;
        const PrivateUserFolders user;
        dir.write("src/long name.txt");
        dir.write("src/ab.txt");
        // "long name.txt" goes through "long_name.txt" and "LONG_NAME.txt"; the prefix step then
        // takes off the 3 characters "LON" and puts "x" there, giving "xG_NAME.txt". "ab.txt"
        // reaches the same step as "AB.txt", whose stem has only 2 characters, so it gets no name.
        // --format stands last because its value is appended after it.
        const DriverResult plan = runDriver(
            inPlace("replace", dir / "src",
                    line({"--find", " ", "--with", "_", "--then", "case", "--to", "upper", "--then",
                          "prefix", "--size", "3", "--replacement", "x", "--dry-run", "--format"}) +
                        QStringList{format}));
        QCOMPARE(plan.exitCode, 2); // a file would meet a problem
        QCOMPARE(dir.names("src"), (std::vector<std::string>{"ab.txt", "long name.txt"}));
        // What the step told, as a TSV field writes it (its line break as "\\n").
        const QString problem =
            QStringLiteral("Step 3 (Fixed length prefix): Removal prefix cannot be larger then "
                           "file length.\r\\nAB.txt is < 3");
        if (format == QLatin1String("tsv")) {
            // The row that fails has an empty "new" and an empty last column, yet keeps the tabs
            // for both, so each row has the seven fields of the header.
            QCOMPARE(plan.output,
                     QStringLiteral("old\tnew\tstatus\tdetail\tstep1\tstep2\tstep3\n"
                                    "ab.txt\t\tname problem, told\t%1\tab.txt\tAB.txt\t\n"
                                    "long name.txt\txG_NAME.txt\tcopy as\t\tlong_name.txt\t"
                                    "LONG_NAME.txt\txG_NAME.txt\n")
                         .arg(problem));
            return;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(plan.output.toUtf8(), &error);
        // This is checked before the contents: a failed parse gives an empty document, and the
        // size check below would then fail without showing the output that caused it.
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(plan.output));
        const QJsonArray files = document[QStringLiteral("files")].toArray();
        QCOMPARE(files.size(), 2);
        // The step that gave no name is a null in the array and is not left out, so a script can
        // match each position with its step.
        QCOMPARE(files[0][QStringLiteral("steps")].toArray(),
                 (QJsonArray{QStringLiteral("ab.txt"), QStringLiteral("AB.txt"), QJsonValue()}));
        QCOMPARE(files[1][QStringLiteral("steps")].toArray(),
                 (QJsonArray{QStringLiteral("long_name.txt"), QStringLiteral("LONG_NAME.txt"),
                             QStringLiteral("xG_NAME.txt")}));
    }

    // A step switched off has no column; one step alone prints its TSV as its mode always
    // did, and its JSON names the one step.
    void onlySwitchedOnStepsOfAListGetColumns()
    {
        TestDir dir;
        const PrivateUserFolders user;
        const PrivateConfigHome config;
        dir.write("src/a.txt");
        // a.txt becomes A.txt and, with the second step skipped, B.txt. The last step looks for a
        // capital A, which is there only because the first step made it.
        writePreset(config, "two of three", R"({"format": 1, "steps": [
            {"mode": "case", "fields": {"to": "upper"}},
            {"mode": "case", "enabled": false},
            {"mode": "replace", "fields": {"find": "A", "with": "B"}}]})");
        const DriverResult listed = runDriver(QStringList{
            QStringLiteral("--preset"), QStringLiteral("two of three"), text(dir / "src"),
            text(dir / "src"), QStringLiteral("--dry-run"), QStringLiteral("--format=tsv")});
        QVERIFY2(listed.exitCode == 0, qPrintable(failureText(listed)));
        // The columns are step1 and step3: a column keeps its step's place in the preset, and the
        // switched-off step leaves a gap in the numbers.
        QCOMPARE(listed.output, QStringLiteral("old\tnew\tstatus\tdetail\tstep1\tstep3\n"
                                               "a.txt\tB.txt\tcopy as\t\tA.txt\tB.txt\n"));

        const DriverResult alone = runDriver(
            inPlace("case", dir / "src", line({"--to=upper", "--dry-run", "--format=tsv"})));
        QVERIFY2(alone.exitCode == 0, qPrintable(failureText(alone)));
        QCOMPARE(alone.output, QStringLiteral("old\tnew\tstatus\tdetail\n"
                                              "a.txt\tA.txt\tcopy as\t\n"));

        const DriverResult aloneJson = runDriver(
            inPlace("case", dir / "src", line({"--to=upper", "--dry-run", "--format=json"})));
        QVERIFY2(aloneJson.exitCode == 0, qPrintable(failureText(aloneJson)));
        // Unlike the table, the JSON keeps its "steps" array for a single step, so a script can
        // read it the same way whatever the number of steps.
        const QJsonArray files =
            QJsonDocument::fromJson(aloneJson.output.toUtf8())[QStringLiteral("files")].toArray();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0][QStringLiteral("steps")].toArray(),
                 (QJsonArray{QStringLiteral("A.txt")}));
    }
};

// This main creates a QCoreApplication, so the tests have Qt's application object but need no
// display.
QTEST_GUILESS_MAIN(TestBatchSteps)
#include "test_batch_steps.moc"
