#include "convert/own_files.h"

#include <exception>

#include "convert/batch_run.h"
#include "convert/file_services.h"
#include "convert/messages.h"
#include "convert/naming_mode.h"
#include "convert/run_host.h"

namespace varnholt {

OwnFiles::OwnFiles(RunHost& host, FileServices& files, NamingMode& mode)
    : m_host(host), m_files(files), m_mode(mode), m_sourceFolder(host.sourceDirectory(), {})
{
}

void OwnFiles::sourceOf(int index, const std::string& name, EntryPath& path) const
{
    // The folder stays from the entry before: only the name changes.
    if (path.directory() != m_sourceFolder.directory())
        path = m_sourceFolder;
    const auto aside = m_aside.find(index);
    path.setName(aside != m_aside.end() ? aside->second : name);
}

bool OwnFiles::sameDirectory()
{
    // One folder may be shown through two paths (a link, "d/./"): compared by inode.
    if (!m_sameDirectory)
        m_sameDirectory =
            m_files.sameFile(m_host.sourceDirectory() / ".", m_host.targetDirectory() / ".");
    return *m_sameDirectory;
}

void OwnFiles::indexPending(int index, int ordinal)
{
    if (m_pending)
        return;
    m_pending.emplace();
    for (int later = index + 1; later < m_host.entryCount(); ++later) {
        if (m_host.isSelected(later))
            m_pending->emplace(m_host.entryName(later), Waiting{later, ++ordinal});
    }
}

bool OwnFiles::wasProduced(const std::string& name)
{
    for (; m_producedIndexed < m_produced.size(); ++m_producedIndexed)
        m_producedIndex.insert(m_produced[m_producedIndexed]);
    return m_producedIndex.count(name) > 0;
}

bool OwnFiles::makeRoom(int index, int ordinal, const EntryPath& target)
{
    const std::string& name = target.name();
    if (wasProduced(name))
        throw FileError(messages::kTwoFilesOneName, target.path());
    if (!sameDirectory())
        return false;
    indexPending(index, ordinal);
    const auto found = m_pending->find(name);
    if (found == m_pending->end() || found->second.index <= index ||
        m_aside.count(found->second.index) > 0)
        return false;
    // A file the run will leave under its name keeps it: moving it aside would only strand it.
    const auto itsNewName = m_mode.plannedName(name, found->second.ordinal);
    if (!itsNewName || *itsNewName == name)
        throw FileError(messages::kTwoFilesOneName, target.path());
    moveAside(found->second.index, name);
    return true;
}

void OwnFiles::moveAside(int index, const std::string& name)
{
    const EntryPath path = m_sourceFolder.withName(name);
    for (;;) {
        // Known before the rename, so that whatever happens to the rename, the file is found.
        const std::string& aside = m_aside[index] = makeTemporaryName();
        if (m_files.move(path, m_sourceFolder.withName(aside), false) == Placement::Done)
            return;
    }
}

void OwnFiles::placed(int index, std::string newName, bool copied)
{
    m_produced.push_back(std::move(newName));
    const auto aside = m_aside.find(index);
    if (aside == m_aside.end())
        return;
    if (copied) {
        try {
            m_files.remove(m_sourceFolder.withName(aside->second).path());
        } catch (const std::exception&) {
            // A leftover duplicate under a hidden name loses nothing.
        }
    }
    m_aside.erase(aside);
}

bool OwnFiles::isGone(const std::filesystem::path& path)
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
    for (const auto& [index, asideName] : m_aside) {
        const std::string name = m_host.entryName(index);
        const EntryPath aside = m_sourceFolder.withName(asideName);
        try {
            if (m_files.move(aside, m_sourceFolder.withName(name), false) == Placement::Done)
                continue;
        } catch (const std::exception&) {
            // Never moved, or no longer there: nothing is hidden.
            if (isGone(aside.path()))
                continue;
        }
        kept.emplace_back(name, aside.path());
    }
    m_aside.clear();
    return kept;
}

} // namespace varnholt
