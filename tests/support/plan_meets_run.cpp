/*
 * Checks a batch run against its own plan: planMeetsRun() fills real folders, plans the run,
 * carries it out and compares what the folders then hold with what the plan's rows promised. The
 * promise is worked out by expectedFolders(), which replays the rows in order on Folder objects,
 * maps from name key to shown name and content. A file's content is made from its first name, so a
 * renamed file can still be recognised. The plan has to be made before the run, while the folders
 * are as the run will find them.
 */
#include "support/plan_meets_run.h"

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include "convert/batch_run.h"
#include "convert/naming_modes.h"
#include "convert/run_plan.h"
#include "convert/step_list.h"
#include "support/agreeing_prompter.h"
#include "support/fake_run_host.h"
#include "support/step_text.h"
#include "support/test_dir.h"
#include "system/run_services.h"

namespace varnholt::test {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    // getline() gives no last part after a closing separator, so it is added here: "a|b|" gives
    // "a", "b" and an empty part. Empty text gives no parts at all.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

} // namespace

std::unique_ptr<NamingMode> modeFromText(const std::string& text)
{
    if (text.starts_with("steps;"))
        return makeStepList(stepsFromText(text.substr(6)));
    auto fields = split(text, '|');
    // Fields left out become empty: "prefix|x" reads as "prefix", "x", "" and "", so its "ignore"
    // flag is off.
    fields.resize(4);
    if (fields[0] == "prefix")
        return makeFixedLengthPrefix(fields[1], fields[2], fields[3] == "ignore");
    if (fields[0] == "fill-add")
        return makeCharacterFillAddition(fields[1], fields[2], fields[3] == "ignore");
    if (fields[0] == "fill-sub")
        return makeCharacterFillSubtraction(fields[1]);
    if (fields[0] == "replace") {
        FindAndReplaceFields replace;
        replace.find = fields[1];
        replace.with = fields[2];
        return makeFindAndReplace(replace);
    }
    // Text with any other first field, an empty one too, ends up here.
    return makeSequentialNumbering(fields[1], fields[2], fields[3]);
}

namespace {

std::string contentOf(const std::string& name)
{
    return "content of " + name;
}

// Written with a time long past, as photos on a card are: a drive that changes a file's
// time when it renames it then shows it.
void writeOld(const fs::path& path, const std::string& content)
{
    writeFile(path, content);
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
}

// A folder as its drive sees it: by name key, each with the name shown and the content.
class Folder {
public:
    explicit Folder(const NameKeys& names) : m_names(names) {}

    void put(const std::string& name, std::string content)
    {
        // Names with the same key share one entry: a later put() replaces both the shown name and
        // the content.
        m_files[m_names.key(name)] = {name, std::move(content)};
    }
    void remove(const std::string& name) { m_files.erase(m_names.key(name)); }
    bool has(const std::string& name) const { return m_files.count(m_names.key(name)) > 0; }

    static Folder read(const fs::path& directory, const NameKeys& names)
    {
        Folder folder(names);
        for (const auto& entry : fs::directory_iterator(directory))
            folder.put(entry.path().filename().string(), readFile(entry.path()));
        return folder;
    }

    // Content by key: a drive that ignores case may show either case of a replaced name.
    bool operator==(const Folder& other) const
    {
        if (m_files.size() != other.m_files.size())
            return false;
        // With equal sizes, finding every key of one side in the other proves that the key sets
        // are the same.
        for (const auto& [key, file] : m_files) {
            const auto found = other.m_files.find(key);
            if (found == other.m_files.end() || found->second.second != file.second)
                return false;
        }
        return true;
    }

