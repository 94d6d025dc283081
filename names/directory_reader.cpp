// readdir on raw bytes. The entry's type comes from d_type; only when the file system
// leaves it open, or the entry is a symbolic link, does a stat (following links) decide.
// A link whose target is missing leads nowhere and is left out.
#include "names/directory_reader.h"

#include <cerrno>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "convert/file_services.h"

namespace varnholt {
namespace {

enum class Wanted { Files, Folders };

class DirectoryHandle {
public:
    explicit DirectoryHandle(const std::filesystem::path& directory)
        : m_dir(::opendir(directory.c_str()))
    {
        if (!m_dir)
            throw FileError(std::error_code(errno, std::system_category()), directory);
    }
    ~DirectoryHandle() { ::closedir(m_dir); }
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;

    DIR* get() const { return m_dir; }

private:
    DIR* m_dir;
};

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool wantedType(mode_t mode, Wanted wanted)
{
    return wanted == Wanted::Files ? S_ISREG(mode) : S_ISDIR(mode);
}

// Calls take(entry, kind) for every entry of the wanted kind.
template <typename Take>
void readEntries(const std::filesystem::path& directory, Wanted wanted, Take take)
{
    const DirectoryHandle handle(directory);
    const int fd = ::dirfd(handle.get());
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(handle.get());
        if (!entry) {
            if (errno != 0)
                throw FileError(std::error_code(errno, std::system_category()), directory);
            break;
        }
        if (isDotOrDotDot(entry->d_name) || isTemporaryName(entry->d_name))
            continue;
        switch (entry->d_type) {
        case DT_REG:
            if (wanted == Wanted::Files)
                take(*entry, FileEntry::Kind::Plain);
            break;
        case DT_DIR:
            if (wanted == Wanted::Folders)
                take(*entry, FileEntry::Kind::Plain);
            break;
        case DT_LNK:
        case DT_UNKNOWN: {
            struct stat info {};
            if (::fstatat(fd, entry->d_name, &info, 0) == 0 && wantedType(info.st_mode, wanted))
                take(*entry,
                     entry->d_type == DT_LNK ? FileEntry::Kind::Link : FileEntry::Kind::Unknown);
            break;
        }
        default:
            break;
        }
    }
}

std::vector<std::string> readNames(const std::filesystem::path& directory, Wanted wanted)
{
    std::vector<std::string> names;
    readEntries(directory, wanted,
                [&](const dirent& entry, FileEntry::Kind) { names.emplace_back(entry.d_name); });
    return names;
}

} // namespace

std::vector<std::string> readFileNames(const std::filesystem::path& directory)
{
    return readNames(directory, Wanted::Files);
}

FileEntries readFileEntries(const std::filesystem::path& directory)
{
    FileEntries files;
    readEntries(directory, Wanted::Files, [&](const dirent& entry, FileEntry::Kind kind) {
        files.names.emplace_back(entry.d_name);
        files.entries.push_back({static_cast<std::uint64_t>(entry.d_ino), kind});
    });
    return files;
}

std::vector<std::string> readFolderNames(const std::filesystem::path& directory)
{
    return readNames(directory, Wanted::Folders);
}

bool isListedFile(const std::filesystem::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace varnholt
