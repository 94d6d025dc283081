// The record a run keeps of its steps, written ahead of each one, so that the run can be
// taken back later: after the program was closed, and after a run that was killed half
// way. One journal file per run, in the user's state folder; the last few are kept.
//
// The file is written through a shared memory map: a record is in the system's hands as
// soon as it is copied there, so it outlives a killed program without a system call per
// record. It is flushed to disk when it begins, before each replace, once a second, and
// when the run ends.
//
// The writer is in journal_writer.cpp (its file is a mapped_append_file.h), the folder and the
// undo's lock in journal_folder.cpp, reading a journal back in journal_reader.cpp, and how a record
// looks in journal_records.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/entry_path.h"
#include "system/file_identity.h"
#include "system/mapped_append_file.h"
#include "system/step_kind.h"
#include "system/step_recorder.h"
#include "system/trash_entry.h"
#include "system/unique_fd.h"

namespace varnholt {

enum class StepState {
    Begun,  // written ahead; the run ended before it said how the step went
    Done,   // happened
    NotDone // refused or failed: nothing changed
};

struct JournalStep {
    int number = 0;
    StepKind kind = StepKind::Move;
    std::filesystem::path from;
    std::filesystem::path to;
    std::filesystem::path info; // Keep: the trash's info file
    std::string linkText;       // MoveLink: where the link pointed
    FileIdentity before;        // the file at from when the step began
    FileIdentity after;         // Done: the file the step left at to
    // A step that writes a copy (Copy, MoveLink, or a Move between file systems) records the
    // copy before it gets a name: its identity, and the hidden name it has meanwhile. So
    // after a kill at any moment an undo can tell the run's copy from anything else.
    FileIdentity copy;
    bool copyRecorded = false;
    std::filesystem::path temporary; // empty when the copy never had a hidden name
    StepState state = StepState::Begun;
    bool settled = false; // an undo has taken it back, or found nothing to take back
};

// What an undo's pass over a journal left of its run: the files it did not reach, as it was
// cancelled, and those it found changed or in the way and left as they are.
struct UndoPass {
    long notReached = 0;
    long left = 0;
};

// A journal's steps as an undo holds them: a million of them must fit in a few tens of
// megabytes. Names are kept once, in one buffer, as the records give them (a side and a
// name, or a whole path); what few steps have (a copy, a kept file, a link) is kept apart.
class JournalSteps {
public:
    std::size_t size() const { return m_steps.size(); }
    bool empty() const { return m_steps.empty(); }
    // The step in full, its paths spelt out; `source` and `target` are the run's folders.
    JournalStep at(std::size_t index, const std::string& source, const std::string& target) const;
    // What a look over the steps needs, without spelling out their paths.
    StepKind kind(std::size_t index) const { return m_steps[index].kind; }
    StepState state(std::size_t index) const { return m_steps[index].state; }
    bool settled(std::size_t index) const { return m_steps[index].settled; }
    int number(std::size_t index) const { return m_steps[index].number; }
    // A step's places as its records give them: 's' or 't' and a name in the run's source
    // or target folder, 'a' and a whole path, or no side and nothing.
    struct Place {
        char side = '\0';
        std::string_view text;
    };
    Place from(std::size_t index) const { return placeAt(m_steps[index].from); }
    Place to(std::size_t index) const { return placeAt(m_steps[index].to); }
    Place temporary(std::size_t index) const
    {
        const std::uint32_t extra = m_steps[index].extra;
        return extra == kNone ? Place{} : placeAt(m_extras[extra].temporary);
    }
    // The file name a step's path ends in: for the look for the run's hidden names.
    std::string_view fromName(std::size_t index) const { return fileName(m_steps[index].from); }
    std::string_view toName(std::size_t index) const { return fileName(m_steps[index].to); }

private:
    friend class JournalStepsWriter;
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Packed {
        std::int32_t number = 0;
        std::uint32_t from = kNone; // offsets of a side letter and a NUL-ended name or path
        std::uint32_t to = kNone;
        std::uint32_t extra = kNone; // its place in m_extras, if it has one
        FileIdentity before;
        StepKind kind = StepKind::Move;
        StepState state = StepState::Begun;
        bool settled = false;
    };
    struct Extra {
        FileIdentity after;
        FileIdentity copy;
        bool copyRecorded = false;
        std::uint32_t temporary = kNone;
        std::uint32_t info = kNone;
        std::uint32_t linkText = kNone; // a NUL-ended text, with no side letter
    };
    std::string_view fileName(std::uint32_t offset) const;
    Place placeAt(std::uint32_t offset) const
    {
        if (offset == kNone)
            return {};
        return {m_names[offset], std::string_view(m_names.c_str() + offset + 1)};
    }
    std::filesystem::path pathAt(std::uint32_t offset, const std::string& source,
                                 const std::string& target) const;

