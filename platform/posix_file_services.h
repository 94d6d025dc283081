// FileServices on Linux, relative to the run's directories held open for the whole run.
#pragma once

#include <cstdint>
#include <string>

#include "convert/file_services.h"
#include "platform/system_calls.h"
#include "platform/unique_fd.h"

// Looks up, copies, moves and removes files for a run, with its system calls made through a
// SystemCalls object that the constructor takes. The source and target directories of the run are
// kept as open handles, and a path is handed to those calls as a handle plus a name. The type stat
// is declared here at global scope, because a first mention inside the namespace would name a
// different type.
struct stat;

namespace varnholt {

class PosixFileServices : public FileServices {
public:
    explicit PosixFileServices(SystemCalls& calls = SystemCalls::real());

    void beginRun(const std::filesystem::path& sourceDirectory,
                  const std::filesystem::path& targetDirectory) override;
    void endRun() override;
    void setCopyObserver(CopyObserver* observer) override { m_observer = observer; }

    EntryKind entryAt(const std::filesystem::path& path) override;
    bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) override;
    Placement copy(const std::filesystem::path& source, const std::filesystem::path& target,
                   bool replace) override;
    // With replace false, a taken target name can come back as Placement::NameTaken instead of an
    // exception, so a caller must check the result; undo reports such a file as skipped.
    Placement move(const std::filesystem::path& source, const std::filesystem::path& target,
                   bool replace) override;
    void remove(const std::filesystem::path& path) override;

    // A file's place as the system calls take it: a directory handle and a name in it.
    struct Place {
        int directory;
        // Borrowed, like the handle: the string it points into must outlive the Place.
        const char* name;
    };

private:
    class NewFile;

    Place locate(const std::filesystem::path& path) const;
    Placement writeCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                        bool replace, bool durable);
    UniqueFd openSource(const std::filesystem::path& source, struct stat& status);
    void copyContents(int in, int out, std::uint64_t size, const std::filesystem::path& source,
                      const std::filesystem::path& target);
    void copyByReadAndWrite(int in, int out, std::uint64_t done, std::uint64_t size,
                            const std::filesystem::path& source,
                            const std::filesystem::path& target);
    void reportChunk(std::uint64_t done, std::uint64_t size);
    Placement renameWithoutReplace(const std::filesystem::path& source,
                                   const std::filesystem::path& target);
    void flushDirectoryOf(const std::filesystem::path& path);

    // One run directory held open; the path as given, without a trailing separator.
    struct OpenDirectory {
        // For example, "/data/in/" is kept as "/data/in".
        std::string path;
        UniqueFd fd;
    };
    void open(OpenDirectory& directory, const std::filesystem::path& path);

    // Held by reference, so the object given to the constructor must outlive this one.
    SystemCalls& m_calls;
    // Not owned, and null until setCopyObserver is called.
    CopyObserver* m_observer = nullptr;
    OpenDirectory m_source;
    OpenDirectory m_target;
};

} // namespace varnholt
