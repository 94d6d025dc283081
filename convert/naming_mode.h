// How a naming mode plugs into the one run frame: its field checks, its rule, how the run
// asks about a name problem and its policy for failures. The frame itself is batch_run;
// the modes are rows of the catalog (convert/mode_catalog.h).
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "convert/file_facts.h"
#include "convert/prompter.h"
#include "convert/run_host.h"

namespace varnholt {

// What a mode sees while the frame runs it: where to ask and tell, never the run's own
// state; the entry at hand comes as an argument.
struct ModeContext {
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

// A failure the run hands to a mode's trap: the text a user reads, and whether the naming
// rule itself failed rather than a file operation.
struct EntryFailure {
    std::string description;
    bool ofRule = false;
};

// What a mode's rule makes of one selected entry.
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

    static EntryPlan named(std::string newName) { return {Kind::NewName, std::move(newName), {}}; }
    // A name problem the user is told of (detail), or one passed over without a word.
    static EntryPlan problem(bool passedOver, std::string detail)
    {
        return {passedOver ? Kind::NameProblemPass : Kind::NameProblemAsk, {}, std::move(detail)};
    }
};

class NamingMode {
public:
    virtual ~NamingMode() = default;

    // The mode's own checks of its fields, with the number of entries in the list. A
    // field text that is no number throws FileError. Asks nothing.
    virtual FieldCheck checkFieldTexts(int /*listSize*/) { return {}; }

    // The rule, once the field checks passed: what becomes of the selected entry `name`,
    // the `ordinal`-th selected entry of the list (from 0), whose file's dates and folder
    // `facts` tells when asked. Asks nothing and touches nothing; a failure of the rule is
    // thrown (never Kind::Failure). The run and the plan both call it, and only it, so the
    // preview shows what the run does.
    virtual EntryPlan rule(const std::string& name, int ordinal, FileFacts& facts) = 0;

    // How the run asks about a name problem of the entry: true goes on with the next entry,
    // false ends the run early. By default the problem is shown with the stop icon, then the
    // user is asked whether to go on.
    virtual bool askAboutProblem(const std::string& problem, ModeContext& context);
    // Whether askAboutProblem asks the user at all (the plan says so of the entry).
    virtual bool asksAboutProblems() const { return true; }

    // Failure policy. False: every failure goes to the frame's Error trap, which ends the
    // run. True: the mode's own trap reports a failure of an entry (reportFailure) and the
    // run goes on with the next entry.
    virtual bool trapsFailures() const { return false; }

    // `name` is the entry that failed, as the run names it: empty for a failure outside
    // any entry (at the end of the run, say).
    virtual void reportFailure(const EntryFailure&, const std::string& /*name*/, ModeContext&) {}

    // The checks as a run makes them, after something was found selected: false when a
    // check failed, its message shown and the focus moved; the run then ends early.
    bool checkFields(ModeContext& context, int listSize);

    // The rule as a plan takes it: a thrown failure is the entry's Failure.
    EntryPlan planEntry(const std::string& name, int ordinal, FileFacts& facts);

    // The new name the entry will get, or nothing when it keeps its name: a name problem,
    // a failure of the rule, or a new name no file can carry.
    std::optional<std::string> plannedName(const std::string& name, int ordinal, FileFacts& facts);
};

// A mode whose problem with one file is told, and the run goes on with the next file
// without a question: a name problem the rule finds (shown with the stop icon) and a
// failure of the file's transfer alike.
class ReportingMode : public NamingMode {
public:
    bool askAboutProblem(const std::string& problem, ModeContext& context) override;
    bool asksAboutProblems() const override { return false; }
    bool trapsFailures() const override { return true; }
    void reportFailure(const EntryFailure& failure, const std::string& name,
                       ModeContext& context) override;
};

// The rule's new name for `name`, or the name problem of a new name that is empty, that
// would hide a file that was not hidden (a leading "."), or that is longer than a file name
// may be (255 bytes).
EntryPlan checkedNewName(const std::string& name, std::string newName);

} // namespace varnholt
