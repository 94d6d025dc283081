#include "app/preview_inputs.h"

#include "system/run_services.h"

namespace varnholt {

PreviewInputs::PreviewInputs(RunServices& runs, RunRequest request)
    : m_runs(runs), m_request(std::make_shared<const RunRequest>(std::move(request)))
{
}

const PlanFolders& PreviewInputs::folders()
{
    std::call_once(m_lookedOnce, [this] {
        m_lookedAt = m_runs.keptPlanFolders(*m_request);
        m_folders = *m_lookedAt;
        if (m_folders.sameDirectory)
            m_folders.selection = std::make_shared<const SelectionIndex>(m_request->selectedNames,
                                                                         m_folders.targetNames);
    });
    return m_folders;
}

} // namespace varnholt
