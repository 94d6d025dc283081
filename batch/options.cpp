#include "batch/options.h"

#include <algorithm>
#include <optional>
#include <set>

#include "convert/entry_path.h"

namespace varnholt::batch {

namespace {

// A folder as typed ("." , "../x", a path through a link) as the system knows it: absolute,
// with links, "." and ".." resolved, so that the run's journal names every file of the run
// the same way, and an undo from any folder finds them. A part that does not exist stays
// as written, for the run to report.
std::filesystem::path folderAsTheSystemKnowsIt(const std::string& typed)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(typed, error);
    std::filesystem::path known = std::filesystem::weakly_canonical(absolute, error);
    if (error)
        known = absolute.lexically_normal();
    return EntryPath::directoryText(known);
}

const char* const kUsageHead =
    "usage: varnholt-batch MODE SOURCE_DIR TARGET_DIR [options] [--] [FILE...]\n"
    "       varnholt-batch --undo\n";

const char* const kUsageTail =
    "  any mode:  --delete --overwrite --answer yes|no\n"
    "             --pattern GLOB  the files of SOURCE_DIR to list, as the window's search\n"
    "                         pattern takes them: \";\"-separated wildcards with * and ?,\n"
    "                         case ignored (default *.*, every file)\n"
    "             --dry-run   print what the run would do (old name, new name, status)\n"
    "                         and change nothing\n"
    "             --format table|tsv|json  how --dry-run prints the plan: a table\n"
    "                         (default), or tab-separated values or JSON for scripts\n"
    "             --verbose   print a line for each file as it is done\n"
    "Without --delete each file is copied to its new name in TARGET_DIR and the original\n"
    "stays; with --delete it is moved there (renamed in place when TARGET_DIR is\n"
    "SOURCE_DIR).\n"
    "A run ends with a line that counts the files copied (renamed, with --delete),\n"
    "unchanged and failed and the questions asked. Messages go to standard error. A\n"
    "question is answered by --answer, or else typed on the terminal: yes, no, all (yes to\n"
    "every such question) or none (no to every such question, going on with the next\n"
    "file). Without a terminal and without --answer, a run whose plan would ask anything\n"
    "(--overwrite answers the overwrite question) changes nothing: it lists the questions\n"
    "and exits with 1.\n"
    "The FILEs named (names in SOURCE_DIR), or else every file the pattern lists, are\n"
    "taken in the order the window lists them. A run keeps a journal in\n"
    "$XDG_STATE_HOME/varnholt (~/.local/state/varnholt), and files it replaces go to the\n"
    "desktop trash.\n"
    "--undo takes the last run back, from the program's window or from here: moved files\n"
    "get their old names, copies go, replaced files come back from the trash. A file\n"
    "changed since the run, or whose old name is taken, is left as it is and listed.\n"
    "Each --undo takes back the newest run with something left to take back, so undos\n"
    "go back through the last runs one by one.\n"
    "Exit status:\n"
    "  0   every file was renamed (or copied), or deliberately left alone (same name, a\n"
    "      name problem passed over, an overwrite answered no)\n"
    "  1   the run stopped early (a field check failed, or a question was answered no),\n"
    "      or it would ask and there is no one to answer, or another run holds one of its\n"
    "      folders (it changed nothing)\n"
    "  2   a file failed, in any mode, or a failure ended the run\n"
    "  With --dry-run: 0 when the run would meet no problem, 2 when a file would fail or\n"
    "      be asked about, 1 when the fields would stop the run.\n"
    "  64  bad usage, or a value no window field could hold (a number with a sign or\n"
    "      more digits than its field takes, more than one fill character)\n"
    "  130 interrupted (Ctrl+C, SIGINT or SIGTERM): the run stopped after the file at hand,\n"
    "      leaving no partial file, with files moved aside put back\n"
    "  66  SOURCE_DIR cannot be read, or a FILE named is not in it\n"
    "  With --undo: 0 when the run was taken back whole, 1 when there was nothing to undo\n"
    "      (or the last run is still going on, or another run holds its folder), 2 when a\n"
    "      file was left as it is or the journal is damaged, 130 when interrupted (undo\n"
    "      again to go on).\n";

// "--size N (default 0)", "--ignore", "--to lower|upper (default lower)".
std::string optionText(const ModeField& field)
{
    std::string text = "--" + field.key;
    if (field.isChoice())
        text += " " + field.choiceList();
    else if (!field.isTick())
        text += " " + field.valueName;
    if (!field.initialText.empty())
        text += " (default " + field.initialText + ")";
    return text;
}

// An option of a mode and its help, which begins in the help column and is wrapped to the
// terminal's usual width; an option too long for its column has its help on the lines below.
std::string optionUsage(const std::string& option, const std::string& help)
{
    constexpr std::size_t kHelpColumn = 32;
    constexpr std::size_t kWidth = 80;
    std::string text = "    " + option;
    std::string line;
    if (text.size() + 2 > kHelpColumn) {
        text += "\n";
        line.assign(kHelpColumn, ' ');
    } else {
        line = text;
        line.resize(kHelpColumn, ' ');
        text.clear();
    }
    std::size_t wordStart = 0;
    bool lineHasWords = false;
    while (wordStart < help.size()) {
        const std::size_t wordEnd = std::min(help.find(' ', wordStart), help.size());
        const std::string word = help.substr(wordStart, wordEnd - wordStart);
        if (lineHasWords && line.size() + 1 + word.size() > kWidth) {
            text += line + "\n";
            line.assign(kHelpColumn, ' ');
            lineHasWords = false;
        }
        line += (lineHasWords ? " " : "") + word;
        lineHasWords = true;
        wordStart = wordEnd + 1;
    }
    return text + line + "\n";
}

// One mode's part of the usage: its name and what it does, then each option with its help.
std::string modeUsage(const ModeRow& row)
{
    std::string text = "  " + row.terminalName + ": " + row.caption + "\n    " + row.summary + "\n";
    for (const ModeField& field : row.fields)
        text += optionUsage(optionText(field), field.help);
    return text;
}

bool isFlag(const std::string& option)
{
    return option == "--delete" || option == "--overwrite" || option == "--dry-run" ||
           option == "--verbose";
}

Options only(Options::Action action)
{
    Options options;
    options.action = action;
    return options;
}

Options usageError(std::string complaint)
{
    Options options;
    options.complaint = std::move(complaint);
    return options;
}

} // namespace

