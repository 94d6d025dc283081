// What a run knows of its own files, so that it never destroys one: the selected entries it
// has not reached yet, the names it has produced, and the files it moved aside to make room
// for another entry's new name (chains such as 1 -> 2, 2 -> 3, and swaps).
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "convert/entry_path.h"

namespace varnholt {

class FileServices;
class NamingMode;
class RunHost;

class OwnFiles {
public:
    OwnFiles(RunHost& host, FileServices& files, NamingMode& mode);

    // Where the file of the selected entry `index` is now: its own name, or the temporary
    // name it was moved aside to, both in the source folder.
    void sourceOf(int index, const std::string& name, EntryPath& path) const;

    // The new name of entry `index`, the `ordinal`-th selected entry, is taken by `target`.
    // Throws when this run produced or keeps that name itself; moves the file aside and
    // returns true when it is a selected entry the run has still to reach and will rename,
    // so the placement can be tried again; false otherwise.
    bool makeRoom(int index, int ordinal, const EntryPath& target);

    // Entry `index` now has its new name. A copy taken from a temporary name leaves that
    // duplicate behind, which goes.
    void placed(int index, std::string newName, bool copied);

    bool isAside(int index) const { return m_aside.count(index) > 0; }
    bool anyAside() const { return !m_aside.empty(); }

    // Entry `index` keeps its name (the new name is its own): no other entry may take it.
    void keptName(std::string name) { m_produced.push_back(std::move(name)); }

    // Puts every file still aside back under its own name, failures ignored. Returns the
    // files whose name was taken meanwhile, with the temporary name they keep.
    std::vector<std::pair<std::string, std::filesystem::path>> putBack();

private:
    bool sameDirectory();
    void indexPending(int index, int ordinal);
    bool wasProduced(const std::string& name);
    void moveAside(int index, const std::string& name);
    bool isGone(const std::filesystem::path& path);

    RunHost& m_host;
    FileServices& m_files;
    NamingMode& m_mode;
    // The source folder as the host gave it when the run began: asked once, not per entry.
    const EntryPath m_sourceFolder;
    std::optional<bool> m_sameDirectory;
    // Selected entries after the first taken name, by name: their index and ordinal. Built
    // then only, so a run without conflicts pays nothing for it.
    struct Waiting {
        int index;
        int ordinal;
    };
    std::optional<std::unordered_map<std::string, Waiting>> m_pending;
    std::unordered_map<int, std::string> m_aside; // temporary names in the source folder
    std::deque<std::string> m_produced;
    std::unordered_set<std::string_view> m_producedIndex;
    std::size_t m_producedIndexed = 0;
};

} // namespace varnholt
