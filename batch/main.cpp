// varnholt-batch: one run of a naming mode over every file of a directory, without a
// window, for measuring runs on large directories and for scripted checks. The messages a
// run would show are printed one per line; yes/no questions get the --answer.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>

#include "convert/batch_run.h"
#include "convert/messages.h"
#include "convert/naming_modes.h"
#include "convert/run_plan.h"
#include "names/directory_reader.h"
#include "names/in_order.h"
#include "names/natural_order.h"
#include "system/run_services.h"
#include "system/run_undo.h"
#include "system/source_listing.h"

namespace {

using namespace varnholt;

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void interrupt(int)
{
    g_interrupted = 1;
}

constexpr int kExitStopped = 1;
constexpr int kExitFailure = 2;
constexpr int kExitUsage = 64;
constexpr int kExitInterrupted = 130;
constexpr int kExitNoInput = 66;

const char* const kUsage =
    "usage: varnholt-batch MODE SOURCE_DIR TARGET_DIR [options]\n"
    "       varnholt-batch --undo\n"
    "  MODE: prefix | fill-add | fill-sub | sequence\n"
    "  prefix:    --size N (default 0) --replacement TEXT\n"
    "  fill-add:  --length N (default 2) --fill CHAR\n"
    "  fill-sub:  --fill CHAR\n"
    "  sequence:  --prefix TEXT --start N --suffix TEXT\n"
    "  any mode:  --delete --overwrite --ignore --answer yes|no (default yes)\n"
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
    "  64  bad usage\n"
    "  130 interrupted (Ctrl+C, SIGINT or SIGTERM): the run stopped after the file at hand,\n"
    "      leaving no partial file, with files moved aside put back\n"
    "  66  SOURCE_DIR cannot be read\n"
    "  With --undo: 0 when the run was taken back whole, 1 when there was nothing to undo\n"
    "      (or the last run is still going on), 2 when a file was left as it is or the\n"
    "      journal is damaged, 130 when interrupted (undo again to go on).\n";

// A terminal shows no cursor, label, focus or totals: of a window's feedback it has only
// Ctrl+C (or SIGTERM) for Cancel.
class TerminalHost : public RunHost {
public:
    bool cancelRequested() override { return g_interrupted != 0; }
};

// The source folder as the window would list it: names in natural order. What the read
// told of each file goes to the file services, so that the run need not read the folder
// again.
struct SourceRead {
    std::vector<std::string> names;
    SourceListing listing;
};

SourceRead readSource(const std::filesystem::path& folder)
{
    FileEntries read = readFileEntries(folder);
    const std::vector<std::size_t> order = naturalOrder(read.names);
    putInOrder(read.names, order);
    putInOrder(read.entries, order);
    SourceRead source;
    std::size_t nameBytes = 0;
    for (const std::string& name : read.names)
        nameBytes += name.size();
    source.listing.reserve(read.names.size(), nameBytes);
    for (std::size_t i = 0; i < read.names.size(); ++i) {
        const FileEntry& told = read.entries[i];
        if (told.kind != FileEntry::Kind::Unknown)
            source.listing.add(read.names[i], told.inode, told.kind == FileEntry::Kind::Link);
    }
    source.names = std::move(read.names);
    return source;
}

// The text with each of its line breaks (CR, LF or CR LF) written as `separator`.
std::string withBreaks(const std::string& text, const char* separator = "\n")
{
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines += separator;
        } else {
            lines += text[i];
        }
    }
    return lines;
}

// A message's text on one line, its line breaks shown as " | ".
std::string oneLine(const std::string& text)
{
    return withBreaks(text, " | ");
}

// Prints each message on one line: the title, the text with its line breaks shown as
// " | ", and the answer given.
class PrintingPrompter : public Prompter {
public:
    explicit PrintingPrompter(Answer answer) : m_answer(answer) {}