    std::vector<Packed> m_steps;
    std::vector<Extra> m_extras;
    std::string m_names;
};

// What a reader of a journal fills in.
class JournalStepsWriter {
public:
    explicit JournalStepsWriter(JournalSteps& steps) : m_steps(steps) {}
    // Each false when the step is not there, or its name does not fit.
    bool add(int number, StepKind kind, char fromSide, std::string_view from, char toSide,
             std::string_view to, const FileIdentity& before);
    bool addKeep(int number, char fromSide, std::string_view from, char fileSide,
                 std::string_view file, char infoSide, std::string_view info,
                 const FileIdentity& kept);
    bool linkText(int number, std::string_view text);
    bool placing(int number, char side, std::string_view at, const FileIdentity& copy);
    bool done(int number, const FileIdentity& after);
    bool notDone(int number);
    bool settled(int number);

private:
    JournalSteps::Packed* find(int number);
    JournalSteps::Extra& extraOf(JournalSteps::Packed& step);
    std::uint32_t keep(char side, std::string_view text);
    JournalSteps& m_steps;
    std::vector<std::uint32_t> m_placeOf; // each step number's place, or kNone
};

struct RunJournal {
    std::filesystem::path file;
    bool wellFormed = false;      // it begins as a journal does
    bool blank = false;           // it holds no whole record: its run could not write one
    std::int64_t started = 0;     // nanoseconds since the epoch
    std::filesystem::path source; // the run's folders, as its records name files in them
    std::filesystem::path target;
    // The folders' devices and inodes as the run began; zeros where the journal has none.
    FileIdentity sourceFolder = FileIdentity::fileOnly(0, 0);
    FileIdentity targetFolder = FileIdentity::fileOnly(0, 0);
    long changed = -1; // the files the run changed, by its own count; -1 where not kept
    std::optional<UndoPass> lastUndo; // the last undo's pass over it, if any ended
    JournalSteps steps;               // read only where asked for
    bool ended = false;               // the run reached its end; false for a killed run

    JournalStep step(std::size_t index) const
    {
        return steps.at(index, source.native(), target.native());
    }
};

// The recorder of a run's steps that the file services tell (system/step_recorder.h).
class JournalWriter final : public StepRecorder {
public:
    // Journals go into `folder`; `kept` of them stay, the oldest go as new ones begin.
    explicit JournalWriter(std::filesystem::path folder, int kept = 5);
    ~JournalWriter() override;
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // A run's journal begins with its first step, and a run that changed nothing in the
    // end (every step refused, files moved aside put back again) leaves none either: an
    // undo would find nothing in it to take back.
    void begin(const std::filesystem::path& sourceDirectory,
               const std::filesystem::path& targetDirectory) override;
    void end() override;
    // Whether the last run wanted a journal and could not keep a whole one (its folder could
    // not be made, or the disk was full): an undo cannot take that run back.
    bool lost() const { return m_broken && !m_folder.empty(); }
    const std::filesystem::path& folder() const { return m_folder; }

