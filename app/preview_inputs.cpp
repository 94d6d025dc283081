/*
 * Takes ownership of the run request and looks the folders up once, on first demand.
 */
#include "app/preview_inputs.h"

#include "system/run_services.h"

namespace varnholt {

PreviewInputs::PreviewInputs(RunServices& runs, RunRequest request)
    : m_runs(runs), m_request(std::make_shared<const RunRequest>(std::move(request)))
{
}

const PlanFolders& PreviewInputs::folders()
{
    // Callers arriving during the lookup wait for it; if it throws, the next call tries again.
    std::call_once(m_lookedOnce, [this] { m_folders = m_runs.keptPlanFolders(*m_request); });
    return *m_folders;
}

} // namespace varnholt
