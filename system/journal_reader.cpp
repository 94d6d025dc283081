// Reading a journal back into a run's steps, as an undo and the folder's pruning see it.
#include "system/journal_reader.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/entry_path.h"
#include "system/journal_records.h"
#include "system/run_journal.h"
#include "system/unique_fd.h"

namespace varnholt {

namespace fs = std::filesystem;

namespace journal_file {

namespace {

// Reads the records of one journal: its head, and its steps where asked for.
class JournalReader {
public:
    JournalReader(RunJournal& journal, bool withSteps) : m_journal(journal), m_withSteps(withSteps)
    {
    }

    // Takes one record by its tag. A later head or "R" record that can be read replaces what an
    // earlier one set, so the last "R" stands. Unknown tags, and head records with another count
    // of fields, change nothing. Step tags come after the test of m_withSteps, so a reader without
    // steps still takes "R" and "E".
    void line(std::string_view text)
    {
        // The fields are views into `text` and hold only while the caller's buffer is untouched: a
        // handler must be done with them before it returns.
        const auto fields = fieldsOf(text);
        if (fields.empty())
            return;
        const std::string_view tag = fields[0];
        if (tag == "W" && fields.size() == 2)
            parseNumber(fields[1], m_journal.started);
        else if (tag == "S" && fields.size() == 2)
            m_journal.source = normal(unescape(fields[1]));
        else if (tag == "T" && fields.size() == 2)
            m_journal.target = normal(unescape(fields[1]));
        else if (tag == "F" && fields.size() == 5)
            folders(fields);
        else if (tag == "C" && fields.size() == 2)
            parseNumber(fields[1], m_journal.changed);
        else if (tag == "R" && fields.size() == 3)
            undoPass(fields);
        else if (tag == "E")
            m_journal.ended = true;
        else if (!m_withSteps)
            return;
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
    }

private:
    // Paths as the system knows them: older journals may name a file "/a/./b".
    static std::string normal(std::string path)
    {
        if (path.empty() || path.front() != '/')
            return path;
        return EntryPath::directoryText(fs::path(path).lexically_normal());
    }

    // A field's side letter and its name, or its whole path as the system knows it.
    struct Place {
        char side = 'a';
        std::string text;
    };
    static Place place(std::string_view field)
    {
        if (field.empty())
            return {};
        // "sIMG%201.jpg" becomes side 's' and the name "IMG 1.jpg". A name with side 's' or 't' is
        // kept as spelt, which lets journalDamage refuse "..", while any other letter counts as
        // 'a' and its path is made plain.
        Place decoded{field.front(), unescape(field.substr(1))};
        if (decoded.side != 's' && decoded.side != 't') {
            decoded.side = 'a';
            decoded.text = normal(std::move(decoded.text));
        }
        return decoded;
    }

    // The step number, or 0 for a field that is not a whole number or does not fit an int. An
    // intent or a keep numbered 0 is dropped.
    static int numberOf(std::string_view field)
    {
        int value = 0;
        return parseNumber(field, value) ? value : 0;
    }

    void folders(const std::vector<std::string_view>& fields)
    {
        // All four numbers are read before either folder is set, so an "F" record with one bad
        // number leaves both as they were.
        std::uint64_t numbers[4] = {};
        for (std::size_t i = 0; i < 4; ++i) {
            if (!parseNumber(fields[i + 1], numbers[i]))
                return;
        }
        m_journal.sourceFolder = FileIdentity::fileOnly(numbers[0], numbers[1]);
        m_journal.targetFolder = FileIdentity::fileOnly(numbers[2], numbers[3]);
    }

    void undoPass(const std::vector<std::string_view>& fields)
    {
        UndoPass pass;
        if (parseNumber(fields[1], pass.notReached) && parseNumber(fields[2], pass.left))
            m_journal.lastUndo = pass;
    }

    void intent(const std::vector<std::string_view>& fields)
    {
        FileIdentity before;
        // An intent is "I", number, kind, from, to and the four fields of an identity, so nine at
        // least; the count is tested before a field is touched. A tenth field holds a link's text.
        const auto kind = fields.size() >= 9 ? kindOf(fields[2]) : std::nullopt;
        const int number = fields.size() >= 9 ? numberOf(fields[1]) : 0;
        if (!kind || number == 0 || !parseIdentity(fields, 5, before))
            return;
        const Place from = place(fields[3]);
        const Place to = place(fields[4]);
        // The link text goes in only once the step itself was taken, as it is filed under the
        // step's number.
        if (m_steps.add(number, *kind, from.side, from.text, to.side, to.text, before) &&
            fields.size() >= 10)
            m_steps.linkText(number, unescape(fields[9]));
    }

