// What a placement says of a taken name: the file itself (a hard link, its own name, a
// twin in another case on a drive that ignores case), another file, or a folder, told from
// the look that found the name taken, and nothing changed on either side.
#include <filesystem>
#include <string>
#include <vector>

#include <QTest>

#include <unistd.h>

#include "support/fat_volume.h"
#include "support/test_dir.h"
#include "system/posix_file_services.h"

using namespace varnholt;
using namespace varnholt::test;
namespace fs = std::filesystem;

Q_DECLARE_METATYPE(varnholt::Holder)

class TestTakenNames : public QObject {
    Q_OBJECT

private slots:
    void aTakenNameSaysWhatHoldsIt_data();
    void aTakenNameSaysWhatHoldsIt();
    void aReplaceAfterARefusedRenameMovesTheListedSource();
    void aCaseTwinOnADriveThatIgnoresCaseIsTheFileItself_data();
    void aCaseTwinOnADriveThatIgnoresCaseIsTheFileItself();
};

namespace {

// What holds the name in each row.
const char* const kHardLink = "a hard link of the source";
const char* const kOwnName = "the source's own name";
const char* const kOtherFile = "another file";
const char* const kLinkToSource = "a symbolic link to the source";
const char* const kFolder = "a folder";

} // namespace

void TestTakenNames::aTakenNameSaysWhatHoldsIt_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("otherFolder");
    QTest::addColumn<bool>("heldOpen");
    QTest::addColumn<Holder>("expected");

    const std::vector<std::pair<const char*, Holder>> holders{{kHardLink, Holder::SameFile},
                                                              {kOwnName, Holder::SameFile},
                                                              {kOtherFile, Holder::OtherFile},
                                                              {kLinkToSource, Holder::OtherFile},
                                                              {kFolder, Holder::Folder}};
    for (const auto& [holder, expected] : holders) {
        for (const bool move : {true, false}) {
            for (const bool otherFolder : {false, true}) {
                // The source's own name is in its own folder only.
                if (otherFolder && holder == kOwnName)
                    continue;
                for (const bool heldOpen : {true, false}) {
                    const QString tag =
                        QStringLiteral("%1, %2, %3, %4")
                            .arg(QLatin1String(holder),
                                 move ? QStringLiteral("move") : QStringLiteral("copy"),
                                 otherFolder ? QStringLiteral("another folder")
                                             : QStringLiteral("in place"),
                                 heldOpen ? QStringLiteral("folders held open")
                                          : QStringLiteral("by path"));
                    QTest::newRow(tag.toUtf8().constData()) << QString::fromLatin1(holder) << move
                                                            << otherFolder << heldOpen << expected;
                }
            }
        }
    }
}

void TestTakenNames::aTakenNameSaysWhatHoldsIt()
{
    QFETCH(QString, holder);
    QFETCH(bool, move);
    QFETCH(bool, otherFolder);
    QFETCH(bool, heldOpen);
    QFETCH(Holder, expected);

    TestDir dir;
    const fs::path source = dir.write("src/a.txt", "source");
    const fs::path folder = dir.mkdir(otherFolder ? "dst" : "src");
    const std::string name = holder == QLatin1String(kOwnName) ? "a.txt" : "b.txt";
    const fs::path target = folder / name;
    if (holder == QLatin1String(kHardLink))
        fs::create_hard_link(source, target);
    else if (holder == QLatin1String(kOtherFile))
        dir.write((otherFolder ? "dst/" : "src/") + name, "other");
    else if (holder == QLatin1String(kLinkToSource))
        fs::create_symlink(source, target);
    else if (holder == QLatin1String(kFolder))
        fs::create_directory(target);
    const auto sourceNames = dir.names("src");
    const auto targetNames = dir.names(otherFolder ? "dst" : "src");

    PosixFileServices services;
    if (heldOpen)
        services.beginRun(dir / "src", folder);
    const Placement placement =
        move ? services.move(EntryPath(dir / "src", "a.txt"), EntryPath(folder, name), false)
             : services.copy(EntryPath(dir / "src", "a.txt"), EntryPath(folder, name), false);
    if (heldOpen)
        services.endRun();

    QCOMPARE(placement, Placement::NameTaken);
    QCOMPARE(placement.holder(), expected);
    QCOMPARE(dir.names("src"), sourceNames);
    QCOMPARE(dir.names(otherFolder ? "dst" : "src"), targetNames);
    QCOMPARE(dir.read("src/a.txt"), std::string("source"));
    if (holder == QLatin1String(kOtherFile))
        QCOMPARE(readFile(target), std::string("other"));
}

