// The command line: what it asks for, and a directory given there, which both panes open
// on (as a file manager's "Open with" passes it).
#include <filesystem>
#include <string>
#include <vector>

#include <QLabel>
#include <QTest>

#include "app/command_line.h"
#include "app/window_fixture.h"
#include "widgets/dir_list_box.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

using Arguments = std::vector<std::string>;

// Keeps the test's current directory and puts it back afterwards.
struct CurrentDirectoryKeeper {
    std::filesystem::path saved = std::filesystem::current_path();
    ~CurrentDirectoryKeeper() { std::filesystem::current_path(saved); }
};

} // namespace

Q_DECLARE_METATYPE(Arguments)
Q_DECLARE_METATYPE(CommandLine::Action)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void argumentsSayWhatToDo_data();
    void argumentsSayWhatToDo();
    void bothPanesOpenOnTheGivenDirectory();
    void unusableDirectoryIsRefusedAndNothingMoves_data();
    void unusableDirectoryIsRefusedAndNothingMoves();
    void usageNamesTheHelpFolder();
    void aWindowNeedsADisplay_data();
    void aWindowNeedsADisplay();
};

void CommandLineTest::argumentsSayWhatToDo_data()
{
    using Action = CommandLine::Action;
    QTest::addColumn<Arguments>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("problem");

    QTest::newRow("nothing") << Arguments{} << Action::OpenWindow << ""
                             << "";
    QTest::newRow("a directory") << Arguments{"/srv/photos"} << Action::OpenWindow << "/srv/photos"
                                 << "";
    QTest::newRow("a directory with blanks")
        << Arguments{"/tmp/my photos 2"} << Action::OpenWindow << "/tmp/my photos 2"
        << "";
    QTest::newRow("help") << Arguments{"--help"} << Action::ShowHelp << ""
                          << "";
    QTest::newRow("short help") << Arguments{"-h"} << Action::ShowHelp << ""
                                << "";
    QTest::newRow("version") << Arguments{"--version"} << Action::ShowVersion << ""
                             << "";
    QTest::newRow("version after a directory")
        << Arguments{"/srv", "--version"} << Action::ShowVersion << ""
        << "";
    QTest::newRow("help beside a mistake")
        << Arguments{"--frobnicate", "--help"} << Action::ShowHelp << ""
        << "";
    QTest::newRow("a directory named like an option")
        << Arguments{"--", "--help"} << Action::OpenWindow << "--help"
        << "";
    QTest::newRow("a lone dash is a name") << Arguments{"-"} << Action::OpenWindow << "-"
                                           << "";
    QTest::newRow("unknown option") << Arguments{"--frobnicate"} << Action::Refuse << ""
                                    << "unknown option '--frobnicate'";
    QTest::newRow("unknown short option") << Arguments{"-x", "/srv"} << Action::Refuse << ""
                                          << "unknown option '-x'";
    QTest::newRow("two directories") << Arguments{"/a", "/b"} << Action::Refuse << ""
                                     << "only one directory can be opened";
    QTest::newRow("empty name") << Arguments{""} << Action::Refuse << ""
                                << "the directory name is empty";
}

