// The command line: what it asks for, and a directory given there, which both panes open
// on (as a file manager's "Open with" passes it).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/command_line.h"
#include "app/display_check.h"
#include "app/window_fixture.h"
#include "widgets/dir_list_box.h"
#include "widgets/file_list_box.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

using Arguments = std::vector<std::string>;
// Parts of a text, each to be found in it.
using Texts = std::vector<std::string>;

// Keeps the test's current directory and puts it back afterwards.
struct CurrentDirectoryKeeper {
    // The current directory belongs to the whole process, and a failed QCOMPARE leaves its test
    // function at once. Restoring it in the destructor keeps the following tests from starting in
    // a folder that has been left behind.
    std::filesystem::path saved = std::filesystem::current_path();
    ~CurrentDirectoryKeeper() { std::filesystem::current_path(saved); }
};

// An X display number no server holds: no socket in the file system or in the abstract
// namespace, no lock file.
int freeX11DisplayNumber()
{
    std::string sockets;
    {
        // The kernel's list of Unix sockets, one per line with the name last; a name in the
        // abstract namespace is shown with a leading "@". If the table can't be read, the text
        // stays empty and only the two file checks count.
        std::ifstream table("/proc/net/unix");
        sockets.assign(std::istreambuf_iterator<char>(table), {});
    }
    // Counts up from 87 until a number passes all three checks.
    for (int number = 87;; ++number) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (!std::filesystem::exists(socket) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock") &&
            sockets.find("@" + socket + "\n") == std::string::npos)
            return number;
    }
}

} // namespace

// Texts is the same type as Arguments, so this one declaration serves the columns of both.
Q_DECLARE_METATYPE(Arguments)
Q_DECLARE_METATYPE(CommandLine::Action)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a function once for each row that its "_data" partner adds, and matches the two
    // by name.
    void argumentsSayWhatToDo_data();
    void argumentsSayWhatToDo();
    void bothPanesOpenOnTheGivenDirectory();
    void unusableDirectoryIsRefusedAndNothingMoves_data();
    void unusableDirectoryIsRefusedAndNothingMoves();
    void usageNamesTheHelpFolder();
    void aWindowNeedsADisplayThatAnswers_data();
    void aWindowNeedsADisplayThatAnswers();
    void platformsWithoutADisplayAskNone_data();
    void platformsWithoutADisplayAskNone();
    void toolkitOptionsWinOverTheEnvironment();
    void waylandSocketsLieInTheRuntimeFolder();
    void waylandSocketsAreAskedForReal();
    void x11DisplaysAreAskedForReal();
};

// The directory column is filled only where a window is to open, and the problem column only where
// the line is refused; the test compares both in every row, so a leftover value fails too.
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
    // Asking for the version wins over opening, and the directory already read is not handed on.
    QTest::newRow("version after a directory")
        << Arguments{"/srv", "--version"} << Action::ShowVersion << ""
        << "";
    // A request for help wins even over an unknown option that comes before it, so no problem is
    // reported.
    QTest::newRow("help beside a mistake")
        << Arguments{"--frobnicate", "--help"} << Action::ShowHelp << ""
        << "";
    // After "--" nothing is read as an option any more, so "--help" is a directory name here.
    QTest::newRow("a directory named like an option")
        << Arguments{"--", "--help"} << Action::OpenWindow << "--help"
        << "";
    QTest::newRow("a lone dash is a name") << Arguments{"-"} << Action::OpenWindow << "-"
                                           << "";
    QTest::newRow("unknown option") << Arguments{"--frobnicate"} << Action::Refuse << ""
                                    << "unknown option '--frobnicate'";
    // The refusal hands on no directory, although a usable one follows the mistake.
    QTest::newRow("unknown short option") << Arguments{"-x", "/srv"} << Action::Refuse << ""
                                          << "unknown option '-x'";
    QTest::newRow("two directories") << Arguments{"/a", "/b"} << Action::Refuse << ""
                                     << "only one directory can be opened";
    // An empty argument is not the same as none: the first row, without arguments, opens a window,
    // while this one is refused.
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
    // Starting in a different folder proves that the panes get theirs from the command line and
    // not from where the test happened to stand.
    std::filesystem::current_path(dir / "elsewhere");

    const CommandLine line = parseCommandLine({(dir / "photos").string()});
    // An empty string means that the directory was entered; otherwise it would hold the problem's
    // text.
    QCOMPARE(enterStartDirectory(line.directory), std::string());

    ScriptedPrompter prompter;
    RecordingEnder ender;
    // The window is not told the directory. It finds it as the current directory, so
    // enterStartDirectory has to come before the window is made.
    FrmMain window(FrmMainServices{&prompter, nullptr, &ender, rootVolumeOnly()});
    const WindowControls ui(window);
    // Resolved, because the temporary folder may be reached through a symbolic link while the
    // panes show the real path.
    const auto photos = std::filesystem::canonical(dir / "photos");
    QCOMPARE(ui.DirSource->path(), photos);
    QCOMPARE(ui.DirTarget->path(), photos);
    QCOMPARE(ui.FileSource->path(), photos);
    QCOMPARE(ui.FileTarget->path(), photos);
    // Three, because the folder "older" lies beside the files and is not counted.
    QCOMPARE(ui.lblSourceTotal->text(), QStringLiteral("Total Files: 3"));
    QCOMPARE(ui.lblTargetTotal->text(), QStringLiteral("Total Files: 3"));
    QVERIFY(prompter.satisfied());
}

