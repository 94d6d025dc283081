// The command line of varnholt-batch read against a catalog of its own: every kind of
// field a mode can have, its default, and every way a command line can be wrong.
#include <string>
#include <vector>

#include <QTest>

#include "batch/options.h"
#include "convert/mode_catalog.h"
#include "convert/naming_mode.h"

using namespace varnholt;
using namespace varnholt::batch;

namespace {

using Kind = ModeField::Kind;

// One mode with a field of each kind; making it is never asked for here.
std::vector<ModeRow> catalogOfOne()
{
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

QStringList arguments(const QString& line)
{
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

std::vector<std::string> asStrings(const QStringList& list)
{
    std::vector<std::string> strings;
    for (const QString& item : list)
        strings.push_back(item.toStdString());
    return strings;
}

} // namespace

class TestBatchOptions : public QObject {
    Q_OBJECT

private slots:
    void optionsReachTheModesFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("fields"); // text|count|quiet|to
        QTest::addColumn<bool>("deleteSource");
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("defaults") << "demo s t"
                                  << "x|2||lower" << false << false;
        QTest::newRow("every field") << "demo s t --text abc --count=7 --quiet --to upper"
                                     << "abc|7|1|upper" << false << false;
        QTest::newRow("an empty text") << "demo s t --text="
                                       << "|2||lower" << false << false;
        // An empty field is one the window could hold: the mode's own checks speak of it.
        QTest::newRow("an empty number") << "demo s t --count="
                                         << "x|||lower" << false << false;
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
        QVERIFY2(options.action == Options::Action::Run, options.complaint.c_str());
        QCOMPARE(options.mode, &catalog.front());
        const QString given = QString::fromStdString(
            options.fields.text("text") + "|" + options.fields.text("count") + "|" +
            options.fields.text("quiet") + "|" + options.fields.text("to"));
        QCOMPARE(given, fields);
        QCOMPARE(options.deleteSource, deleteSource);
        QCOMPARE(options.dryRun, dryRun);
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
        QTest::newRow("among the options") << "demo s t b.txt --pattern *.txt a.txt --count 3"
                                           << "*.txt"
                                           << "b.txt|a.txt";
        QTest::newRow("after --") << "demo s t --pattern=*.jpg;*.png -- --odd a"
                                  << "*.jpg;*.png"
                                  << "--odd|a";
    }

    void filesAndPatternAreTakenAsGiven()
    {
        QFETCH(QString, line);
        QFETCH(QString, pattern);
        QFETCH(QString, files);
        const Options options = parseOptions(asStrings(arguments(line)), catalogOfOne());
        QVERIFY2(options.action == Options::Action::Run, options.complaint.c_str());
        QCOMPARE(QString::fromStdString(options.pattern), pattern);
        QStringList given;
        for (const std::string& file : options.files)
            given << QString::fromStdString(file);
        QCOMPARE(given.join(QLatin1Char('|')), files);
    }

    void aWrongCommandLineSaysWhatIsWrong_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("too few") << "demo s"
                                 << "MODE, SOURCE_DIR and TARGET_DIR are required";
        QTest::newRow("unknown mode") << "prefix s t"
                                      << "unknown mode 'prefix'";
        QTest::newRow("another mode's option") << "demo s t --size 2"
                                               << "unknown option '--size' for mode demo";
        QTest::newRow("no value") << "demo s t --text"
                                  << "--text needs a value";
        QTest::newRow("value for a tick") << "demo s t --quiet=1"
                                          << "--quiet takes no value";
        QTest::newRow("not a choice") << "demo s t --to sideways"
                                      << "--to takes lower|upper|title";
        QTest::newRow("choice in another case") << "demo s t --to Upper"
                                                << "--to takes lower|upper|title";
        QTest::newRow("bad answer") << "demo s t --answer maybe"
                                    << "--answer takes yes or no";
        QTest::newRow("letters for a number")
            << "demo s t --count x"
            << "--count takes a number of at most 2 digits, without a sign";
        QTest::newRow("a sign") << "demo s t --count -5"
                                << "--count takes a number of at most 2 digits, without a sign";
        QTest::newRow("a number longer than its field")
            << "demo s t --count=100"
            << "--count takes a number of at most 2 digits, without a sign";
        QTest::newRow("two fill characters") << "demo s t --fill ab"
                                             << "--fill takes one character";
        QTest::newRow("a path for a file") << "demo s t sub/a.txt"
                                           << "'sub/a.txt' is no name of a file in SOURCE_DIR";
        QTest::newRow("the parent folder") << "demo s t -- .."
                                           << "'..' is no name of a file in SOURCE_DIR";
        QTest::newRow("a pattern without its value") << "demo s t --pattern"
                                                     << "--pattern needs a value";
        QTest::newRow("a format without a dry run") << "demo s t --format=json"
                                                    << "--format goes with --dry-run";
        QTest::newRow("an unknown format") << "demo s t --dry-run --format xml"
                                           << "--format takes table, tsv or json";
    }

    void aWrongCommandLineSaysWhatIsWrong()
    {
        QFETCH(QString, line);
        QFETCH(QString, complaint);
        const Options options = parseOptions(asStrings(arguments(line)), catalogOfOne());
        QVERIFY(options.action == Options::Action::Usage);
        QCOMPARE(QString::fromStdString(options.complaint), complaint);
    }

    void usageListsEveryModeAndOption()
    {
        const std::string usage = usageText(catalogOfOne());
        for (const char* part : {"  MODE: demo\n", "  demo: Demo mode\n    does nothing\n",
                                 "    --text TEXT (default x)", "    --count N (default 2)",
                                 "    --quiet ", "    --to lower|upper|title (default lower)"})
            QVERIFY2(usage.find(part) != std::string::npos, part);
    }
};

QTEST_APPLESS_MAIN(TestBatchOptions)
#include "test_batch_options.moc"
