// varnholt-batch as scripts use it: the files it takes (a pattern, names), the values its
// options take, what it prints of a run (a summary, a line for each file) and the plan in
// forms a parser reads back.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QProcess>
#include <QTest>

#include "support/batch_driver.h"
#include "support/private_user_folders.h"
#include "support/test_dir.h"

using namespace varnholt::test;

class TestBatchScripting : public QObject {
    Q_OBJECT

private slots:
    void valuesNoFieldCouldHoldAreUsageErrors_data();
    void valuesNoFieldCouldHoldAreUsageErrors();
    void patternAndFilesChooseTheFiles_data();
    void patternAndFilesChooseTheFiles();
    void aRunEndsWithASummaryAndCanTellEachFile_data();
    void aRunEndsWithASummaryAndCanTellEachFile();
    void thePlanForScriptsReadsBackToTheNames_data();
    void thePlanForScriptsReadsBackToTheNames();
    void thePlanTableAlignsByDisplayWidth();
};

void TestBatchScripting::valuesNoFieldCouldHoldAreUsageErrors_data()
{
    QTest::addColumn<QStringList>("modeAndOption");
    QTest::addColumn<QString>("complaint");

    const QString twoDigits = QStringLiteral("takes a number of at most 2 digits, without a sign");
    QTest::newRow("letters for the size")
        << QStringList{QStringLiteral("prefix"), QStringLiteral("--size"), QStringLiteral("x")}
        << QStringLiteral("--size ") + twoDigits;
    QTest::newRow("a length longer than its field")
        << QStringList{QStringLiteral("fill-add"), QStringLiteral("--length=100")}
        << QStringLiteral("--length ") + twoDigits;
    QTest::newRow("a start below zero")
        << QStringList{QStringLiteral("sequence"), QStringLiteral("--start=-5")}
        << QStringLiteral("--start takes a number of at most 10 digits, without a sign");
    QTest::newRow("two fill characters")
        << QStringList{QStringLiteral("fill-sub"), QStringLiteral("--fill=ab")}
        << QStringLiteral("--fill takes one character");
}

// The run never starts: nothing is renamed and no journal is begun.
void TestBatchScripting::valuesNoFieldCouldHoldAreUsageErrors()
{
    QFETCH(QStringList, modeAndOption);
    QFETCH(QString, complaint);

    const PrivateUserFolders user;
    TestDir dir;
    dir.write("src/ab.txt", "ab");
    QStringList arguments{modeAndOption.front(), text(dir / "src"), text(dir / "src")};
    arguments += modeAndOption.mid(1);
    const DriverResult result = runDriver(arguments);
    QCOMPARE(result.exitCode, 64);
    QVERIFY2(result.errors.startsWith(QStringLiteral("varnholt-batch: ") + complaint +
                                      QLatin1Char('\n')),
             qPrintable(result.errors));
    QCOMPARE(dir.names("src"), std::vector<std::string>{"ab.txt"});
    QCOMPARE(user.journalFiles(), std::vector<std::string>{});
}

void TestBatchScripting::patternAndFilesChooseTheFiles_data()
{
    QTest::addColumn<QStringList>("choice"); // options and file names after the folders
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("after");  // name=content of each file afterwards
    QTest::addColumn<QString>("errors"); // the start of standard error

    const QString untouched = QStringLiteral("a.jpg=a b.txt=b C.JPG=C d.png=d");
    QTest::newRow("every file") << QStringList() << 0
                                << QStringLiteral("n1.jpg=a n2.txt=b n3.JPG=C n4.png=d")
                                << QString();
    QTest::newRow("a pattern, case ignored")
        << QStringList{QStringLiteral("--pattern=*.jpg")} << 0
        << QStringLiteral("b.txt=b d.png=d n1.jpg=a n2.JPG=C") << QString();
    QTest::newRow("two patterns") << QStringList{QStringLiteral("--pattern"),
                                                 QStringLiteral("*.png; *.txt")}
                                  << 0 << QStringLiteral("a.jpg=a C.JPG=C n1.txt=b n2.png=d")
                                  << QString();
    // The numbers follow the list's order, not the order the names were given in.
    QTest::newRow("files named") << QStringList{QStringLiteral("d.png"), QStringLiteral("a.jpg")}
                                 << 0 << QStringLiteral("b.txt=b C.JPG=C n1.jpg=a n2.png=d")
                                 << QString();
    QTest::newRow("a file that is not there")
        << QStringList{QStringLiteral("a.jpg"), QStringLiteral("e.gif")} << 66 << untouched
        << QStringLiteral("varnholt-batch: ");
    QTest::newRow("a file the pattern leaves out")
        << QStringList{QStringLiteral("--pattern=*.jpg"), QStringLiteral("b.txt")} << 64
        << untouched << QStringLiteral("varnholt-batch: ");
}

