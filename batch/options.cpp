#include "batch/options.h"

#include <algorithm>
#include <set>

#include "convert/code_points.h"

namespace varnholt::batch {

namespace {

const char* const kUsageHead = "usage: varnholt-batch MODE SOURCE_DIR TARGET_DIR [options]\n"
                               "       varnholt-batch --undo\n";

const char* const kUsageTail =
    "  any mode:  --delete --overwrite --answer yes|no (default yes)\n"
    "             --dry-run   print what the run would do (old name, new name, status)\n"
    "                         and change nothing\n"
    "Every file of SOURCE_DIR is selected. A run keeps a journal in $XDG_STATE_HOME/varnholt\n"
    "(~/.local/state/varnholt), and files it replaces go to the desktop trash.\n"
    "--undo takes the last run back, from the program's window or from here: moved files\n"
    "get their old names, copies go, replaced files come back from the trash. A file\n"
    "changed since the run, or whose old name is taken, is left as it is and listed.\n"
    "Each --undo takes back the newest run with something left to take back, so undos\n"
    "go back through the last runs one by one.\n"
    "Exit status:\n"
    "  0   every file was renamed, or deliberately left alone (same name, a name problem\n"
    "      passed over, an overwrite answered no)\n"
    "  1   the run stopped early (a field check failed, or a question was answered no)\n"
    "  2   a file failed, in any mode, or a failure ended the run\n"
    "  With --dry-run: 0 when the run would meet no problem, 2 when a file would fail or\n"
    "      be asked about, 1 when the fields would stop the run.\n"
    "  64  bad usage, or a value no window field could hold (a number with a sign or\n"
    "      more digits than its field takes, more than one fill character)\n"
    "  130 interrupted (Ctrl+C, SIGINT or SIGTERM): the run stopped after the file at hand,\n"
    "      leaving no partial file, with files moved aside put back\n"
    "  66  SOURCE_DIR cannot be read\n"
    "  With --undo: 0 when the run was taken back whole, 1 when there was nothing to undo\n"
    "      (or the last run is still going on), 2 when a file was left as it is or the\n"
    "      journal is damaged, 130 when interrupted (undo again to go on).\n";

// The choices of a list as the usage and its complaints name them: "a|b|c".
std::string choicesText(const ModeField& field)
{
    std::string text;
    for (const std::string& choice : field.choices)
        text += (text.empty() ? "" : "|") + choice;
    return text;
}

// "--size N (default 0)", "--ignore", "--to lower|upper (default lower)".
std::string optionText(const ModeField& field)
{
    std::string text = "--" + field.key;
    if (field.isChoice())
        text += " " + choicesText(field);
    else if (!field.isTick())
        text += " " + field.valueName;
    if (!field.initialText.empty())
        text += " (default " + field.initialText + ")";
    return text;
}

// One mode's part of the usage: its name and what it does, then each option with its help.
std::string modeUsage(const ModeRow& row)
{
    std::string text = "  " + row.terminalName + ": " + row.caption + "\n    " + row.summary + "\n";
    for (const ModeField& field : row.fields) {
        std::string option = "    " + optionText(field);
        option.resize(std::max<std::size_t>(option.size() + 2, 32), ' ');
        text += option + field.help + "\n";
    }
    return text;
}

// What is wrong with a value the option's window field could never hold: a number that is
// not digits alone or longer than the field, more than one fill character. Empty when the
// field could hold it; an empty value then meets the mode's own checks, as in the window.
std::string valueProblem(const std::string& option, const ModeField& field,
                         const std::string& value)
{
    if (field.isChoice())
        return field.takes(value) ? std::string() : option + " takes " + choicesText(field);
    if (field.kind == ModeField::Kind::Digits) {
        const bool digitsOnly =
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digitsOnly && (field.maxLength == 0 || value.size() <= std::size_t(field.maxLength)))
            return {};
        return option + " takes a number of at most " + std::to_string(field.maxLength) +
               " digits, without a sign";
    }
    if (field.kind == ModeField::Kind::Character && splitCodePoints(value).size() > 1)
        return option + " takes one character";
    return {};
}

bool isFlag(const std::string& option)
{
    return option == "--delete" || option == "--overwrite" || option == "--dry-run";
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
    options.mode = named == catalog.end() ? nullptr : &*named;
    if (!options.mode)
        return usageError("unknown mode '" + args[0] + "'");
    options.action = Options::Action::Run;
    options.source = std::filesystem::absolute(args[1]);
    options.target = std::filesystem::absolute(args[2]);
    options.fields = options.mode->initialValues();
    std::string answer = "yes";
    for (std::size_t i = 3; i < args.size(); ++i) {
        std::string option = args[i];
        std::string value;
        bool hasValue = false;
        if (const auto equals = option.find('=');
            option.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
            hasValue = true;
        }
        const ModeField* field =
            option.rfind("--", 0) == 0 ? options.mode->field(option.substr(2)) : nullptr;
        // --ignore was once taken by every mode: one without such a tick box still takes it.
        if (isFlag(option) || (field && field->isTick()) || (!field && option == "--ignore")) {
            if (hasValue)
                return usageError(option + " takes no value");
            options.deleteSource |= option == "--delete";
            options.overwrite |= option == "--overwrite";
            options.dryRun |= option == "--dry-run";
            if (field)
                options.fields.tick(field->key, true);
            continue;
        }
        if (option != "--answer" && !field)
            return usageError("unknown option '" + option + "' for mode " + args[0]);
        if (!hasValue) {
            if (i + 1 >= args.size())
                return usageError(option + " needs a value");
            value = args[++i];
        }
        if (!field) {
            answer = value;
            continue;
        }
        if (const std::string problem = valueProblem(option, *field, value); !problem.empty())
            return usageError(problem);
        options.fields.set(field->key, value);
    }
    if (answer != "yes" && answer != "no")
        return usageError("--answer takes yes or no");
    options.answer = answer == "yes" ? Answer::Yes : Answer::No;
    return options;
}

} // namespace varnholt::batch
