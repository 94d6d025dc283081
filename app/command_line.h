// What the command line asks for: the window, on a directory when one is given, or the
// usage or the version printed without a window.
#pragma once

#include <string>
#include <vector>

#include <QString>

namespace varnholt {

// Exit codes of a refused command line, the same as varnholt-batch's.
constexpr int kExitUsage = 64;
constexpr int kExitNoDirectory = 66;
// Without a display that answers, the window cannot open.
constexpr int kExitNoDisplay = 1;

struct CommandLine {
    enum class Action { OpenWindow, ShowHelp, ShowVersion, Refuse };
    Action action = Action::OpenWindow;
    // The folder both panes open on; empty for the current directory. Kept as the bytes
    // the system gave, since a folder's name need not be valid UTF-8.
    std::string directory;
    // Why the command line is refused.
    std::string problem;
};

// The arguments after the program's name. --help and --version win over anything else
// before "--", so they answer even beside a mistake.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints; it names the folder the help pages are read from.
QString usageText(const QString& helpDirectory);
QString versionText();

// Makes the directory the process's current one, which both panes open on. Returns why
// that cannot be done, or an empty text; the current directory is then unchanged.
std::string enterStartDirectory(const std::string& directory);

} // namespace varnholt
