/*
 * Turns the command line's arguments into an Options value and builds the usage text from the mode
 * catalog. parseOptions picks the form of the line by its first argument; presetLine and modeLine
 * take the fixed places (mode or preset, folders) and hand the rest to readLine, where a
 * LineReader fills the same Options one argument at a time. The last entry of the step list is the
 * step being read, so a mode's options go to it and --then adds the next. A problem travels up as
 * a non-empty string and ends as an Options whose action is Usage, which the caller prints;
 * nothing here prints or exits.
 */
#include "batch/options.h"

#include <algorithm>
#include <optional>
#include <set>

#include "convert/entry_path.h"
#include "convert/preset.h"

namespace varnholt::batch {

namespace {

// A folder as typed ("." , "../x", a path through a link) as the system knows it: absolute,
// with links, "." and ".." resolved, so that the run's journal names every file of the run
// the same way, and an undo from any folder finds them. A part that does not exist stays
// as written, for the run to report.
std::filesystem::path folderAsTheSystemKnowsIt(const std::string& typed)
{
    // The overloads with an error code report a failure instead of throwing, so a folder that
    // cannot be resolved does not end the program here.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(typed, error);
    std::filesystem::path known = std::filesystem::weakly_canonical(absolute, error);
    // Without the file system's answer the path is tidied as text alone: "/a/b/../c" becomes
    // "/a/c", even if b is a link to somewhere else.
    if (error)
        known = absolute.lexically_normal();
    return EntryPath::directoryText(known);
}

// The usage is in two parts because usageText puts the list of modes and each mode's options
// between them.
const char* const kUsageHead =
    "usage: varnholt-batch MODE SOURCE_DIR TARGET_DIR [options] [--then MODE [options]]...\n"
    "                      [--] [FILE...]\n"
    "       varnholt-batch --preset NAME SOURCE_DIR TARGET_DIR [run options] [--] [FILE...]\n"
    "       varnholt-batch MODE [options] [--then MODE [options]]... --save-preset NAME\n"
    "       varnholt-batch --presets\n"
    "       varnholt-batch --undo\n";

// Exit statuses listed here are those of exit_status.h, and the options are those LineReader and
// parseOptions know by name; a change there has to be made in this text too, as only the modes'
// part comes from the catalog.
const char* const kUsageTail =
    "  steps:     --then MODE  the next step: MODE with its options, which follow it,\n"
    "                         working on the names the step before gave\n"
    "  presets:   --save-preset NAME  keep the steps, and --pattern where given, as the\n"
    "                         preset NAME (one of that name is replaced); without\n"
    "                         folders that is all, with them the run follows\n"
    "             --preset NAME  run the preset's steps, and its pattern unless --pattern\n"
    "                         is given; it takes no mode options\n"
    "             --presets   list the presets, one name a line\n"
    "  run options, anywhere on the line:\n"
    "             --delete --overwrite --answer yes|no\n"
    "             --pattern GLOB  the files of SOURCE_DIR to list, as the window's search\n"
    "                         pattern takes them: \";\"-separated wildcards with * and ?,\n"
    "                         case ignored (default *.*, every file)\n"
    "             --dry-run   print what the run would do (old name, new name, status)\n"
    "                         and change nothing\n"
    "             --format table|tsv|json  how --dry-run prints the plan: a table\n"
    "                         (default), or tab-separated values or JSON for scripts;\n"
    "                         JSON gives each file its names after each step\n"
    "                         (\"steps\"), and so does TSV for several steps, a\n"
    "                         column a step\n"
    "             --verbose   print a line for each file as it is done\n"
    "Without --delete each file is copied to its new name in TARGET_DIR and the original\n"
    "stays; with --delete it is moved there (renamed in place when TARGET_DIR is\n"
    "SOURCE_DIR).\n"
    "With steps, each file's new name is its name put through the steps in order, each\n"
    "working on what the one before gave; a file moves once, to its last name, and one\n"
    "--undo takes the whole run back. --ignore is taken after any MODE.\n"
    "Presets are the window's too: one file each, NAME.json, in\n"
    "$XDG_CONFIG_HOME/varnholt/presets (~/.config/varnholt/presets). A preset that\n"
    "cannot be read or used is named with what is wrong, and nothing runs.\n"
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
    "  2   a file failed, in any mode, or a failure ended the run, or the preset of\n"
    "      --save-preset could not be written (nothing ran)\n"
    "  With --dry-run: 0 when the run would meet no problem, 2 when a file would fail or\n"
    "      be asked about, 1 when the fields would stop the run.\n"
    "  64  bad usage, or a value no window field could hold (a number with a sign or\n"
    "      more digits than its field takes, more than one fill character)\n"
    "  130 interrupted (Ctrl+C, SIGINT or SIGTERM): the run stopped after the file at hand,\n"
    "      leaving no partial file, with files moved aside put back\n"
    "  66  SOURCE_DIR cannot be read, or a FILE named is not in it, or the preset of\n"
    "      --preset cannot be read or used\n"
    "  With --undo: 0 when the run was taken back whole, 1 when there was nothing to undo\n"
    "      (or the last run is still going on, or another run holds its folder), 2 when a\n"
    "      file was left as it is or the journal is damaged, 130 when interrupted (undo\n"
    "      again to go on).\n";

// "--size N (default 0)", "--ignore", "--to lower|upper (default lower)".
std::string optionText(const ModeField& field)
{
    // A field's key is also its option's name: readOption looks the field up by the text after the
    // "--". A tick box takes no value, so nothing follows its name.
    std::string text = "--" + field.key;
    if (field.isChoice())
        text += " " + field.choiceList();
    else if (!field.isTick())
        text += " " + field.valueName;
    // A field that starts out empty shows no default, rather than an empty "(default )".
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
    // The option shares a line with its help only if two blanks still fit before the help column.
    // "--size N (default 0)" is 20 characters, 24 with the indent, and is filled up with 8 blanks
    // to 32; an option of more than 26 characters gets a line of its own.
    if (text.size() + 2 > kHelpColumn) {
        text += "\n";
        line.assign(kHelpColumn, ' ');
    } else {
        line = text;
        line.resize(kHelpColumn, ' ');
        // The option is now in the line being filled; left in the text as well, it would be
        // printed twice.
        text.clear();
    }
    std::size_t wordStart = 0;
    bool lineHasWords = false;
    while (wordStart < help.size()) {
        // The last word has no blank after it, so find gives npos and min turns that into the end
        // of the text. The next start is then past the end, which ends the loop.
        const std::size_t wordEnd = std::min(help.find(' ', wordStart), help.size());
        const std::string word = help.substr(wordStart, wordEnd - wordStart);
        // The 1 is the blank before the word: a line of 74 characters still takes a word of 5 (80
        // in all), while one of 6 starts a new line. The first word of a line is put down whatever
        // its length, so a word wider than the 48 columns of help runs over instead of leaving an
        // empty line before it.
        if (lineHasWords && line.size() + 1 + word.size() > kWidth) {
            text += line + "\n";
            line.assign(kHelpColumn, ' ');
            lineHasWords = false;
        }
        line += (lineHasWords ? " " : "") + word;
        lineHasWords = true;
        wordStart = wordEnd + 1;
    }
    // The line still being filled has not been added yet. With an empty help text it holds just
    // the option, or blanks.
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

// The run's flags, taken anywhere on the line.
bool isFlag(const std::string& option)
{
    return option == "--delete" || option == "--overwrite" || option == "--dry-run" ||
           option == "--verbose";
}

// The run's options with a value, taken anywhere on the line.
bool isRunValue(const std::string& option)
{
    return option == "--answer" || option == "--pattern" || option == "--format";
}

// For the actions that are a whole command line in themselves; the other members keep their
// defaults.
Options only(Options::Action action)
{
    Options options;
    options.action = action;
    return options;
}

// The action is left at its default, Usage, which is what marks the result as an error; whatever
// had been read of the line is not in it.
Options usageError(std::string complaint)
{
    Options options;
    options.complaint = std::move(complaint);
    return options;
}

// The name must match exactly, case included. Gives null for an unknown name, else a pointer into
// the catalog, valid as long as the catalog is and does not change.
const ModeRow* rowNamed(const std::vector<ModeRow>& catalog, const std::string& name)
{
    const auto found = std::find_if(catalog.begin(), catalog.end(),
                                    [&](const ModeRow& row) { return row.terminalName == name; });
    return found == catalog.end() ? nullptr : &*found;
}

// The step starts from the mode's initial values and its options overwrite them one by one, so an
// option not given keeps its default.
Step stepOf(const ModeRow& row)
{
    return {row.terminalName, row.initialValues(), true};
}

// Whether an argument before "--" is `option`, alone or as "option=value".
bool lineHas(const std::vector<std::string>& args, const std::string& option)
{
    for (const std::string& argument : args) {
        // What follows "--" is file names, even where one is spelled like an option.
        if (argument == "--")
            return false;
        // rfind from position 0 asks whether the argument begins with the text. The "=" is part of
        // it, so that "--then" is not found in a longer option that merely starts the same way.
        if (argument == option || argument.rfind(option + "=", 0) == 0)
            return true;
    }
    return false;
}

} // namespace

// One pass over the catalog builds both the "a | b | c" list of names and the modes' help, so the
// two have the same modes in the same order.
std::string usageText(const std::vector<ModeRow>& catalog)
{
    std::string modes;
    std::string text;
    for (const ModeRow& row : catalog) {
        modes += (modes.empty() ? "" : " | ") + row.terminalName;
        text += modeUsage(row);
    }
    // The brackets make a std::string first; the head is a plain character pointer, to which a
    // string can be added but not another such pointer.
    return kUsageHead + ("  MODE: " + modes + "\n") + text + kUsageTail;
}

namespace {

// Reads the options and file names of a line from a given argument on, one at a time: a
// mode's options go to the step of the nearest MODE or --then MODE before them, the run's
// anywhere.
class LineReader {
public:
    // With `catalog` empty, the line takes no steps (after --preset NAME).
    LineReader(const std::vector<std::string>& args, Options& options,
               const std::vector<ModeRow>& catalog)
        : m_args(args), m_options(options), m_catalog(catalog), m_manySteps(lineHas(args, "--then"))
    {
    }