    Answer show(const std::string& text, MessageStyle style, const std::string& title) override
    {
        std::string line =
            (title.empty() ? std::string(kProgramTitle) : title) + ": " + oneLine(text);
        const bool yesNo =
            style == MessageStyle::Question || style == MessageStyle::ExclamationYesNo;
        const Answer answer = yesNo ? m_answer : Answer::Ok;
        line += answer == Answer::Yes ? " [Yes]" : answer == Answer::No ? " [No]" : " [OK]";
        std::cout << line << '\n';
        return answer;
    }

private:
    Answer m_answer;
};

// A name as one line of the table, whatever it holds: a backslash and every control
// character are written as escapes (\\, \n, \t, \r, \xHH); all other bytes go out as
// they are.
std::string oneLineName(const std::string& name)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string line;
    line.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\t')
            line += "\\t";
        else if (c == '\r')
            line += "\\r";
        else if (byte < 0x20 || byte == 0x7F)
            line += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
        else
            line += c;
    }
    return line;
}

// The plan as a table, one entry a line, columns padded to the longest name, then the
// summary; nothing on disk changes.
int printPlan(NamingMode& mode, const RunRequest& request, RunServices& runs)
{
    const RunPlan plan = runs.plan(mode, request);
    if (!plan.fieldProblem.empty()) {
        std::cout << plan.fieldProblem << '\n';
        return kExitStopped;
    }
    std::vector<std::pair<std::string, std::string>> names;
    names.reserve(plan.rows.size());
    std::size_t oldWidth = 8;
    std::size_t newWidth = 8;
    for (const auto& row : plan.rows) {
        names.emplace_back(oneLineName(row.oldName), oneLineName(row.newName));
        oldWidth = std::max(oldWidth, names.back().first.size());
        newWidth = std::max(newWidth, names.back().second.size());
    }
    const auto padded = [](const std::string& text, std::size_t width) {
        return text + std::string(width - text.size() + 2, ' ');
    };
    std::cout << padded("OLD NAME", oldWidth) << padded("NEW NAME", newWidth) << "STATUS\n";
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const PlanRow& row = plan.rows[i];
        std::cout << padded(names[i].first, oldWidth) << padded(names[i].second, newWidth)
                  << statusText(row.status);
        if (!row.detail.empty())
            std::cout << ": " << oneLineName(oneLine(row.detail));
        std::cout << '\n';
    }
    std::cout << plan.summary() << '\n';
    return plan.hasProblems() ? kExitFailure : 0;
}

// The undo's own message names only the first few skipped files, as a window shows them:
// the driver prints its own report with all of them instead.
class SilentPrompter : public Prompter {
public:
    Answer show(const std::string&, MessageStyle, const std::string&) override
    {
        return Answer::Ok;
    }
};

int undo()
{
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    RunServices runs;
    TerminalHost host;
    SilentPrompter silent;
    UndoOptions options;
    options.ask = false;
    const UndoResult result = runs.undo(host, silent, options);
    const std::string report = withBreaks(undoReport(result, result.skipped.size()));
    switch (result.kind) {
    case UndoResult::Kind::NothingToUndo:
    case UndoResult::Kind::Declined:
    case UndoResult::Kind::StillRunning:
        std::cerr << "varnholt-batch: " << report << '\n';
        return kExitStopped;
    case UndoResult::Kind::Damaged:
        std::cerr << "varnholt-batch: " << report << '\n';
        return kExitFailure;
    case UndoResult::Kind::Undone:
        break;
    }
    // Nothing asked first: the report names the run it took back.
    std::cout << messages::undoRunLine(runTime(result.started),
                                       runFolders(result.source, result.target))
              << '\n'
              << report << '\n';
    if (result.cancelled)
        return kExitInterrupted;
    return result.skipped.empty() ? 0 : kExitFailure;
}