void CommandLineTest::argumentsSayWhatToDo()
{
    QFETCH(Arguments, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, directory);
    QFETCH(QString, problem);
    const CommandLine line = parseCommandLine(arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(QString::fromStdString(line.directory), directory);
    QCOMPARE(QString::fromStdString(line.problem), problem);
}

// What main does with "varnholt DIR", started anywhere else.
void CommandLineTest::bothPanesOpenOnTheGivenDirectory()
{
    CurrentDirectoryKeeper keeper;
    TestDir dir;
    dir.write("photos/a.jpg");
    dir.write("photos/b.jpg");
    dir.write("photos/c.jpg");
    dir.mkdir("photos/older");
    dir.mkdir("elsewhere");
    std::filesystem::current_path(dir / "elsewhere");

    const CommandLine line = parseCommandLine({(dir / "photos").string()});
    QCOMPARE(enterStartDirectory(line.directory), std::string());

    ScriptedPrompter prompter;
    RecordingEnder ender;
    FrmMain window(FrmMainServices{&prompter, nullptr, &ender, rootVolumeOnly()});
    const WindowControls ui(window);
    const auto photos = std::filesystem::canonical(dir / "photos");
    QCOMPARE(ui.DirSource->path(), photos);
    QCOMPARE(ui.DirTarget->path(), photos);
    QCOMPARE(ui.FileSource->path(), photos);
    QCOMPARE(ui.FileTarget->path(), photos);
    QCOMPARE(ui.lblSourceTotal->text(), QStringLiteral("Total Files: 3"));
    QCOMPARE(ui.lblTargetTotal->text(), QStringLiteral("Total Files: 3"));
    QVERIFY(prompter.satisfied());
}

void CommandLineTest::unusableDirectoryIsRefusedAndNothingMoves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::string>("reason");
    QTest::newRow("missing")
        << "missing" << std::make_error_code(std::errc::no_such_file_or_directory).message();
    QTest::newRow("a file") << "file.txt"
                            << std::make_error_code(std::errc::not_a_directory).message();
}

void CommandLineTest::unusableDirectoryIsRefusedAndNothingMoves()
{
    QFETCH(QString, name);
    QFETCH(std::string, reason);
    CurrentDirectoryKeeper keeper;
    TestDir dir;
    dir.write("file.txt");
    std::filesystem::current_path(dir.path());
    const std::string path = (dir / name.toStdString()).string();

    QCOMPARE(enterStartDirectory(path), path + ": " + reason);
    QCOMPARE(std::filesystem::current_path(), std::filesystem::canonical(dir.path()));
}

void CommandLineTest::usageNamesTheHelpFolder()
{
    const QString usage = usageText(QStringLiteral("/opt/v/share/varnholt"));
    QVERIFY(usage.startsWith(QStringLiteral("Usage: varnholt [DIRECTORY]\n")));
    QVERIFY(usage.contains(QStringLiteral("--version")));
    QVERIFY(usage.endsWith(QStringLiteral("Help pages: /opt/v/share/varnholt\n")));
    QVERIFY(versionText().startsWith(QStringLiteral("varnholt ")));
}

void CommandLineTest::aWindowNeedsADisplay_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("missing"); // empty: a window can open
    QTest::newRow("X") << ""
                       << ":0"
                       << ""
                       << "";
    QTest::newRow("Wayland") << ""
                             << ""
                             << "wayland-0"
                             << "";
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << "neither DISPLAY nor WAYLAND_DISPLAY is set";
    QTest::newRow("X asked for, Wayland there") << "xcb"
                                                << ""
                                                << "wayland-0"
                                                << "DISPLAY is not set";
    QTest::newRow("Wayland asked for, X there") << "wayland"
                                                << ":0"
                                                << ""
                                                << "WAYLAND_DISPLAY is not set";
    QTest::newRow("Wayland with options") << "wayland-egl"
                                          << ""
                                          << "wayland-1"
                                          << "";
    QTest::newRow("no screen needed") << "offscreen"
                                      << ""
                                      << ""
                                      << "";
}

void CommandLineTest::aWindowNeedsADisplay()
{
    QFETCH(QString, platform);
    QFETCH(QString, x11);
    QFETCH(QString, wayland);
    QFETCH(QString, missing);
    const std::string problem =
        displayProblem({platform.toStdString(), x11.toStdString(), wayland.toStdString()});
    if (missing.isEmpty()) {
        QVERIFY2(problem.empty(), problem.c_str());
        return;
    }
    QVERIFY2(problem.find("(" + missing.toStdString() + ")") != std::string::npos, problem.c_str());
    QVERIFY(problem.find("xvfb-run -a varnholt") != std::string::npos);
}

QTEST_MAIN(CommandLineTest)
#include "test_command_line.moc"