    // Empty when the whole line was read, else what is wrong with it.
    std::string read(std::size_t first)
    {
        // The loop has no step of its own: m_next moves past an argument as it is taken, and
        // readOption moves it once more when it takes the next argument as a value.
        for (m_next = first; m_next < m_args.size();) {
            const std::string& argument = m_args[m_next++];
            std::string problem;
            // Options begin with two dashes, so "-x" is a file name even without "--" before it.
            // Once "--" has been seen, a second "--" is a file name as well.
            if (m_filesOnly || argument.rfind("--", 0) != 0)
                m_options.files.push_back(argument);
            else if (argument == "--")
                m_filesOnly = true;
            else
                problem = readOption(argument);
            if (!problem.empty())
                return problem;
        }
        // These checks wait for the end of the line because options may come in any order:
        // "--format tsv --dry-run" and "--dry-run --format tsv" must both pass. Where an option is
        // given twice, the last value is the one checked and used.
        if (m_answer && *m_answer != "yes" && *m_answer != "no")
            return "--answer takes yes or no";
        if (m_options.format != "table" && m_options.format != "tsv" && m_options.format != "json")
            return "--format takes table, tsv or json";
        if (m_options.format != "table" && !m_options.dryRun)
            return "--format goes with --dry-run";
        // Without --answer the option stays unset, which is different from a no.
        if (m_answer)
            m_options.answer = *m_answer == "yes" ? Answer::Yes : Answer::No;
        return {};
    }

private:
    // "--name", "--name value" or "--name=value".
    std::string readOption(std::string option)
    {
        // Unset means that no "=" was written. "--pattern=" has a value, the empty one, and so
        // does not take the next argument.
        std::optional<std::string> value;
        // The first "=" divides, so a value may hold more of them: "--pattern=a=b" gives "a=b".
        if (const auto equals = option.find('='); equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
        }
        // Only a --preset line has no steps here, since modeLine adds the first one before
        // reading. The test must come before currentRow, which needs a step, and it is also what
        // refuses --then and --save-preset on such a line.
        if (m_options.steps.empty() && !isFlag(option) && !isRunValue(option))
            return "--preset NAME takes only the run's options, not '" + option + "'";
        // The run's own options are tested first, so a mode field with the same key would not be
        // reached from the command line. substr(2) drops the "--".
        const ModeField* field =
            isFlag(option) || isRunValue(option) ? nullptr : currentRow().field(option.substr(2));
        // --ignore was once taken by every mode: one without such a tick box still takes it.
        if (isFlag(option) || (field && field->isTick()) || (!field && option == "--ignore")) {
            if (value)
                return option + " takes no value";
            // For an --ignore that the mode has no tick box for, the field is null and nothing is
            // set: the option is accepted without effect.
            setFlag(option, field);
            return {};
        }
        // Whatever gets past this test is a run option with a value, --then, --save-preset or a
        // value field of the current mode. The last branches below rely on that when they use the
        // field without testing it for null.
        if (!isRunValue(option) && !field && option != "--then" && option != "--save-preset")
            return noSuchOption(option);
        if (!value) {
            if (m_next >= m_args.size())
                return option == "--then" ? "--then needs a MODE" : option + " needs a value";
            // The next argument is the value as it stands, even if it begins with "--". Moving
            // m_next past it keeps read() from taking it for a file or an option.
            value = m_args[m_next++];
        }
        if (option == "--then")
            return startStep(*value);
        // A field's value is put to the field's own check before it is stored, so a step never
        // receives one its field refuses; the refusal is worded to follow the option's name.
        if (option == "--save-preset")
            m_options.savePreset = *value;
        else if (option == "--answer")
            m_answer = *value;
        else if (option == "--pattern") {
            // The flag is needed besides the text: a typed "*.*" equals the default, yet must
            // still win over a preset's pattern.
            m_options.pattern = *value;
            m_options.patternGiven = true;
        } else if (option == "--format")
            m_options.format = *value;
        else if (std::string refusal = field->refusal(*value); !refusal.empty())
            return option + " " + refusal;
        else
            m_options.steps.back().values.set(field->key, *value);
        return {};
    }