void CommandLineTest::unusableDirectoryIsRefusedAndNothingMoves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::string>("reason");
    // The reason is taken from the standard library, as its wording depends on the system.
    QTest::newRow("missing")
        << "missing" << std::make_error_code(std::errc::no_such_file_or_directory).message();
    // The name exists, but a plain file can't be entered, so the reason is another than for a
    // missing one.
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

    // The path comes first, as it was given, then the system's reason.
    QCOMPARE(enterStartDirectory(path), path + ": " + reason);
    // A refusal must leave the process where it was. current_path() gives a resolved path, so the
    // folder is resolved for the comparison too.
    QCOMPARE(std::filesystem::current_path(), std::filesystem::canonical(dir.path()));
}

void CommandLineTest::usageNamesTheHelpFolder()
{
    // The folder need not exist: the text only quotes it, in its last line.
    const QString usage = usageText(QStringLiteral("/opt/v/share/varnholt"));
    QVERIFY(usage.startsWith(QStringLiteral("Usage: varnholt [DIRECTORY]\n")));
    QVERIFY(usage.contains(QStringLiteral("--version")));
    QVERIFY(usage.endsWith(QStringLiteral("Help pages: /opt/v/share/varnholt\n")));
    QVERIFY(versionText().startsWith(QStringLiteral("varnholt ")));
}

// Each row sets what the environment says (platform, DISPLAY, WAYLAND_DISPLAY) and, apart from
// that, whether each kind of display would answer. Keeping the two apart shows which display the
// decision really rests on.
void CommandLineTest::aWindowNeedsADisplayThatAnswers_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<bool>("x11Answers");
    QTest::addColumn<bool>("waylandAnswers");
    QTest::addColumn<Texts>("problem"); // what the text says; empty: a window can open

    // The part in brackets is what the silent fake below returns. It repeats the display it was
    // asked about, so the row also proves that the right one was asked.
    const std::string x11Silent = "Varnholt cannot reach the X display :87 named by DISPLAY (no "
                                  "answer from :87)";
    // Lacks the opening "Varnholt cannot reach", because this part also follows "nor" when both
    // displays are silent. The path shows that the name was joined to the runtime folder.
    const std::string waylandSilent = "the Wayland display wayland-9 named by WAYLAND_DISPLAY (no "
                                      "answer from /run/user/1000/wayland-9)";
    QTest::newRow("X answers") << ""
                               << ":0"
                               << "" << true << false << Texts{};
    QTest::newRow("Wayland answers") << ""
                                     << ""
                                     << "wayland-0" << false << true << Texts{};
    // Both fakes would answer here, yet the window is refused: without a name there is no display
    // to ask.
    QTest::newRow("nothing set") << ""
                                 << ""
                                 << "" << true << true
                                 << Texts{"Varnholt needs a graphical session",
                                          "(neither DISPLAY nor WAYLAND_DISPLAY is set)"};
    // Naming the platform narrows the choice to X, so the Wayland display, though set and
    // answering, doesn't help.
    QTest::newRow("X asked for, only Wayland set")
        << "xcb"
        << ""
        << "wayland-0" << true << true << Texts{"(DISPLAY is not set)"};
    QTest::newRow("Wayland asked for, only X set")
        << "wayland"
        << ":0"
        << "" << true << true << Texts{"(WAYLAND_DISPLAY is not set)"};
    // "wayland-egl" counts as Wayland: it is WAYLAND_DISPLAY that matters, and it answers.
    QTest::newRow("Wayland with options") << "wayland-egl"
                                          << ""
                                          << "wayland-0" << false << true << Texts{};
    QTest::newRow("X silent") << ""
                              << ":87"
                              << "" << false << false << Texts{x11Silent};
    QTest::newRow("X asked for and silent") << "xcb"
                                            << ":87"
                                            << "" << false << false << Texts{x11Silent};
    QTest::newRow("Wayland silent")
        << ""
        << ""
        << "wayland-9" << false << false << Texts{"Varnholt cannot reach " + waylandSilent};
    // With no platform asked for, both were tried, so the text names both, X first, joined by a
    // comma and a new line.
    QTest::newRow("both silent") << ""
                                 << ":87"
                                 << "wayland-9" << false << false
                                 << Texts{x11Silent + ",\nnor " + waylandSilent + "."};
    // One answering display is enough when the platform is left open; the silent one is not
    // mentioned.
    QTest::newRow("X silent, Wayland answers") << ""
                                               << ":87"
                                               << "wayland-0" << false << true << Texts{};
    QTest::newRow("Wayland silent, X answers") << ""
                                               << ":0"
                                               << "wayland-9" << true << false << Texts{};
    // The counterpart of the row before last: the same kind of silent X display, but asked for by
    // name, so the answering Wayland display doesn't save it.
    QTest::newRow("X asked for and silent, Wayland answers")
        << "xcb"
        << ":87"
        << "wayland-0" << false << true << Texts{x11Silent};
    QTest::newRow("Wayland asked for and silent, X answers")
        << "wayland"
        << ":0"
        << "wayland-9" << true << false << Texts{"Varnholt cannot reach " + waylandSilent};
    // A platform list is a set of fallbacks: Wayland is silent, X answers, and so a window can
    // open.
    QTest::newRow("a list falls back to X") << "wayland;xcb"
                                            << ":0"
                                            << "wayland-9" << true << false << Texts{};
    // Wayland stands in the list but has no name set; the row only asks that the silent X display
    // be named.
    QTest::newRow("a list, all silent") << "wayland;xcb"
                                        << ":87"
                                        << "" << false << false << Texts{x11Silent};
}

