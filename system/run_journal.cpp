#include "system/run_journal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/file_services.h"

namespace varnholt {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "varnholt-journal 1\n";
constexpr std::string_view kEnding = ".journal";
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

// Names hold any byte but "/" and NUL: blanks, line ends and "%" are escaped so that a
// record is one line of blank-separated fields.
constexpr bool needsEscape(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == '%' || byte == 0x7F;
}

// One record, written into a buffer made long enough for it beforehand: a run writes one
// for every file, and this keeps each to plain stores, with no check of room per field.
class RecordWriter {
    // needsEscape for every byte, looked up rather than worked out.
    static constexpr auto kEscaped = [] {
        std::array<bool, 256> table{};
        for (int byte = 0; byte < 256; ++byte)
            table[static_cast<std::size_t>(byte)] = needsEscape(static_cast<char>(byte));
        return table;
    }();

public:
    // Room for any record with `textBytes` of names and link text: 64 bytes for the fixed
    // fields, four numbers of the longest kind (a step number and an identity fit), and
    // three bytes for every byte of text, as an escaped byte takes three.
    RecordWriter(std::string& buffer, std::size_t textBytes)
    {
        const std::size_t longest = 64 + 3 * textBytes + 4 * kLongestNumber;
        if (buffer.size() < longest)
            buffer.resize(longest);
        m_begin = m_out = buffer.data();
    }

    void put(char c) { *m_out++ = c; }
    void put(std::string_view text)
    {
        // An empty view may hold no pointer at all, which memcpy may not be given.
        if (text.empty())
            return;
        std::memcpy(m_out, text.data(), text.size());
        m_out += text.size();
    }

    void putEscaped(std::string_view text)
    {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Most names need no escape at all: they go in whole once a look at eight bytes at a
        // time has found nothing to escape.
        std::size_t plain = firstToEscape(text);
        put(text.substr(0, plain));
        for (std::size_t i = plain; i < text.size(); ++i) {
            if (!kEscaped[static_cast<unsigned char>(text[i])])
                continue;
            put(text.substr(plain, i - plain));
            const auto byte = static_cast<unsigned char>(text[i]);
            *m_out++ = '%';
            *m_out++ = kHex[byte >> 4];
            *m_out++ = kHex[byte & 0xF];
            plain = i + 1;
        }
        put(text.substr(plain));
    }

    // A number after a blank.
    template <typename Number> void putNumber(Number value)
    {
        *m_out++ = ' ';
        m_out = std::to_chars(m_out, m_out + kLongestNumber, value).ptr;
    }

    std::string_view text() const { return {m_begin, static_cast<std::size_t>(m_out - m_begin)}; }

private:
    static constexpr std::size_t kLongestNumber = 24;

    // Where the first byte of `text` that needs an escape is, or its size.
    static std::size_t firstToEscape(std::string_view text)
    {
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHighBits = 0x8080808080808080;
        // A high bit for any byte below `limit` (at most 0x80) or equal to zero; bytes
        // from 0x80 up never count.
        const auto anyBelow = [](std::uint64_t word, std::uint64_t limit) {
            return (word - kOnes * limit) & ~word & kHighBits;
        };
        std::size_t i = 0;
        for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            // Blanks and controls, '%' and DEL: the bytes needsEscape names.
            if (anyBelow(word, 0x21) | anyBelow(word ^ (kOnes * '%'), 1) |
                anyBelow(word ^ (kOnes * 0x7F), 1))
                break;
        }
        while (i < text.size() && !kEscaped[static_cast<unsigned char>(text[i])])
            ++i;
        return i;
    }
    char* m_begin;
    char* m_out;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A size or time that is not known is written as "-".
constexpr std::string_view kUnknownField = " -";

void putIdentity(RecordWriter& out, const FileIdentity& identity)
{
    out.putNumber(identity.device);
    out.putNumber(identity.inode);
    if (identity.size == FileIdentity::kUnknownSize)
        out.put(kUnknownField);
    else
        out.putNumber(identity.size);
    if (identity.modified == FileIdentity::kUnknownTime)
        out.put(kUnknownField);
    else
        out.putNumber(identity.modified);
}

std::string_view kindWord(StepKind kind)
{
    switch (kind) {
    case StepKind::Move:
        return "move";
    case StepKind::Copy:
        return "copy";
    case StepKind::MoveLink:
        return "link";
    case StepKind::Remove:
        return "remove";
    case StepKind::Keep:
        return "keep";
    }
    return "move";
}

std::optional<StepKind> kindOf(std::string_view word)
{
    for (const StepKind kind :
         {StepKind::Move, StepKind::Copy, StepKind::MoveLink, StepKind::Remove, StepKind::Keep}) {
        if (kindWord(kind) == word)
            return kind;
    }
    return std::nullopt;
}

// A directory path as records compare it: without a trailing separator.
std::string directoryText(const fs::path& directory)
{
    std::string text = fs::absolute(directory).lexically_normal().native();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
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

std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const auto blank = line.find(' ');
        fields.push_back(line.substr(0, blank));
        if (blank == std::string_view::npos)
            break;
        line.remove_prefix(blank + 1);
    }
    return fields;
}