    // Each returns the step's number, for done() or notDone().
    int intend(StepKind kind, const EntryPath& from, const EntryPath& to,
               const FileIdentity& before, std::string_view linkText = {}) override;
    // A replaced file kept in the trash: recorded once it is there, and flushed, since the
    // replace that follows leaves the trash as its only name.
    int kept(const std::filesystem::path& path, const TrashEntry& entry, const FileIdentity& file);
    // The copy a step writes, about to get the name `at` (its own, or a hidden one first):
    // recorded before that name is made.
    void placing(int number, const EntryPath& at, const FileIdentity& copy) override;
    void done(int number, const FileIdentity& after) override;
    void notDone(int number) override;

private:
    // What a step changes, as far as the run's own count goes: a file moved aside is a change
    // until it is moved on; one moved back to its own name undoes it.
    void countIntent(int number, StepKind kind, const EntryPath& from, const EntryPath& to);
    void discard();
    void writeCount();
    bool open();
    void append(std::string_view record);
    void close();
    struct Place;
    // The place views the name in `path` or the text in `absolute`: both must outlive it.
    Place placeOf(const EntryPath& path, std::string& absolute) const;
    Place placeOf(EntryPath&& path, std::string& absolute) const = delete;

    std::filesystem::path m_folder;
    std::filesystem::path m_file; // the journal of the run going on
    int m_kept;
    std::string m_source;
    std::string m_target;
    std::int64_t m_started = 0;
    bool m_running = false;
    bool m_broken = false;
    MappedAppendFile m_records; // the journal of the run going on, while it is open
    std::size_t m_countAt = 0;  // where the digits of the count of changes stand
    int m_steps = 0;
    // The changes the run made so far, each step's share of them, and the files it moved
    // aside by their hidden path, with the path they came from. A step moving a file on from
    // its hidden name keeps its entry, in case the step is refused.
    struct Aside {
        std::string hidden;
        std::string original;
        bool movedAside; // the step moved it aside, rather than on
    };
    long m_changes = 0;
    std::vector<signed char> m_shares;
    std::unordered_map<std::string, std::string> m_aside;
    std::unordered_map<int, Aside> m_asideSteps;
    std::string m_record;
    std::string m_absolute[3]; // the whole paths a record spells out
};

// The folder of journals: which is the last, reading one, and marking what an undo did.
class JournalFolder {
public:
    explicit JournalFolder(std::filesystem::path folder);
    // $XDG_STATE_HOME/varnholt, by default ~/.local/state/varnholt; empty, so that runs
    // keep no journal, for a user without a home.
    static std::filesystem::path standard();

    const std::filesystem::path& path() const { return m_folder; }
    std::vector<std::filesystem::path> journals() const;
    std::optional<std::filesystem::path> latest() const;
    // Removes all but the newest `kept` journals. A journal a run still holds stays, and
    // the next one goes in its place. One of a killed run with steps no undo has settled
    // stays too, and counts for nothing: its files may lie under hidden names, and only an
    // undo of it brings them back, however many runs came after it.
    void prune(int kept) const;

    // The whole journal, its steps too.
    static RunJournal read(const std::filesystem::path& file);

private:
    friend class JournalLock;
    static bool unsettledKilledRun(const std::filesystem::path& file);

    std::filesystem::path m_folder;
};

// A journal held by an undo: no run can still be writing it, and the undo's marks go in.
class JournalLock {
public:
    // Nothing when another program holds the journal (its run is still going on). Only the
    // journal's head and its last records are read: its folders, when its run began, how
    // many files it changed and what the last undo left of it.
    static std::optional<JournalLock> take(const std::filesystem::path& file);
    ~JournalLock();
    JournalLock(JournalLock&&) = default;
    JournalLock& operator=(JournalLock&&) = default;

    const RunJournal& journal() const { return m_journal; }
    // Reads the steps in, once.
    const RunJournal& readSteps();

    // Marks a step as taken back (or as having nothing to take back). Marks are written a
    // batch at a time: a mark lost to a kill costs nothing, as the next undo finds the step
    // taken back by a look at its files.
    void settled(int number);
    // Marks the end of an undo's pass over the journal, with what it left.
    void passEnded(const UndoPass& pass);
    // Renames the journal so that it is never read as a run's again; nothing is deleted.
    // The new path, or an empty one when it could not be renamed.
    std::filesystem::path setAside();

private:
    JournalLock(UniqueFd fd, RunJournal journal)
        : m_fd(std::move(fd)), m_journal(std::move(journal))
    {
    }
    void writeMarks();
    UniqueFd m_fd;
    RunJournal m_journal;
    bool m_stepsRead = false;
    std::string m_marks;
    std::string m_record;
};

} // namespace varnholt
