/*
 * Writes the names one file takes on its way through a list of steps, a line for each. The first
 * call of of() builds and checks the step list, and later calls for other rows reuse the outcome,
 * failed or not. The list and the file facts thus serve row after row.
 */
#include "app/step_names.h"

#include <exception>
#include <string>
#include <utility>

#include <QStringList>

#include "app/preview_model.h"
#include "convert/file_facts.h"
#include "convert/run_request.h"

namespace varnholt {

namespace {

QString lineOf(const StepName& name)
{
    QString line = QString::number(name.step) + QStringLiteral(". ") +
                   QString::fromStdString(name.caption) + QStringLiteral(": ");
    switch (name.plan.kind) {
    case EntryPlan::Kind::NewName:
        return line + QString::fromUtf8(name.plan.newName.data(),
                                        static_cast<qsizetype>(name.plan.newName.size()));
    // Both kinds of name problem read the same here, with the detail put on one line so that each
    // step keeps to its own.
    case EntryPlan::Kind::NameProblemAsk:
    case EntryPlan::Kind::NameProblemPass:
        return line + QStringLiteral("name problem: ") + oneLine(name.plan.detail);
    case EntryPlan::Kind::Failure:
        return line + QStringLiteral("fails: ") + oneLine(name.plan.detail);
    }
    return line;
}

} // namespace

StepNames::StepNames(std::vector<Step> steps, std::shared_ptr<const RunRequest> request,
                     std::unique_ptr<FileFacts> facts)
    : m_steps(std::move(steps)), m_request(std::move(request)), m_facts(std::move(facts))
{
}

StepNames::~StepNames() = default;

StepList* StepNames::checkedList()
{
    if (m_checked)
        return m_list.get();
    // Set before the attempt, so that a list that fails is not built again for each row; later
    // calls get null at once.
    m_checked = true;
    try {
        m_list = makeStepList(m_steps);
        if (!m_list->checkFieldTexts(m_request->listSize).message.empty())
            m_list.reset();
    } catch (const std::exception&) {
        // A field that stops the run: the summary says which.
        m_list.reset();
    }
    return m_list.get();
}

QString StepNames::of(std::size_t row)
{
    StepList* list = checkedList();
    // A row past the selected entries gives the same empty text as a list that failed its check.
    if (!list || row >= m_request->selectedIndices.size())
        return {};
    const std::string name(m_request->selectedName(row));
    QStringList lines;
    for (const StepName& step : list->namesAfterEachStep(name, static_cast<int>(row), *m_facts))
        lines << lineOf(step);
    return lines.join(QLatin1Char('\n'));
}

} // namespace varnholt
