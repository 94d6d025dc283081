// The command line of varnholt-batch read against a catalog of its own: every kind of
// field a mode can have, its default, steps and presets, and every way a command line can
// be wrong.
#include <string>
#include <vector>

#include <QTest>

#include "batch/options.h"
#include "convert/mode_catalog.h"
#include "convert/naming_mode.h"
#include "convert/preset.h"
#include "convert/step_list.h"

using namespace varnholt;
using namespace varnholt::batch;

namespace {

using Kind = ModeField::Kind;

// One mode with a field of each kind; making it is never asked for here.
std::vector<ModeRow> catalogOfOne()
{
    // The factory returns a null pointer, so this catalog serves for parsing and usage text only;
    // anything that made the mode and used it would dereference null. The numbers after the
    // defaults are lengths: "count" has 2, so 07 passes and 100 is refused. A tick box that is off
    // has the empty string as its value, and "1" when it is on.
    return {{"Demo mode",
             "optDemo",
             "cmdDemo",
             "mnuHelpDemo",
             "demo.htm",
             "demo",
             "does nothing",
             {{"text", Kind::Text, "Text:", "txtDemo", "lblDemo", "x", 0, "TEXT", "a text"},
              {"count", Kind::Digits, "Count:", "txtCount", "lblCount", "2", 2, "N", "a count"},
              {"quiet", Kind::Tick, "Quiet", "chkQuiet", "", "", 0, "", "quietly"},
              {"fill", Kind::Character, "Fill:", "txtFill", "lblFill", "", 2, "CHAR", "a fill"},
              {"to",
               Kind::Choice,
               "To:",
               "cboTo",
               "lblTo",
               "lower",
               0,
               "",
               "the case",
               {"lower", "upper", "title"}}},
             [](const FieldValues&) { return std::unique_ptr<NamingMode>(); }}};
}

// The mode of catalogOfOne and another, with a text and an --ignore tick box of its own.
std::vector<ModeRow> catalogOfTwo()
{
    // Apart from the shared shape, the two modes have no field key in common. That lets a row use
    // --count or --find to show which step an option was given to. The key "ignore" is
    // deliberately one that the parser also accepts for a mode without such a field.
    std::vector<ModeRow> catalog = catalogOfOne();
    catalog.push_back({"Other mode",
                       "optOther",
                       "cmdOther",
                       "mnuHelpOther",
                       "other.htm",
                       "other",
                       "does nothing either",
                       {{"find", Kind::Text, "Find:", "txtOther", "lblOther", "", 0, "TEXT", "a"},
                        {"ignore", Kind::Tick, "Ignore", "chkOther", "", "", 0, "", "quietly"}},
                       [](const FieldValues&) { return std::unique_ptr<NamingMode>(); }});
    return catalog;
}

// "demo text=x count=2 quiet= fill= to=lower | other find=a ignore=1": each step with every
// field of its mode, "-" before a step switched off.
QString stepsText(const Options& options, const std::vector<ModeRow>& catalog)
{
    // Fields come out in catalog order, not in the order of the command line, so the expected
    // texts stay the same however a row arranges its options. A new field in either mode changes
    // the text of each step of that mode, and the rows have to follow.
    QStringList steps;
    for (const Step& step : options.steps) {
        std::string text = (step.enabled ? "" : "-") + step.mode;
        // A step holds the terminal name of its mode, so the row is looked up by that and not by
        // its title. A name the catalog lacks would leave the step as its bare name, which fails
        // the comparison instead of passing unnoticed.
        for (const ModeRow& row : catalog) {
            if (row.terminalName != step.mode)
                continue;
            for (const ModeField& field : row.fields)
                text += " " + field.key + "=" + step.values.text(field.key);
        }
        steps << QString::fromStdString(text);
    }
    return steps.join(QLatin1String(" | "));
}

// The FILEs named, joined by "|".
QString filesText(const Options& options)
{
    QStringList files;
    for (const std::string& file : options.files)
        files << QString::fromStdString(file);
    return files.join(QLatin1Char('|'));
}

// There is no quoting: a blank always ends an argument, so no row can hold a value with a space in
// it. An empty value has to be written as "--text=", since a blank part would be dropped. The
// lists start at MODE, without a program name in front.
QStringList arguments(const QString& line)
{
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// toStdString gives UTF-8, so one character outside ASCII reaches the parser as several bytes.
std::vector<std::string> asStrings(const QStringList& list)
{
    std::vector<std::string> strings;
    for (const QString& item : list)
        strings.push_back(item.toStdString());
    return strings;
}

} // namespace

// Qt Test calls a slot named X_data before X and then runs X once for each row it made. The names
// must match exactly, or X runs without its table. The last two tests have no table and run once.
class TestBatchOptions : public QObject {
    Q_OBJECT

private slots:
    void optionsReachTheModesFields_data()
    {
        // QFETCH finds a column by its name and needs the same type there, so a column renamed or
        // retyped here has to be changed in the test function too.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("fields"); // text|count|quiet|to
        QTest::addColumn<bool>("deleteSource");
        QTest::addColumn<bool>("dryRun");
        // With no options at all, each field holds its catalog default. The two bars side by side
        // are the empty value of the tick box.
        QTest::newRow("defaults") << "demo s t"
                                  << "x|2||lower" << false << false;
        // A value may follow as the next argument or after an equals sign; this row mixes both
        // forms.
        QTest::newRow("every field") << "demo s t --text abc --count=7 --quiet --to upper"
                                     << "abc|7|1|upper" << false << false;
        // An empty value replaces the default "x" and is not the same as a missing one: "--text"
        // at the end of the line is refused in the table of wrong lines.
        QTest::newRow("an empty text") << "demo s t --text="
                                       << "|2||lower" << false << false;
        // An empty field is one the window could hold: the mode's own checks speak of it.
        QTest::newRow("an empty number") << "demo s t --count="
                                         << "x|||lower" << false << false;
        // The two escapes are the UTF-8 bytes of one accented letter, which must count as one
        // character, while "ab", also two bytes, is refused. The fill value is not among the
        // compared fields, so the row shows only that it is accepted. The count stays text: "07"
        // keeps its leading zero.
        QTest::newRow("one character of two bytes") << "demo s t --fill=\xc3\xa9 --count 07"
                                                    << "x|07||lower" << false << false;
        QTest::newRow("flags of every mode") << "demo s t --delete --dry-run --to=title"
                                             << "x|2||title" << true << true;
        // Once taken by every mode, so still taken by one without such a box.
        QTest::newRow("--ignore") << "demo s t --ignore"
                                  << "x|2||lower" << false << false;
    }

