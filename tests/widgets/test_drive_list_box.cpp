// The drive list over volumes the test controls: its entries, which volume a directory
// belongs to, what each volume remembers, and when a volume is not ready.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include <QSignalSpy>
#include <QTest>

#include "convert/file_services.h"
#include "support/fake_volumes.h"
#include "support/test_dir.h"
#include "widgets/drive_list_box.h"
#include "widgets/volume_provider.h"

using namespace varnholt;
using varnholt::test::FakeVolumes;
using varnholt::test::TestDir;
namespace fs = std::filesystem;

namespace {

QString text(const fs::path& path)
{
    return QString::fromStdString(path.native());
}

// The folders are chosen to confuse a textual prefix match: "usb2" begins like "usb", and "innerx"
// begins like the nested volume "inner" but belongs to "usb".
struct Fixture {
    Fixture()
    {
        dir.mkdir("usb/inner/deep");
        dir.mkdir("usb/innerx");
        dir.mkdir("usb/sub");
        dir.mkdir("usb2/x");
        // The order here must match Entry, since tests use those values as list positions. The
        // last root is given with a trailing slash, which must not reach the entry text.
        volumes->list = {{"/", QStringLiteral("root")},
                         {dir / "usb", QStringLiteral("STICK")},
                         {dir / "usb" / "inner", QStringLiteral("INNER")},
                         {dir / "usb2" / "", QString()}};
    }
    TestDir dir;
    // Shared with the box, so a test can change the volumes after the box has read them.
    std::shared_ptr<FakeVolumes> volumes = std::make_shared<FakeVolumes>();
};

// Unscoped so that the values pass directly as row numbers. QCOMPARE wants equal types, hence the
// casts to int elsewhere.
enum Entry { Root, Usb, Inner, Usb2 };

} // namespace

class TestDriveListBox : public QObject {
    Q_OBJECT
private slots:
    void entriesShowRootAndLabel();
    void startsOnTheVolumeOfTheCurrentDirectory();
    void followDirectoryPicksLongestPrefixQuietly();
    void directoryForRemembersTheLastDirectoryOfEachVolume();
    void volumeIsNotReadyWhenItsRootCannotBeRead();
    void volumeIsNotReadyWhenItsRememberedDirectoryVanished();
    void setDriveRaisesChangedOnlyWhenTheEntryChanges();
    void setDriveFindsAVolumeMountedSinceTheListWasRead();
    void keyboardChoiceRaisesChanged();
    void openingTheListReadsVolumesAgainAndKeepsTheChoice();
    void systemVolumesHoldRootAndNoKernelFileSystems();
};

void TestDriveListBox::entriesShowRootAndLabel()
{
    Fixture f;
    DriveListBox box(f.volumes);
    QCOMPARE(box.listCount(), 4);
    QCOMPARE(box.list(Root), QStringLiteral("/ [root]"));
    QCOMPARE(box.list(Usb), text(f.dir / "usb") + QStringLiteral(" [STICK]"));
    QCOMPARE(box.list(Inner), text(f.dir / "usb/inner") + QStringLiteral(" [INNER]"));
    // Without a label the entry is the path alone, with no brackets.
    QCOMPARE(box.list(Usb2), text(f.dir / "usb2"));
}

void TestDriveListBox::startsOnTheVolumeOfTheCurrentDirectory()
{
    Fixture f;
    const fs::path saved = fs::current_path();
    fs::current_path(f.dir / "usb2" / "x");
    DriveListBox box(f.volumes);
    // The box took its start volume while being constructed, so the directory can be restored at
    // once, before a failing check could leave the function.
    fs::current_path(saved);
    QCOMPARE(box.listIndex(), static_cast<int>(Usb2));
    QCOMPARE(box.drive(), text(f.dir / "usb2"));
}

