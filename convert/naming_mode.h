// How a naming mode plugs into the one run frame: its field checks, its name rule, its
// handling of a name problem and its policy for failures. The frame itself is batch_run.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "convert/entry_path.h"
#include "convert/prompter.h"
#include "convert/run_host.h"

namespace varnholt {

class RunHost;

// What one run keeps while it works, under the names the main window gives them.
struct RunState {
    int fileIndex = 0; // of the entry at hand in the source list
    int selectedCount = 0;
    std::string newName;
    EntryPath sourcePath;
    EntryPath targetPath;
    int nameProblem = 0; // -1 while the current entry's name cannot be converted, else 0
    Answer overwriteAnswer = Answer::Ok;
    std::int32_t sequenceNumber = 0;
};

// What the name rule decided for one selected entry.
enum class NameVerdict {
    NewName,     // state.newName is set: build the paths and transfer
    NameProblem, // the name cannot be converted: the mode is asked at the name-problem step
    LeaveAlone,  // nothing is done for the entry
    Stop         // the run ends early
};

// What a mode sees while the frame runs it.
struct ModeContext {
    RunState& state;
    RunHost& host;
    Prompter& prompter;
};

// What the check of a mode's fields found: nothing, or the message that stops the run, its
// style, and the field the focus goes to (its key in the mode catalog; empty for none).
struct FieldCheck {
    std::string message; // empty when the fields pass
    MessageStyle style = MessageStyle::OkOnly;
    std::string focus;
};

// What a mode will do with one selected entry, found without asking or touching anything.
struct EntryPlan {
    enum class Kind {
        NewName,         // newName is the name the rule gives
        NameProblemAsk,  // the run will say what is wrong (detail) and ask whether to go on
        NameProblemPass, // the run will pass the entry over without a word
        Failure          // the rule fails for this name; detail says how
    };
    Kind kind = Kind::NewName;
    std::string newName;
    std::string detail;
};

class NamingMode {
public:
    virtual ~NamingMode() = default;

    // The mode's own checks of its fields, with the number of entries in the list. A
    // field text that is no number throws FileError. Asks nothing.
    virtual FieldCheck checkFieldTexts(int /*entryCount*/) { return {}; }

    // The checks as a run makes them, after something was found selected: false when a
    // check failed, its message shown and the focus moved; the run then ends early.
    bool checkFields(ModeContext& context, int entryCount);

    // The name rule for the selected entry `name` at state.fileIndex.
    virtual NameVerdict nameRule(const std::string& name, ModeContext& context) = 0;

    // At the name-problem step of the entry `name`: true lets the run go on with the
    // next entry, false ends it early.
    virtual bool handleNameProblem(const std::string&, ModeContext&) { return true; }

    // Failure policy. False: every failure goes to the frame's Error trap, which ends the
    // run. True: the mode's own trap reports a failure of an entry (reportFailure) and the
    // run goes on at that entry's name-problem step.
    virtual bool trapsFailures() const { return false; }

    virtual void reportFailure(const std::exception&, ModeContext&) {}

    // What the rule will do with the selected entry `name`, the `ordinal`-th selected entry
    // of the list (from 0), once the field checks passed. Asks nothing, touches nothing:
    // the run uses it to know whether a file it has still to reach will move away, and a
    // preview shows it.
    virtual EntryPlan planEntry(const std::string& name, int ordinal) = 0;

    // The new name the entry will get, or nothing when it keeps its name: a name problem,
    // a failure of the rule, or a new name no file can carry.
    std::optional<std::string> plannedName(const std::string& name, int ordinal);

protected:
    // After the field checks passed, before the first entry.
    virtual void fieldsPassed(ModeContext&) {}
};

} // namespace varnholt