    // Once the step is added, the mode options that follow belong to it and those read before stay
    // with the earlier steps. An unknown mode adds nothing.
    std::string startStep(const std::string& mode)
    {
        const ModeRow* row = rowNamed(m_catalog, mode);
        if (!row)
            return "unknown mode '" + mode + "' after --then";
        m_options.steps.push_back(stepOf(*row));
        return {};
    }

    // Needs at least one step. The lookup cannot fail, as the steps are made by stepOf from rows
    // of this same catalog.
    const ModeRow& currentRow() const { return *rowNamed(m_catalog, m_options.steps.back().mode); }

    // A line of one mode says so as it always did; a line of steps names the step.
    std::string noSuchOption(const std::string& option) const
    {
        // The step being read is the last one, so the size of the list is its number, counted from
        // 1. With "a --x --then b", where a has no x, the message says step 1, although the --then
        // has not been read yet.
        const std::string& mode = m_options.steps.back().mode;
        if (!m_manySteps)
            return "unknown option '" + option + "' for mode " + mode;
        return "Step " + std::to_string(m_options.steps.size()) + " (" + mode + ") has no option " +
               option + ".";
    }

    // Each line only ever turns a flag on, so an option given twice does no harm and one flag does
    // not clear another. For a mode's tick box none of the four names match, and only the tick is
    // set.
    void setFlag(const std::string& option, const ModeField* tick)
    {
        m_options.deleteSource |= option == "--delete";
        m_options.overwrite |= option == "--overwrite";
        m_options.dryRun |= option == "--dry-run";
        m_options.verbose |= option == "--verbose";
        if (tick)
            m_options.steps.back().values.tick(tick->key, true);
    }

