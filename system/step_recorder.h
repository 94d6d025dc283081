// What the file services tell about a run so that it can be taken back, and whom they tell:
// a recorder of the run's steps (the run journal), and a keeper of the files a run replaces
// (the desktop trash, each kept file recorded as a step of the journal: system/kept_in_trash.h).
// The file services know these two and nothing of the journal or the trash behind them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "convert/entry_path.h"
#include "system/file_identity.h"
#include "system/step_kind.h"
#include "system/trash_entry.h"

namespace varnholt {

// A run's steps, told ahead of each one and again when it has ended either way. A step that
// is numbered 0 is not recorded, and the calls about it do nothing.
class StepRecorder {
public:
    virtual ~StepRecorder() = default;

    // A run in these two folders begins, or has ended.
    virtual void begin(const std::filesystem::path& sourceDirectory,
                       const std::filesystem::path& targetDirectory) = 0;
    virtual void end() = 0;

    // A step about to be made: `before` is the source as it is now, `linkText` where a
    // MoveLink's link points. Returns the step's number, for the calls below.
    virtual int intend(StepKind kind, const EntryPath& from, const EntryPath& to,
                       const FileIdentity& before, std::string_view linkText = {}) = 0;
    // The copy a step writes, about to get the name `at` (its own, or a hidden one first).
    virtual void placing(int number, const EntryPath& at, const FileIdentity& copy) = 0;
    // The step happened and left `after` at its target; or it changed nothing.
    virtual void done(int number, const FileIdentity& after) = 0;
    virtual void notDone(int number) = 0;
};

// A replaced file kept by a ReplacedFileKeeper: the file services only hand it back.
struct KeptFile {
    TrashEntry entry;
    int step = 0; // the step that records it, 0 when none does
};

// Where a file about to be replaced is kept, so that the replace is not final.
class ReplacedFileKeeper {
public:
    virtual ~ReplacedFileKeeper() = default;

    // Whether replacing a file in `directory` would lose it for good (nowhere to keep it),
    // and why, when that is more than the volume having no such place; empty otherwise.
    virtual bool replaceIsFinal(const std::filesystem::path& directory) = 0;
    virtual std::string whyFinal(const std::filesystem::path& directory) = 0;

    // Keeps the file `name` in the open folder `directory` (its path `path`, the file
    // `file`), which is about to be replaced; it stays where it is until then. Nothing when
    // there is nowhere to keep it; throws FileError when keeping it fails.
    virtual std::optional<KeptFile> keep(int directory, const char* name,
                                         const std::filesystem::path& path,
                                         const FileIdentity& file) = 0;
    // The replace did not happen: the file is still in its place and is kept no more.
    virtual void forget(const KeptFile& kept) = 0;
};

} // namespace varnholt
