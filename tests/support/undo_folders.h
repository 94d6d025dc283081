// Runs with their own journal and trash in a temporary folder, and their undo as after a
// restart: the fixture of the tests that take runs back.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>

#include <unistd.h>

#include "convert/batch_run.h"
#include "convert/naming_mode.h"
#include "support/agreeing_prompter.h"
#include "support/catalog_mode.h"
#include "support/fake_run_host.h"
#include "support/test_dir.h"
#include "system/posix_file_services.h"
#include "system/run_journal.h"
#include "system/run_services.h"
#include "system/run_undo.h"
#include "system/trash.h"

namespace varnholt::test {

namespace fs = std::filesystem;

// One run of each mode, by its name on the command line, from the catalog: a mode not
// listed here runs with its fields as the window opens them.
inline std::unique_ptr<NamingMode> makeMode(const std::string& name)
{
    static const std::map<std::string, FieldTexts> fields = {
        {"prefix", {{"size", "1"}, {"replacement", "b"}}},
        {"fill-add", {{"length", "6"}, {"fill", "0"}}},
        {"fill-sub", {{"fill", "x"}}},
        {"sequence", {{"start", "3"}}}};
    const auto found = fields.find(name);
    return catalogMode(name, found == fields.end() ? FieldTexts{} : found->second);
}

// The source and target folders of a run, with the state and data folders of the user
// that runs it.
class UndoFolders {
public:
    UndoFolders()
    {
        for (const char* folder : {"src", "dst", "state", "data"})
            fs::create_directories(m_root / folder);
    }

    fs::path src() const { return m_root / "src"; }
    fs::path dst() const { return m_root / "dst"; }
    fs::path journals() const { return m_root / "state" / "varnholt"; }
    fs::path homeTrash() const { return m_root / "data" / "Trash"; }

    std::vector<std::string> trashNames(const std::string& part) const
    {
        std::vector<std::string> names;
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(homeTrash() / part, missing))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // A run with its own journal and trash, wired as the program wires its own.
    RunOutcome run(NamingMode& mode, FakeRunHost& host, SystemCalls& calls = SystemCalls::real())
    {
        RunServices services(journals(), Trash(homeTrash(), ::geteuid()), calls);
        AgreeingPrompter prompter;
        return services.run(mode, host.request(), host, prompter);
    }

    // The undo as after a restart: nothing shared with the run but the folders.
    // The window's undo asks first; the terminal's (`ask` false) does not.
    UndoResult undo(std::string* report = nullptr, bool ask = true)
    {
        PosixFileServices files;
        Trash trash(homeTrash(), ::geteuid());
        FakeRunHost host(src(), dst());
        AgreeingPrompter prompter;
        UndoOptions options;
        options.ask = ask;
        const UndoResult result =
            undoLastRun(JournalFolder(journals()), files, trash, host, prompter, options);
        if (report && !prompter.shown.empty())
            *report = prompter.shown.back();
        m_undoCalls = host.calls;
        m_shown = prompter.shown;
        return result;
    }

    // What the last undo showed: its question, if it asked, then its report.
    const std::vector<std::string>& shown() const { return m_shown; }
    fs::path root() const { return m_root; }

    const std::vector<std::string>& undoCalls() const { return m_undoCalls; }

private:
    TestDir m_dir;
    fs::path m_root = m_dir.path();
    std::vector<std::string> m_undoCalls;
    std::vector<std::string> m_shown;
};

inline QByteArray joined(const std::vector<std::string>& lines)
{
    QByteArray text;
    for (const auto& line : lines)
        text += QByteArray::fromStdString(line) + "\n";
    return text;
}

} // namespace varnholt::test