template <typename Number> bool parseNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool parseIdentity(const std::vector<std::string_view>& fields, std::size_t first,
                   FileIdentity& identity)
{
    const auto unknown = [](std::string_view field) { return field == kUnknownField.substr(1); };
    if (fields.size() < first + 4 || !parseNumber(fields[first], identity.device) ||
        !parseNumber(fields[first + 1], identity.inode))
        return false;
    identity.size = FileIdentity::kUnknownSize;
    identity.modified = FileIdentity::kUnknownTime;
    return (unknown(fields[first + 2]) || parseNumber(fields[first + 2], identity.size)) &&
           (unknown(fields[first + 3]) || parseNumber(fields[first + 3], identity.modified));
}

// Reads the records of one journal into steps.
class JournalReader {
public:
    explicit JournalReader(RunJournal& journal) : m_journal(journal) {}

    void line(std::string_view text)
    {
        const auto fields = fieldsOf(text);
        if (fields.empty())
            return;
        const std::string_view tag = fields[0];
        if (tag == "W" && fields.size() == 2)
            parseNumber(fields[1], m_journal.started);
        else if (tag == "S" && fields.size() == 2)
            m_journal.source = m_source = unescape(fields[1]);
        else if (tag == "T" && fields.size() == 2)
            m_journal.target = m_target = unescape(fields[1]);
        else if (tag == "I")
            intent(fields);
        else if (tag == "P")
            placing(fields);
        else if (tag == "K")
            keep(fields);
        else if (tag == "D")
            outcome(fields, StepState::Done);
        else if (tag == "N")
            outcome(fields, StepState::NotDone);
        else if (tag == "U")
            settled(fields);
        else if (tag == "E")
            m_journal.ended = true;
    }

private:
    fs::path decode(std::string_view field) const
    {
        if (field.empty())
            return {};
        const std::string rest = unescape(field.substr(1));
        switch (field.front()) {
        case 's':
            return fs::path(m_source) / rest;
        case 't':
            return fs::path(m_target) / rest;
        default:
            return fs::path(rest);
        }
    }

    JournalStep* step(std::string_view number)
    {
        int value = 0;
        if (!parseNumber(number, value))
            return nullptr;
        const auto found = std::find_if(m_journal.steps.begin(), m_journal.steps.end(),
                                        [&](const JournalStep& s) { return s.number == value; });
        return found == m_journal.steps.end() ? nullptr : &*found;
    }

    void intent(const std::vector<std::string_view>& fields)
    {
        JournalStep step;
        const auto kind = fields.size() >= 9 ? kindOf(fields[2]) : std::nullopt;
        if (!kind || !parseNumber(fields[1], step.number) || !parseIdentity(fields, 5, step.before))
            return;
        step.kind = *kind;
        step.from = decode(fields[3]);
        step.to = decode(fields[4]);
        if (fields.size() >= 10)
            step.linkText = unescape(fields[9]);
        m_journal.steps.push_back(std::move(step));
    }

    void keep(const std::vector<std::string_view>& fields)
    {
        JournalStep step;
        if (fields.size() < 9 || !parseNumber(fields[1], step.number) ||
            !parseIdentity(fields, 5, step.before))
            return;
        step.kind = StepKind::Keep;
        step.from = decode(fields[2]);
        step.to = decode(fields[3]);
        step.info = decode(fields[4]);
        step.after = step.before;
        step.state = StepState::Done;
        m_journal.steps.push_back(std::move(step));
    }

    void placing(const std::vector<std::string_view>& fields)
    {
        JournalStep* found = fields.size() >= 7 ? step(fields[1]) : nullptr;
        FileIdentity copy;
        if (!found || !parseIdentity(fields, 3, copy))
            return;
        found->copy = copy;
        found->copyRecorded = true;
        if (fs::path at = decode(fields[2]); at != found->to)
            found->temporary = std::move(at);
    }

    void outcome(const std::vector<std::string_view>& fields, StepState state)
    {
        JournalStep* found = fields.size() >= 2 ? step(fields[1]) : nullptr;
        if (!found)
            return;
        if (state == StepState::Done && !parseIdentity(fields, 2, found->after))
            return;
        found->state = state;
    }

    void settled(const std::vector<std::string_view>& fields)
    {
        if (JournalStep* found = fields.size() >= 2 ? step(fields[1]) : nullptr)
            found->settled = true;
    }