void TestTakenNames::aReplaceAfterARefusedRenameMovesTheListedSource()
{
    // The refused rename took the source from the run's listing; the replace that follows
    // still moves that file, and a later move of the same name is not fooled by it.
    TestDir dir;
    dir.write("a.txt", "new");
    dir.write("b.txt", "old");
    dir.write("c.txt", "third");
    PosixFileServices services;
    services.beginRun(dir.path(), dir.path());
    const EntryPath a(dir.path(), "a.txt");
    const EntryPath b(dir.path(), "b.txt");
    const EntryPath c(dir.path(), "c.txt");
    const Placement refused = services.move(a, b, false);
    QCOMPARE(refused, Placement::NameTaken);
    QCOMPARE(refused.holder(), Holder::OtherFile);
    QCOMPARE(services.move(a, b, true), Placement::Done);
    QCOMPARE(services.move(c, a, false), Placement::Done);
    // "a.txt" is the third file now: a move of it is a move of that file.
    QCOMPARE(services.move(a, EntryPath(dir.path(), "d.txt"), false), Placement::Done);
    services.endRun();

    QCOMPARE(dir.names(), (std::vector<std::string>{"b.txt", "d.txt"}));
    QCOMPARE(dir.read("b.txt"), std::string("new"));
    QCOMPARE(dir.read("d.txt"), std::string("third"));
}

void TestTakenNames::aCaseTwinOnADriveThatIgnoresCaseIsTheFileItself_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<Holder>("expected");

    for (const bool move : {true, false}) {
        const QString how = move ? QStringLiteral("move") : QStringLiteral("copy");
        QTest::newRow(qPrintable(how + QStringLiteral(", the same name in another case")))
            << move << QStringLiteral("A.TXT") << Holder::SameFile;
        QTest::newRow(qPrintable(how + QStringLiteral(", another file's name in another case")))
            << move << QStringLiteral("B.txt") << Holder::OtherFile;
        QTest::newRow(qPrintable(how + QStringLiteral(", a folder's name in another case")))
            << move << QStringLiteral("SUB") << Holder::Folder;
    }
}

void TestTakenNames::aCaseTwinOnADriveThatIgnoresCaseIsTheFileItself()
{
    QFETCH(bool, move);
    QFETCH(QString, newName);
    QFETCH(Holder, expected);

    // A FAT stick through FUSE numbers a file anew under each spelling of its name: its
    // inode cannot tell the twin, the folder's way of comparing names does.
    TestDir dir;
    FatVolume fat(dir / "fat.img", dir / "stick");
    if (!fat.mounted())
        QSKIP(fat.skipReason().constData());
    const fs::path stick = dir / "stick";
    writeFile(stick / "a.txt", "source");
    writeFile(stick / "b.txt", "other");
    fs::create_directory(stick / "sub");

    PosixFileServices services;
    services.beginRun(stick, stick);
    const EntryPath target(stick, newName.toStdString());
    const Placement placement = move ? services.move(EntryPath(stick, "a.txt"), target, false)
                                     : services.copy(EntryPath(stick, "a.txt"), target, false);
    services.endRun();

    QCOMPARE(placement, Placement::NameTaken);
    QCOMPARE(placement.holder(), expected);
    QCOMPARE(readFile(stick / "a.txt"), std::string("source"));
    QCOMPARE(readFile(stick / "b.txt"), std::string("other"));
}

QTEST_APPLESS_MAIN(TestTakenNames)
#include "test_taken_names.moc"
