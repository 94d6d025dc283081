// The help pages as shipped (as the build writes them): each one is there, has a title for
// the window caption, has no broken local link, and quotes the program's messages exactly as
// the program shows them.
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include "convert/file_services.h"
#include "convert/messages.h"
#include "convert/preset.h"

namespace {

// Stands for a part of a message that varies: a file name, a path, a size as typed, the
// system's own description. The pages mark such parts with <var>.
const std::string kVaries = "\x01";

// Every message text a run can show, with kVaries in its varying parts and each line break
// as "\n" (the pages write one per line).
QStringList programMessages()
{
    using namespace varnholt;
    using namespace varnholt::messages;
    // What the first line of a failure says: the system's description and the file it
    // refused, or one of the program's own descriptions.
    const std::vector<std::string> failures = {
        FileError(kVaries, kVaries).fullText(), FileError(kTypeMismatch).fullText(),
        FileError(kOverflow).fullText(), FileError(kInvalidArgument, kVaries).fullText(),
        FileError(kInvalidFileName, kVaries).fullText()};
    // Fixed texts go in as they are. Where a function builds the text, the marker is passed for
    // each part that differs from run to run, so the result carries it exactly where a page has a
    // <var> element.
    std::vector<std::string> texts = {kNoFilesSelected,
                                      kContinueQuestion,
                                      kFillCharNull,
                                      kFileLengthBelowOne,
                                      kSequentialStartNull,
                                      kSequenceTooLarge,
                                      kNameTrap,
                                      overwriteQuestion(kVaries),
                                      finalOverwriteQuestion(kVaries),
                                      kNothingToUndo,
                                      kRunStillGoing,
                                      removalPrefixProblem(kVaries, kVaries),
                                      tooLongQuestion(kVaries),
                                      subtractionProblem(kVaries, kVaries)};
    // Each of the five failures can turn up in both kinds of message, which adds ten texts.
    for (const std::string& failure : failures) {
        texts.push_back(errorTrapMessage(failure));
        texts.push_back(nameTrapMessage(failure));
    }
    // An undo that left files lists each with its reason; a quote shows one of them, after
    // the count of three files taken back.
    for (const char* reason : {kUndoChanged, kUndoGone, kUndoNameTaken, kUndoNotInTrash}) {
        // The count is a fixed 3, not a marker, so a page has to quote this message with three
        // files taken back and one file left.
        texts.push_back(undoCount(3) + "\r\n" + kUndoLeftIntro + "\r\n" +
                        undoSkipLine(kVaries, reason));
    }
    // Only the part before the suffix varies: the page must leave .damaged outside its <var>
    // element.
    texts.push_back(journalSetAside(kVaries, kJournalOutsideFolders, kVaries + ".damaged"));
    texts.push_back(folderInUse(kVaries, kVaries));
    // The file name is a literal here, so the page must quote this very name and must not mark it
    // as varying.
    texts.push_back(keptAsideMessage("2.txt", kVaries));
    // A run of several steps: the steps' own messages, led by the step that told them.
    texts.push_back(kNoStepEnabled);
    // Step numbers and titles are part of the compared text. A page that moves its example to
    // another step, or retitles it, needs the same change here.
    texts.push_back(ofStep(2, "Find and replace", kFindEmpty));
    texts.push_back(ofStep(3, "Name template", noDateTaken(kVaries)));
    // Presets that cannot be used, and a name no preset can have.
    texts.push_back(presetUnusable(kVaries, presetNewer("2", kPresetFormat)));
    // The step number 2 is fixed as well, and only the preset's name and the unknown mode are
    // open.
    texts.push_back(presetUnusable(kVaries, presetUnknownMode(2, kVaries)));
    texts.push_back(presetNameRefused(kVaries, kPresetNameSlash));
    // The modes that tell a problem with one file and go on with the next.
    for (const std::string& text : {emptyNewName(kVaries),
                                    hiddenNewName(kVaries, kVaries),
                                    newNameTooLong(kVaries),
                                    notRenamed(kVaries, FileError(kVaries, kVaries).fullText()),
                                    notRenamed(kVaries, FileError(kCaseNotChanged).fullText()),
                                    notRenamed(kVaries, searchGaveUp(kVaries)),
                                    std::string(kFindEmpty),
                                    findError(3, kVaries),
                                    std::string(kSlashInReplacement),
                                    replacementDollarError(2),
                                    missingGroup(kVaries),
                                    std::string(kTemplateEmpty),
                                    templateUnknownField(kVaries),
                                    templateUnclosedBrace(kVaries),
                                    templateStrayBrace(kVaries),
                                    templateBadWidth(kVaries),
                                    templateDateCode(kVaries, kVaries),
                                    templateLonePercent(kVaries),
                                    templateNoDateFormat(kVaries, kVaries),
                                    std::string(kTemplateSlash),
                                    std::string(kCounterStartEmpty),
                                    std::string(kCounterStepEmpty),
                                    counterTooLarge(kVaries),
                                    noDateTaken(kVaries),
                                    modifiedDateUnknown(kVaries)})
        texts.push_back(text);
    QStringList result;
    for (const std::string& text : texts) {
        QString message = QString::fromStdString(text);
        // Pairs go first. If single carriage returns were replaced before them, "a\r\nb" would
        // become "a\n\nb", with an empty line that no page has.
        message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        message.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        result << message;
    }
    return result;
}

// A quoted message as plain text: <var> parts become kVaries, entities their characters.
QString quotedText(QString html)
{
    static const QRegularExpression varying(QStringLiteral("<var>[^<]*</var>"));
    // Done while the markup is still raw, so that an escaped &lt;var&gt; in a page stays ordinary
    // text and is not taken for a varying part.
    html.replace(varying, QString::fromStdString(kVaries));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // Must come last. A page that shows the text &lt; writes it as &amp;lt;, and undoing the
    // ampersand first would let the step for &lt; turn it into a bare < sign.
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html;
}

} // namespace