std::string usageText(const std::vector<ModeRow>& catalog)
{
    std::string modes;
    std::string text;
    for (const ModeRow& row : catalog) {
        modes += (modes.empty() ? "" : " | ") + row.terminalName;
        text += modeUsage(row);
    }
    return kUsageHead + ("  MODE: " + modes + "\n") + text + kUsageTail;
}

namespace {

// Reads the options and file names after MODE SOURCE_DIR TARGET_DIR, one at a time.
class RunLineReader {
public:
    RunLineReader(const std::vector<std::string>& args, Options& options)
        : m_args(args), m_options(options)
    {
    }

    // Empty when the whole line was read, else what is wrong with it.
    std::string read()
    {
        for (m_next = 3; m_next < m_args.size();) {
            const std::string& argument = m_args[m_next++];
            std::string problem;
            if (m_filesOnly || argument.rfind("--", 0) != 0)
                m_options.files.push_back(argument);
            else if (argument == "--")
                m_filesOnly = true;
            else
                problem = readOption(argument);
            if (!problem.empty())
                return problem;
        }
        if (m_answer && *m_answer != "yes" && *m_answer != "no")
            return "--answer takes yes or no";
        if (m_options.format != "table" && m_options.format != "tsv" && m_options.format != "json")
            return "--format takes table, tsv or json";
        if (m_options.format != "table" && !m_options.dryRun)
            return "--format goes with --dry-run";
        if (m_answer)
            m_options.answer = *m_answer == "yes" ? Answer::Yes : Answer::No;
        return {};
    }

private:
    // "--name", "--name value" or "--name=value".
    std::string readOption(std::string option)
    {
        std::optional<std::string> value;
        if (const auto equals = option.find('='); equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
        }
        const ModeField* field = m_options.mode->field(option.substr(2));
        // --ignore was once taken by every mode: one without such a tick box still takes it.
        if (isFlag(option) || (field && field->isTick()) || (!field && option == "--ignore")) {
            if (value)
                return option + " takes no value";
            setFlag(option, field);
            return {};
        }
        if (option != "--answer" && option != "--pattern" && option != "--format" && !field)
            return "unknown option '" + option + "' for mode " + m_args[0];
        if (!value) {
            if (m_next >= m_args.size())
                return option + " needs a value";
            value = m_args[m_next++];
        }
        if (option == "--answer")
            m_answer = *value;
        else if (option == "--pattern")
            m_options.pattern = *value;
        else if (option == "--format")
            m_options.format = *value;
        else if (std::string refusal = field->refusal(*value); !refusal.empty())
            return option + " " + refusal;
        else
            m_options.fields.set(field->key, *value);
        return {};
    }

    void setFlag(const std::string& option, const ModeField* tick)
    {
        m_options.deleteSource |= option == "--delete";
        m_options.overwrite |= option == "--overwrite";
        m_options.dryRun |= option == "--dry-run";
        m_options.verbose |= option == "--verbose";
        if (tick)
            m_options.fields.tick(tick->key, true);
    }

    const std::vector<std::string>& m_args;
    Options& m_options;
    std::size_t m_next = 3;
    bool m_filesOnly = false;
    std::optional<std::string> m_answer;
};

} // namespace

Options parseOptions(const std::vector<std::string>& args, const std::vector<ModeRow>& catalog)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        return only(Options::Action::Help);
    if (args.size() == 1 && args[0] == "--undo")
        return only(Options::Action::Undo);
    if (args.size() < 3)
        return usageError("MODE, SOURCE_DIR and TARGET_DIR are required");
    Options options;
    const auto named = std::find_if(catalog.begin(), catalog.end(), [&](const ModeRow& row) {
        return row.terminalName == args[0];
    });
    if (named == catalog.end())
        return usageError("unknown mode '" + args[0] + "'");
    options.mode = &*named;
    options.action = Options::Action::Run;
    options.source = folderAsTheSystemKnowsIt(args[1]);
    options.target = folderAsTheSystemKnowsIt(args[2]);
    options.fields = options.mode->initialValues();
    if (const std::string problem = RunLineReader(args, options).read(); !problem.empty())
        return usageError(problem);
    for (const std::string& file : options.files) {
        if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..")
            return usageError("'" + file + "' is no name of a file in SOURCE_DIR");
    }
    return options;
}

} // namespace varnholt::batch