    void keep(const std::vector<std::string_view>& fields)
    {
        // Nine fields as in an intent, but with no kind: the tag tells it, and the info file's
        // place takes the field this frees.
        FileIdentity kept;
        const int number = fields.size() >= 9 ? numberOf(fields[1]) : 0;
        if (number == 0 || !parseIdentity(fields, 5, kept))
            return;
        const Place from = place(fields[2]);
        const Place file = place(fields[3]);
        const Place info = place(fields[4]);
        m_steps.addKeep(number, from.side, from.text, file.side, file.text, info.side, info.text,
                        kept);
    }

    void placing(const std::vector<std::string_view>& fields)
    {
        FileIdentity copy;
        if (fields.size() < 7 || !parseIdentity(fields, 3, copy))
            return;
        const Place at = place(fields[2]);
        m_steps.placing(numberOf(fields[1]), at.side, at.text, copy);
    }

    void outcome(const std::vector<std::string_view>& fields, StepState state)
    {
        if (fields.size() < 2)
            return;
        FileIdentity after;
        // "N" needs only its number. "D" must also carry the identity of the file as the step left
        // it; where that cannot be read, the step gets no outcome from this record.
        if (state == StepState::NotDone)
            m_steps.notDone(numberOf(fields[1]));
        else if (parseIdentity(fields, 2, after))
            m_steps.done(numberOf(fields[1]), after);
    }

    void settled(const std::vector<std::string_view>& fields)
    {
        if (fields.size() >= 2)
            m_steps.settled(numberOf(fields[1]));
    }

    RunJournal& m_journal;
    bool m_withSteps;
    // Must stay declared after m_journal: members are set up in the order they are declared, and
    // this one is made from the journal's steps.
    JournalStepsWriter m_steps{m_journal.steps};
};

} // namespace

std::size_t wholeRecordsEnd(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size <= 0)
        return 0;
    // The records are text, and a killed run leaves only zeros after them: the first zero
    // is found by halving, a byte read each time.
    std::size_t low = 0;
    auto high = static_cast<std::size_t>(status.st_size);
    // Bytes before `low` are text and those from `high` on are zeros. This rests on no record
    // holding a zero, which RecordWriter sees to by escaping it in names. With "U 3", a line end,
    // "U" and three zeros, the bytes looked at are 4, 6 and 5, and `low` ends at 5; the search
    // below then goes back to 4, just after the line end.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        char byte = 0;
        if (::pread(fd, &byte, 1, static_cast<off_t>(middle)) != 1)
            return 0;
        if (byte == '\0')
            high = middle;
        else
            low = middle + 1;
    }
    // Back to the end of the last whole line: a record cut short by a kill says nothing.
    constexpr std::size_t kChunk = 4096;
    std::size_t end = low;
    while (end > 0) {
        // Pieces are read from the end backwards, so one is enough unless the cut record is longer
        // than a piece. From 5000, the first read covers 904 to 5000 and the second 0 to 904.
        const std::size_t from = end > kChunk ? end - kChunk : 0;
        std::string chunk(end - from, '\0');
        if (::pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(from)) !=
            static_cast<ssize_t>(chunk.size()))
            return 0;
        const auto newline = chunk.rfind('\n');
        if (newline != std::string::npos)
            return from + newline + 1;
        end = from;
    }
    return 0;
}

