#include "batch/running.h"

#include <algorithm>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "batch/exit_status.h"
#include "batch/options.h"
#include "batch/plan_output.h"
#include "batch/terminal_output.h"
#include "batch/terminal_prompter.h"
#include "convert/messages.h"
#include "convert/naming_mode.h"
#include "convert/run_plan.h"
#include "convert/step_list.h"
#include "names/directory_reader.h"
#include "names/name_pattern.h"
#include "names/natural_order.h"
#include "system/run_services.h"
#include "system/run_undo.h"
#include "system/source_listing.h"

namespace varnholt::batch {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void interrupt(int)
{
    g_interrupted = 1;
}

// Ctrl+C (or SIGTERM) ends a run between files (or between the chunks of a long copy), so
// that nothing is left half done.
void cancelOnInterrupt()
{
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
}

// A terminal shows no cursor, label, focus or totals: of a window's feedback it has only
// Ctrl+C for Cancel.
class TerminalHost : public RunHost {
public:
    // With `verbose`, a line for each file as the run is done with it, which says whether
    // the file was copied or moved.
    explicit TerminalHost(bool verbose = false, Transfer transfer = Transfer::Copy)
        : m_verbose(verbose), m_transfer(transfer)
    {
    }

    bool entryDone(const EntryDone& done) override
    {
        if (m_verbose && done.outcome)
            std::cout << outcomeLine(*done.outcome, m_transfer) << '\n';
        return g_interrupted != 0;
    }
    bool copyProgressed(std::uint64_t, std::uint64_t) override { return g_interrupted != 0; }

private:
    bool m_verbose;
    Transfer m_transfer;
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
    SourceRead source;
    std::size_t nameBytes = 0;
    for (const std::string& name : read.names)
        nameBytes += name.size();
    source.listing.reserve(read.names.size(), nameBytes);
    source.names.reserve(read.names.size());
    // Taken in order in one pass: a million names put in order where they lie cost two
    // walks through the lists in random order.
    for (const std::size_t from : order) {
        const FileEntry& told = read.entries[from];
        if (told.kind != FileEntry::Kind::Unknown)
            source.listing.add(read.names[from], told.inode, told.kind == FileEntry::Kind::Link);
        source.names.push_back(std::move(read.names[from]));
    }
    return source;
}

// What each row's name is after each switched-on step, as the preview tells it: the names
// the steps gave, up to the first that gave none.
StepColumns stepColumns(StepList& list, const std::vector<Step>& steps, const RunPlan& plan,
                        RunServices& runs, const RunRequest& request)
{
    StepColumns columns;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].enabled)
            columns.numbers.push_back(static_cast<int>(i + 1));
    }
    const std::shared_ptr<FileFacts> facts = runs.planFolders(request).sourceFacts;
    FileFacts noFacts;
    columns.names.reserve(plan.rows.size());
    for (std::size_t row = 0; row < plan.rows.size(); ++row) {
        std::vector<std::optional<std::string>> names(columns.numbers.size());
        const std::vector<StepName> told = list.namesAfterEachStep(
            plan.rows[row].oldName, static_cast<int>(row), facts ? *facts : noFacts);
        for (std::size_t step = 0; step < told.size(); ++step) {
            if (told[step].plan.kind == EntryPlan::Kind::NewName)
                names[step] = told[step].plan.newName;
        }
        columns.names.push_back(std::move(names));
    }
    return columns;
}

// The plan as a table, one entry a line, columns padded to the longest name, then the
// summary, or in a form for scripts; nothing on disk changes. JSON gives each file's names
// after each step, and so does TSV for a run of several steps.
int dryRun(StepList& list, const Options& options, const RunRequest& request, RunServices& runs)
{
    const RunPlan plan = runs.plan(list, request);
    const PlanFormat form = options.format == "tsv"    ? PlanFormat::Tsv
                            : options.format == "json" ? PlanFormat::Json
                                                       : PlanFormat::Table;
    // JSON names every row's steps, one step too, as a key a script may look for; a
    // one-mode TSV keeps its columns, which scripts read by place.
    const bool withSteps =
        form == PlanFormat::Json || (form == PlanFormat::Tsv && options.steps.size() > 1);
    if (withSteps) {
        const StepColumns columns = stepColumns(list, options.steps, plan, runs, request);
        printPlan(plan, form, std::cout, &columns);
    } else {
        printPlan(plan, form, std::cout);
    }
    if (!plan.fieldProblem.empty()) {
        if (form == PlanFormat::Tsv)
            std::cerr << "varnholt-batch: " << oneLine(plan.fieldProblem) << '\n';
        return kExitStopped;
    }
    return plan.hasProblems() ? kExitFailure : kExitDone;
}