void TestDriveListBox::followDirectoryPicksLongestPrefixQuietly()
{
    Fixture f;
    DriveListBox box(f.volumes);
    QSignalSpy changed(&box, &DriveListBox::changed);

    // Each expected entry differs from the one before it, so a call that did nothing would be
    // noticed. "usb/innerx" must give Usb because whole path components are compared, and
    // "usb/inner/.." must be resolved to "usb" before matching.
    const struct {
        fs::path directory;
        Entry expected;
    } cases[] = {
        {f.dir / "usb" / "inner" / "deep", Inner},
        {f.dir / "usb" / "innerx", Usb},
        {f.dir / "usb2" / "x", Usb2},
        {f.dir / "usb", Usb},
        {f.dir / "usb" / "inner" / "", Inner},
        {f.dir / "usb" / "inner" / "..", Usb},
        {"/etc", Root},
        {f.dir / "usb" / "inner", Inner},
    };
    for (const auto& c : cases) {
        box.followDirectory(c.directory);
        QVERIFY2(box.listIndex() == c.expected, c.directory.c_str());
    }
    // The entry moved with every case, yet following a directory raises no signal; only a choice
    // of drive does.
    QCOMPARE(changed.count(), 0);
}

void TestDriveListBox::directoryForRemembersTheLastDirectoryOfEachVolume()
{
    Fixture f;
    DriveListBox box(f.volumes);
    // A volume that has not been visited answers with its own root.
    QCOMPARE(box.directoryFor(Usb), f.dir / "usb");

    box.followDirectory(f.dir / "usb" / "sub");
    box.followDirectory(f.dir / "usb2" / "x");
    // Moving on to usb2 leaves the directory remembered for usb in place, since each volume keeps
    // its own.
    QCOMPARE(box.directoryFor(Usb), f.dir / "usb" / "sub");
    QCOMPARE(box.directoryFor(Usb2), f.dir / "usb2" / "x");
    QCOMPARE(box.directoryFor(Inner), f.dir / "usb" / "inner");

    // "innerx" lies on usb, so it replaces "sub" there, and it is stored without the trailing
    // slash.
    box.followDirectory(f.dir / "usb" / "innerx" / "");
    QCOMPARE(box.directoryFor(Usb), f.dir / "usb" / "innerx");
}

void TestDriveListBox::volumeIsNotReadyWhenItsRootCannotBeRead()
{
    Fixture f;
    DriveListBox box(f.volumes);
    // Made unreadable after the box was built, so directoryFor has to ask the provider at the time
    // of the call.
    f.volumes->unreadable.insert(f.dir / "usb2");
    try {
        box.directoryFor(Usb2);
        QFAIL("no FileError");
    } catch (const FileError& error) {
        QCOMPARE(error.path(), f.dir / "usb2");
    }
    QCOMPARE(box.directoryFor(Usb), f.dir / "usb");
    // The valid rows are 0 to 3. A row beyond them fails with the same exception type as a volume
    // that is not ready.
    QVERIFY_THROWS_EXCEPTION(FileError, box.directoryFor(7));
}

void TestDriveListBox::volumeIsNotReadyWhenItsRememberedDirectoryVanished()
{
    Fixture f;
    DriveListBox box(f.volumes);
    box.followDirectory(f.dir / "usb" / "sub");
    fs::remove(f.dir / "usb" / "sub");
    try {
        box.directoryFor(Usb);
        QFAIL("no FileError");
    } catch (const FileError& error) {
        // The error names the remembered directory; there is no silent fall back to the volume's
        // root.
        QCOMPARE(error.path(), f.dir / "usb" / "sub");
    }

    // Reaching the volume again through the directory list makes it ready again.
    box.followDirectory(f.dir / "usb");
    QCOMPARE(box.directoryFor(Usb), f.dir / "usb");
}

void TestDriveListBox::setDriveRaisesChangedOnlyWhenTheEntryChanges()
{
    Fixture f;
    DriveListBox box(f.volumes);
    // Starts from Root whatever directory the test runs in, so that choosing Usb is a real change.
    box.followDirectory("/");
    QSignalSpy changed(&box, &DriveListBox::changed);

    QVERIFY(box.setDrive(box.list(Usb)));
    QCOMPARE(box.listIndex(), static_cast<int>(Usb));
    QCOMPARE(changed.count(), 1);
    // Choosing the current entry again succeeds but stays quiet.
    QVERIFY(box.setDrive(box.list(Usb)));
    QCOMPARE(changed.count(), 1);
    QVERIFY(box.setDrive(text(f.dir / "usb2")));
    QCOMPARE(box.listIndex(), static_cast<int>(Usb2));
    QCOMPARE(changed.count(), 2);

    // An unknown drive is reported by the return value, and the choice, the entries and the signal
    // count stay as they were.
    QVERIFY(!box.setDrive(QStringLiteral("/nowhere [X]")));
    QCOMPARE(box.listIndex(), static_cast<int>(Usb2));
    QCOMPARE(box.listCount(), 4);
    QCOMPARE(changed.count(), 2);
}

