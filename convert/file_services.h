// The file operations a run needs, and the one error type they raise.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace varnholt {

// A failure of a file operation or of a conversion. description() is the text a user
// reads ("Permission denied"); path() the file concerned, empty when none is.
class FileError : public std::runtime_error {
public:
    FileError(std::string description, std::filesystem::path path = {});
    FileError(std::error_code code, std::filesystem::path path = {});

    // The system's description of an errno value, with the path concerned.
    static FileError fromErrno(int error, std::filesystem::path path = {});
    // The failure of an entry whose target path is a directory ("Is a directory: …").
    static FileError isDirectory(std::filesystem::path path);

    const std::string& description() const { return m_description; }
    const std::filesystem::path& path() const { return m_path; }

    // "description: path", or the description alone when there is no path.
    std::string fullText() const;

private:
    std::string m_description;
    std::filesystem::path m_path;
};

enum class EntryKind { None, File, Directory };

class FileServices {
public:
    virtual ~FileServices() = default;

    // What lies at the path, by lstat: hidden files and symbolic links are files.
    virtual EntryKind entryAt(const std::filesystem::path& path) = 0;

    // Equal paths, or the same device and inode (lstat of both).
    virtual bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) = 0;

    // Copies the contents (following a link at the source), then mode and time, best
    // effort. Written through a temporary file in the target's directory that is renamed
    // into place; with replace, the temporary file is flushed first and renamed over the
    // existing target, which is never removed before its replacement is complete.
    virtual void copy(const std::filesystem::path& source, const std::filesystem::path& target,
                      bool replace) = 0;

    // Moves source to target: a rename when it can be (no-replace unless replace is
    // set), else copy then remove. A symbolic link at the source is copied (followed)
    // and then removed.
    virtual void move(const std::filesystem::path& source, const std::filesystem::path& target,
                      bool replace) = 0;

    virtual void remove(const std::filesystem::path& path) = 0;
};

} // namespace varnholt