// Reads the built pages from the directory that initTestCase() finds and compares them with the
// program's texts in both directions: expected phrases must occur in the pages, and quoted
// messages must be ones the program can show. Qt Test runs initTestCase() before any data
// function, which lets quotedMessagesAreThePrograms_data() read pages to build its rows.
class TestHelpPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The pages as built: the navigation bar and the list of modes are written in from
        // the mode catalog.
        const QString built = qEnvironmentVariable("VARNHOLT_HELP_PAGES");
        // A failure here makes Qt Test skip the remaining tests, so a missing setting gives one
        // clear message and not a failure for every page.
        QVERIFY2(!built.isEmpty(), "VARNHOLT_HELP_PAGES is not set: run the test through ctest");
        m_pages = QDir(built);
        QVERIFY2(m_pages.exists(), qPrintable(m_pages.path()));
    }

    // The pages are listed by hand, so one that was not built fails on its title: read() returns
    // nothing for it. A new page needs a row of its own to have its title and links checked.
    void pageHasATitleAndNoBrokenLocalLink_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("contents") << "index.htm"
                                  << "Varnholt Help - Contents";
        QTest::newRow("fixed length prefix") << "fixed_length_prefix.htm"
                                             << "Varnholt Help - Fixed length prefix";
        QTest::newRow("character fill addition") << "character_fill_addition.htm"
                                                 << "Varnholt Help - Character fill addition";
        QTest::newRow("character fill subtraction") << "character_fill_subtraction.htm"
                                                    << "Varnholt Help - Character fill subtraction";
        QTest::newRow("sequential numbering") << "Sequential_Numbering.htm"
                                              << "Varnholt Help - Sequential Numbering";
        QTest::newRow("find and replace") << "find_and_replace.htm"
                                          << "Varnholt Help - Find and replace";
        QTest::newRow("change case") << "change_case.htm"
                                     << "Varnholt Help - Change case";
        QTest::newRow("name template") << "name_template.htm"
                                       << "Varnholt Help - Name template";
        QTest::newRow("safe runs") << "safe_runs.htm"
                                   << "Varnholt Help - Safe runs";
        QTest::newRow("steps and presets") << "steps_and_presets.htm"
                                           << "Varnholt Help - Steps and presets";
        QTest::newRow("tech support") << "techsupport.htm"
                                      << "Varnholt Help - Tech Support";
    }
    void pageHasATitleAndNoBrokenLocalLink()
    {
        QFETCH(QString, page);
        QFETCH(QString, title);
        const QString html = read(page);

        static const QRegularExpression titles(QStringLiteral("<title>([^<]*)</title>"));
        QStringList found;
        // All title elements are collected, so a page with two of them fails just as one with none
        // does.
        for (const QRegularExpressionMatch& match : titles.globalMatch(html)) {
            found << match.captured(1);
        }
        QCOMPARE(found, QStringList{title});

        // Sees only attributes written with double quotes; the pages have to keep to that form for
        // their links to be checked.
        static const QRegularExpression links(QStringLiteral("(?:href|src|action)=\"([^\"]*)\""));
        int local = 0;
        for (const QRegularExpressionMatch& match : links.globalMatch(html)) {
            const QString target = match.captured(1);
            QVERIFY2(!target.isEmpty(), "empty link");
            // A colon marks an address with a scheme. Those are not followed, but only mailto and
            // https are accepted, so a plain http link fails.
            if (target.contains(QLatin1Char(':'))) {
                QVERIFY2(target.startsWith(QStringLiteral("mailto:")) ||
                             target.startsWith(QStringLiteral("https://")),
                         qPrintable(target));
                continue;
            }
            ++local;
            // "index.htm#top" splits into the file index.htm and the anchor top. For "#top" the
            // file part is empty, and the anchor is looked up in the page itself.
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            const QString linked = file.isEmpty() ? page : file;
            QVERIFY2(m_pages.exists(linked), qPrintable(target));
            if (!anchor.isEmpty()) {
                // The target must carry the anchor as an id; an old-style name attribute would not
                // be found.
                QVERIFY2(read(linked).contains(QStringLiteral("id=\"%1\"").arg(anchor)),
                         qPrintable(target));
            }
        }
        // A lower bound on the links seen, so that a page without its navigation, or a pattern
        // that no longer matches, does not pass by checking nothing.
        QVERIFY(local >= 6);
    }

    // Every message quoted in the help, character for character, typing slips included.
    void helpQuotesTheProgramsMessages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("message");
        // Puts the page and the message into the row's name, so a failure tells which phrase is
        // missing from where.
        const auto row = [](const char* page, const char* message) {
            QTest::addRow("%s: %s", page, message)
                << QString::fromUtf8(page) << QString::fromUtf8(message);
        };
        for (const char* page :
             {"index.htm", "fixed_length_prefix.htm", "character_fill_addition.htm",
              "character_fill_subtraction.htm", "Sequential_Numbering.htm"}) {
            row(page, "No files selected.");
        }
        row("index.htm", "Would you like to overwrite this file?");
        row("index.htm", "Would you like to continue with the conversion process?");
        row("index.htm", "Check user permissions to directory or files");
        // Expected phrases are written as they stand in the HTML source. An apostrophe must be
        // given as &#39; because the test brings the page to that form first.
        row("index.htm", "Existing files may be set to &#39;Read-only&#39;");
        // Which a run does, as the window's box and the preview's status say it.
        row("index.htm", "Delete source file after copy");
        row("index.htm", "copy as");
        row("fixed_length_prefix.htm", "Removal prefix cannot be larger then file length.");
        // The file name is sample text from the page. The test removes only the <var> tags and
        // keeps what they enclose, so the sample must match too.
        row("fixed_length_prefix.htm", "ab.txt is &lt; 3");
        row("fixed_length_prefix.htm",
            "Target file name can not be null or less the zero in length.");
        row("fixed_length_prefix.htm", "Ignore files smaller then removal prefix size");
        row("character_fill_addition.htm", "File lenght can not be less then 1.");
        row("character_fill_addition.htm", "Fill character cannot be null.");
        row("character_fill_addition.htm",
            "The file 1234.jpg is larger then the fixed file length.");
        row("character_fill_addition.htm", "Ignore files larger then final file length");
        row("character_fill_subtraction.htm", "Fill character cannot be null.");
        row("character_fill_subtraction.htm", "Naming 0.txt to .txt is invalid");
        row("Sequential_Numbering.htm", "Sequential start cannot be null.");
        row("Sequential_Numbering.htm",
            "Sequential numbering cannnot be larger then 2,147,483,647.");
        // The literals are joined into one string without a break. The page must have the sentence
        // on one line too, because white space is compared as it stands.
        row("safe_runs.htm", "there is no trash on its drive to keep it in: once overwritten, "
                             "it cannot be brought back.");
        row("safe_runs.htm", "Files this run replaces later will not be kept either.");
        row("safe_runs.htm", "Always overwrite target files");
        row("safe_runs.htm", "Delete source file after copy");
        row("safe_runs.htm", "copy as");
        row("safe_runs.htm", "4 to copy, 1 unchanged");
        row("safe_runs.htm", "4 to rename");
        row("safe_runs.htm", "There is no run to undo.");
        row("safe_runs.htm",
            "The last run is still going on. It can be taken back once it has ended.");
        row("safe_runs.htm", "These files were left as they are:");
        // Begins and ends in the middle of a sentence because file names that vary stand on both
        // sides of it.
        row("safe_runs.htm", ". Nothing in it was taken back; it was set aside as");
        row("safe_runs.htm", "could not take its name back, because the run ended before the "
                             "file that has that name now took its own new name. It was kept as");
        row("safe_runs.htm", "Undo last run puts every file of the run back under its old name.");
        row("steps_and_presets.htm", "No step is switched on. Switch on a step to run.");
        // The window's steps list, its line near START and the Presets menu.
        for (const char* caption : {"Add Step", "Remove Step", "Move Up", "Move Down",
                                    "Runs 3 steps", "Save Steps As...", "Delete Preset..."}) {
            row("steps_and_presets.htm", caption);
        }
        // The preset's file and the command line.
        for (const char* text :
             {"~/.config/varnholt/presets/", "\"format\": 1", "--then MODE", "--save-preset NAME",
              "varnholt-batch --preset NAME", "varnholt-batch --presets"}) {
            row("steps_and_presets.htm", text);
        }
    }
    void helpQuotesTheProgramsMessages()
    {
        QFETCH(QString, page);
        QFETCH(QString, message);
        QString html = read(page);
        // A page may hold the apostrophe bare or as an entity; bringing both to the entity lets
        // one expected phrase fit either way.
        html.replace(QStringLiteral("'"), QStringLiteral("&#39;"));
        html.remove(QStringLiteral("<var>")).remove(QStringLiteral("</var>"));
        QVERIFY2(html.contains(message), qPrintable(page + QStringLiteral(": ") + message));
    }

    // The other way round: every message a page quotes (class "msg") is one the program
    // shows, line for line, with only the parts marked <var> standing for what varies.
    void quotedMessagesAreThePrograms_data()
    {
        // The rows are made from the pages themselves, so a quote added to a listed page is
        // checked without any change here.
        QTest::addColumn<QString>("quote");
        // A quote may run over several lines, hence the option that lets the dot match line
        // breaks. The lazy .*? stops at the first closing tag; a greedy one would swallow
        // everything up to the last quote on the page.
        static const QRegularExpression quotes(
            QStringLiteral("<blockquote class=\"msg\">(.*?)</blockquote>"),
            QRegularExpression::DotMatchesEverythingOption);
        for (const char* page :
             {"index.htm", "fixed_length_prefix.htm", "character_fill_addition.htm",
              "character_fill_subtraction.htm", "Sequential_Numbering.htm", "find_and_replace.htm",
              "change_case.htm", "name_template.htm", "safe_runs.htm", "steps_and_presets.htm"}) {
            int number = 0;
            for (const QRegularExpressionMatch& match :
                 quotes.globalMatch(read(QString::fromLatin1(page)))) {
                QTest::addRow("%s #%d", page, ++number) << quotedText(match.captured(1));
            }
            // A listed page without quotes would otherwise add no row and pass unseen. The empty
            // row makes the test fail for it, and this also catches a page that could not be read.
            if (number == 0) {
                QTest::addRow("%s has no quoted message", page) << QString();
            }
        }
    }
    void quotedMessagesAreThePrograms()
    {
        QFETCH(QString, quote);
        QVERIFY(!quote.isEmpty());
        // contains() on a list looks for an equal element, so the quote must be a complete
        // message; part of one is not enough.
        QVERIFY2(programMessages().contains(quote), qPrintable(quote));
    }

    // Every page has the same navigation bar, and it leads to every page.
    void everyPageHasTheWholeNavigationBar()
    {
        // The bar spans several lines too, so the same option and lazy match are used as for the
        // quotes.
        static const QRegularExpression bar(QStringLiteral("<nav class=\"pages\">(.*?)</nav>"),
                                            QRegularExpression::DotMatchesEverythingOption);
        // The contents page serves as the model: its bar is checked for completeness, and the
        // others only have to equal it.
        const QString contents = bar.match(read(QStringLiteral("index.htm"))).captured(1);
        // Taken from the directory and not from a list, so a new page must be in the bar as soon
        // as it is built.
        const QStringList pages = m_pages.entryList({QStringLiteral("*.htm")});
        for (const QString& page : pages) {
            QVERIFY2(contents.contains(QStringLiteral("href=\"%1\"").arg(page)), qPrintable(page));
            // Compared as raw HTML, so even a difference in white space counts; a bar that marked
            // the current page would fail.
            QCOMPARE(bar.match(read(page)).captured(1), contents);
        }
    }

    void supportPageWritesToTheSupportAddress()
    {
        const QString html = read(QStringLiteral("techsupport.htm"));
        // The expected text has no closing quote after the address, so the link may go on with a
        // subject or other mail fields.
        QVERIFY(html.contains(QStringLiteral("href=\"mailto:support@orsendi.example")));
        for (const char* field :
             {"id=\"name\"", "id=\"email\"", "id=\"subject\"", "id=\"message\""}) {
            QVERIFY2(html.contains(QString::fromLatin1(field)), field);
        }
    }

private:
    // Gives an empty string when the page cannot be opened and reports nothing. The callers notice
    // it by what is then missing, such as the title, a phrase or the navigation bar.
    QString read(const QString& page) const
    {
        QFile file(m_pages.filePath(page));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll());
    }

    // Set once in initTestCase() and only read after that. Until then a default QDir means the
    // current directory.
    QDir m_pages;
};

// Only files and strings are handled, so no application object is created.
QTEST_APPLESS_MAIN(TestHelpPages)
#include "test_help_pages.moc"