// The displays are asked through fakes here: "answering" ones, and silent ones that say
// which display or socket they were asked about.
void CommandLineTest::aWindowNeedsADisplayThatAnswers()
{
    QFETCH(QString, platform);
    QFETCH(QString, x11);
    QFETCH(QString, wayland);
    QFETCH(bool, x11Answers);
    QFETCH(bool, waylandAnswers);
    QFETCH(Texts, problem);
    // Makes a fake probe that keeps to the contract of the real ones: an empty string when the
    // display answers, otherwise the reason why not. It returns what it was asked about, which for
    // X is the display's name and for Wayland the socket's path.
    const auto answer = [](bool answers) {
        return [answers](const std::string& asked) {
            return answers ? std::string() : "no answer from " + asked;
        };
    };
    const DisplayEnvironment environment{platform.toStdString(), x11.toStdString(),
                                         wayland.toStdString(), "/run/user/1000"};
    // The X probe comes first, then the Wayland one; swapped, the rows in which only one answers
    // would fail.
    const std::string text =
        displayProblem(environment, {answer(x11Answers), answer(waylandAnswers)});
    // A row without expected parts stands for a display that can be used, so the text must be
    // empty and the advice below does not apply.
    if (problem.empty()) {
        QVERIFY2(text.empty(), text.c_str());
        return;
    }
    // Parts are searched for rather than the whole text compared, so the rows do not depend on the
    // sentences around them.
    for (const std::string& part : problem)
        QVERIFY2(text.find(part) != std::string::npos, text.c_str());
    // Every refusal says how to get a display, or to do without one.
    for (const char* way :
         {"from a desktop", "(ssh -X)", "(xvfb-run -a varnholt)", "varnholt-batch"})
        QVERIFY2(text.find(way) != std::string::npos, text.c_str());
}

// Whatever DISPLAY and WAYLAND_DISPLAY say, a platform that draws elsewhere opens without
// any display being asked.
void CommandLineTest::platformsWithoutADisplayAskNone_data()
{
    QTest::addColumn<QString>("platform");
    QTest::newRow("offscreen") << "offscreen";
    // What follows the colon are the platform's own options; the name before it decides.
    QTest::newRow("minimal with options") << "minimal:enable_fonts";
    QTest::newRow("vnc") << "vnc:size=800x600";
    // The list's last entry needs no display, so the window could open whatever the Wayland
    // display says, and that display is not even asked.
    QTest::newRow("a list ending off the screen") << "wayland;offscreen";
}

