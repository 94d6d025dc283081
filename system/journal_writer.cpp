// The journal writer: a run's records, written ahead of its steps into a mapped file of
// their own (system/mapped_append_file.*), and the count of changes that tells whether the
// run leaves a journal at all.
#include "system/run_journal.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/file_services.h"
#include "system/file_system_types.h"
#include "system/journal_records.h"

namespace varnholt {

namespace fs = std::filesystem;
using journal_file::kEnding;
using journal_file::kHeader;
using journal_file::kindWord;
using journal_file::putIdentity;
using journal_file::RecordWriter;

namespace {

constexpr std::size_t kGrowth = std::size_t{256} << 10;
constexpr std::chrono::milliseconds kTimeBetweenFlushes{1000};

std::int64_t nanosecondsOf(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The time of day, as the journal records a run's start.
std::int64_t nanosecondsNow()
{
    return nanosecondsOf(CLOCK_REALTIME);
}

// A path as records compare it: absolute, without "." or ".." and without a trailing
// separator, whatever the caller's current folder and spelling.
std::string normalText(const fs::path& path)
{
    return EntryPath::directoryText(fs::absolute(path).lexically_normal());
}

// The device and inode of a run's folder, so that an undo can tell when another folder has
// taken its path since; zeros where it cannot be looked at, and on a FUSE drive, which
// numbers its folders anew at every mount.
FileIdentity folderIdentity(const std::string& folder)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !keepsInodeNumbersAt(folder))
        return FileIdentity::fileOnly(0, 0);
    return FileIdentity::fileOnly(static_cast<std::uint64_t>(status.st_dev),
                                  static_cast<std::uint64_t>(status.st_ino));
}

// The name of `path` when it lies directly in `directory`.
std::optional<std::string_view> nameIn(const std::string& directory, const std::string& path)
{
    if (directory.empty() || path.size() <= directory.size() ||
        path.compare(0, directory.size(), directory) != 0)
        return std::nullopt;
    std::string_view name(path);
    name.remove_prefix(directory.size());
    if (directory != "/") {
        if (name.front() != '/')
            return std::nullopt;
        name.remove_prefix(1);
    }
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::nullopt;
    return name;
}

// A sortable name: the time to the nanosecond, then the process.
std::string newJournalName()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm utc{};
    ::gmtime_r(&now.tv_sec, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    char nanoseconds[16];
    std::snprintf(nanoseconds, sizeof nanoseconds, "%09ld", static_cast<long>(now.tv_nsec));
    return std::string(stamp) + "-" + nanoseconds + "-" + std::to_string(::getpid()) +
           std::string(kEnding);
}

} // namespace

JournalWriter::JournalWriter(fs::path folder, int kept) : m_folder(std::move(folder)), m_kept(kept)
{
}

JournalWriter::~JournalWriter()
{
    end();
}

void JournalWriter::begin(const fs::path& sourceDirectory, const fs::path& targetDirectory)
{
    end();
    m_source = normalText(sourceDirectory);
    m_target = normalText(targetDirectory);
    m_started = nanosecondsNow();
    m_running = true;
    m_broken = false;
    m_steps = 0;
}

void JournalWriter::end()
{
    if (m_records.isOpen() && m_changes == 0)
        discard();
    if (m_records.isOpen())
        append("E\n");
    close();
    m_running = false;
    m_changes = 0;
    m_shares.clear();
    m_aside.clear();
    m_asideSteps.clear();
}

// The journal of a run that changed nothing goes, so that an undo reaches the run before.
// Removed while still held, so that no undo takes it meanwhile.
void JournalWriter::discard()
{
    ::unlink(m_file.c_str());
    close();
}

bool JournalWriter::open()
{
    if (m_records.isOpen())
        return true;
    if (!m_running || m_broken)
        return false;
    m_broken = true;
    std::error_code error;
    fs::create_directories(m_folder, error);
    if (error)
        return false;
    JournalFolder(m_folder).prune(m_kept - 1);
    m_file = m_folder / newJournalName();
    // Held while the run goes on, so that an undo elsewhere waits for the whole run.
    if (!m_records.create(m_file, kGrowth))
        return false;
    m_broken = false;
    RecordWriter header(m_record, kHeader.size() + m_source.size() + m_target.size());
    header.put(kHeader);
    header.put('W');
    header.putNumber(m_started);
    header.put("\nS ");
    header.putEscaped(m_source);
    header.put("\nT ");
    header.putEscaped(m_target);
    header.put("\nF");
    for (const std::string* folder : {&m_source, &m_target}) {
        const FileIdentity identity = folderIdentity(*folder);
        header.putNumber(identity.device);
        header.putNumber(identity.inode);
    }
    header.put('\n');
    header.put(journal_file::kCountTag);
    m_countAt = m_records.size() + header.text().size();
    header.put(journal_file::kZeroCount);
    header.put('\n');
    append(header.text());
    writeCount();
    m_records.flush();
    m_records.flushEvery(kTimeBetweenFlushes);
    return true;
}

void JournalWriter::append(std::string_view record)
{
    // A journal that cannot grow stops where it is; the run itself goes on.
    if (m_records.isOpen() && !m_records.append(record))
        m_broken = true;
}

void JournalWriter::close()
{
    m_records.close();
    m_countAt = 0;
}

// How a record names a file: 't' or 's' and its name in the run's target or source folder,
// else 'a' and its absolute path, which is made in `absolute`.
struct JournalWriter::Place {
    char side;
    std::string_view text;
};

