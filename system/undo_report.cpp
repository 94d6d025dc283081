// What the user reads of an undo: the run's time and folders, and the outcome.
#include <ctime>
#include <string>

#include "convert/messages.h"
#include "system/run_undo.h"

namespace varnholt {

using namespace messages;

std::string runTime(std::int64_t nanoseconds)
{
    // Whole division drops the fraction of a second, which the text, exact to the minute, would
    // not show anyway.
    const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1000000000);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

std::string runFolders(const std::filesystem::path& source, const std::filesystem::path& target)
{
    // Paths are compared as written, without asking the file system: "/a" and "/a/." count as two
    // folders.
    if (source == target)
        return target.string();
    return source.string() + " -> " + target.string();
}

namespace {

std::string outcomeText(const UndoResult& result, std::size_t listed)
{
    switch (result.kind) {
    case UndoResult::Kind::NothingToUndo:
    case UndoResult::Kind::Declined:
        return kNothingToUndo;
    case UndoResult::Kind::StillRunning:
        return kRunStillGoing;
    case UndoResult::Kind::Damaged:
        // The note that set the journal aside says it all.
        return {};
    case UndoResult::Kind::FolderInUse:
        return result.refusal;
    case UndoResult::Kind::Undone:
        // Only a finished or cancelled undo gets past the switch; the other kinds have returned
        // their one text, or none.
        break;
    }
    // A cancelled undo says so in place of the count, but still lists what it left.
    std::string text = result.cancelled ? std::string(kUndoCancelled) : undoCount(result.undone);
    if (result.skipped.empty())
        return text;
    text += "\r\n";
    text += kUndoLeftIntro;
    // At most `listed` entries are shown: with 5 skipped and `listed` 3, three lines follow the
    // intro, then "… and 2 more".
    for (std::size_t i = 0; i < result.skipped.size() && i < listed; ++i)
        text += "\r\n" + result.skipped[i];
    if (result.skipped.size() > listed)
        text += "\r\n… and " + std::to_string(result.skipped.size() - listed) + " more";
    return text;
}

} // namespace

std::string undoReport(const UndoResult& result, std::size_t listed)
{
    std::string text;
    // The line break goes before a note, and only when text is already there, so the report
    // neither starts nor ends with an empty line.
    for (const std::string& note : result.notes)
        text += (text.empty() ? "" : "\r\n") + note;
    const std::string outcome = outcomeText(result, listed);
    // A damaged journal has no outcome text; without this test its notes would end in a stray line
    // break.
    if (!outcome.empty())
        text += (text.empty() ? "" : "\r\n") + outcome;
    return text;
}

} // namespace varnholt