    RunJournal& m_journal;
    std::string m_source;
    std::string m_target;
};

// The text of a journal up to its first NUL: a killed run leaves the unused rest of its
// file zeroed.
std::string journalText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

// Whether the journal open at `fd` tells that its run reached its end: its last record,
// but for the marks of undos after it, is the end record. Read from the end backwards, as
// a journal may be megabytes long and only its last records matter here.
bool endedRun(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    constexpr off_t kChunk = 64 << 10;
    std::string tail;
    off_t start = status.st_size;
    while (start > 0) {
        const off_t from = std::max<off_t>(start - kChunk, 0);
        std::string chunk(static_cast<std::size_t>(start - from), '\0');
        if (::pread(fd, chunk.data(), chunk.size(), from) != static_cast<ssize_t>(chunk.size()))
            return false;
        tail.insert(0, chunk);
        start = from;
        // A killed run leaves zeros after its records, and perhaps a record cut short.
        const auto data = tail.find_last_not_of('\0');
        if (data == std::string::npos) {
            tail.clear();
            continue;
        }
        std::string_view text(tail.data(), data + 1);
        const auto lastEnd = text.rfind('\n');
        if (lastEnd == std::string_view::npos)
            continue;
        text = text.substr(0, lastEnd);
        // The whole lines in the text, from the last.
        for (;;) {
            const auto lineStart = text.rfind('\n');
            if (lineStart == std::string_view::npos && start > 0)
                break; // the line may begin in the chunk before
            const std::string_view line =
                lineStart == std::string_view::npos ? text : text.substr(lineStart + 1);
            if (!line.starts_with("U "))
                return line == "E";
            if (lineStart == std::string_view::npos)
                return false;
            text = text.substr(0, lineStart);
        }
    }
    return false;
}

} // namespace

FileIdentity FileIdentity::of(const struct stat& status, bool inodeStable)
{
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
    if (!inodeStable)
        return {static_cast<std::uint64_t>(status.st_dev), kUnknownInode, size, kUnknownTime};
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            size,
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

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
    m_source = directoryText(sourceDirectory);
    m_target = directoryText(targetDirectory);
    m_started = nanosecondsNow();
    m_running = true;
    m_broken = false;
    m_steps = 0;
}