    // The arguments, the options and the catalog are held by reference and must outlive the
    // reader; readLine uses it as a temporary within one statement.
    const std::vector<std::string>& m_args;
    Options& m_options;
    const std::vector<ModeRow>& m_catalog;
    // Found out before reading begins, because an error in the first step is reported before its
    // --then would be reached.
    const bool m_manySteps;
    // The first argument not yet taken.
    std::size_t m_next = 0;
    bool m_filesOnly = false;
    // Kept as typed until the whole line is read, then checked and turned into an Answer.
    std::optional<std::string> m_answer;
};

// A FILE must be a bare name, so that joined to SOURCE_DIR it stays an entry of that folder:
// "a/b", ".", ".." and the empty name are refused. Whether the file exists is not asked here.
// Gives the first problem found, or an empty string.
std::string fileNameProblem(const std::vector<std::string>& files)
{
    for (const std::string& file : files) {
        if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..")
            return "'" + file + "' is no name of a file in SOURCE_DIR";
    }
    return {};
}

// Reads the line from `first` on; a usage error for what is wrong with it.
Options readLine(const std::vector<std::string>& args, std::size_t first, Options options,
                 const std::vector<ModeRow>& catalog)
{
    // The reader writes into this function's own copy of the options, which is dropped if anything
    // is wrong.
    if (std::string problem = LineReader(args, options, catalog).read(first); !problem.empty())
        return usageError(std::move(problem));
    if (std::string problem = fileNameProblem(options.files); !problem.empty())
        return usageError(std::move(problem));
    // Checked only now, since --save-preset may stand anywhere among the options. On a line with
    // folders this still comes before the run, which would save the preset first.
    if (!options.savePreset.empty()) {
        if (std::string problem = presetNameProblem(options.savePreset); !problem.empty())
            return usageError(std::move(problem));
    }
    return options;
}

// --preset NAME SOURCE_DIR TARGET_DIR [run options] [FILE...]
Options presetLine(const std::vector<std::string>& args)
{
    // The four are "--preset" itself, the name and the two folders, whose places are fixed: an
    // option cannot come between them.
    if (args.size() < 4)
        return usageError("--preset NAME, SOURCE_DIR and TARGET_DIR are required");
    if (std::string problem = presetNameProblem(args[1]); !problem.empty())
        return usageError(std::move(problem));
    Options options;
    options.action = Options::Action::Run;
    options.preset = args[1];
    options.source = folderAsTheSystemKnowsIt(args[2]);
    options.target = folderAsTheSystemKnowsIt(args[3]);
    // Static because the reader keeps a reference to the catalog. The steps stay empty as well;
    // they are read from the preset when the run starts.
    static const std::vector<ModeRow> kNoModes;
    return readLine(args, 4, std::move(options), kNoModes);
}

// MODE SOURCE_DIR TARGET_DIR [options] [--then MODE [options]]... [FILE...], or without the
// folders, where it saves a preset and does nothing else:
// MODE [options] [--then MODE [options]]... --save-preset NAME
Options modeLine(const std::vector<std::string>& args, const std::vector<ModeRow>& catalog)
{
    // An option right after MODE means that no folders were given there. "MODE --size 3
    // --save-preset x" only saves, while "MODE in out --save-preset x" saves and then runs.
    const bool onlySaves =
        args.size() >= 2 && args[1].rfind("--", 0) == 0 && lineHas(args, "--save-preset");
    if (args.size() < 3 && !onlySaves)
        return usageError("MODE, SOURCE_DIR and TARGET_DIR are required");
    const ModeRow* row = rowNamed(catalog, args[0]);
    if (!row)
        return usageError("unknown mode '" + args[0] + "'");
    Options options;
    options.steps.push_back(stepOf(*row));
    if (onlySaves) {
        options.action = Options::Action::SavePreset;
        options = readLine(args, 1, std::move(options), catalog);
        // A usage error from readLine has the action Usage and is handed on with its own
        // complaint. File names make no sense without a folder, so in "MODE --size 3 in out
        // --save-preset x" they are taken for misplaced folders, and the message names the first,
        // "in".
        if (options.action == Options::Action::SavePreset && !options.files.empty())
            return usageError("SOURCE_DIR and TARGET_DIR come right after MODE, not after its "
                              "options ('" +
                              options.files.front() + "')");
        return options;
    }
    options.action = Options::Action::Run;
    options.source = folderAsTheSystemKnowsIt(args[1]);
    options.target = folderAsTheSystemKnowsIt(args[2]);
    return readLine(args, 3, std::move(options), catalog);
}

} // namespace

// The single-word forms count only when they are the whole line; with more after them, the word is
// read as a MODE and ends in a usage error. An empty line goes to modeLine too, whose count of
// arguments refuses it before the first one is looked at.
Options parseOptions(const std::vector<std::string>& args, const std::vector<ModeRow>& catalog)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        return only(Options::Action::Help);
    if (args.size() == 1 && args[0] == "--undo")
        return only(Options::Action::Undo);
    if (args.size() == 1 && args[0] == "--presets")
        return only(Options::Action::ListPresets);
    if (!args.empty() && args[0] == "--preset")
        return presetLine(args);
    return modeLine(args, catalog);
}

} // namespace varnholt::batch
