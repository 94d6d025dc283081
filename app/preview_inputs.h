// What the preview's plans share while only the mode and its fields change: the run request
// read from the window, and the folders as a plan sees them. Reading a million names from
// the list, or a folder of a million entries, for every key typed would cost more than the
// plan's first rows may take; a change of the selection, the lists, a folder or a box makes
// new inputs.
#pragma once

#include <memory>
#include <mutex>

#include "convert/run_plan.h"

namespace varnholt {

class RunServices;

class PreviewInputs {
public:
    PreviewInputs(RunServices& runs, RunRequest request);

    const std::shared_ptr<const RunRequest>& request() const { return m_request; }
    // The folders, looked at by the first plan that asks for them, on the worker thread,
    // with the index of the selection that plans in place look names up in.
    const PlanFolders& folders();

private:
    RunServices& m_runs;
    std::shared_ptr<const RunRequest> m_request;
    std::once_flag m_lookedOnce;
    std::shared_ptr<const PlanFolders> m_folders;
};

} // namespace varnholt
