// The folder of presets on disk: where it is, presets saved, listed, loaded, replaced and
// removed, files that are no presets left out, a save that fails leaving the old file as
// it was, and every preset that cannot be used refused with its file named.
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <QTest>

#include "convert/file_services.h"
#include "convert/messages.h"
#include "support/environment_value.h"
#include "support/private_config_home.h"
#include "support/step_text.h"
#include "support/test_dir.h"
#include "system/preset_folder.h"

using namespace varnholt;
using namespace varnholt::test;

namespace fs = std::filesystem;

namespace {

// Runs the action and gives the text of the PresetError it throws; any other exception passes
// through. When nothing is thrown, the answer is a text of its own, so a missing error shows
// plainly in the failed comparison.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const PresetError& error) {
        return QString::fromStdString(error.what());
    }
    return QStringLiteral("(no error)");
}

// Builds a preset from the short step text of the tests; left without a pattern, it shows as
// "(none)" in summary().
Preset presetOf(const std::string& steps, std::optional<std::string> pattern = std::nullopt)
{
    return {stepsFromText(steps), std::move(pattern)};
}

// The steps and pattern as one line, to compare presets by.
QString summary(const Preset& preset)
{
    // A step that is switched off gets a leading "-". Of its values only "to" and "find" go into
    // the line, and one that is not set shows as nothing after the "=".
    QStringList steps;
    for (const Step& step : preset.steps)
        steps << QString::fromStdString((step.enabled ? "" : "-") + step.mode +
                                        " to=" + step.values.text("to") +
                                        " find=" + step.values.text("find"));
    return QString::fromStdString(preset.pattern.value_or("(none)") + " | ") +
           steps.join(QLatin1String("; "));
}

mode_t permissions(const fs::path& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    // The mask drops the file type but keeps the set-id and sticky bits, so a comparison with 0700
    // rules those out as well.
    return status.st_mode & 07777;
}

// Writes past `bytes` in a file fail with EFBIG rather than end the program, for as long
// as this lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process. It is ignored before the limit is lowered, so that
        // no write can meet the limit with the default action still in place.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_old;
        // Only the soft limit is lowered. The hard one stays as it was, which lets the destructor
        // raise the soft limit again without privileges.
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undoes the constructor in reverse order: the limit goes back up first, and only then may the
    // signal act as before.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would put the old limit and handler back a second time, perhaps while the original is
    // still meant to hold them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the system refused the limit; a test must then skip, since its writes would
    // simply succeed.
    bool set() const { return m_set; }

private:
    struct rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

} // namespace

