// Varnholt: gives many files new names in one go.
#include <csignal>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include <QApplication>

#include "app/command_line.h"
#include "app/display_check.h"
#include "app/frm_main.h"
#include "help/help_windows.h"
#include "help/shared_gl_context.h"
#include "widgets/message_box_prompter.h"

namespace {

std::vector<std::string> argumentsAfterName(int argc, char* argv[])
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

// On the terminal, and in a box too when there is no terminal (started from a menu or a
// file manager), where the user would otherwise see nothing happen.
void reportStartProblem(const std::string& text)
{
    std::cerr << "varnholt: " << text << '\n';
    if (!isatty(STDERR_FILENO))
        varnholt::MessageBoxPrompter().show(text, varnholt::MessageStyle::Stop);
}

} // namespace

int main(int argc, char* argv[])
{
    using varnholt::CommandLine;
    // A write past the file-size limit then fails with "File too large" like any other
    // write, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    // Usage and version need no display, so they are answered before the window system
    // is reached.
    const CommandLine asked = varnholt::parseCommandLine(argumentsAfterName(argc, argv));
    if (asked.action == CommandLine::Action::ShowHelp ||
        asked.action == CommandLine::Action::ShowVersion) {
        QCoreApplication core(argc, argv);
        const QString text = asked.action == CommandLine::Action::ShowHelp
                                 ? varnholt::usageText(varnholt::programDirectory())
                                 : varnholt::versionText();
        std::cout << text.toStdString();
        return 0;
    }

    // Without a display, or with one that does not answer, the toolkit would abort with an
    // error of its own and a core dump.
    if (const std::string problem = varnholt::displayProblem(
            varnholt::DisplayEnvironment::ofProcess(argumentsAfterName(argc, argv)));
        !problem.empty()) {
        std::cerr << "varnholt: " << problem << '\n';
        return varnholt::kExitNoDisplay;
    }

    // The help browser's web view needs contexts that share before the application object
    // exists; the shared one is made when help is first opened.
    varnholt::deferSharedOpenGLContext();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnholt"));
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VARNHOLT_APP_ID));
    // The toolkit has taken its own options (-platform, -style, ...) out of argv by now.
    const CommandLine line = varnholt::parseCommandLine(argumentsAfterName(argc, argv));
    if (line.action == CommandLine::Action::Refuse) {
        reportStartProblem(line.problem + "\nTry 'varnholt --help'.");
        return varnholt::kExitUsage;
    }
    if (!line.directory.empty()) {
        const std::string problem = varnholt::enterStartDirectory(line.directory);
        if (!problem.empty()) {
            reportStartProblem("The folder cannot be opened: " + problem);
            return varnholt::kExitNoDirectory;
        }
    }
    varnholt::FrmMain window;
    window.show();
    return QApplication::exec();
}
