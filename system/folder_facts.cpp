/*
 * Answers questions about a folder's files from memory, going to the disk at the first question
 * about each name; nothing locks the maps, so calls on one object must not overlap.
 */
#include "system/folder_facts.h"

#include <utility>

#include <sys/stat.h>

#include "system/photo_date.h"

namespace varnholt {

FolderFacts::FolderFacts(std::filesystem::path folder) : m_folder(std::move(folder)) {}

std::optional<std::int64_t> FolderFacts::modified(const std::string& name)
{
    const auto known = m_modified.find(name);
    if (known != m_modified.end())
        return known->second;
    std::optional<std::int64_t> time;
    struct stat status {};
    // In nanoseconds: 2 s and 5 ns give 2000000005.
    if (::stat((m_folder / name).c_str(), &status) == 0)
        time = std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
    // A failed look is kept too, as an empty value, so that later questions get the same answer.
    m_modified.emplace(name, time);
    return time;
}

std::optional<LocalTime> FolderFacts::taken(const std::string& name)
{
    const auto known = m_taken.find(name);
    if (known != m_taken.end())
        return known->second;
    return m_taken.emplace(name, readPhotoDate(m_folder / name)).first->second;
}

std::string FolderFacts::folderName()
{
    // Asked for every file a template names: worked out once.
    if (!m_folderName) {
        const std::filesystem::path folder = m_folder.lexically_normal();
        // "/photos/trip/" has no last name after its slash, so its parent gives "trip"; "/" gives
        // none and falls back to the root itself.
        const std::filesystem::path name =
            folder.has_filename() ? folder.filename() : folder.parent_path().filename();
        m_folderName = name.empty() ? folder.root_path().string() : name.string();
    }
    return *m_folderName;
}

} // namespace varnholt
