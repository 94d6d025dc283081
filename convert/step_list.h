// A run of several changes: a list of steps, each a naming mode of the catalog with its
// field values and a switch, made into one naming mode. Each file's new name is its name
// put through the switched-on steps in order, each step working on what the one before
// gave, so the run frame, the plan, the journal and undo take a list as they take any
// mode: one run, one journal, one undo.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/mode_catalog.h"
#include "convert/naming_mode.h"

namespace varnholt {

// One step: the mode by its name on the command line ("replace", "case"), its field texts
// and whether it takes part in the run.
struct Step {
    std::string mode;
    FieldValues values = {};
    bool enabled = true;
};

// The focus a field check of a step list names: "N:KEY", the field KEY of the list's step
// N (counted from 1, switched-off steps too), or "N:" for the step itself when the check
// names no field. A window selects step N and focuses its field KEY.
std::string stepFocusKey(int step, std::string_view key);
struct StepFocus {
    int step = 0; // from 1
    std::string key;
    friend bool operator==(const StepFocus&, const StepFocus&) = default;
};
// The step and field of "N:KEY", or nothing for a focus without a step (a mode's own key,
// as a list of one step gives it).
std::optional<StepFocus> parseStepFocusKey(std::string_view focus);

// What one step made of an entry: the step's number in the list (from 1), its caption, and
// its own plan of the name it was given.
struct StepName {
    int step = 0;
    std::string caption;
    EntryPlan plan;
};

class StepList : public ReportingMode {
public:
    // Throws std::invalid_argument for a step whose mode the catalog lacks.
    explicit StepList(const std::vector<Step>& steps);
    ~StepList() override;

    // A list with one step switched on is that mode alone: its checks, rule, questions and
    // traps, word for word, only the focus of a failed check naming the step (stepFocusKey)
    // where other steps are switched off. With more steps, a problem or failure of a step
    // is told with the step's number and caption ("Step 2 (Change case): ..."), never
    // asked, and the run goes on with the next file; the name after the last step must be
    // one a file can have. No step switched on stops the run before any file.
    FieldCheck checkFieldTexts(int listSize) override;
    EntryPlan rule(const std::string& name, int ordinal, FileFacts& facts) override;
    bool askAboutProblem(const std::string& problem, ModeContext& context) override;
    bool asksAboutProblems() const override;
    bool trapsFailures() const override;
    void reportFailure(const EntryFailure& failure, const std::string& name,
                       ModeContext& context) override;

    // The name after each switched-on step, in order, as the preview shows it: each step's
    // own plan of the name the step before gave, up to the first step with no new name (a
    // problem or a failure, its own text). Call after the field checks, as the rule is.
    std::vector<StepName> namesAfterEachStep(const std::string& name, int ordinal,
                                             FileFacts& facts);

    int enabledSteps() const { return static_cast<int>(m_steps.size()); }

private:
    struct MadeStep {
        int number = 0; // in the list, from 1
        std::string caption;
        std::unique_ptr<NamingMode> mode;

        // What the step told, led by its number and caption.
        std::string told(const std::string& text) const;
    };
    bool single() const { return m_steps.size() == 1; }
    [[noreturn]] static void rethrowOfStep(const std::exception& failure, const MadeStep& step);

    std::vector<MadeStep> m_steps; // the switched-on steps, in order
    bool m_onlyStep = false;       // the list holds one step and no other
};

// The one naming mode of a run through `steps`.
std::unique_ptr<StepList> makeStepList(const std::vector<Step>& steps);

} // namespace varnholt
