// The trash where other users can reach it: a shared .Trash is used only when its owner
// and sticky bit keep other users out, no file goes through a link planted before or during
// a run, a home trash that is not safe leaves its volume without trash (and the question
// says why), and no trash folder is made just to learn whether there is one, or on a drive
// that has no owners and hard links.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "convert/file_services.h"
#include "convert/messages.h"
#include "support/fat_volume.h"
#include "support/other_user.h"
#include "support/test_dir.h"
#include "support/tmpfs_mount.h"
#include "system/posix_file_services.h"
#include "system/trash.h"

using namespace varnholt;
using namespace varnholt::test;
namespace fs = std::filesystem;

namespace {

std::string uid()
{
    return std::to_string(::geteuid());
}

bool sameInode(const fs::path& a, const fs::path& b)
{
    struct stat one {};
    struct stat other {};
    return ::lstat(a.c_str(), &one) == 0 && ::lstat(b.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Every file (not folder) below `folder`, however deep.
std::vector<fs::path> filesBelow(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_directory(error))
            found.push_back(it->path());
    }
    return found;
}

// Everything below `folder` (folders too), for "nothing was made here".
std::vector<fs::path> everythingBelow(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

// The contents of the files in a trash's files/, for "the old file is in the trash".
std::vector<std::string> contentsIn(const fs::path& files)
{
    std::vector<std::string> contents;
    for (const fs::path& file : filesBelow(files))
        contents.push_back(readFile(file));
    return contents;
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A folder another user made to receive what the program would write into a link to it,
// laid out as a trash so that nothing fails for want of files/ or info/.
void makeAttackerFolder(const fs::path& folder, uid_t owner)
{
    for (const fs::path& made : {folder, folder / "files", folder / "info"}) {
        fs::create_directories(made);
        fs::permissions(made, fs::perms::all);
        QVERIFY(::chown(made.c_str(), owner, owner) == 0);
    }
}

std::optional<TrashEntry> keepOrNothing(Trash& trash, const fs::path& file)
{
    try {
        return trash.keep(file);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

} // namespace

class TestTrashSafety : public QObject {
    Q_OBJECT

private slots:
    void aSharedTrashIsUsedOnlyWhenStickyAndOwnedByRootOrTheUser_data();
    void aSharedTrashIsUsedOnlyWhenStickyAndOwnedByRootOrTheUser();
    void linksPlantedBeforeTheRunAreRefused_data();
    void linksPlantedBeforeTheRunAreRefused();
    void aFolderSwappedForALinkDuringARunGetsNoFile();
    void anUnsafeHomeTrashMakesNoTrashAtTheTopOfItsVolume_data();
    void anUnsafeHomeTrashMakesNoTrashAtTheTopOfItsVolume();
    void askingWhetherThereIsATrashMakesNoFolder_data();
    void askingWhetherThereIsATrashMakesNoFolder();
    void aVolumeWithoutHardLinksKeepsNoTrash_data();
    void aVolumeWithoutHardLinksKeepsNoTrash();
    void restoreTakesNothingThroughASwappedFolder();
};

void TestTrashSafety::aSharedTrashIsUsedOnlyWhenStickyAndOwnedByRootOrTheUser_data()
{
    QTest::addColumn<uint>("owner");
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<bool>("used");
    QTest::newRow("root's, sticky") << 0u << true << true;
    QTest::newRow("the user's own, sticky") << uint(kOtherUser) << true << true;
    QTest::newRow("root's, not sticky") << 0u << false << false;
    QTest::newRow("a third user's, sticky") << uint(kThirdUser) << true << false;
}

// The user is kOtherUser, in a child process; the shared .Trash belongs to `owner`.
void TestTrashSafety::aSharedTrashIsUsedOnlyWhenStickyAndOwnedByRootOrTheUser()
{
    QFETCH(uint, owner);
    QFETCH(bool, sticky);
    QFETCH(bool, used);
    if (!canActAsOtherUsers())
        QSKIP(otherUsersSkipReason().constData());
    TestDir dir;
    fs::permissions(dir.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    TmpfsMount stick(dir / "stick", "size=4m,mode=1777");
    if (!stick.mounted())
        QSKIP(stick.skipReason().constData());
    const fs::path shared = dir / "stick/.Trash";
    fs::create_directory(shared);
    fs::permissions(shared, sticky ? fs::perms::all | fs::perms::sticky_bit : fs::perms::all);
    QVERIFY(::chown(shared.c_str(), owner, owner) == 0);
    const fs::path file = dir.write("stick/a.txt", "old");
    QVERIFY(::chown(file.c_str(), kOtherUser, kOtherUser) == 0);

    const int kept = runAs(kOtherUser, [&] {
        Trash trash(dir / "home/Trash", kOtherUser);
        return keepOrNothing(trash, file) ? 0 : 1;
    });
    QCOMPARE(kept, 0);
    const std::string user = std::to_string(kOtherUser);
    QCOMPARE(sameInode(shared / user / "files/a.txt", file), used);
    QCOMPARE(sameInode(dir / "stick" / (".Trash-" + user) / "files/a.txt", file), !used);
    if (!used)
        QVERIFY(!fs::exists(shared / user));
}

void TestTrashSafety::linksPlantedBeforeTheRunAreRefused_data()
{
    QTest::addColumn<std::string>("planted");  // the folder that is a link to the attacker's
    QTest::addColumn<std::string>("file");     // the file to keep
    QTest::addColumn<std::string>("attacker"); // the attacker's folder, on the file's volume
    QTest::addColumn<bool>("available");       // whether the file still has a safe trash
    const auto row = [](const char* name, const std::string& planted, const std::string& file,
                        const std::string& attacker, bool available) {
        QTest::newRow(name) << planted << file << attacker << available;
    };
    const std::string own = "stick/.Trash-" + uid();
    row(".Trash/UID", "stick/.Trash/" + uid(), "stick/a.txt", "stick/attacker", true);
    row(".Trash-UID", own, "stick/a.txt", "stick/attacker", false);
    row(".Trash-UID/files", own + "/files", "stick/a.txt", "stick/attacker", false);
    row(".Trash-UID/info", own + "/info", "stick/a.txt", "stick/attacker", false);
    row("the home trash", "home/Trash", "docs/a.txt", "attacker", false);
    row("the home trash's files", "home/Trash/files", "docs/a.txt", "attacker", false);
}

void TestTrashSafety::linksPlantedBeforeTheRunAreRefused()
{
    QFETCH(std::string, planted);
    QFETCH(std::string, file);
    QFETCH(std::string, attacker);
    QFETCH(bool, available);
    TestDir dir;
    TmpfsMount stick(dir / "stick", "size=4m");
    if (!stick.mounted())
        QSKIP(stick.skipReason().constData());
    makeAttackerFolder(dir / attacker, kOtherUser);
    // The folders above the link as the program would have made them.
    const fs::path link = dir / planted;
    for (fs::path above = link.parent_path(); !fs::exists(above); above = above.parent_path()) {
        fs::create_directories(above);
        fs::permissions(above, above.filename() == ".Trash" ? fs::perms::all | fs::perms::sticky_bit
                                                            : fs::perms::owner_all);
    }
    if (fs::path(planted).filename() == "info")
        fs::create_directory(link.parent_path() / "files");
    fs::create_directory_symlink(dir / attacker, link);
    const fs::path kept = dir.write(file, "old");

    Trash trash(dir / "home/Trash", ::geteuid());
    QCOMPARE(trash.availableFor(kept.parent_path()), available);
    const auto entry = keepOrNothing(trash, kept);
    QCOMPARE(entry.has_value(), available);
    QCOMPARE(readFile(kept), std::string("old"));
    QVERIFY(filesBelow(dir / attacker).empty());
    QVERIFY(fs::is_symlink(link));
}

// Another user who may rename in the volume's top swaps the trash folder for a link to a
// folder of their own just as a file is about to go in. No file may reach that folder:
// each replaced file is in the folder the run opened, or its replace failed with the old
// file still in place.
void TestTrashSafety::aFolderSwappedForALinkDuringARunGetsNoFile()
{
    if (!canActAsOtherUsers())
        QSKIP(otherUsersSkipReason().constData());
    TestDir dir;
    fs::permissions(dir.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Writable by all and not sticky: the other user may rename what root made there.
    TmpfsMount stick(dir / "stick", "size=4m,mode=0777");
    if (!stick.mounted())
        QSKIP(stick.skipReason().constData());
    const fs::path attacker = dir / "stick/attacker";
    makeAttackerFolder(attacker, kOtherUser);
    constexpr int kFiles = 4;
    for (int i = 0; i < kFiles; ++i) {
        dir.write("stick/src/f" + std::to_string(i), "new " + std::to_string(i));
        dir.write("stick/dst/f" + std::to_string(i), "old " + std::to_string(i));
    }
    const fs::path own = dir / "stick" / (".Trash-" + uid());
    const fs::path taken = dir / "stick/taken";

    Trash trash(dir / "home/Trash", ::geteuid());
    int swaps = 0;
    int swapResult = -1;
    trash.setKeepingHook([&] {
        if (swaps++ > 0)
            return;
        swapResult = runAs(kOtherUser, [&] {
            if (::rename(own.c_str(), taken.c_str()) != 0)
                return 1;
            return ::symlink(attacker.c_str(), own.c_str()) == 0 ? 0 : 2;
        });
    });
    PosixFileServices files;
    files.keepRecords(nullptr, &trash);
    files.beginRun(dir / "stick/src", dir / "stick/dst");
    std::vector<bool> replaced;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i);
        try {
            files.move(EntryPath(dir / "stick/src", name), EntryPath(dir / "stick/dst", name),
                       true);
            replaced.push_back(true);
        } catch (const FileError&) {
            replaced.push_back(false);
        }
    }
    files.endRun();

    QCOMPARE(swapResult, 0);
    QVERIFY(fs::is_symlink(own));
    QVERIFY(filesBelow(attacker).empty());
    QVERIFY(replaced.front());
    const auto inTrash = contentsIn(taken / "files");
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i);
        const std::string old = "old " + std::to_string(i);
        if (replaced[i]) {
            QCOMPARE(dir.read("stick/dst/" + name), "new " + std::to_string(i));
            QVERIFY2(contains(inTrash, old), old.c_str());
        } else {
            QCOMPARE(dir.read("stick/dst/" + name), old);
            QVERIFY(dir.exists("stick/src/" + name));
        }
    }
    // The swap was seen: the run asks before it replaces anything more there.
    QVERIFY(files.replaceIsFinal(dir / "stick/dst/f0"));
    QCOMPARE(files.noTrashReason(dir / "stick/dst/f0"), messages::unsafeTrashReason(own.string()));
}

void TestTrashSafety::anUnsafeHomeTrashMakesNoTrashAtTheTopOfItsVolume_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("a link") << true;
    QTest::newRow("another user's") << false;
}

// A tmpfs stands for the home's volume: the system disk in real life, where a trash at the
// top would be a /.Trash-UID in the root folder.
void TestTrashSafety::anUnsafeHomeTrashMakesNoTrashAtTheTopOfItsVolume()
{
    QFETCH(bool, link);
    TestDir dir;
    TmpfsMount home(dir / "home", "size=4m");
    if (!home.mounted())
        QSKIP(home.skipReason().constData());
    const fs::path homeTrash = dir / "home/data/Trash";
    fs::create_directories(homeTrash.parent_path());
    if (link) {
        fs::create_directories(dir / "home/elsewhere/files");
        fs::create_directories(dir / "home/elsewhere/info");
        fs::create_directory_symlink(dir / "home/elsewhere", homeTrash);
    } else {
        makeAttackerFolder(homeTrash, kOtherUser);
        fs::permissions(homeTrash, fs::perms::owner_all);
    }
    const fs::path file = dir.write("home/docs/a.txt", "old");
    const auto before = everythingBelow(dir / "home");

    Trash trash(homeTrash, ::geteuid());
    PosixFileServices files;
    files.keepRecords(nullptr, &trash);
    QVERIFY(files.replaceIsFinal(file));
    QCOMPARE(files.noTrashReason(file), messages::unsafeTrashReason(homeTrash.string()));
    QVERIFY(!trash.keep(file));
    QCOMPARE(everythingBelow(dir / "home"), before);
    QVERIFY(!fs::exists(dir / "home" / (".Trash-" + uid())));
}

void TestTrashSafety::askingWhetherThereIsATrashMakesNoFolder_data()
{
    QTest::addColumn<QString>("volume");
    QTest::addColumn<bool>("available");
    QTest::newRow("the home's, its trash not made yet") << QStringLiteral("home") << true;
    QTest::newRow("another volume") << QStringLiteral("tmpfs") << true;
    QTest::newRow("a FAT stick") << QStringLiteral("fat") << false;
}

void TestTrashSafety::askingWhetherThereIsATrashMakesNoFolder()
{
    QFETCH(QString, volume);
    QFETCH(bool, available);
    TestDir dir;
    std::optional<TmpfsMount> tmpfs;
    std::optional<FatVolume> fat;
    fs::path top = dir.path();
    if (volume == QLatin1String("tmpfs")) {
        tmpfs.emplace(dir / "stick", "size=4m");
        if (!tmpfs->mounted())
            QSKIP(tmpfs->skipReason().constData());
        top = dir / "stick";
    } else if (volume == QLatin1String("fat")) {
        fat.emplace(dir / "fat.img", dir / "stick");
        if (!fat->mounted())
            QSKIP(fat->skipReason().constData());
        top = dir / "stick";
    }
    const fs::path file = dir.write(fs::relative(top, dir.path()).string() + "/docs/a.txt", "a");
    const auto before = everythingBelow(dir.path());

    Trash trash(dir / "data/Trash", ::geteuid());
    PosixFileServices files;
    files.keepRecords(nullptr, &trash);
    QCOMPARE(trash.availableFor(file.parent_path()), available);
    QCOMPARE(files.replaceIsFinal(file), !available);
    QCOMPARE(files.noTrashReason(file), std::string());
    QCOMPARE(everythingBelow(dir.path()), before);
}

void TestTrashSafety::aVolumeWithoutHardLinksKeepsNoTrash_data()
{
    QTest::addColumn<std::string>("subtype");
    QTest::addColumn<bool>("toldByItsType");
    QTest::newRow("FAT, as the mount table names it") << std::string() << true;

    QTest::newRow("FAT under a name the program does not know") << std::string("other") << false;
}

// A volume that is known to have no hard links keeps nothing and makes nothing; one that
// could not be told apart fails the first replace (its trash was promised) and leaves no
// trash folder behind.
void TestTrashSafety::aVolumeWithoutHardLinksKeepsNoTrash()
{
    QFETCH(std::string, subtype);
    QFETCH(bool, toldByItsType);
    TestDir dir;
    FatVolume fat(dir / "fat.img", dir / "stick", subtype);
    if (!fat.mounted())
        QSKIP(fat.skipReason().constData());
    const fs::path file = dir.write("stick/a.txt", "old");

    Trash trash(dir / "data/Trash", ::geteuid());
    QCOMPARE(trash.availableFor(dir / "stick"), !toldByItsType);
    bool failed = false;
    try {
        QVERIFY(!trash.keep(file));
    } catch (const FileError&) {
        failed = true;
    }
    QCOMPARE(failed, !toldByItsType);
    QCOMPARE(dir.read("stick/a.txt"), std::string("old"));
    QVERIFY(!fs::exists(dir / "stick" / (".Trash-" + uid())));
    QVERIFY(!fs::exists(dir / "stick/.Trash"));
    QVERIFY(!trash.availableFor(dir / "stick"));
}

// An undo after a restart opens the trash folder anew, by the same checks: a folder that
// became a link gives nothing back, and loses nothing of what lies behind the link.
void TestTrashSafety::restoreTakesNothingThroughASwappedFolder()
{
    TestDir dir;
    TmpfsMount stick(dir / "stick", "size=4m");
    if (!stick.mounted())
        QSKIP(stick.skipReason().constData());
    const fs::path file = dir.write("stick/a.txt", "old");
    const auto entry = Trash(dir / "home/Trash", ::geteuid()).keep(file);
    QVERIFY(entry);
    fs::remove(file);

    const fs::path own = dir / "stick" / (".Trash-" + uid());
    const fs::path moved = dir / "stick/moved";
    fs::rename(own, moved);
    const fs::path attacker = dir / "stick/attacker";
    makeAttackerFolder(attacker, kOtherUser);
    writeFile(attacker / "files/a.txt", "planted");
    writeFile(attacker / "info/a.txt.trashinfo", "planted info");
    fs::create_directory_symlink(attacker, own);

    Trash afterRestart(dir / "home/Trash", ::geteuid());
    QVERIFY_THROWS_EXCEPTION(FileError, afterRestart.restore(*entry, file));
    afterRestart.discard(*entry);
    QVERIFY(!fs::exists(file));
    QCOMPARE(readFile(attacker / "files/a.txt"), std::string("planted"));
    QCOMPARE(readFile(attacker / "info/a.txt.trashinfo"), std::string("planted info"));

    // The real folder back in its place: the same entry comes back.
    fs::remove(own);
    fs::rename(moved, own);
    Trash again(dir / "home/Trash", ::geteuid());
    QVERIFY(again.restore(*entry, file));
    QCOMPARE(readFile(file), std::string("old"));
    QVERIFY(!fs::exists(entry->info));
}

QTEST_APPLESS_MAIN(TestTrashSafety)
#include "test_trash_safety.moc"
