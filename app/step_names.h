// The names a file of the preview takes after each step of a list, for the tip of its new
// name. They are made for one row when it is looked at, never for the whole plan, so that a
// plan of a million rows costs nothing more; on the window's thread, with a list and facts
// of their own, apart from the plan's on the worker thread.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <QString>

#include "convert/step_list.h"

namespace varnholt {

class FileFacts;
struct RunRequest;

class StepNames {
public:
    StepNames(std::vector<Step> steps, std::shared_ptr<const RunRequest> request,
              std::unique_ptr<FileFacts> facts);
    ~StepNames();
    StepNames(const StepNames&) = delete;
    StepNames& operator=(const StepNames&) = delete;

    // "1. Find and replace: a_b.txt", a line for each switched-on step of the selected
    // entry `row` (its ordinal in the run), up to a step that gives no new name, which says
    // why. Empty when the steps' fields stop the run.
    QString of(std::size_t row);

private:
    // The list, its fields checked as a run checks them first; none when they fail.
    StepList* checkedList();

    std::vector<Step> m_steps;
    std::shared_ptr<const RunRequest> m_request;
    std::unique_ptr<FileFacts> m_facts;
    std::unique_ptr<StepList> m_list;
    bool m_checked = false;
};

} // namespace varnholt
