// FileServices on Linux, relative to the run's directories held open for the whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "convert/file_services.h"
#include "system/source_listing.h"
#include "system/step_recorder.h"
#include "system/system_calls.h"
#include "system/unique_fd.h"

struct stat;

namespace varnholt {

class RecordedStep;
class JournalWriter;
class Trash;

class PosixFileServices : public FileServices {
public:
    explicit PosixFileServices(SystemCalls& calls = SystemCalls::real());

    void beginRun(const std::filesystem::path& sourceDirectory,
                  const std::filesystem::path& targetDirectory) override;
    void endRun() override;
    void setCopyObserver(CopyObserver* observer) override { m_observer = observer; }

    // Each run's steps are told to `recorder` ahead of each one, and a file a run replaces
    // is given to `keeper` before the rename over it, so that the run can be taken back.
    // Either may be null; both must outlive the runs.
    void recordWith(StepRecorder* recorder, ReplacedFileKeeper* keeper);
    // The same with the run journal as the recorder, and the trash as the keeper of replaced
    // files, each recorded as a step of the journal. Either may be null. (Made where the two
    // meet, in system/kept_in_trash.cpp.)
    void keepRecords(JournalWriter* journal, Trash* trash);

    // The source folder's files as the caller read them just before the next run, so that
    // the run does not read the folder again. For the next run only; a run without one
    // reads the folder at its first move.
    void useSourceListing(SourceListing listing) { m_listing = std::move(listing); }

    EntryKind entryAt(const EntryPath& entry) override;
    bool sameFile(const EntryPath& a, const EntryPath& b) override;
    Placement copy(const EntryPath& source, const EntryPath& target, bool replace) override;
    Placement move(const EntryPath& source, const EntryPath& target, bool replace) override;
    void remove(const EntryPath& entry) override;
    bool replaceIsFinal(const EntryPath& target) override;
    // The shared answer for the folder (the run's open target folder where it is that
    // one), as the plan got it: FolderNames::namesIn.
    NameKeys namesIn(const std::filesystem::path& directory) override;
    std::string noTrashReason(const EntryPath& target) override;
    std::unique_ptr<FileFacts> factsIn(const std::filesystem::path& directory) override;

    // A file's place as the system calls take it: a directory handle and a name in it.
    struct Place {
        int directory;
        const char* name;
    };

private:
    // The place points into `path`, which must outlive it.
    Place locate(const EntryPath& path) const;
    Place locate(EntryPath&& path) const = delete;
    Placement writeCopy(const EntryPath& source, const EntryPath& target, bool replace,
                        bool durable, RecordedStep& step, FileIdentity& written,
                        const FileIdentity* sourceIdentity);
    static bool sameEntry(const EntryPath& a, const EntryPath& b);
    Placement takenBy(const struct stat& holder, const EntryPath& source, const EntryPath& target,
                      const FileIdentity* sourceIdentity);
    Placement lookAtTaken(Place to, const EntryPath& source, const EntryPath& target,
                          const FileIdentity* sourceIdentity);
    std::optional<KeptFile> keepReplaced(Place target, const std::filesystem::path& targetPath);
    std::optional<KeptFile> keepReplaced(Place target, const std::filesystem::path& targetPath,
                                         const struct stat& old);
    void forgetKept(const std::optional<KeptFile>& kept);
    bool fromListing(Place source, mode_t& type, FileIdentity& identity);
    void removeName(const EntryPath& path);
    UniqueFd openSource(const EntryPath& source, struct stat& status);
    void copyContents(int in, int out, std::uint64_t size, const std::filesystem::path& source,
                      const std::filesystem::path& target);
    void copyByReadAndWrite(int in, int out, std::uint64_t done, std::uint64_t size,
                            const std::filesystem::path& source,
                            const std::filesystem::path& target);
    void reportChunk(std::uint64_t done, std::uint64_t size);
    Placement renameWithoutReplace(const EntryPath& source, const EntryPath& target,
                                   const FileIdentity& identity);
    void flushDirectoryOf(const EntryPath& path);

    // One run directory held open; the path as given, without a trailing separator.
    struct OpenDirectory {
        std::string path;
        UniqueFd fd;
    };
    void open(OpenDirectory& directory, const std::filesystem::path& path);

    SystemCalls& m_calls;
    CopyObserver* m_observer = nullptr;
    StepRecorder* m_recorder = nullptr;
    ReplacedFileKeeper* m_keeper = nullptr;
    std::unique_ptr<ReplacedFileKeeper> m_ownKeeper; // the one keepRecords() made
    OpenDirectory m_source;
    OpenDirectory m_target;

    // Given before the run, or read at its first move out of the source directory;
    // dropped when the run ends.
    std::optional<SourceListing> m_listing;
    std::optional<std::uint64_t> m_sourceDevice; // of the open source directory
    // The listed source of the last move, when its name was found taken: the file is still
    // in its place, so the replace that may follow needs no look at it.
    struct Refused {
        std::string name;
        bool link = false;
        std::uint64_t inode = 0;
    };
    std::optional<Refused> m_refused;
    // The run's devices whose inode numbers do not stay with a file (FUSE drives).
    std::set<std::uint64_t> m_unstableDevices;
};

} // namespace varnholt
