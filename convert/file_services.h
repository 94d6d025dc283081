// The file operations a run needs, and the one error type they raise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "convert/entry_path.h"
#include "convert/file_facts.h"
#include "convert/name_keys.h"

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

// What holds a name that a file was to take, as the look that found it taken saw it.
enum class Holder {
    Nothing,   // the name was free: the file has it now
    SameFile,  // the file itself, under a name its folder takes for the new one (the same
               // but for case, on a drive that ignores case) or through a hard link
    OtherFile, // another file (or link, or anything but a folder)
    Folder     // a folder
};

// What an attempt to put a file under a new name came to. A name found taken says what
// holds it, so that the run decides what to do from the look that found it taken.
class Placement {
public:
    enum Outcome {
        Done,     // the file is there under its new name
        NameTaken // something already had the name: nothing was changed
    };

    constexpr Placement() = default;
    // A name found taken without a look at what holds it counts as taken by another file.
    constexpr Placement(Outcome outcome) // NOLINT(google-explicit-constructor)
        : m_outcome(outcome), m_holder(outcome == NameTaken ? Holder::OtherFile : Holder::Nothing)
    {
    }
    static constexpr Placement takenBy(Holder holder)
    {
        Placement placement(NameTaken);
        if (holder != Holder::Nothing)
            placement.m_holder = holder;
        return placement;
    }

    constexpr Outcome outcome() const { return m_outcome; }
    constexpr Holder holder() const { return m_holder; }

    friend constexpr bool operator==(Placement placement, Outcome outcome)
    {
        return placement.m_outcome == outcome;
    }
    friend constexpr bool operator==(Placement, Placement) = default;

private:
    Outcome m_outcome = Done;
    Holder m_holder = Holder::Nothing;
};

// Told as a long copy goes on, between its chunks, so a window can paint and count bytes.
class CopyObserver {
public:
    virtual ~CopyObserver() = default;
    virtual void bytesCopied(std::uint64_t done, std::uint64_t total) = 0;
};

// The hidden names the file services give their temporary files: the prefix and six
// letters or digits. A listing never offers such a name as a file to rename.
inline constexpr std::string_view kTemporaryPrefix = ".varnholt-";
inline constexpr std::size_t kTemporarySuffixLength = 6;
bool isTemporaryName(std::string_view name);
// A fresh temporary name.
std::string makeTemporaryName();

class FileServices {
public:
    virtual ~FileServices() = default;

    // The two directories a run works in, announced before its first entry and let go
    // after its last, so the services can keep them open for the whole run. Paths in
    // other directories still work.
    virtual void beginRun(const std::filesystem::path& /*sourceDirectory*/,
                          const std::filesystem::path& /*targetDirectory*/)
    {
    }
    virtual void endRun() {}
    virtual void setCopyObserver(CopyObserver* /*observer*/) {}

    // What lies at the entry, by lstat: hidden files and symbolic links are files.
    virtual EntryKind entryAt(const EntryPath& entry) = 0;

    // Equal paths, or the same device and inode (lstat of both).
    virtual bool sameFile(const EntryPath& a, const EntryPath& b) = 0;

    // Copies the contents (following a link at the source), then mode and time, best
    // effort. The copy is written where no one sees it and gets the target's name only
    // when complete. Without replace a taken name is left alone (NameTaken, with what
    // holds it); with replace the copy is flushed and renamed over the existing target,
    // which is never removed before its replacement is complete.
    virtual Placement copy(const EntryPath& source, const EntryPath& target, bool replace) = 0;

    // Moves source to target: a rename when it can be, else a copy that is flushed to
    // disk before the source is removed. A symbolic link at the source is copied
    // (followed) and then removed. Without replace a taken name is left alone (NameTaken,
    // with what holds it).
    virtual Placement move(const EntryPath& source, const EntryPath& target, bool replace) = 0;

    virtual void remove(const EntryPath& entry) = 0;

    // How the drive of `directory` compares names. A run asks once, after beginRun; the
    // services answer as the plan of the run was answered, writing nothing.
    virtual NameKeys namesIn(const std::filesystem::path& /*directory*/) { return {}; }

    // True when replacing the file at `target` would lose it for good: the services keep
    // replaced files where they can be brought back, and have no such place for this one.
    virtual bool replaceIsFinal(const EntryPath& /*target*/) { return false; }
    // Why, when replaceIsFinal() is true for more than the drive having no such place (say,
    // a place there that is not safe to use); empty otherwise.
    virtual std::string noTrashReason(const EntryPath& /*target*/) { return {}; }

    // What a rule may ask of the files in `directory` (their dates, the folder's name); by
    // default nothing is known.
    virtual std::unique_ptr<FileFacts> factsIn(const std::filesystem::path& /*directory*/)
    {
        return std::make_unique<FileFacts>();
    }
};

} // namespace varnholt