void CommandLineTest::platformsWithoutADisplayAskNone()
{
    QFETCH(QString, platform);
    int asked = 0;
    // Counts the calls and claims to be silent, so a display asked by mistake would show up twice:
    // in the count and as a refusal.
    const auto silent = [&asked](const std::string&) {
        ++asked;
        return std::string("silent");
    };
    // Once with no display set and once with both set, since neither may make a difference.
    for (const auto& [x11, wayland] : {std::pair{"", ""}, std::pair{":87", "wayland-9"}}) {
        const std::string text = displayProblem(
            {platform.toStdString(), x11, wayland, "/run/user/1000"}, {silent, silent});
        QVERIFY2(text.empty(), text.c_str());
    }
    // The count covers both rounds. An empty text alone would not prove that no probe was called.
    QCOMPARE(asked, 0);
}

// The toolkit's own -platform and -display win over the environment, as in the toolkit.
void CommandLineTest::toolkitOptionsWinOverTheEnvironment()
{
    // qgetenv() gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing; the restoring below relies on the difference.
    const auto keep = [](const char* name) { return std::pair{name, qgetenv(name)}; };
    const std::pair<const char*, QByteArray> saved[] = {
        keep("QT_QPA_PLATFORM"), keep("DISPLAY"), keep("WAYLAND_DISPLAY"), keep("XDG_RUNTIME_DIR")};
    // Known values for all four, so that the result does not hang on the session in which the
    // tests run.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", ":87");
    qputenv("WAYLAND_DISPLAY", "wayland-9");
    qputenv("XDG_RUNTIME_DIR", "/run/user/1000");

    const DisplayEnvironment plain = DisplayEnvironment::ofProcess({"/srv"});
    // The options are accepted with one dash or two, and the directory between them is passed
    // over.
    const DisplayEnvironment given =
        DisplayEnvironment::ofProcess({"-platform", "offscreen", "/srv", "--display", "other:0"});
    // An option at the very end has no value to take, so the environment's platform must stay.
    const DisplayEnvironment dangling = DisplayEnvironment::ofProcess({"/srv", "-platform"});
    // The variables are put back before anything is compared, because a failed QCOMPARE returns at
    // once and would leave the changed environment to the tests that follow.
    for (const auto& [name, value] : saved) {
        // A variable that was not set has to be removed again; setting it to an empty value would
        // not be the same.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QCOMPARE(plain.platform, "xcb");
    QCOMPARE(plain.x11Display, ":87");
    QCOMPARE(plain.x11DisplaySource, "DISPLAY");
    QCOMPARE(plain.waylandDisplay, "wayland-9");
    QCOMPARE(plain.runtimeDirectory, "/run/user/1000");
    QCOMPARE(given.platform, "offscreen");
    QCOMPARE(given.x11Display, "other:0");
    // The source is kept beside the name so that a message can say where the display came from.
    QCOMPARE(given.x11DisplaySource, "-display");
    QCOMPARE(dangling.platform, "xcb");
}

void CommandLineTest::waylandSocketsLieInTheRuntimeFolder()
{
    // A plain name is looked for in the runtime folder.
    QCOMPARE(waylandSocketPath("wayland-1", "/run/user/1000"), "/run/user/1000/wayland-1");
    // An absolute path is taken as it stands, with or without a runtime folder.
    QCOMPARE(waylandSocketPath("/tmp/compositor/socket", "/run/user/1000"),
             "/tmp/compositor/socket");
    QCOMPARE(waylandSocketPath("/tmp/compositor/socket", ""), "/tmp/compositor/socket");
    // A plain name without a runtime folder leads nowhere, which the empty path expresses.
    QCOMPARE(waylandSocketPath("wayland-1", ""), "");
    // No fakes are passed here. The socket has no path to try, so the text gives the missing
    // variable as the reason.
    const std::string text = displayProblem({"wayland", "", "wayland-1", ""});
    QVERIFY2(text.find("Varnholt cannot reach the Wayland display wayland-1 named by "
                       "WAYLAND_DISPLAY (XDG_RUNTIME_DIR, the folder of its socket, is not set)") !=
                 std::string::npos,
             text.c_str());
}

// A compositor's socket as the real probe meets it: nobody there, a socket left behind by
// a compositor that has ended, and one that listens.
void CommandLineTest::waylandSocketsAreAskedForReal()
{
    TestDir dir;
    const std::string missing = (dir / "wayland-gone").string();
    const std::string leftBehind = (dir / "wayland-ended").string();
    const std::string listening = (dir / "wayland-1").string();
    // Returns the open descriptor, or -1 if a step failed. bind() alone puts the socket file in
    // place; only with listen() can anyone connect to it.
    const auto makeSocket = [](const std::string& path, bool listen) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed and one byte is left out of the copy, so the path always ends in
        // a zero.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool made =
            socket >= 0 &&
            ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            (!listen || ::listen(socket, 4) == 0);
        return made ? socket : -1;
    };
    // Closing a bound socket does not remove its file. What stays is a name that exists but
    // refuses connections, as after a compositor that has ended.
    const int ended = makeSocket(leftBehind, false);
    QVERIFY(ended >= 0);
    ::close(ended);
    // Kept open until the end of the test. Nobody calls accept(): the kernel completes a
    // connection while there is room in the queue, here 4, which is enough for the two times this
    // socket is asked.
    const int compositor = makeSocket(listening, true);
    QVERIFY(compositor >= 0);

    // The two failures differ in their reason: the file is there but nobody listens, or there is
    // no file at all.
    const std::string refused = std::make_error_code(std::errc::connection_refused).message();
    const std::string noFile = std::make_error_code(std::errc::no_such_file_or_directory).message();
    QCOMPARE(waylandConnectionProblem(missing),
             "nothing listens on " + missing + " (" + noFile + ")");
    QCOMPARE(waylandConnectionProblem(leftBehind),
             "nothing listens on " + leftBehind + " (" + refused + ")");
    QCOMPARE(waylandConnectionProblem(listening), std::string());
    // A socket address on Linux holds 108 bytes of path, so 200 can't fit; the problem is reported
    // instead of a shortened path being tried.
    QCOMPARE(waylandConnectionProblem(std::string(200, 'w')),
             "the path of its socket is too long: " + std::string(200, 'w'));
    // By its name in the runtime folder, as a desktop session sets it.
    QCOMPARE(displayProblem({"", "", "wayland-1", dir.path().string()}), std::string());
    const std::string text = displayProblem({"", "", "wayland-ended", dir.path().string()});
    // Searching backwards from position 0 finds the text only at the very start, so this tests how
    // the message begins; the advice after it is left open.
    QVERIFY2(text.rfind("Varnholt cannot reach the Wayland display wayland-ended named by "
                        "WAYLAND_DISPLAY (nothing listens on " +
                            leftBehind + " (" + refused + ")).\n",
                        0) == 0,
             text.c_str());
    ::close(compositor);
}