// Sequential numbering in place shows which files the run took, and in what order.
void TestBatchScripting::patternAndFilesChooseTheFiles()
{
    QFETCH(QStringList, choice);
    QFETCH(int, status);
    QFETCH(QString, after);
    QFETCH(QString, errors);

    const PrivateUserFolders user;
    TestDir dir;
    for (const char* name : {"a.jpg", "b.txt", "C.JPG", "d.png"})
        dir.write(std::string("src/") + name, std::string(name, 1));
    QStringList arguments{QStringLiteral("sequence"),  text(dir / "src"),
                          text(dir / "src"),           QStringLiteral("--prefix=n"),
                          QStringLiteral("--start=1"), QStringLiteral("--delete")};
    arguments += choice;
    const DriverResult result = runDriver(arguments);
    QVERIFY2(result.exitCode == status, qPrintable(result.output + result.errors));
    QVERIFY2(result.errors.startsWith(errors), qPrintable(result.errors));
    QStringList files;
    for (const auto& [name, content] : snapshot(dir / "src"))
        files << QString::fromStdString(name + "=" + content);
    files.sort(Qt::CaseInsensitive);
    QCOMPARE(files.join(QLatin1Char(' ')), after);
}

void TestBatchScripting::aRunEndsWithASummaryAndCanTellEachFile_data()
{
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<bool>("deleteSource");
    QTest::addColumn<QString>("placedLine"); // the line for ab.txt, with --verbose
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("sourceStays"); // ab.txt is still there after the run
    const QString copied = QStringLiteral("copied: ab.txt -> xb.txt");
    const QString renamed = QStringLiteral("renamed: ab.txt -> xb.txt");
    const QString copies = QStringLiteral("1 copied, 1 unchanged, 1 left alone, 1 failed, 2 asked");
    const QString moves = QStringLiteral("1 renamed, 1 unchanged, 1 left alone, 1 failed, 2 asked");
    QTest::newRow("move, quiet") << false << true << renamed << moves << false;
    QTest::newRow("move, --verbose") << true << true << renamed << moves << false;
    QTest::newRow("copy, quiet") << false << false << copied << copies << true;
    QTest::newRow("copy, --verbose") << true << false << copied << copies << true;
}

// A name given a new one, one that is its own already, one the rule fails for (the prefix
// mode goes on after it), and one whose new name is taken by a file the answer keeps. A
// copy run says "copied" where a move (--delete) says "renamed".
void TestBatchScripting::aRunEndsWithASummaryAndCanTellEachFile()
{
    QFETCH(bool, verbose);
    QFETCH(bool, deleteSource);
    QFETCH(QString, placedLine);
    QFETCH(QString, summary);
    QFETCH(bool, sourceStays);
    const PrivateUserFolders user;
    TestDir dir;
    for (const char* name : {"ab.txt", "d", "xc.txt", "ye.txt"})
        dir.write(std::string("src/") + name, name);
    dir.write("src/xe.txt", "kept");
    QStringList arguments{QStringLiteral("prefix"),
                          text(dir / "src"),
                          text(dir / "src"),
                          QStringLiteral("--size=1"),
                          QStringLiteral("--replacement=x"),
                          QStringLiteral("--answer=no"),
                          QStringLiteral("ab.txt"),
                          QStringLiteral("d"),
                          QStringLiteral("xc.txt"),
                          QStringLiteral("ye.txt")};
    if (deleteSource)
        arguments << QStringLiteral("--delete");
    if (verbose)
        arguments << QStringLiteral("--verbose");
    const DriverResult result = runDriver(arguments);
    QCOMPARE(result.exitCode, 2);
    QStringList told;
    for (const QString& line : result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.contains(QStringLiteral("? [No]")) && !line.contains(QStringLiteral("[OK]")))
            told << line;
    }
    QStringList expected;
    if (verbose)
        expected << placedLine << QStringLiteral("failed: d: Invalid procedure call or argument: d")
                 << QStringLiteral("unchanged: xc.txt")
                 << QStringLiteral("left alone: ye.txt (the file with its new name was not "
                                   "replaced)");
    // The answer no to the overwrite question is followed by the question whether to go on,
    // also answered no: the run stops there.
    expected << summary;
    QCOMPARE(told, expected);
    // What the lines say is what the run did: a copy keeps its source, a move does not.
    QCOMPARE(dir.read("src/xb.txt"), std::string("ab.txt"));
    QCOMPARE(fs::exists(dir / "src/ab.txt"), sourceStays);
}