void JournalWriter::end()
{
    if (m_map && m_changes == 0)
        discard();
    if (m_map)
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
    if (m_map)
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
    m_fd = UniqueFd(::open(m_file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    // Held while the run goes on, so that an undo elsewhere waits for the whole run.
    if (!m_fd.valid() || ::flock(m_fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    m_used = 0;
    m_capacity = 0;
    if (!grow(kGrowth))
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
    header.put('\n');
    append(header.text());
    flushToDisk();
    m_flusher = std::make_unique<PeriodicTask>(kTimeBetweenFlushes, [this] { flushToDisk(); });
    return true;
}

bool JournalWriter::grow(std::size_t needed)
{
    std::size_t capacity = std::max(m_capacity * 2, kGrowth);
    while (capacity < m_used + needed)
        capacity *= 2;
    // Blocks reserved now cannot run out later, when a write into the map could not fail
    // gracefully: on a full file system a write into a page without a block kills the
    // program. So no journal rather than one without its blocks; the C library reserves
    // them by writing where the file system cannot reserve them itself.
    if (::posix_fallocate(m_fd.get(), 0, static_cast<off_t>(capacity)) != 0)
        return false;
    void* map = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd.get(), 0);
    if (map == MAP_FAILED)
        return false;
    const std::lock_guard lock(m_mapLock);
    if (m_map)
        ::munmap(m_map, m_capacity);
    m_map = static_cast<char*>(map);
    m_capacity = capacity;
    static const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    m_prepared = m_used / pageSize * pageSize;
    return true;
}

// The pages the next records go to are made writable a stretch at a time, in one call,
// not one fault each: a run writes a record for every file. Only pages about to be
// written are prepared, as each costs memory. Older systems refuse, and fault as before.
void JournalWriter::prepareFor(std::size_t end)
{
    constexpr std::size_t kStretch = std::size_t{256} << 10;
    if (end <= m_prepared)
        return;
    const std::size_t length = std::min(kStretch, m_capacity - m_prepared);
    ::madvise(m_map + m_prepared, length, MADV_POPULATE_WRITE);
    m_prepared += length;
}

void JournalWriter::append(std::string_view record)
{
    if (!m_map)
        return;
    if (m_used + record.size() > m_capacity && !grow(record.size())) {
        // A journal that cannot grow stops where it is; the run itself goes on.
        m_broken = true;
        close();
        return;
    }
    prepareFor(m_used + record.size());
    std::memcpy(m_map + m_used, record.data(), record.size());
    m_used += record.size();
    m_written.store(m_used, std::memory_order_release);
}

// On the run's thread and on the flushing thread, which knows of the records written only
// through m_written.
void JournalWriter::flushToDisk()
{
    const std::lock_guard lock(m_mapLock);
    if (m_map)
        ::msync(m_map, m_written.load(std::memory_order_acquire), MS_SYNC);
}

void JournalWriter::close()
{
    // Stopped first: the map goes away below.
    m_flusher.reset();
    if (m_map) {
        flushToDisk();
        ::munmap(m_map, m_capacity);
        m_map = nullptr;
        if (::ftruncate(m_fd.get(), static_cast<off_t>(m_used)) == 0)
            ::fdatasync(m_fd.get());
    }
    m_fd = UniqueFd();
    m_capacity = 0;
    m_used = 0;
    m_written.store(0, std::memory_order_relaxed);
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
    absolute = whole.is_absolute() ? whole.native() : fs::absolute(whole).native();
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
    flushToDisk();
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
}

void JournalWriter::placing(int number, const EntryPath& at, const FileIdentity& copy)
{
    if (number == 0 || !m_map)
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

JournalFolder::JournalFolder(fs::path folder) : m_folder(std::move(folder)) {}

fs::path JournalFolder::standard()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return fs::path(state) / "varnholt";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return fs::path(home) / ".local/state/varnholt";
    // Never a folder every user can write to, such as /tmp: others could read the journals
    // there, and plant one that an undo would follow, moving this user's files.
    if (const passwd* user = ::getpwuid(::geteuid());
        user && user->pw_dir && user->pw_dir[0] == '/')
        return fs::path(user->pw_dir) / ".local/state/varnholt";
    return {};
}

std::vector<fs::path> JournalFolder::journals() const
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(m_folder, error)) {
        const std::string name = entry.path().filename().native();
        if (name.size() > kEnding.size() && name.ends_with(kEnding))
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<fs::path> JournalFolder::latest() const
{
    auto all = journals();
    if (all.empty())
        return std::nullopt;
    return all.back();
}

void JournalFolder::prune(int kept) const
{
    const auto all = journals();
    auto surplus = static_cast<std::ptrdiff_t>(all.size()) - std::max(kept, 0);
    // Journals of killed runs that still have something to take back stay, and count for
    // nothing: the oldest of the others go. They are looked at from the newest down, as
    // only those beyond the kept ones can go.
    std::vector<bool> stays(all.size());
    for (std::size_t i = all.size(); i-- > 0 && surplus > 0;) {
        if (stays[i] = unsettledKilledRun(all[i]); stays[i])
            --surplus;
    }
    for (std::size_t i = 0; surplus > 0 && i < all.size(); ++i) {
        if (stays[i])
            continue;
        // A run still going on in another program holds its journal: it stays, and the
        // next one goes in its place.
        const UniqueFd fd(::open(all[i].c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        std::error_code ignored;
        fs::remove(all[i], ignored);
        --surplus;
    }
}

bool JournalFolder::unsettledKilledRun(const fs::path& file)
{
    // A journal held is of a run still going on, not of a killed one.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || endedRun(fd.get()))
        return false;
    const RunJournal journal = read(file);
    return std::any_of(journal.steps.begin(), journal.steps.end(), [](const JournalStep& step) {
        return !step.settled && step.state != StepState::NotDone && step.kind != StepKind::Remove;
    });
}

RunJournal JournalFolder::read(const fs::path& file)
{
    return parseJournal(file, journalText(file));
}

RunJournal JournalFolder::parseJournal(const fs::path& file, std::string_view text)
{
    RunJournal journal;
    journal.file = file;
    if (!text.starts_with(kHeader))
        return journal;
    JournalReader reader(journal);
    std::string_view rest = text;
    rest.remove_prefix(kHeader.size());
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        // A last line without its end was cut short by a kill: it says nothing.
        if (end == std::string_view::npos)
            break;
        reader.line(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return journal;
}

std::optional<JournalLock> JournalLock::take(const fs::path& file)
{
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC));
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    // A killed run leaves zeros, and perhaps a record cut short, after its last whole
    // record: marks go where the whole records end.
    const std::string text = journalText(file);
    const auto lastLineEnd = text.rfind('\n');
    const std::size_t whole = lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1;
    if (::ftruncate(fd.get(), static_cast<off_t>(whole)) != 0)
        return std::nullopt;
    return JournalLock(std::move(fd), JournalFolder::parseJournal(file, text));
}

void JournalLock::settled(int number)
{
    std::string buffer;
    RecordWriter record(buffer, 0);
    record.put('U');
    record.putNumber(number);
    record.put('\n');
    // Opened to append: each mark goes after the last, in one call.
    const std::string_view text = record.text();
    [[maybe_unused]] const auto written = ::write(m_fd.get(), text.data(), text.size());
}

} // namespace varnholt