void TestDriveListBox::setDriveFindsAVolumeMountedSinceTheListWasRead()
{
    Fixture f;
    DriveListBox box(f.volumes);
    // Gives usb a remembered directory, to check at the end that rereading the volumes does not
    // lose it.
    box.followDirectory(f.dir / "usb" / "sub");
    QSignalSpy changed(&box, &DriveListBox::changed);
    f.dir.mkdir("card");
    // Appended after the four entries the box knows, so the card becomes row 4. The box can only
    // find it by reading the volumes again.
    f.volumes->list.push_back({f.dir / "card", QStringLiteral("CARD")});

    // As when Match Directory copies a choice from the other pane's fresher list.
    QVERIFY(box.setDrive(text(f.dir / "card") + QStringLiteral(" [CARD]")));
    QCOMPARE(box.listCount(), 5);
    QCOMPARE(box.listIndex(), 4);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(box.directoryFor(Usb), f.dir / "usb" / "sub");
}

void TestDriveListBox::keyboardChoiceRaisesChanged()
{
    Fixture f;
    DriveListBox box(f.volumes);
    box.followDirectory("/");
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy changed(&box, &DriveListBox::changed);

    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(box.listIndex(), static_cast<int>(Usb));
    QCOMPARE(changed.count(), 1);
}

void TestDriveListBox::openingTheListReadsVolumesAgainAndKeepsTheChoice()
{
    Fixture f;
    DriveListBox box(f.volumes);
    box.followDirectory(f.dir / "usb" / "sub");
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy changed(&box, &DriveListBox::changed);

    f.dir.mkdir("card");
    // Inserting at the front moves usb from row 1 to row 2. The choice and its remembered
    // directory must therefore follow the volume and not the row number.
    f.volumes->list.insert(f.volumes->list.begin(), {f.dir / "card", QStringLiteral("CARD")});
    // F4 opens the list of a combo box, which is the moment the volumes are read again.
    QTest::keyClick(&box, Qt::Key_F4);
    box.hidePopup();

    QCOMPARE(box.listCount(), 5);
    QCOMPARE(box.list(0), text(f.dir / "card") + QStringLiteral(" [CARD]"));
    QCOMPARE(box.drive(), text(f.dir / "usb") + QStringLiteral(" [STICK]"));
    QCOMPARE(box.directoryFor(box.listIndex()), f.dir / "usb" / "sub");
    QCOMPARE(changed.count(), 0);
}

void TestDriveListBox::systemVolumesHoldRootAndNoKernelFileSystems()
{
    // Uses the real provider, so the checks hold for whatever is mounted on the machine and name
    // no volume but the root.
    const auto provider = systemVolumeProvider();
    const auto volumes = provider->volumes();
    QVERIFY(std::any_of(volumes.begin(), volumes.end(),
                        [](const Volume& v) { return v.root == "/" && !v.label.isEmpty(); }));
    for (const auto& volume : volumes) {
        const std::string& root = volume.root.native();
        QVERIFY2(!root.starts_with("/proc") && !root.starts_with("/sys") &&
                     !root.starts_with("/dev"),
                 root.c_str());
        QVERIFY2(fs::is_directory(volume.root), root.c_str());
    }
    TestDir dir;
    QVERIFY(provider->isReadable(dir.path()));
    QVERIFY(!provider->isReadable(dir / "missing"));
    // An existing plain file does not count as readable: the provider must find a directory.
    QVERIFY(!provider->isReadable(dir.write("file")));
}

QTEST_MAIN(TestDriveListBox)
#include "test_drive_list_box.moc"
