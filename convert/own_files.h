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
#include "convert/name_keys.h"

namespace varnholt {

class FileServices;
class NamingMode;
class RunHost;

class OwnFiles {
public:
    OwnFiles(RunHost& host, FileServices& files, NamingMode& mode);

    // How the run's folders compare names, learnt once the run has them open: names that
    // the drive takes for one are one name here too.
    void compareNamesAs(NameKeys names) { m_names = names; }

    // Whether the new name is the entry's own as its folder compares names: in place, and
    // equal, or equal but for case on a drive that ignores case.
    bool isOwnName(const std::string& name, const std::string& newName);

    // Where the file of the selected entry `index` is now: its own name, or the temporary
    // name it was moved aside to, both in the source folder.
    void sourceOf(int index, const std::string& name, EntryPath& path) const;

    // The new name of entry `index`, the `ordinal`-th selected entry, is taken by `target`.
    // Moves the file aside and returns true when it is a selected entry the run has still
    // to reach and will rename, so the placement can be tried again; false otherwise (a
    // file from outside the run, or one the run gave or leaves that name: the name is then
    // taken as any existing target is).
    bool makeRoom(int index, int ordinal, const EntryPath& target);

    // Entry `index` now has its new name. A copy taken from a temporary name leaves that
    // duplicate behind, which goes.
    void placed(int index, std::string newName, bool copied);

    bool isAside(int index) const { return m_aside.count(index) > 0; }
    bool anyAside() const { return !m_aside.empty(); }

    // Entry `index` keeps its name (the new name is its own): no other entry may take it.
    void keptName(const std::string& name) { m_produced.push_back(m_names.key(name)); }

    // Puts every file still aside back under its own name. A file whose name was taken
    // meanwhile gets a visible name of its own that replaces nothing; those are returned,
    // each with the path it now has (still the temporary one only where even that failed).
    std::vector<std::pair<std::string, std::filesystem::path>> putBack();

private:
    bool sameDirectory();
    void indexPending(int index, int ordinal);
    bool wasProduced(const std::string& name);
    void moveAside(int index, const std::string& name);
    bool isGone(const std::filesystem::path& path);
    std::filesystem::path keepVisible(const EntryPath& aside, const std::string& name);

    RunHost& m_host;
    FileServices& m_files;
    NamingMode& m_mode;
    // The source folder as the host gave it when the run began: asked once, not per entry.
    const EntryPath m_sourceFolder;
    std::optional<bool> m_sameDirectory;
    NameKeys m_names;
    // Selected entries after the first taken name, by name key: their index and ordinal. Built
    // then only, so a run without conflicts pays nothing for it.
    struct Waiting {
        int index;
        int ordinal;
    };
    std::optional<std::unordered_map<std::string, Waiting>> m_pending;
    std::unordered_map<int, std::string> m_aside; // temporary names in the source folder
    std::deque<std::string> m_produced;           // name keys
    std::unordered_set<std::string_view> m_producedIndex;
    std::size_t m_producedIndexed = 0;
};

} // namespace varnholt
