// The texts made from the mode catalog while the program is built (the help pages'
// navigation bar and list of modes, the number and names of the modes in the manual pages,
// the metadata and the package description), and README.md, which is written by hand and
// held to the catalog here.
#include <map>
#include <string>
#include <vector>

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "convert/mode_catalog.h"
#include "convert/mode_texts.h"

using namespace varnholt;

namespace {

// Two rows are enough to show the order and the separators, and they keep the expected texts
// independent of the real catalog.
std::vector<ModeRow> twoModes()
{
    return {{.caption = "Fixed length prefix", .helpPage = "prefix.htm"},
            {.caption = "Reverse Name", .helpPage = "reverse.htm"}};
}

// Keyed by help page, not by caption, as a description belongs to the page.
const std::map<std::string, std::string> kDescriptions = {
    {"prefix.htm", "cut the front off each name."}, {"reverse.htm", "write names backwards."}};

// Fills with the fixed catalog and a description for both pages, so a row of the table needs only
// its text.
QString filled(const std::string& text)
{
    return QString::fromStdString(fillModeTexts(text, twoModes(), kDescriptions));
}

} // namespace

class TestModeTexts : public QObject {
    Q_OBJECT

private slots:
    void countIsWrittenInWords_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("words");
        QTest::newRow("one") << 1 << "one";
        QTest::newRow("seven") << 7 << "seven";
        QTest::newRow("eight") << 8 << "eight";
        // Twenty is the last number written as a word; the next row shows digits from there on.
        QTest::newRow("twenty") << 20 << "twenty";
        QTest::newRow("past twenty, in digits") << 21 << "21";
    }
    void countIsWrittenInWords()
    {
        QFETCH(int, count);
        QFETCH(QString, words);
        QCOMPARE(QString::fromStdString(countInWords(static_cast<std::size_t>(count))), words);
    }

    void markersAreFilledFromTheCatalog_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        // An "@" or "%" in ordinary text is not taken for a marker. The source has no line break
        // at its end and the result has one, which the last row of this table shows as well.
        QTest::newRow("a text without markers stays as it is")
            << "<p>a@b.example, 100%</p>\nlast line"
            << "<p>a@b.example, 100%</p>\nlast line\n";
        // The marker's line is replaced by a line for each link. The modes keep the order of the
        // catalog, between the contents page and the pages that belong to no mode.
        QTest::newRow("the navigation bar: the contents, every mode's page, then the others")
            << "<nav class=\"pages\">\n<!-- @HELP_PAGES@ -->\n</nav>\n"
            << "<nav class=\"pages\">\n<a href=\"index.htm\">Contents</a>\n"
               "<a href=\"prefix.htm\">Fixed length prefix</a>\n"
               "<a href=\"reverse.htm\">Reverse Name</a>\n"
               "<a href=\"safe_runs.htm\">Safe runs</a>\n"
               "<a href=\"steps_and_presets.htm\">Steps and presets</a>\n"
               "<a href=\"techsupport.htm\">Tech Support</a>\n</nav>\n";
        QTest::newRow("the contents page's list, with each page's description")
            << "<ul>\n<!-- @HELP_MODE_LIST@ -->\n<li>other</li>\n"
            << "<ul>\n<li><a href=\"prefix.htm\">Fixed length prefix</a>: cut the front off "
               "each name.</li>\n<li><a href=\"reverse.htm\">Reverse Name</a>: write names "
               "backwards.</li>\n<li>other</li>\n";
        // The six blanks before the marker are repeated on each line made from it, not just on the
        // first.
        QTest::newRow("the metadata's list, indented as its marker")
            << "    <ul>\n      <!-- @METAINFO_MODE_LIST@ -->\n    </ul>\n"
            << "    <ul>\n      <li>Fixed length prefix: cut the front off each name.</li>\n"
               "      <li>Reverse Name: write names backwards.</li>\n    </ul>\n";
        // These markers stand inside a line and are replaced in place. The count is written as a
        // word, and the names are put in lower case and joined by commas.
        QTest::newRow("the count and the names, within a line")
            << "one of @MODE_COUNT@ naming modes (@MODE_NAMES@), and START"
            << "one of two naming modes (fixed length prefix, reverse name), and START\n";
    }
    void markersAreFilledFromTheCatalog()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QCOMPARE(filled(source.toStdString()), expected);
    }

    void whatCannotBeFilledIsNamed_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        QTest::newRow("a marker within a line that is not known") << "one of @MODE_NUMBER@ modes"
                                                                  << "unknown marker @MODE_NUMBER@";
        // A line marker is reported by its name alone, without the comment signs around it.
        QTest::newRow("a line marker that is not known") << "<!-- @HELP_BAR@ -->"
                                                         << "unknown marker @HELP_BAR@";
        // The message names both the page and the mode, so whoever adds a mode learns which page
        // lacks its description.
        QTest::newRow("a mode whose page has no description")
            << "<!-- @HELP_MODE_LIST@ -->"
            << "the help page reverse.htm of the mode \"Reverse Name\" has no <meta "
               "name=\"description\" content=\"...\">, which the contents page and the metadata "
               "list the mode with";
    }
    void whatCannotBeFilledIsNamed()
    {
        QFETCH(QString, source);
        QFETCH(QString, message);
        try {
            // Only prefix.htm has a description here, so the list fails at its second mode. The
            // two unknown markers fail whatever the descriptions are.
            fillModeTexts(source.toStdString(), twoModes(),
                          {{"prefix.htm", "cut the front off each name."}});
            // Reached only if the call returns, so a text that is filled without complaint fails
            // the test too.
            QFAIL("nothing thrown");
        } catch (const ModeTextError& error) {
            QCOMPARE(QString::fromStdString(error.what()), message);
        }
    }

    void pageGivesItsOwnDescription()
    {
        QCOMPARE(pageDescription("<head>\n<title>T</title>\n<meta name=\"description\" "
                                 "content=\"pad names (7.jpg becomes 007.jpg).\">\n</head>"),
                 std::string("pad names (7.jpg becomes 007.jpg)."));
        // A page without a description gives an empty string and no exception; the complaint comes
        // later, when a list needs the text.
        QCOMPARE(pageDescription("<head><title>T</title></head>"), std::string());
    }

    void linesAreWrappedAtBlanks()
    {
        // "aaa bbb" takes 7 of the 8 columns and " ccc" would make it 11, so the line breaks
        // there. The break already in the text stays, and "ee" is not pulled up behind "ddd".
        QCOMPARE(QString::fromStdString(wrapLines("aaa bbb ccc ddd\nee", 8)),
                 QStringLiteral("aaa bbb\nccc ddd\nee\n"));
    }

    // README.md is written by hand: it counts the modes and lists each one.
    void readmeCountsAndListsTheCatalogsModes()
    {
        // The source directory comes from the environment. Without the variable the path is just
        // "/README.md", and the check on the next line names the path it tried.
        QFile file(qEnvironmentVariable("VARNHOLT_SOURCE_DIR") + QStringLiteral("/README.md"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QString readme = QString::fromUtf8(file.readAll());
        // Runs of blanks and line breaks become single blanks, so the sentence is found wherever
        // the paragraph happens to be wrapped.
        const QString flowing = readme.simplified();

        // Takes the real catalog, not twoModes(), so adding a mode fails this test until README.md
        // follows.
        const QString count = QString::fromStdString(countInWords(modeCatalog().size()));
        const QString wanted = QStringLiteral("choose one of %1 naming modes").arg(count);
        QVERIFY2(flowing.contains(wanted),
                 qPrintable(QStringLiteral("README.md: write \"%1\" in its first paragraph, as "
                                           "the catalog has %2 modes")
                                .arg(wanted)
                                .arg(modeCatalog().size())));
        for (const ModeRow& row : modeCatalog()) {
            const QString item =
                QStringLiteral("- **%1**:").arg(QString::fromStdString(row.caption));
            // Searched in the unflattened text, because the line break before the item proves that
            // it starts a line. The closing ":" keeps a caption from matching a longer one that
            // begins the same way.
            QVERIFY2(readme.contains(QStringLiteral("\n") + item),
                     qPrintable(QStringLiteral("README.md: add \"%1 ...\" (what the mode does) to "
                                               "its list of naming modes")
                                    .arg(item)));
        }
    }
};

QTEST_APPLESS_MAIN(TestModeTexts)
#include "test_mode_texts.moc"