JournalWriter::Place JournalWriter::placeOf(const EntryPath& path, std::string& absolute) const
{
    // A name in one of the run's folders, as the run names most files: no whole path.
    if (!path.name().empty()) {
        if (path.directory() == m_target)
            return {'t', path.name()};
        if (path.directory() == m_source)
            return {'s', path.name()};
    }
    const fs::path& whole = path.path();
    if (const auto name = nameIn(m_target, whole.native()))
        return {'t', *name};
    if (const auto name = nameIn(m_source, whole.native()))
        return {'s', *name};
    // Spelt another way ("./a", "x/../a", relative): named as the system knows it.
    absolute = normalText(whole);
    if (const auto name = nameIn(m_target, absolute))
        return {'t', *name};
    if (const auto name = nameIn(m_source, absolute))
        return {'s', *name};
    return {'a', absolute};
}

namespace {

template <typename Place> void putPlace(RecordWriter& out, const Place& place)
{
    out.put(place.side);
    out.putEscaped(place.text);
}

} // namespace

int JournalWriter::intend(StepKind kind, const EntryPath& from, const EntryPath& to,
                          const FileIdentity& before, std::string_view linkText)
{
    if (!open())
        return 0;
    const int number = ++m_steps;
    countIntent(number, kind, from, to);
    const Place source = placeOf(from, m_absolute[0]);
    const Place target = to.empty() ? Place{'a', {}} : placeOf(to, m_absolute[1]);
    RecordWriter record(m_record, source.text.size() + target.text.size() + linkText.size());
    record.put('I');
    record.putNumber(number);
    record.put(' ');
    record.put(kindWord(kind));
    record.put(' ');
    putPlace(record, source);
    record.put(' ');
    putPlace(record, target);
    putIdentity(record, before);
    if (kind == StepKind::MoveLink) {
        record.put(' ');
        record.putEscaped(linkText);
    }
    record.put('\n');
    append(record.text());
    return number;
}

int JournalWriter::kept(const fs::path& path, const TrashEntry& entry, const FileIdentity& file)
{
    if (!open())
        return 0;
    const int number = ++m_steps;
    m_shares.push_back(0); // the replace that follows is the change
    // Named here, as a place's name is a view into its EntryPath.
    const EntryPath files[] = {path, entry.file, entry.info};
    const Place places[] = {placeOf(files[0], m_absolute[0]), placeOf(files[1], m_absolute[1]),
                            placeOf(files[2], m_absolute[2])};
    RecordWriter record(m_record,
                        places[0].text.size() + places[1].text.size() + places[2].text.size());
    record.put('K');
    record.putNumber(number);
    for (const Place& place : places) {
        record.put(' ');
        putPlace(record, place);
    }
    putIdentity(record, file);
    record.put('\n');
    append(record.text());
    m_records.flush();
    return number;
}

// Counted as the step is written ahead, and taken back by notDone: a rename that happens
// writes nothing more. Only the rare steps of files moved aside cost a look-up.
void JournalWriter::countIntent(int number, StepKind kind, const EntryPath& from,
                                const EntryPath& to)
{
    signed char share = kind == StepKind::Remove ? 0 : 1;
    if (kind == StepKind::Move && isTemporaryName(to.name())) {
        m_aside[to.path().native()] = from.path().native();
        m_asideSteps.emplace(number, Aside{to.path().native(), from.path().native(), true});
    } else if (kind != StepKind::Copy && isTemporaryName(from.name())) {
        const auto aside = m_aside.find(from.path().native());
        if (aside != m_aside.end()) {
            // Its own name again undoes the move aside; another name is a change instead of it.
            // A removal is of a duplicate whose content a copy carries on.
            share = kind == StepKind::Move && aside->second != to.path().native() ? 0 : -1;
            m_asideSteps.emplace(number, Aside{aside->first, aside->second, false});
            m_aside.erase(aside);
        }
    }
    m_shares.push_back(share);
    m_changes += share;
    if (share != 0)
        writeCount();
}

// The count of changes stands in the journal's head, rewritten in place as it changes, so
// that an undo can tell how many files a run changed, also after a kill, without reading
// all of its records.
void JournalWriter::writeCount()
{
    if (!m_records.isOpen() || m_countAt == 0)
        return;
    char* digits = m_records.writtenAt(m_countAt);
    long value = std::max(m_changes, 0L);
    for (std::size_t i = journal_file::kZeroCount.size(); i-- > 0;) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

void JournalWriter::placing(int number, const EntryPath& at, const FileIdentity& copy)
{
    if (number == 0 || !m_records.isOpen())
        return;
    const Place place = placeOf(at, m_absolute[0]);
    RecordWriter record(m_record, place.text.size());
    record.put('P');
    record.putNumber(number);
    record.put(' ');
    putPlace(record, place);
    putIdentity(record, copy);
    record.put('\n');
    append(record.text());
}

void JournalWriter::done(int number, const FileIdentity& after)
{
    if (number == 0)
        return;
    RecordWriter record(m_record, 0);
    record.put('D');
    record.putNumber(number);
    putIdentity(record, after);
    record.put('\n');
    append(record.text());
}

void JournalWriter::notDone(int number)
{
    if (number == 0)
        return;
    if (static_cast<std::size_t>(number) <= m_shares.size()) {
        m_changes -= std::exchange(m_shares[static_cast<std::size_t>(number) - 1], 0);
        writeCount();
        if (const auto aside = m_asideSteps.find(number); aside != m_asideSteps.end()) {
            if (aside->second.movedAside)
                m_aside.erase(aside->second.hidden);
            else
                m_aside[aside->second.hidden] = aside->second.original;
            m_asideSteps.erase(aside);
        }
    }
    RecordWriter record(m_record, 0);
    record.put('N');
    record.putNumber(number);
    record.put('\n');
    append(record.text());
}

} // namespace varnholt