// Most tests point the configuration folder at a PrivateConfigHome and use a PresetFolder made
// without a path; those that need odd contents or an obstacle hand it a folder inside a TestDir
// instead.
class TestPresetFolder : public QObject {
    Q_OBJECT

private slots:
    void theFolderIsTheUsersConfigurationFolder_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("expected"); // under the home, "~/"
        QTest::newRow("set") << true << QByteArray("/srv/ann/conf")
                             << "/srv/ann/conf/varnholt/presets";
        QTest::newRow("unset") << false << QByteArray() << "~/.config/varnholt/presets";
        // A variable that is set but empty counts the same as one that is not set.
        QTest::newRow("empty") << true << QByteArray() << "~/.config/varnholt/presets";
        // A relative path is no configuration folder, as the XDG rules say.
        QTest::newRow("relative") << true << QByteArray("conf") << "~/.config/varnholt/presets";
    }

    void theFolderIsTheUsersConfigurationFolder()
    {
        QFETCH(bool, set);
        QFETCH(QByteArray, config);
        QFETCH(QString, expected);
        const EnvironmentValue home("HOME", QByteArray("/home/ann"));
        // Only this choice tells the "unset" row from the "empty" one, as both carry an empty
        // QByteArray.
        const EnvironmentValue xdg("XDG_CONFIG_HOME",
                                   set ? std::optional<QByteArray>(config) : std::nullopt);
        QCOMPARE(QString::fromStdString(defaultPresetFolder().string()),
                 expected.replace(QLatin1String("~/"), QLatin1String("/home/ann/")));
    }

    void presetsAreSavedListedLoadedReplacedAndRemoved()
    {
        // Declared before the folder, so that it is in place when the default path is worked out
        // and outlives the folder object.
        const PrivateConfigHome config;
        PresetFolder folder;
        QCOMPARE(folder.folder(), config.presets());
        QVERIFY(folder.names().empty());
        QVERIFY(!folder.has("photos"));

        folder.save("photos", presetOf("replace find=_ with=-;case to=upper", "*.jpg"));
        folder.save("Photos 10", presetOf("case to=title"));
        folder.save("Photos 9", presetOf("-case to=title"));
        // Made for the user alone, as configuration folders are.
        QCOMPARE(permissions(config.path() / "varnholt"), mode_t(0700));
        QCOMPARE(permissions(config.presets()), mode_t(0700));
        // The order ignores case and compares numbers by value. Plain byte order would give
        // "Photos 10", "Photos 9", "photos".
        QCOMPARE(folder.names(), (std::vector<std::string>{"photos", "Photos 9", "Photos 10"}));
        QVERIFY(folder.has("Photos 9"));
        QCOMPARE(folder.fileOf("Photos 9"), config.presets() / "Photos 9.json");
        QCOMPARE(summary(folder.load("photos")),
                 QStringLiteral("*.jpg | replace to= find=_; case to=upper find="));
        QCOMPARE(summary(folder.load("Photos 9")), QStringLiteral("(none) | -case to=title find="));

        // A save under a taken name replaces the whole preset: the two old steps go, and so does
        // the pattern "*.jpg".
        folder.save("photos", presetOf("case to=lower"));
        QCOMPARE(summary(folder.load("photos")), QStringLiteral("(none) | case to=lower find="));
        // Nothing but the presets: no temporary file stays behind.
        QCOMPARE(snapshot(config.presets()).size(), std::size_t(3));

        folder.remove("Photos 10");
        QCOMPARE(folder.names(), (std::vector<std::string>{"photos", "Photos 9"}));
        QVERIFY(!folder.has("Photos 10"));
        const std::string gone = (config.presets() / "Photos 10.json").string();
        // A second removal is an error and not silently accepted; it gives the same message as
        // loading a preset that is gone.
        QCOMPARE(errorOf([&] { folder.remove("Photos 10"); }),
                 QString::fromStdString(messages::presetMissing("Photos 10", gone)));
        QCOMPARE(errorOf([&] { folder.load("Photos 10"); }),
                 QString::fromStdString(messages::presetMissing("Photos 10", gone)));
    }

    void filesThatAreNoPresetsAreNotListed()
    {
        const TestDir dir;
        // An empty object is enough to be listed, although load() would find neither a format nor
        // steps in it.
        dir.write("kept.json", "{}");
        dir.write(".hidden.json", "{}");
        dir.write(".kept.json.a1b2c3"); // a save's temporary file
        dir.write("notes.txt");
        // Here nothing is left for a name once the suffix is taken off.
        dir.write(".json");
        // The byte 0xFF occurs in no valid UTF-8 text, so this file name cannot be shown as a
        // preset's name.
        dir.write("a\xff.json");
        dir.mkdir("folder.json");
        const PresetFolder folder(dir.path());
        QCOMPARE(folder.names(), std::vector<std::string>{"kept"});
        QVERIFY(!folder.has("folder"));
        // A folder that does not exist yet gives an empty list and no error, as before the first
        // save.
        QVERIFY(PresetFolder(dir / "missing").names().empty());
    }

    void aFailedSaveLeavesTheOldFileAsItWas()
    {
        const PrivateConfigHome config;
        PresetFolder folder;
        folder.save("photos", presetOf("case"));
        const std::string before = readFile(folder.fileOf("photos"));
        const std::string file = folder.fileOf("photos").string();
        {
            // The limit holds for every file the process writes, so it lives only for this block.
            // The first save came before it, and the three steps saved next need more than 64
            // bytes.
            const FileSizeLimit limit(64);
            if (!limit.set())
                QSKIP("the limit on the size of files cannot be set here");
            QCOMPARE(errorOf([&] { folder.save("photos", presetOf("replace;case;template")); }),
                     QString::fromStdString(messages::presetNotWritten(
                         file, std::make_error_code(std::errc::file_too_large).message())));
        }
        // Comparing the whole folder checks two things at once: the old bytes are unchanged, and
        // no temporary file was left beside them.
        QCOMPARE(snapshot(config.presets()), (Snapshot{{"photos.json", before}}));
    }

    void aFolderThatCannotBeMadeIsNamed()
    {
        const TestDir dir;
        // A plain file sits where the parent folder should be made. The message names the preset's
        // file as not written and this obstacle as the cause.
        dir.write("varnholt");
        PresetFolder folder(dir / "varnholt" / "presets");
        QCOMPARE(errorOf([&] { folder.save("photos", presetOf("case")); }),
                 QString::fromStdString(messages::presetNotWritten(
                     (dir / "varnholt/presets/photos.json").string(),
                     FileError::fromErrno(ENOTDIR, dir / "varnholt").fullText())));
    }

    void aPresetThatCannotBeUsedIsRefusedNamingItsFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("problem");
        // The text breaks off after 36 characters, so the parser reports column 37, where the
        // closing quote is missing.
        QTest::newRow("damaged") << QByteArray("{\"format\": 1, \"steps\": [{\"mode\": \"ca")
                                 << "it is not valid JSON: parse error at line 1, column 37: "
                                    "syntax error while parsing value - invalid string: missing "
                                    "closing quote; last read: '\"ca'";
        // This is valid JSON in the right format, so only the mode can be at fault; the message
        // counts steps from 1.
        QTest::newRow("unknown mode")
            << QByteArray(R"({"format": 1, "steps": [{"mode": "shuffle"}]})")
            << "step 1 names an unknown mode \"shuffle\"";
        QTest::newRow("newer") << QByteArray(R"({"format": 3, "steps": [{"mode": "case"}]})")
                               << "it was written by a newer Varnholt (format 3; this one reads "
                                  "format 1)";
    }

    void aPresetThatCannotBeUsedIsRefusedNamingItsFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, problem);
        const PrivateConfigHome config;
        const PresetFolder folder;
        // Nothing is saved in this test, so the folder must be made by hand before the raw text
        // can be put into it.
        fs::create_directories(config.presets());
        writeFile(config.presets() / "photos.json", text.toStdString());
        QCOMPARE(errorOf([&] { folder.load("photos"); }),
                 QString::fromStdString(messages::presetUnusable(
                     (config.presets() / "photos.json").string(), problem.toStdString())));
    }

    void aNameNoPresetCanHaveIsRefusedEverywhere()
    {
        const PrivateConfigHome config;
        PresetFolder folder;
        // Joined to the presets folder, this name would lead to a file outside it. The same text
        // is then expected from save, load and remove.
        const QString refused = QString::fromStdString(presetNameProblem("../photos"));
        QCOMPARE(refused, QString::fromStdString(messages::presetNameRefused(
                              "../photos", messages::kPresetNameSlash)));
        QCOMPARE(errorOf([&] { folder.save("../photos", presetOf("case")); }), refused);
        QCOMPARE(errorOf([&] { folder.load("../photos"); }), refused);
        QCOMPARE(errorOf([&] { folder.remove("../photos"); }), refused);
        // Asking for such a name is no error: has() answers false where the other three throw.
        QVERIFY(!folder.has("../photos"));
        // The name is refused before anything is made on disk, so even the save leaves no folder
        // behind.
        QVERIFY(!fs::exists(config.path() / "varnholt"));
    }
};

QTEST_APPLESS_MAIN(TestPresetFolder)
#include "test_preset_folder.moc"
