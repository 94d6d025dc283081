// Reading a journal back into a run's steps, as an undo and the folder's pruning see it.
#include "system/journal_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "system/journal_records.h"
#include "system/run_journal.h"

namespace varnholt {

namespace fs = std::filesystem;

namespace journal_file {

namespace {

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

} // namespace

std::string journalText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

// Read from the end backwards, as a journal may be megabytes long and only its last
// records matter here.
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

} // namespace journal_file

RunJournal JournalFolder::read(const fs::path& file)
{
    return parseJournal(file, journal_file::journalText(file));
}

RunJournal JournalFolder::parseJournal(const fs::path& file, std::string_view text)
{
    RunJournal journal;
    journal.file = file;
    if (!text.starts_with(journal_file::kHeader))
        return journal;
    journal_file::JournalReader reader(journal);
    std::string_view rest = text;
    rest.remove_prefix(journal_file::kHeader.size());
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

} // namespace varnholt
