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

class FileFacts;
class FileServices;
class NamingMode;
struct RunRequest;

// The visible name a file of a run keeps when its own name is taken: "2.txt" becomes
// "2 (kept by Varnholt).txt" at the first attempt, "2 (kept by Varnholt 2).txt" at the
// second, and so on; never longer than a name may be.
std::string keptFileName(const std::string& name, int attempt);

// How many of those names are tried before a file stays where it is.
inline constexpr int kKeptNameAttempts = 100;

class OwnFiles {
public:
    OwnFiles(const RunRequest& request, FileServices& files, NamingMode& mode, FileFacts& facts);

    // How the run's folders compare names, learnt once the run has them open: names that
    // the drive takes for one are one name here too.
    void compareNamesAs(NameKeys names) { m_names = names; }

    // Whether the new name is the entry's own as its folder compares names: in place, and
    // equal, or equal but for case on a drive that ignores case.
    bool isOwnName(const std::string& name, const std::string& newName);

    // Moves the file of the selected entry `ordinal` aside under a temporary name: for a new
    // name that differs from its own only in case, on a drive that ignores case. Such a
    // drive takes a rename straight to the new spelling as no change at all.
    void moveAside(int ordinal, const std::string& name);

    // Selected entries are known by their ordinal in the selection, from 0.

    // Where the file of the selected entry `ordinal` is now: its own name, or the temporary
    // name it was moved aside to, both in the source folder.
    void sourceOf(int ordinal, const std::string& name, EntryPath& path) const;

    // The new name of the selected entry `ordinal` is taken by `target`.
    // Moves the file aside and returns true when it is a selected entry the run has still
    // to reach and will rename, so the placement can be tried again; false otherwise (a
    // file from outside the run, or one the run gave or leaves that name: the name is then
    // taken as any existing target is).
    bool makeRoom(int ordinal, const EntryPath& target);

    // Entry `ordinal` now has its new name. A copy taken from a temporary name leaves that
    // duplicate behind, which goes.
    void placed(int ordinal, std::string newName, bool copied);

    bool isAside(int ordinal) const { return m_aside.count(ordinal) > 0; }
    bool anyAside() const { return !m_aside.empty(); }

    // The entry at hand keeps its name (the new name is its own): no other entry may take it.
    void keptName(const std::string& name) { m_produced.push_back(m_names.key(name)); }

    // Puts every file still aside back under its own name. A file whose name was taken
    // meanwhile gets a visible name of its own that replaces nothing; those are returned,
    // each with the path it now has (still the temporary one only where even that failed).
    std::vector<std::pair<std::string, std::filesystem::path>> putBack();

private:
    bool sameDirectory();
    void indexPending(int ordinal);
    bool wasProduced(const std::string& name);
    bool isGone(const EntryPath& path);
    std::filesystem::path keepVisible(const EntryPath& aside, const std::string& name);

    const RunRequest& m_request;
    FileServices& m_files;
    NamingMode& m_mode;
    FileFacts& m_facts;
    const EntryPath m_sourceFolder;
    std::optional<bool> m_sameDirectory;
    NameKeys m_names;
    // Selected entries after the first taken name, by name key: their ordinal. Built then
    // only, so a run without conflicts pays nothing for it.
    std::optional<std::unordered_map<std::string, int>> m_pending;
    std::unordered_map<int, std::string> m_aside; // by ordinal: temporary names in the source
                                                  // folder
    std::deque<std::string> m_produced;           // name keys
    std::unordered_set<std::string_view> m_producedIndex;
    std::size_t m_producedIndexed = 0;
};

} // namespace varnholt