    void optionsReachTheModesFields()
    {
        QFETCH(QString, line);
        QFETCH(QString, fields);
        QFETCH(bool, deleteSource);
        QFETCH(bool, dryRun);
        const auto catalog = catalogOfOne();
        const Options options = parseOptions(asStrings(arguments(line)), catalog);
        // This comes first because a failed check leaves the function and prints the parser's own
        // complaint. The size check after it likewise keeps front() from being called on an empty
        // list.
        QVERIFY2(options.action == Options::Action::Run, options.complaint.c_str());
        QCOMPARE(options.steps.size(), std::size_t(1));
        const Step& step = options.steps.front();
        QCOMPARE(step.mode, std::string("demo"));
        QVERIFY(step.enabled);
        const QString given =
            QString::fromStdString(step.values.text("text") + "|" + step.values.text("count") +
                                   "|" + step.values.text("quiet") + "|" + step.values.text("to"));
        QCOMPARE(given, fields);
        QCOMPARE(options.deleteSource, deleteSource);
        QCOMPARE(options.dryRun, dryRun);
        // The rows give the relative folder "s", so the parser must have made it absolute.
        QVERIFY(options.source.is_absolute());
    }

    void filesAndPatternAreTakenAsGiven_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("files"); // joined by "|"
        QTest::newRow("none") << "demo s t --quiet"
                              << "*.*"
                              << "";
        // "*.txt" and "3" are used up as option values; what remains after the two folders are the
        // files. They keep the order of the line, b.txt before a.txt, and are not sorted.
        QTest::newRow("among the options") << "demo s t b.txt --pattern *.txt a.txt --count 3"
                                           << "*.txt"
                                           << "b.txt|a.txt";
        // After "--" even a word with leading dashes is a file, and the "--" itself is not in the
        // list. The pattern with two parts is handed on unsplit.
        QTest::newRow("after --") << "demo s t --pattern=*.jpg;*.png -- --odd a"
                                  << "*.jpg;*.png"
                                  << "--odd|a";
    }

