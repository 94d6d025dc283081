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
#include "names/natural_order.h"

namespace varnholt {
namespace {

enum class Wanted { Files, Folders };

// Owns the open directory, so it is closed also when reading or a callback throws. If opening
// fails, the constructor throws and the destructor does not run, so closedir never gets a null
// pointer.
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
    // Tests one character at a time and stops at the terminator. Hidden names pass: for "..x"
    // name[2] is 'x', so it is not taken for "..".
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// What an entry is, as far as the lists care.
enum class Found { File, Folder, Other };

Found foundType(mode_t mode)
{
    if (S_ISREG(mode))
        return Found::File;
    return S_ISDIR(mode) ? Found::Folder : Found::Other;
}

// For d_type values, while the overload above takes the st_mode of a stat. Devices, sockets and
// pipes come out as Other in both.
Found foundType(unsigned char type)
{
    if (type == DT_REG)
        return Found::File;
    return type == DT_DIR ? Found::Folder : Found::Other;
}

// Calls take(entry, found, kind) for every file and folder of the directory.
template <typename Take> void readEntries(const std::filesystem::path& directory, Take take)
{
    const DirectoryHandle handle(directory);
    // The descriptor belongs to the handle and must not be closed separately. Looking names up
    // through it keeps them tied to the opened directory, even if its path is renamed meanwhile.
    const int fd = ::dirfd(handle.get());
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is reset on each round because fstatat or the callback may have set it.
        errno = 0;
        const dirent* entry = ::readdir(handle.get());
        if (!entry) {
            if (errno != 0)
                throw FileError(std::error_code(errno, std::system_category()), directory);
            break;
        }
        if (isDotOrDotDot(entry->d_name) || isTemporaryName(entry->d_name))
            continue;
        if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
            if (const Found found = foundType(entry->d_type); found != Found::Other)
                take(*entry, found, FileEntry::Kind::Plain);
            continue;
        }
        struct stat info {};
        // Flag 0 follows links. A failure, as for a dangling link or an entry deleted since it was
        // read, drops this one entry and the reading goes on.
        if (::fstatat(fd, entry->d_name, &info, 0) != 0)
            continue;
        // The type comes from the target and the kind from the entry: a link to a folder gives
        // Folder with Kind::Link. An entry of open type keeps Kind::Unknown even though the stat
        // has settled what it is.
        if (const Found found = foundType(info.st_mode); found != Found::Other)
            take(*entry, found,
                 entry->d_type == DT_LNK ? FileEntry::Kind::Link : FileEntry::Kind::Unknown);
    }
}

// Calls take(entry, kind) for every entry of the wanted kind.
template <typename Take>
void readEntries(const std::filesystem::path& directory, Wanted wanted, Take take)
{
    const Found kept = wanted == Wanted::Files ? Found::File : Found::Folder;
    readEntries(directory, [&](const dirent& entry, Found found, FileEntry::Kind kind) {
        if (found == kept)
            take(entry, kind);
    });
}

std::vector<std::string> readNames(const std::filesystem::path& directory, Wanted wanted)
{
    std::vector<std::string> names;
    // The name is copied into a string at once, since the next readdir may overwrite the entry.
    readEntries(directory, wanted,
                [&](const dirent& entry, FileEntry::Kind) { names.emplace_back(entry.d_name); });
    return names;
}

} // namespace

std::vector<std::string> readFileNames(const std::filesystem::path& directory)
{
    return readNames(directory, Wanted::Files);
}

NameList readFileNameList(const std::filesystem::path& directory)
{
    NameList names;
    readEntries(directory, Wanted::Files,
                [&](const dirent& entry, FileEntry::Kind) { names.push_back(entry.d_name); });
    names.shrinkToFit();
    return names;
}

FileEntries readFileEntries(const std::filesystem::path& directory)
{
    FileEntries files;
    // Both lists grow together, so the same index means the same file; sorting one alone would
    // break that. The order is the one readdir gives. For a link, d_ino is the number of the link
    // itself, not of its target.
    readEntries(directory, Wanted::Files, [&](const dirent& entry, FileEntry::Kind kind) {
        files.names.emplace_back(entry.d_name);
        files.entries.push_back({static_cast<std::uint64_t>(entry.d_ino), kind});
    });
    return files;
}

// Files and folders are gathered in a single pass over the directory. The files are sorted before
// they are moved into the shared list, which is const from then on; the folders stay in readdir's
// order.
FolderListing readFolderListing(const std::filesystem::path& directory)
{
    FolderListing listing;
    listing.directory = directory;
    NameList files;
    readEntries(directory, [&](const dirent& entry, Found found, FileEntry::Kind) {
        if (found == Found::File)
            files.push_back(entry.d_name);
        else
            listing.folders.emplace_back(entry.d_name);
    });
    files.shrinkToFit();
    sortNaturally(files);
    listing.files = std::make_shared<const NameList>(std::move(files));
    return listing;
}

std::vector<std::string> readFolderNames(const std::filesystem::path& directory)
{
    return readNames(directory, Wanted::Folders);
}

bool isListedFile(const std::filesystem::path& path)
{
    // stat follows links, so a link to a regular file counts. Any failure, such as a missing path,
    // gives false instead of an exception.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace varnholt