// Without anyone to answer, a run that would ask changes nothing: the questions it would
// ask are listed instead, so that a script never stops half done.
bool wouldAsk(const RunPlan& plan)
{
    int asks = 0;
    for (const PlanRow& row : plan.rows) {
        if (!asksAt(row.status))
            continue;
        ++asks;
        std::cerr << "varnholt-batch: would ask: " << oneLineName(row.oldName);
        if (!row.newName.empty())
            std::cerr << " -> " << oneLineName(row.newName);
        std::cerr << ": " << statusText(row.status, plan.transfer);
        if (!row.detail.empty())
            std::cerr << ": " << oneLineName(oneLine(row.detail));
        std::cerr << '\n';
    }
    if (asks > 0)
        std::cerr << "varnholt-batch: nothing was changed: the run would ask " << asks
                  << (asks == 1 ? " question" : " questions")
                  << ", and there is no terminal to answer on; give --answer yes or "
                     "--answer no (or --overwrite), or run it on a terminal\n";
    return asks > 0;
}

// The window's list of the source folder: the names the pattern matches. The selection is
// the files named, or else the whole list. A file named that is not there, or that the
// pattern leaves out, is said with its path; the status then ends the program.
int select(const Options& options, std::vector<std::string> names, RunRequest& request)
{
    const NamePattern pattern(options.pattern);
    if (!pattern.matchesEverything())
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [&](const std::string& name) { return !pattern.matches(name); }),
                    names.end());
    if (options.files.empty()) {
        request.selectAll(std::move(names));
        return kExitDone;
    }
    std::set<std::string> wanted(options.files.begin(), options.files.end());
    request.listSize = static_cast<int>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (wanted.erase(names[i]) > 0)
            request.select(static_cast<int>(i), std::move(names[i]));
    }
    for (const std::string& file : wanted) {
        const std::filesystem::path path = request.sourceDirectory / file;
        std::error_code missing;
        if (std::filesystem::symlink_status(path, missing).type() ==
            std::filesystem::file_type::not_found) {
            std::cerr << "varnholt-batch: "
                      << FileError(std::make_error_code(std::errc::no_such_file_or_directory), path)
                             .fullText()
                      << '\n';
            return kExitNoInput;
        }
        std::cerr << "varnholt-batch: " << path.string() << " is no file the pattern '"
                  << options.pattern << "' lists\n";
        return kExitUsage;
    }
    return kExitDone;
}

} // namespace

int runSteps(const Options& options)
{
    RunRequest request;
    request.sourceDirectory = options.source;
    request.targetDirectory = options.target;
    request.deleteSource = options.deleteSource;
    request.overwrite = options.overwrite;
    RunServices runs("varnholt-batch");
    // The folders are held before the source is read, so that the run renames the files it
    // read, and no other run's files half way.
    if (!options.dryRun) {
        if (const std::string refusal =
                runs.holdFolders(request.sourceDirectory, request.targetDirectory);
            !refusal.empty()) {
            std::cerr << "varnholt-batch: " << oneLine(refusal) << '\n';
            return kExitStopped;
        }
    }
    SourceRead source;
    try {
        source = readSource(request.sourceDirectory);
    } catch (const std::exception& failure) {
        std::cerr << "varnholt-batch: " << describeFailure(failure) << '\n';
        return kExitNoInput;
    }
    if (const int status = select(options, std::move(source.names), request); status != 0)
        return status;
    const auto mode = makeStepList(options.steps);
    if (options.dryRun)
        return dryRun(*mode, options, request, runs);

    cancelOnInterrupt();
    runs.useSourceListing(std::move(source.listing));
    const TerminalPrompter::Source answers = options.answer ? TerminalPrompter::Source::Given
                                             : ::isatty(STDIN_FILENO)
                                                 ? TerminalPrompter::Source::Terminal
                                                 : TerminalPrompter::Source::Nobody;
    if (answers == TerminalPrompter::Source::Nobody && wouldAsk(runs.plan(*mode, request)))
        return kExitStopped;
    TerminalHost host(options.verbose, request.transfer());
    TerminalPrompter prompter(answers, options.answer.value_or(Answer::No), std::cin, std::cerr);
    RunTally tally;
    const RunOutcome outcome = runs.run(*mode, request, host, prompter, &tally);
    std::cout << runSummary(tally, prompter.questions(), request.transfer()) << std::endl;
    if (runs.journalLost())
        std::cerr << "varnholt-batch: the run's journal could not be written in "
                  << runs.journalFolder().string() << ": --undo cannot take this run back.\n";
    return exitStatus(outcome, tally);
}

// Nothing is asked first: the report names the run it took back. The undo's own message
// names only the first few skipped files, as a window shows them: the report here names
// all of them.
int undo()
{
    cancelOnInterrupt();
    RunServices runs("varnholt-batch");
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
    case UndoResult::Kind::FolderInUse:
        std::cerr << "varnholt-batch: " << report << '\n';
        return kExitStopped;
    case UndoResult::Kind::Damaged:
        std::cerr << "varnholt-batch: " << report << '\n';
        return kExitFailure;
    case UndoResult::Kind::Undone:
        break;
    }
    std::cout << messages::undoRunLine(runTime(result.started),
                                       runFolders(result.source, result.target))
              << '\n'
              << report << '\n';
    if (result.cancelled)
        return kExitInterrupted;
    return result.skipped.empty() ? kExitDone : kExitFailure;
}

} // namespace varnholt::batch