    void filesAndPatternAreTakenAsGiven()
    {
        QFETCH(QString, line);
        QFETCH(QString, pattern);
        QFETCH(QString, files);
        // The catalog is a temporary that is gone after this statement, yet the complaint, pattern
        // and files are read later, so none of them may point into it.
        const Options options = parseOptions(asStrings(arguments(line)), catalogOfOne());
        QVERIFY2(options.action == Options::Action::Run, options.complaint.c_str());
        QCOMPARE(QString::fromStdString(options.pattern), pattern);
        QCOMPARE(filesText(options), files);
    }

    void aWrongCommandLineSaysWhatIsWrong_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("too few") << "demo s"
                                 << "MODE, SOURCE_DIR and TARGET_DIR are required";
        QTest::newRow("unknown mode") << "prefix s t"
                                      << "unknown mode 'prefix'";
        // Neither mode of the catalog has --size, and the line has a single step, so the message
        // names the mode. When the option belongs to another mode of the catalog, the rows further
        // down expect "Step N (mode) has no option" instead.
        QTest::newRow("another mode's option") << "demo s t --size 2"
                                               << "unknown option '--size' for mode demo";
        QTest::newRow("no value") << "demo s t --text"
                                  << "--text needs a value";
        QTest::newRow("value for a tick") << "demo s t --quiet=1"
                                          << "--quiet takes no value";
        QTest::newRow("not a choice") << "demo s t --to sideways"
                                      << "--to takes lower|upper|title";
        // Choices are compared with their case, so "Upper" is not taken for "upper".
        QTest::newRow("choice in another case") << "demo s t --to Upper"
                                                << "--to takes lower|upper|title";
        QTest::newRow("bad answer") << "demo s t --answer maybe"
                                    << "--answer takes yes or no";
        QTest::newRow("letters for a number")
            << "demo s t --count x"
            << "--count takes a number of at most 2 digits, without a sign";
        // The argument after --count is its value even when it begins with a dash. The complaint
        // is therefore about the number, not about a missing value.
        QTest::newRow("a sign") << "demo s t --count -5"
                                << "--count takes a number of at most 2 digits, without a sign";
        // Three digits against the length 2 that "count" has in the catalog; the 2 in the message
        // is that same number.
        QTest::newRow("a number longer than its field")
            << "demo s t --count=100"
            << "--count takes a number of at most 2 digits, without a sign";
        QTest::newRow("two fill characters") << "demo s t --fill ab"
                                             << "--fill takes one character";
        QTest::newRow("a path for a file") << "demo s t sub/a.txt"
                                           << "'sub/a.txt' is no name of a file in SOURCE_DIR";
        // The "--" ends the options but does not lift the check of file names.
        QTest::newRow("the parent folder") << "demo s t -- .."
                                           << "'..' is no name of a file in SOURCE_DIR";
        QTest::newRow("a pattern without its value") << "demo s t --pattern"
                                                     << "--pattern needs a value";
        QTest::newRow("a format without a dry run") << "demo s t --format=json"
                                                    << "--format goes with --dry-run";
        // --dry-run is on the line so that the complaint is about the value, not the missing dry
        // run of the row above.
        QTest::newRow("an unknown format") << "demo s t --dry-run --format xml"
                                           << "--format takes table, tsv or json";
        // Lines of steps and of presets.
        QTest::newRow("an option of another mode in step 2")
            << "demo s t --count 3 --then other --count 4"
            << "Step 2 (other) has no option --count.";
        QTest::newRow("an option of a later mode in step 1")
            << "demo s t --find a --then other"
            << "Step 1 (demo) has no option --find.";
        QTest::newRow("--then without a mode") << "demo s t --then"
                                               << "--then needs a MODE";
        // The mode after --then is looked up in the catalog just as the first one is, but the
        // message adds where it stood.
        QTest::newRow("--then an unknown mode") << "demo s t --then shuffle"
                                                << "unknown mode 'shuffle' after --then";
        // --then takes the next argument as its mode whatever it looks like, so "--count" is an
        // unknown mode here and not an option.
        QTest::newRow("--then an option") << "demo s t --then --count 3"
                                          << "unknown mode '--count' after --then";
        QTest::newRow("a bad value in step 2") << "demo s t --then demo --count=-1"
                                               << "--count takes a number of at most 2 digits, "
                                                  "without a sign";
        QTest::newRow("--preset with a mode's option")
            << "--preset p s t --count 3"
            << "--preset NAME takes only the run's options, not '--count'";
        QTest::newRow("--preset with --then") << "--preset p s t --then demo"
                                              << "--preset NAME takes only the run's options, "
                                                 "not '--then'";
        // Each mode accepts --ignore, yet it counts as an option of a step, not of the run, so a
        // preset line refuses it.
        QTest::newRow("--preset with --ignore") << "--preset p s t --ignore"
                                                << "--preset NAME takes only the run's options, "
                                                   "not '--ignore'";
        QTest::newRow("--preset without folders")
            << "--preset p s"
            << "--preset NAME, SOURCE_DIR and TARGET_DIR are required";
        // The expected text is asked of presetNameProblem itself. The row checks that the parser
        // passes that text on, and leaves its wording to be changed in one place.
        QTest::newRow("--preset with a slash")
            << "--preset a/b s t" << QString::fromStdString(presetNameProblem("a/b"));
        QTest::newRow("--save-preset with a leading dot")
            << "demo s t --save-preset .p" << QString::fromStdString(presetNameProblem(".p"));
        QTest::newRow("--save-preset without a name") << "demo --count 3 --save-preset"
                                                      << "--save-preset needs a value";
        // "3" is the value of --count, so "s" is the first word left over. It is refused, not
        // taken for a folder or a file, because an option already stands between it and MODE.
        QTest::newRow("folders after the options")
            << "demo --count 3 s t --save-preset p"
            << "SOURCE_DIR and TARGET_DIR come right after MODE, not after its options ('s')";
        // A line without folders is accepted only when it saves a preset.
        QTest::newRow("no folders and no preset to save") << "demo --quiet"
                                                          << "MODE, SOURCE_DIR and TARGET_DIR "
                                                             "are required";
    }

    void aWrongCommandLineSaysWhatIsWrong()
    {
        QFETCH(QString, line);
        QFETCH(QString, complaint);
        const Options options = parseOptions(asStrings(arguments(line)), catalogOfTwo());
        QVERIFY(options.action == Options::Action::Usage);
        QCOMPARE(QString::fromStdString(options.complaint), complaint);
    }

    void optionsGoToTheNearestModeOnTheirLeft_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("files"); // joined by "|"
        // A demo step with nothing but defaults, for the rows where such a step gets no option of
        // its own.
        const std::string demo = "demo text=x count=2 quiet= fill= to=lower";
        QTest::newRow("one mode") << "demo s t --count 3"
                                  << "demo text=x count=3 quiet= fill= to=lower"
                                  << "";
        // --count 3 goes to the first step, --find a to the second, --to and --quiet to the third.
        // The third is demo again but has count 2, the default, and not the 3 of the first.
        QTest::newRow("three steps")
            << "demo s t --count 3 --then other --find a --then demo --to=upper --quiet"
            << "demo text=x count=3 quiet= fill= to=lower | other find=a ignore= | "
               "demo text=x count=2 quiet=1 fill= to=upper"
            << "";
        // The steps do not share values although their mode is the same: the first keeps count 2
        // while the second gets 5.
        QTest::newRow("one mode twice, each with its own values")
            << "demo s t --then demo --count 5"
            << QString::fromStdString(demo + " | demo text=x count=5 quiet= fill= to=lower") << "";
        QTest::newRow("--then=MODE")
            << "demo s t --then=other --find=b"
            << QString::fromStdString(demo + " | other find=b ignore=") << "";
        // Taken by every mode: the tick box of a mode that has one, nothing in one without.
        QTest::newRow("--ignore after every step")
            << "other s t --ignore --then demo --ignore --then other"
            << QString::fromStdString("other find= ignore=1 | " + demo + " | other find= ignore=")
            << "";
        // A file between two steps belongs to the whole run, not to a step. Behind "--" the word
        // "--then" is a file name and so is "c", which leaves two steps and four files.
        QTest::newRow("files between the steps and after --")
            << "demo s t a.txt --then other b.txt -- --then c"
            << QString::fromStdString(demo + " | other find= ignore=") << "a.txt|b.txt|--then|c";
    }

    void optionsGoToTheNearestModeOnTheirLeft()
    {
        QFETCH(QString, line);
        QFETCH(QString, steps);
        QFETCH(QString, files);
        const auto catalog = catalogOfTwo();
        const Options options = parseOptions(asStrings(arguments(line)), catalog);
        QVERIFY2(options.action == Options::Action::Run, options.complaint.c_str());
        QCOMPARE(stepsText(options, catalog), steps);
        QCOMPARE(filesText(options), files);
    }

    // The rows differ only in where the options stand, so the expected values are in the test
    // function and not in a column.
    void runOptionsStandAnywhere_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("at the end")
            << "demo s t --then other --delete --dry-run --verbose --pattern *.x --format=json";
        QTest::newRow("in the first step")
            << "demo s t --delete --dry-run --then other --verbose --pattern *.x --format=json";
        // --format json comes in step 1 and --dry-run only in step 2. The rule that a format goes
        // with a dry run can thus be checked only once the whole line has been read; a check made
        // at --format would refuse this row.
        QTest::newRow("among the options of steps")
            << "demo s t --verbose --count 4 --format json --then other --dry-run --find a "
               "--delete --pattern=*.x";
    }

    void runOptionsStandAnywhere()
    {
        QFETCH(QString, line);
        const auto catalog = catalogOfTwo();
        const Options options = parseOptions(asStrings(arguments(line)), catalog);
        QVERIFY2(options.action == Options::Action::Run, options.complaint.c_str());
        QCOMPARE(options.steps.size(), std::size_t(2));
        QVERIFY(options.deleteSource && options.dryRun && options.verbose);
        QCOMPARE(options.pattern, std::string("*.x"));
        // The flag tells a pattern from the command line apart from the default "*.*", which the
        // pattern text alone could not do.
        QVERIFY(options.patternGiven);
        QCOMPARE(options.format, std::string("json"));
    }

    void presetLinesSayWhatToDo()
    {
        const auto catalog = catalogOfTwo();
        Options options = parseOptions(asStrings(arguments(QStringLiteral("--presets"))), catalog);
        QVERIFY(options.action == Options::Action::ListPresets);

        // The parser only records the preset's name: "photos" need not exist, and the steps stay
        // empty. With the name taken by --preset, "s" and "t" are the folders and a.txt is the
        // first file.
        options = parseOptions(
            asStrings(arguments(QStringLiteral("--preset photos s t --dry-run a.txt"))), catalog);
        QVERIFY2(options.action == Options::Action::Run, options.complaint.c_str());
        QCOMPARE(options.preset, std::string("photos"));
        QVERIFY(options.steps.empty());
        QVERIFY(options.dryRun);
        QVERIFY(!options.patternGiven);
        QCOMPARE(options.files, std::vector<std::string>{"a.txt"});
        QVERIFY(options.source.is_absolute());

        // Without folders the line only saves.
        options = parseOptions(
            asStrings(arguments(QStringLiteral("demo --count 3 --then other --save-preset p"))),
            catalog);
        QVERIFY2(options.action == Options::Action::SavePreset, options.complaint.c_str());
        QCOMPARE(options.savePreset, std::string("p"));
        // The saving line still fills in each step, with its defaults as well as the values given.
        QCOMPARE(stepsText(options, catalog),
                 QStringLiteral("demo text=x count=3 quiet= fill= to=lower | other find= ignore="));

        // With them it saves, then runs.
        options = parseOptions(
            asStrings(arguments(QStringLiteral("demo s t --save-preset=p --pattern *.x"))),
            catalog);
        QVERIFY2(options.action == Options::Action::Run, options.complaint.c_str());
        QCOMPARE(options.savePreset, std::string("p"));
        QVERIFY(options.patternGiven);
        // --save-preset and --pattern belong to the run and add no step.
        QCOMPARE(options.steps.size(), std::size_t(1));
    }

    void usageListsEveryModeAndOption()
    {
        const std::string usage = usageText(catalogOfOne());
        // Each part is searched for on its own, so their order in the usage text is not tested.
        // The leading blanks and the newlines do count: they fix the indent and the end of a line.
        // --to has no value name in the catalog, so its choices stand there joined by bars. The
        // part is also the failure message and names what was not found.
        for (const char* part :
             {"  MODE: demo\n", "  demo: Demo mode\n    does nothing\n",
              "    --text TEXT (default x)", "    --count N (default 2)", "    --quiet ",
              "    --to lower|upper|title (default lower)", "[--then MODE [options]]...",
              "--preset NAME SOURCE_DIR", "--save-preset NAME\n", "varnholt-batch --presets\n",
              "$XDG_CONFIG_HOME/varnholt/presets"})
            QVERIFY2(usage.find(part) != std::string::npos, part);
    }
};

QTEST_APPLESS_MAIN(TestBatchOptions)
#include "test_batch_options.moc"