    std::string describe() const
    {
        std::string text;
        for (const auto& [key, file] : m_files)
            text += "[" + file.first + ": " + file.second + "] ";
        return text;
    }

private:
    NameKeys m_names;
    std::map<std::string, std::pair<std::string, std::string>> m_files;
};

// Where the source folder's file of an entry moved aside to make room goes when the run
// ended before its turn: back under its name, or under the visible name that says it was
// kept.
std::string keptName(const std::string& name)
{
    std::size_t dot = name.rfind('.');
    // A leading dot starts no extension: "a.jpg" gives "a (kept by Varnholt).jpg", but ".a" gives
    // ".a (kept by Varnholt)".
    if (dot == std::string::npos || dot == 0)
        dot = name.size();
    return name.substr(0, dot) + " (kept by Varnholt)" + name.substr(dot);
}

// Whether a row puts a file under its new name. The statuses that ask count too, as the questions
// are answered Yes.
bool places(PlanStatus status)
{
    switch (status) {
    case PlanStatus::Rename:
    case PlanStatus::Chain:
    case PlanStatus::TargetExistsAsk:
    case PlanStatus::TargetExistsReplace:
    case PlanStatus::SameNewNameAsk:
    case PlanStatus::SameNewNameReplace:
        return true;
    default:
        return false;
    }
}

// The folders as the plan's rows leave them, every question answered Yes.
std::pair<Folder, Folder> expectedFolders(const PlanRunCase& run, const RunPlan& plan,
                                          const NameKeys& sourceNames, const NameKeys& names)
{
    // In place, one folder plays both parts, so it takes the target's keys; the target object then
    // stays empty and is not compared.
    Folder source(run.inPlace ? names : sourceNames);
    Folder target(names);
    for (const auto& name : run.selected)
        source.put(name, contentOf(name));
    Folder& targetFolder = run.inPlace ? source : target;
    for (const auto& name : run.others)
        targetFolder.put(name, contentOf(name));
    // True while a row's source file has been moved out of the way by an earlier row and its own
    // turn has not come.
    std::vector<bool> aside(plan.rows.size(), false);
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const PlanRow& row = plan.rows[i];
        if (!places(row.status))
            continue;
        if (row.status == PlanStatus::Chain) {
            // With rows a>b and b>c in place, the first row sets b aside here and then puts a's
            // content under b.
            for (std::size_t j = i + 1; j < plan.rows.size(); ++j) {
                if (names.same(plan.rows[j].oldName, row.newName)) {
                    aside[j] = true;
                    source.remove(plan.rows[j].oldName);
                }
            }
        }
        // The old name of a row set aside may by now belong to another row's file: after a>b in
        // place, b holds a's content, and removing it for b>c would lose that.
        if (run.deleteSource && !aside[i])
            source.remove(row.oldName);
        aside[i] = false;
        targetFolder.remove(row.newName);
        targetFolder.put(row.newName, contentOf(row.oldName));
    }
    // Rows still aside were never placed. When a>b took the name b in place and b's own row places
    // nothing, b's content is expected under "b (kept by Varnholt)"; had the name stayed free, it
    // would be back under b.
    for (std::size_t j = 0; j < plan.rows.size(); ++j) {
        if (!aside[j])
            continue;
        const std::string& name = plan.rows[j].oldName;
        source.put(source.has(name) ? keptName(name) : name, contentOf(name));
    }
    return {std::move(source), std::move(target)};
}

std::string describe(const RunPlan& plan)
{
    std::string text = plan.fieldProblem;
    for (const auto& row : plan.rows)
        text +=
            row.oldName + ">" + row.newName + " " + statusText(row.status, plan.transfer) + "; ";
    return text;
}

} // namespace

PlanRunResult planMeetsRun(const PlanRunCase& run, const fs::path& source, const fs::path& target,
                           FileServices& files, const NameKeys& sourceNames, const NameKeys& names)
{
    PlanRunResult result;
    const fs::path& targetFolder = run.inPlace ? source : target;
    for (const auto& name : run.selected)
        writeOld(source / name, contentOf(name));
    for (const auto& name : run.others)
        writeOld(targetFolder / name, contentOf(name));

    FakeRunHost host(source, targetFolder);
    host.setEntries(run.selected);
    host.deleteSource = run.deleteSource;
    host.overwrite = run.overwrite;
    RunServices services(files);
    const PlanFolders folders = services.planFolders(host.request());
    result.planIgnoresCase = folders.targetNames.ignoresCase();
    const auto mode = modeFromText(run.mode);
    const RunPlan plan = planRun(*mode, host.request(), folders);
    result.plan = describe(plan);
    for (const auto& row : plan.rows)
        result.placed += places(row.status) ? 1 : 0;

    AgreeingPrompter prompter;
    // The run gets a second mode made from the same text, so it does not depend on the object the
    // planning used.
    runBatch(*modeFromText(run.mode), host.request(), host, files, prompter);

    result.shown = prompter.shown;

    const auto [expectedSource, expectedTarget] = expectedFolders(run, plan, sourceNames, names);
    // Keyed by the names the caller gave, not by those the plan worked with, so a plan that
    // misjudges the drive's case can show up as a difference.
    const Folder actualSource = Folder::read(source, run.inPlace ? names : sourceNames);
    std::string differs;
    if (!(actualSource == expectedSource))
        differs +=
            "source folder: " + actualSource.describe() + "expected " + expectedSource.describe();
    if (!run.inPlace) {
        const Folder actualTarget = Folder::read(target, names);
        if (!(actualTarget == expectedTarget))
            differs += "target folder: " + actualTarget.describe() + "expected " +
                       expectedTarget.describe();
    }
    if (!differs.empty())
        result.differs = differs + " (plan: " + result.plan + ")";
    return result;
}

} // namespace varnholt::test
