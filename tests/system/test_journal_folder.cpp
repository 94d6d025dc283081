// Where runs keep their journals: the user's own state folder, never a folder others can
// write to, whatever of the environment is missing.
#include <filesystem>
#include <optional>

#include <QTest>

#include <pwd.h>
#include <unistd.h>

#include "support/environment_value.h"
#include "system/run_journal.h"

using varnholt::JournalFolder;
using varnholt::test::EnvironmentValue;
namespace fs = std::filesystem;

namespace {

using Value = std::optional<QByteArray>;

} // namespace

// The one test runs once for each row of its data: it puts the row's two values into the
// environment, asks JournalFolder::standard() for the folder and compares the paths.
class TestJournalFolder : public QObject {
    Q_OBJECT

private slots:
    void standardFolderIsTheUsersOwn_data();
    void standardFolderIsTheUsersOwn();
};

void TestJournalFolder::standardFolderIsTheUsersOwn_data()
{
    QTest::addColumn<Value>("state");
    QTest::addColumn<Value>("home");
    QTest::addColumn<QString>("expected"); // "ACCOUNT" stands for the account's home

    QTest::newRow("state home set")
        << Value("/srv/state") << Value("/home/ann") << QStringLiteral("/srv/state/varnholt");
    QTest::newRow("state home relative, so ignored")
        << Value("state") << Value("/home/ann")
        << QStringLiteral("/home/ann/.local/state/varnholt");
    // Value() is an absent value and Value("") a present but empty one; the rows keep the two
    // apart.
    QTest::newRow("only a home") << Value() << Value("/home/ann")
                                 << QStringLiteral("/home/ann/.local/state/varnholt");
    QTest::newRow("no home in the environment")
        << Value() << Value() << QStringLiteral("ACCOUNT/.local/state/varnholt");
    QTest::newRow("an empty home")
        << Value() << Value("") << QStringLiteral("ACCOUNT/.local/state/varnholt");
}

void TestJournalFolder::standardFolderIsTheUsersOwn()
{
    QFETCH(Value, state);
    QFETCH(Value, home);
    QFETCH(QString, expected);

    // getpwuid answers from static storage that a later call may overwrite, so pw_dir is copied
    // into the expected text before standard() runs.
    const passwd* account = ::getpwuid(::geteuid());
    if (expected.startsWith(QLatin1String("ACCOUNT"))) {
        if (!account || !account->pw_dir || account->pw_dir[0] != '/')
            QSKIP("this account has no home in the password database");
        expected.replace(QLatin1String("ACCOUNT"), QString::fromLocal8Bit(account->pw_dir));
    }
    // These have to be named objects: a temporary would be destroyed at the end of its own
    // statement, before standard() is called.
    const EnvironmentValue stateValue("XDG_STATE_HOME", state);
    const EnvironmentValue homeValue("HOME", home);
    const fs::path folder = JournalFolder::standard();
    // Both sides are normalized, so an account home written as "/home/ann/" does not fail the
    // comparison through its doubled slash.
    QCOMPARE(QString::fromStdString(folder.lexically_normal().string()),
             QString::fromStdString(fs::path(expected.toStdString()).lexically_normal().string()));
}

QTEST_GUILESS_MAIN(TestJournalFolder)
#include "test_journal_folder.moc"
