/*
 * Turns the arguments into one decision and supplies the texts and the directory change that the
 * decision may need. Parsing touches nothing outside its result; whether the directory exists is
 * found out only when enterStartDirectory is called with it. Problems are returned as text rather
 * than thrown.
 */
#include "app/command_line.h"

#include <filesystem>
#include <system_error>

namespace varnholt {

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    std::vector<std::string> directories;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // A lone "-" and an empty argument count as directory names, and after "--" so does
        // everything, so "-- -h" opens a folder called "-h".
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            directories.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            return {CommandLine::Action::ShowHelp, {}, {}};
        } else if (argument == "--version") {
            return {CommandLine::Action::ShowVersion, {}, {}};
        } else if (line.problem.empty()) {
            // Only the first unknown option is kept, and the loop goes on, so that "--foo --help"
            // still shows the help.
            line.action = CommandLine::Action::Refuse;
            line.problem = "unknown option '" + argument + "'";
        }
    }
    if (line.action == CommandLine::Action::Refuse)
        return line;
    // An unknown option was returned before this point, so it is reported in preference to a
    // surplus directory.
    if (directories.size() > 1)
        return {CommandLine::Action::Refuse, {}, "only one directory can be opened"};
    if (directories.size() == 1) {
        // Refused because an empty directory in the result means the current one, which an
        // explicit empty argument did not ask for.
        if (directories[0].empty())
            return {CommandLine::Action::Refuse, {}, "the directory name is empty"};
        line.directory = directories[0];
    }
    return line;
}

QString usageText(const QString& helpDirectory)
{
    return QStringLiteral("Usage: varnholt [DIRECTORY]\n"
                          "Gives many files new names in one go.\n"
                          "\n"
                          "Both the source and the target pane open on DIRECTORY, or on the\n"
                          "current directory when none is given.\n"
                          "\n"
                          "  -h, --help     print this text and exit\n"
                          "      --version  print the version and exit\n"
                          "\n"
                          "Help pages: %1\n")
        .arg(helpDirectory);
}

QString versionText()
{
    return QStringLiteral("varnholt " VARNHOLT_VERSION "\n");
}

std::string enterStartDirectory(const std::string& directory)
{
    const std::filesystem::path path(directory);
    std::error_code error;
    // Listing it proves it is a directory that can be read, not only entered.
    std::filesystem::directory_iterator listing(path, error);
    // The directory is entered only after the listing worked, and both steps report through the
    // same error, so one test afterwards covers either failure.
    if (!error)
        std::filesystem::current_path(path, error);
    if (error)
        return directory + ": " + error.message();
    return {};
}

} // namespace varnholt