// An X display as the real probe meets it: a number no server has, a name that is none,
// and a virtual X server started here.
void CommandLineTest::x11DisplaysAreAskedForReal()
{
    // A display on this machine is written as a colon and its number, as in ":87".
    const std::string free = ":" + std::to_string(freeX11DisplayNumber());
    QCOMPARE(x11ConnectionProblem(free),
             "no X server answers there, or it does not let Varnholt in");
    // A name that can't be read as a display gets its own reason, apart from that of a server that
    // doesn't answer.
    QCOMPARE(x11ConnectionProblem("no display here"), "that is not the name of an X display");
    // The same display through the whole check, with the real probes, as DISPLAY would name it.
    const std::string text = displayProblem({"", free, "", ""});
    QVERIFY2(text.rfind("Varnholt cannot reach the X display " + free + " named by DISPLAY (", 0) ==
                 0,
             text.c_str());

    // Only the answering case needs a server; the checks above have already run when the test is
    // skipped here.
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed (scripts/install-deps installs it): no X server to answer");
    QProcess server;
    // Writes its display's number once it takes connections; stays up between them (an X
    // server resets when its last client leaves, and turns the next one away meanwhile).
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                  QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
    // Runs on every way out, a failed check included, so no server outlives the test. Waiting
    // after the request to stop lets the process end before its QProcess is destroyed.
    const auto stop = qScopeGuard([&server] {
        server.terminate();
        server.waitForFinished();
    });
    QByteArray number;
    // The number may arrive in pieces, and only the line break shows that it is complete. Each
    // wait lasts at most 20 seconds; the loop also ends when the server quits without writing.
    while (!number.endsWith('\n') && server.waitForReadyRead(20000))
        number += server.readAllStandardOutput();
    QVERIFY2(number.endsWith('\n'), server.readAllStandardError().constData());
    // The line break is cut off and the colon put in front: "99\n" becomes ":99".
    const std::string running = ":" + number.trimmed().toStdString();
    QCOMPARE(x11ConnectionProblem(running), std::string());
    QCOMPARE(displayProblem({"", running, "", ""}), std::string());
    // The Wayland display named here has no socket, but the answering X server is enough.
    QCOMPARE(displayProblem({"", running, "wayland-ended", "/nonexistent"}), std::string());
}

// Makes an application object, which the test that opens the main window needs.
QTEST_MAIN(CommandLineTest)
#include "test_command_line.moc"
