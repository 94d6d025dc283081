// What a run is asked to do: the selected entries of the source list, the two folders and
// the two boxes, read from the window (or the command line) once, when the run is asked
// for. The run and its plan take the same request, so the plan shows what the run does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnholt {

struct RunRequest {
    std::filesystem::path sourceDirectory;
    std::filesystem::path targetDirectory;
    bool deleteSource = false; // move rather than copy
    bool overwrite = false;    // replace existing targets without asking

    // Every entry of the source list, selected or not: the field checks count them, and the
    // progress caption steps once for each.
    int listSize = 0;
    // The selected entries in list order: their names as the system gave them (raw bytes),
    // and where each stands in the list.
    std::vector<std::string> selectedNames;
    std::vector<int> selectedIndices;

    int selectedCount() const { return static_cast<int>(selectedNames.size()); }

    // Adds the entry at `index` of the list to the selection; entries come in list order.
    void select(int index, std::string name)
    {
        selectedIndices.push_back(index);
        selectedNames.push_back(std::move(name));
    }

    // A list whose every entry is selected.
    void selectAll(std::vector<std::string> names)
    {
        listSize = static_cast<int>(names.size());
        selectedIndices.resize(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            selectedIndices[i] = static_cast<int>(i);
        selectedNames = std::move(names);
    }
};

} // namespace varnholt