namespace {

// Names a script must get back exactly: a tab, a line break, a backslash, accents, and
// bytes that are not UTF-8.
const std::vector<std::string> kOddNames{
    "a.txt",      "t\tab.txt", "line\nbreak.txt", "back\\sl.txt", "\xc3\xa9t\xc3\xa9.txt",
    "bad\xff.txt"};

// The prefix run the plans below describe: the first character becomes "Z". It copies the
// files, or moves them with `move` (--delete).
QStringList oddNamesPlan(const TestDir& dir, const QString& format, bool move = false)
{
    QStringList arguments{QStringLiteral("prefix"),
                          text(dir / "src"),
                          text(dir / "src"),
                          QStringLiteral("--size=1"),
                          QStringLiteral("--replacement=Z"),
                          QStringLiteral("--dry-run"),
                          QStringLiteral("--format"),
                          format};
    if (move)
        arguments << QStringLiteral("--delete");
    return arguments;
}

std::string tsvUnescaped(const QByteArray& field)
{
    std::string text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            const char next = field[++i];
            text += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            text += field[i];
        }
    }
    return text;
}

} // namespace

void TestBatchScripting::thePlanForScriptsReadsBackToTheNames_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("move");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("summary");
    for (const char* format : {"tsv", "json"}) {
        QTest::addRow("%s, copy", format)
            << QString::fromLatin1(format) << false << QStringLiteral("copy as")
            << QStringLiteral("6 to copy, 0 unchanged");
        QTest::addRow("%s, move", format)
            << QString::fromLatin1(format) << true << QStringLiteral("rename")
            << QStringLiteral("6 to rename, 0 unchanged");
    }
}

// Each row's old and new names, read back by a parser of the format, are the bytes of the
// files; nothing on disk changes.
void TestBatchScripting::thePlanForScriptsReadsBackToTheNames()
{
    QFETCH(QString, format);
    QFETCH(bool, move);
    QFETCH(QString, status);
    QFETCH(QString, summary);
    const PrivateUserFolders user;
    TestDir dir;
    for (const std::string& name : kOddNames)
        dir.write("src/" + name, "x");
    QProcess driver;
    driver.start(qEnvironmentVariable("VARNHOLT_BATCH"), oddNamesPlan(dir, format, move));
    QVERIFY(driver.waitForFinished(60000));
    QCOMPARE(driver.exitCode(), 0);
    const QByteArray output = driver.readAllStandardOutput();

    std::map<std::string, std::string> newNames; // old name -> new name
    if (format == QLatin1String("tsv")) {
        QList<QByteArray> lines = output.split('\n');
        QCOMPARE(lines.front(), QByteArray("old\tnew\tstatus\tdetail"));
        for (const QByteArray& line : lines.mid(1, lines.size() - 2)) {
            const QList<QByteArray> fields = line.split('\t');
            QCOMPARE(fields.size(), 4);
            QCOMPARE(QString::fromUtf8(fields[2]), status);
            newNames[tsvUnescaped(fields[0])] = tsvUnescaped(fields[1]);
        }
    } else {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(output, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QCOMPARE(document[QStringLiteral("summary")].toString(), summary);
        QCOMPARE(document[QStringLiteral("files")].toArray().size(), qsizetype(kOddNames.size()));
        for (const QJsonValue file : document[QStringLiteral("files")].toArray()) {
            QCOMPARE(file[QStringLiteral("status")].toString(), status);
            const auto name = [&](const QString& key) {
                const QJsonValue hex = file[key + QStringLiteral("_hex")];
                if (hex.isString())
                    return QByteArray::fromHex(hex.toString().toLatin1()).toStdString();
                return file[key].toString().toStdString();
            };
            newNames[name(QStringLiteral("old"))] = name(QStringLiteral("new"));
        }
    }
    std::map<std::string, std::string> expected;
    for (const std::string& name : kOddNames)
        expected[name] = "Z" + name.substr(name.rfind("\xc3", 0) == 0 ? 2 : 1);
    QCOMPARE(newNames, expected);
    std::vector<std::string> sorted = kOddNames;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(dir.names("src"), sorted);
}

// Every row's status begins in one column, whatever bytes the names take.
void TestBatchScripting::thePlanTableAlignsByDisplayWidth()
{
    const PrivateUserFolders user;
    TestDir dir;
    for (const char* name : {"a.txt", "\xc3\xa9t\xc3\xa9.txt",
                             "\xc3\xbc"
                             "ber.txt"})
        dir.write(std::string("src/") + name, "x");
    const DriverResult result = runDriver(oddNamesPlan(dir, QStringLiteral("table")));
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    const qsizetype column = lines[0].indexOf(QStringLiteral("STATUS"));
    for (const QString& row : lines.mid(1, 3))
        QVERIFY2(row.indexOf(QStringLiteral("copy as")) == column,
                 qPrintable(lines.join(QLatin1Char(0x0a))));
}

QTEST_MAIN(TestBatchScripting)
#include "test_batch_scripting.moc"