// A run over a large folder builds and drops several lists of its files, each megabytes
// long. Left to itself, malloc hands each back to the system and takes fresh pages for
// the next, and every fresh page costs a fault; kept in the heap, they serve again.
void keepFreedMemory()
{
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// The heap's first megabytes are taken in huge pages where the system allows them: a list
// of 100,000 names fills ten megabytes of small allocations, which would otherwise fault
// in one 4 KiB page at a time. The room is reserved and given back to the heap at once,
// so only what the run writes to is ever backed by memory.
void growHeapInHugePages()
{
    constexpr std::size_t kRoom = std::size_t{24} << 20;
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    void* room = std::malloc(kRoom);
    if (!room)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + kRoom) & ~(kHugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    std::free(room);
}

int usage(const std::string& complaint)
{
    std::cerr << "varnholt-batch: " << complaint << '\n' << kUsage;
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();
    growHeapInHugePages();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (args.size() == 1 && args[0] == "--undo")
        return undo();
    if (args.size() < 3)
        return usage("MODE, SOURCE_DIR and TARGET_DIR are required");

    const std::string modeName = args[0];
    const std::map<std::string, std::set<std::string>> modeOptions{
        {"prefix", {"--size", "--replacement"}},
        {"fill-add", {"--length", "--fill"}},
        {"fill-sub", {"--fill"}},
        {"sequence", {"--prefix", "--start", "--suffix"}},
    };
    const auto own = modeOptions.find(modeName);
    if (own == modeOptions.end())
        return usage("unknown mode '" + modeName + "'");

    std::map<std::string, std::string> values{
        {"--size", "0"}, {"--length", "2"}, {"--answer", "yes"}};
    std::set<std::string> flags;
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
        if (option == "--delete" || option == "--overwrite" || option == "--ignore" ||
            option == "--dry-run") {
            if (hasValue)
                return usage(option + " takes no value");
            flags.insert(option);
            continue;
        }
        if (option != "--answer" && own->second.count(option) == 0)
            return usage("unknown option '" + option + "' for mode " + modeName);
        if (!hasValue) {
            if (i + 1 >= args.size())
                return usage(option + " needs a value");
            value = args[++i];
        }
        values[option] = value;
    }
    Answer answer = Answer::Yes;
    if (values["--answer"] == "no")
        answer = Answer::No;
    else if (values["--answer"] != "yes")
        return usage("--answer takes yes or no");

    const bool ignore = flags.count("--ignore") > 0;
    std::unique_ptr<NamingMode> mode;
    if (modeName == "prefix")
        mode = makeFixedLengthPrefix(values["--size"], values["--replacement"], ignore);
    else if (modeName == "fill-add")
        mode = makeCharacterFillAddition(values["--length"], values["--fill"], ignore);
    else if (modeName == "fill-sub")
        mode = makeCharacterFillSubtraction(values["--fill"]);
    else
        mode = makeSequentialNumbering(values["--prefix"], values["--start"], values["--suffix"]);

    RunRequest request;
    request.sourceDirectory = std::filesystem::absolute(args[1]);
    request.targetDirectory = std::filesystem::absolute(args[2]);
    request.deleteSource = flags.count("--delete") > 0;
    request.overwrite = flags.count("--overwrite") > 0;
    SourceRead source;
    try {
        source = readSource(request.sourceDirectory);
    } catch (const std::exception& failure) {
        std::cerr << "varnholt-batch: " << describeFailure(failure) << '\n';
        return kExitNoInput;
    }
    request.selectAll(std::move(source.names));
    RunServices runs;
    if (flags.count("--dry-run") > 0)
        return printPlan(*mode, request, runs);

    // Ctrl+C ends the run between files (or between the chunks of a long copy), so that
    // nothing is left half done.
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    runs.useSourceListing(std::move(source.listing));
    TerminalHost host;
    PrintingPrompter prompter(answer);
    RunTally tally;
    const RunOutcome outcome = runs.run(*mode, request, host, prompter, &tally);
    std::cout.flush();
    if (runs.journalLost())
        std::cerr << "varnholt-batch: the run's journal could not be written in "
                  << runs.journalFolder().string() << ": --undo cannot take this run back.\n";
    switch (outcome) {
    case RunOutcome::Completed:
        return tally.failed > 0 ? kExitFailure : 0;
    case RunOutcome::EarlyStop:
        return tally.failed > 0 ? kExitFailure : kExitStopped;
    case RunOutcome::ErrorTrap:
        return kExitFailure;
    case RunOutcome::Cancelled:
        return kExitInterrupted;
    }
    return kExitFailure;
}