namespace {

// Calls `line` with each line of the journal open at `fd` from `from` to `end` (which ends
// a line), read a large piece at a time.
template <typename Line> void forEachLine(int fd, std::size_t from, std::size_t end, Line line)
{
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string buffer;
    std::size_t offset = from;
    while (offset < end) {
        const std::size_t size = std::min(kPiece, end - offset);
        // What is left of the last piece is a line without its end yet; the new piece goes right
        // behind it, so a line across the border reaches `line` whole.
        const std::size_t kept = buffer.size();
        buffer.resize(kept + size);
        const ssize_t got = ::pread(fd, buffer.data() + kept, size, static_cast<off_t>(offset));
        if (got <= 0)
            return;
        // A read may bring less than was asked for: the buffer is cut to what came, and the next
        // round goes on from there.
        buffer.resize(kept + static_cast<std::size_t>(got));
        offset += static_cast<std::size_t>(got);
        std::string_view rest(buffer);
        for (auto newline = rest.find('\n'); newline != std::string_view::npos;
             newline = rest.find('\n')) {
            if (!line(rest.substr(0, newline)))
                return;
            rest.remove_prefix(newline + 1);
        }
        // Only the unfinished line stays. `rest` points into the buffer, so nothing may use it or
        // a line handed out before once this has moved the bytes.
        buffer.erase(0, buffer.size() - rest.size());
    }
}

// The last lines of a journal, from its end back to its last step or end record: the
// marks of undos after it. A pass's end is told by an "R" line.
void readTail(int fd, std::size_t end, RunJournal& journal)
{
    // Going backwards spares reading the steps: the cost depends on the marks after the run, not
    // on how many files it changed. `end` must be where a line ends, as wholeRecordsEnd gives it.
    constexpr std::size_t kChunk = 64 << 10;
    std::string tail;
    std::size_t start = end;
    bool passFound = false;
    while (start > 0) {
        const std::size_t from = start > kChunk ? start - kChunk : 0;
        std::string chunk(start - from, '\0');
        if (::pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(from)) !=
            static_cast<ssize_t>(chunk.size()))
            return;
        tail.insert(0, chunk);
        start = from;
        std::string_view text(tail);
        // Without its last line end, the text's last line starts after the last one still in it.
        if (!text.empty() && text.back() == '\n')
            text.remove_suffix(1);
        // The whole lines in the text, from the last.
        for (;;) {
            const auto lineStart = text.rfind('\n');
            if (lineStart == std::string_view::npos && start > 0)
                break; // the line may begin in the chunk before
            const std::string_view line =
                lineStart == std::string_view::npos ? text : text.substr(lineStart + 1);
            // Lines come newest first, so the first "R" met is the last pass, and older ones are
            // stepped over.
            if (line.starts_with("R ") && !passFound) {
                RunJournal marks;
                JournalReader(marks, false).line(line);
                journal.lastUndo = marks.lastUndo;
                passFound = true;
            } else if (!line.starts_with("U ") && !line.starts_with("R ")) {
                // The first line that is no undo mark settles it. With "E", "U 3" and "R 0 0" at
                // the end, the walk passes "R" and "U" and finds "E": the run ended. A step's
                // record here means that it did not, or not yet.
                journal.ended = line == "E";
                return;
            }
            if (lineStart == std::string_view::npos)
                return;
            text = text.substr(0, lineStart);
        }
        // Keeps the line whose start is still to be read and the line end behind it, which the
        // next round strips again. Lines already judged are dropped, so none is judged twice.
        tail.resize(text.size() + 1);
    }
}

bool readHead(int fd, std::size_t end, RunJournal& journal)
{
    char header[kHeader.size()];
    if (end < kHeader.size() || ::pread(fd, header, sizeof header, 0) != sizeof header ||
        std::string_view(header, sizeof header) != kHeader)
        return false;
    JournalReader reader(journal, false);
    // The head is the lines before the first step's.
    forEachLine(fd, kHeader.size(), end, [&](std::string_view line) {
        // The first letter is enough to stop at the first step's record, before the whole journal
        // is read for its head.
        if (line.empty() || std::string_view("WSTFC").find(line.front()) == std::string_view::npos)
            return false;
        reader.line(line);
        return true;
    });
    return true;
}

} // namespace

RunJournal readJournal(int fd, const fs::path& file, bool withSteps)
{
    RunJournal journal;
    journal.file = file;
    const std::size_t end = wholeRecordsEnd(fd);
    // No whole record at all, such as a file still all zeros. It is then not well formed either,
    // as it is shorter than the header.
    journal.blank = end == 0;
    journal.wellFormed = readHead(fd, end, journal);
    if (!journal.wellFormed)
        return journal;
    // Without steps, the head and the tail tell all that is asked, and the middle stays unread.
    if (!withSteps) {
        readTail(fd, end, journal);
        return journal;
    }
    // Starts again after the header, so the head's records are read a second time and set the same
    // values. "E" and the "R" lines are met on the way, so readTail is not needed.
    JournalReader reader(journal, true);
    forEachLine(fd, kHeader.size(), end, [&](std::string_view line) {
        reader.line(line);
        return true;
    });
    return journal;
}

bool endedRun(int fd)
{
    // Reads only the tail and does not look at the header, so pruning can pass over an ended run
    // without reading its steps.
    RunJournal journal;
    readTail(fd, wholeRecordsEnd(fd), journal);
    return journal.ended;
}

} // namespace journal_file

RunJournal JournalFolder::read(const fs::path& file)
{
    // Opened anew and without a lock, so this also works while unsettledKilledRun holds its own
    // lock on the same file.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        RunJournal journal;
        journal.file = file;
        return journal;
    }
    return journal_file::readJournal(fd.get(), file, true);
}

} // namespace varnholt
