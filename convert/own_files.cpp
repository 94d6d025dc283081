#include "convert/own_files.h"

#include <exception>

#include "convert/batch_run.h"
#include "convert/code_points.h"
#include "convert/file_services.h"
#include "convert/messages.h"
#include "convert/naming_mode.h"
#include "convert/run_request.h"

namespace varnholt {

// The name's own stem and extension (from its last dot, which is not its first character),
// with the note between them; the stem is cut, never inside a character, where the whole
// would be too long.
std::string keptFileName(const std::string& name, int attempt)
{
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        dot = name.size();
    std::string note = messages::kKeptByNote;
    if (attempt > 1)
        note += " " + std::to_string(attempt);
    note += ")";
    std::string stem = name.substr(0, dot);
    const std::string extension = name.substr(dot);
    const std::size_t fixed = note.size() + extension.size();
    const std::size_t room = fixed < kLongestName ? kLongestName - fixed : 0;
    if (stem.size() > room)
        stem.resize(cutAtCharacter(stem, room));
    return stem + note + extension;
}

OwnFiles::OwnFiles(const RunRequest& request, FileServices& files, NamingMode& mode,
                   FileFacts& facts)
    : m_request(request), m_files(files), m_mode(mode), m_facts(facts),
      m_sourceFolder(request.sourceDirectory, {})
{
}

void OwnFiles::sourceOf(int ordinal, const std::string& name, EntryPath& path) const
{
    // The folder stays from the entry before: only the name changes.
    if (path.directory() != m_sourceFolder.directory())
        path = m_sourceFolder;
    const auto aside = m_aside.find(ordinal);
    path.setName(aside != m_aside.end() ? aside->second : name);
}

bool OwnFiles::sameDirectory()
{
    // One folder may be shown through two paths (a link, "d/./"): compared by inode.
    if (!m_sameDirectory)
        m_sameDirectory =
            m_files.sameFile(m_request.sourceDirectory / ".", m_request.targetDirectory / ".");
    return *m_sameDirectory;
}

bool OwnFiles::isOwnName(const std::string& name, const std::string& newName)
{
    if (newName == name)
        return sameDirectory();
    return m_names.ignoresCase() && m_names.same(name, newName) && sameDirectory();
}

void OwnFiles::indexPending(int ordinal)
{
    if (m_pending)
        return;
    m_pending.emplace();
    const auto count = static_cast<std::size_t>(m_request.selectedCount());
    for (auto later = static_cast<std::size_t>(ordinal) + 1; later < count; ++later)
        m_pending->emplace(m_names.key(m_request.selectedName(later)), static_cast<int>(later));
}

bool OwnFiles::wasProduced(const std::string& name)
{
    for (; m_producedIndexed < m_produced.size(); ++m_producedIndexed)
        m_producedIndex.insert(m_produced[m_producedIndexed]);
    return m_producedIndex.count(name) > 0;
}

bool OwnFiles::makeRoom(int ordinal, const EntryPath& target)
{
    const std::string key = m_names.key(target.name());
    if (wasProduced(key) || !sameDirectory())
        return false;
    indexPending(ordinal);
    const auto found = m_pending->find(key);
    if (found == m_pending->end() || found->second <= ordinal || m_aside.count(found->second) > 0)
        return false;
    // A file the run will leave under its name keeps it: moving it aside would only strand it.
    const std::string name(m_request.selectedName(static_cast<std::size_t>(found->second)));
    const auto itsNewName = m_mode.plannedName(name, found->second, m_facts);
    if (!itsNewName || m_names.same(*itsNewName, name))
        return false;
    moveAside(found->second, name);
    return true;
}

void OwnFiles::moveAside(int ordinal, const std::string& name)
{
    const EntryPath path = m_sourceFolder.withName(name);
    for (;;) {
        // Known before the rename, so that whatever happens to the rename, the file is found.
        const std::string& aside = m_aside[ordinal] = makeTemporaryName();
        if (m_files.move(path, m_sourceFolder.withName(aside), false) == Placement::Done)
            return;
    }
}

void OwnFiles::placed(int ordinal, std::string newName, bool copied)
{
    m_produced.push_back(m_names.ignoresCase() ? m_names.key(newName) : std::move(newName));
    const auto aside = m_aside.find(ordinal);
    if (aside == m_aside.end())
        return;
    if (copied) {
        try {
            m_files.remove(m_sourceFolder.withName(aside->second));
        } catch (const std::exception&) {
            // A leftover duplicate under a hidden name loses nothing.
        }
    }
    m_aside.erase(aside);
}

bool OwnFiles::isGone(const EntryPath& path)
{
    try {
        return m_files.entryAt(path) == EntryKind::None;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<std::pair<std::string, std::filesystem::path>> OwnFiles::putBack()
{
    std::vector<std::pair<std::string, std::filesystem::path>> kept;
    for (const auto& [ordinal, asideName] : m_aside) {
        const std::string name(m_request.selectedName(static_cast<std::size_t>(ordinal)));
        const EntryPath aside = m_sourceFolder.withName(asideName);
        try {
            if (m_files.move(aside, m_sourceFolder.withName(name), false) == Placement::Done)
                continue;
        } catch (const std::exception&) {
            // Never moved, or no longer there: nothing is hidden.
            if (isGone(aside))
                continue;
        }
        kept.emplace_back(name, keepVisible(aside, name));
    }
    m_aside.clear();
    return kept;
}

// "2.txt" whose name was taken becomes "2 (kept by Varnholt).txt", or the first of
// "2 (kept by Varnholt 2).txt", ... that is free: a name the user sees, that replaces
// nothing and says what the file is.
std::filesystem::path OwnFiles::keepVisible(const EntryPath& aside, const std::string& name)
{
    for (int attempt = 1; attempt <= kKeptNameAttempts; ++attempt) {
        const EntryPath visible = m_sourceFolder.withName(keptFileName(name, attempt));
        try {
            if (m_files.move(aside, visible, false) == Placement::Done)
                return visible.path();
        } catch (const std::exception&) {
            break;
        }
    }
    return aside.path();
}

} // namespace varnholt
