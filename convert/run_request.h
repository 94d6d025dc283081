// What a run is asked to do: the selected entries of the source list, the two folders and
// the two boxes, read from the window (or the command line) once, when the run is asked
// for. The run and its plan take the same request, so the plan shows what the run does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/name_list.h"

namespace varnholt {

// What a run does with each selected file. Without "Delete source file after copy" it copies
// the file to its new name in the target folder and the source stays; with it the file is
// moved there, which in its own folder is a rename. The plan and every line a run prints
// say which, so that a copy is never announced as a rename.
enum class Transfer : std::uint8_t { Copy, Move };

struct RunRequest {
    std::filesystem::path sourceDirectory;
    std::filesystem::path targetDirectory;
    bool deleteSource = false; // move rather than copy
    bool overwrite = false;    // replace existing targets without asking

    Transfer transfer() const { return deleteSource ? Transfer::Move : Transfer::Copy; }

    // Every entry of the source list, selected or not: the field checks count them, and the
    // progress caption steps once for each.
    int listSize = 0;
    // Where each selected entry stands in the list, in list order.
    std::vector<int> selectedIndices;

    int selectedCount() const { return static_cast<int>(selectedIndices.size()); }
    bool noneSelected() const { return selectedIndices.empty(); }
    // The selected entry's name as the system gave it (raw bytes), by its place among the
    // selected entries.
    std::string_view selectedName(std::size_t ordinal) const
    {
        return m_list ? (*m_list)[static_cast<std::size_t>(selectedIndices[ordinal])]
                      : m_picked[ordinal];
    }

    // Adds the entry at `index` of the list to the selection; entries come in list order.
    void select(int index, std::string_view name)
    {
        selectedIndices.push_back(index);
        m_picked.push_back(name);
    }

    // A list whose every entry is selected.
    void selectAll(const std::vector<std::string>& names)
    {
        listSize = static_cast<int>(names.size());
        m_list.reset();
        m_picked = NameList();
        selectedIndices.resize(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            selectedIndices[i] = static_cast<int>(i);
            m_picked.push_back(names[i]);
        }
    }

    // The entries at `indices` (in list order) of the whole list's names, which the request
    // shares rather than copies: a list of a million names is read from the window for every
    // plan the preview makes. The names must not change while the request holds them.
    void selectFromList(std::shared_ptr<const NameList> names, std::vector<int> indices)
    {
        listSize = static_cast<int>(names->size());
        m_list = std::move(names);
        m_picked = NameList();
        selectedIndices = std::move(indices);
    }

private:
    std::shared_ptr<const NameList> m_list; // the whole list's names, where shared
    NameList m_picked;                      // else the selected names, one by one
};

} // namespace varnholt
