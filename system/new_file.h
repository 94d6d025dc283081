// The file a copy writes before it has its final name: unnamed while it is written where the
// file system allows that, else under a hidden temporary name. Whatever is not placed is
// removed again.
#pragma once

#include <string>

#include "convert/entry_path.h"
#include "convert/file_services.h"
#include "system/file_identity.h"
#include "system/posix_file_services.h"
#include "system/system_calls.h"
#include "system/unique_fd.h"

namespace varnholt {

class RecordedStep;

class NewFile {
public:
    // Beside `target` (the place of `targetPath`); `step` records where the copy is.
    NewFile(SystemCalls& calls, PosixFileServices::Place target, const EntryPath& targetPath,
            RecordedStep& step);
    ~NewFile();

    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int fd() const { return m_fd.get(); }

    // The complete copy, as the journal names it before it gets a name of its own.
    void completed(const FileIdentity& identity) { m_identity = identity; }

    void flush();

    // Replaces the target with the complete file in one rename.
    void renameOverTarget();

    // Gives the complete file the target's name unless that name is taken.
    Placement placeWithoutReplace();

private:
    std::string pathInDirectory() const;
    EntryPath temporaryEntry() const { return m_targetEntry.withName(m_temporaryName); }
    void createNamed();
    void nameTemporarily();
    Placement linkUnnamed();
    int linkNamed(const std::string& temporary);
    void close();

    SystemCalls& m_calls;
    PosixFileServices::Place m_target;
    const EntryPath& m_targetEntry;
    const std::filesystem::path& m_targetPath;
    RecordedStep& m_step;
    FileIdentity m_identity;
    UniqueFd m_fd;
    std::string m_temporaryName;
};

} // namespace varnholt
