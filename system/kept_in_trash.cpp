/*
 * Moves a file about to be replaced into the trash and records that as a journal step, whose
 * number travels in the KeptFile so that forget can take both back.
 */
#include "system/kept_in_trash.h"

#include <memory>
#include <utility>

#include "system/posix_file_services.h"
#include "system/run_journal.h"
#include "system/trash.h"

namespace varnholt {

namespace fs = std::filesystem;

bool KeptInTrash::replaceIsFinal(const fs::path& directory)
{
    return !m_trash.availableFor(directory);
}

std::string KeptInTrash::whyFinal(const fs::path& directory)
{
    return m_trash.unavailableReason(directory);
}

std::optional<KeptFile> KeptInTrash::keep(int directory, const char* name, const fs::path& path,
                                          const FileIdentity& file)
{
    auto entry = m_trash.keep(directory, name, path);
    if (!entry)
        return std::nullopt;
    // Recorded before the entry is moved from below. Step 0 means no record, and the journal's
    // notDone ignores it.
    const int step = m_journal ? m_journal->kept(path, *entry, file) : 0;
    return KeptFile{std::move(*entry), step};
}

void KeptInTrash::forget(const KeptFile& kept)
{
    m_trash.discard(kept.entry);
    if (m_journal)
        m_journal->notDone(kept.step);
}

// Here rather than with the file services, which know neither the journal nor the trash.
void PosixFileServices::keepRecords(JournalWriter* journal, Trash* trash)
{
    auto keeper = trash ? std::make_unique<KeptInTrash>(*trash, journal) : nullptr;
    // The new keeper is handed over before the assignment below destroys the previous one.
    recordWith(journal, keeper.get());
    m_ownKeeper = std::move(keeper);
}

} // namespace varnholt
