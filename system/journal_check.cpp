#include "system/journal_check.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "convert/file_services.h"
#include "convert/messages.h"
#include "system/run_journal.h"

namespace varnholt {

namespace fs = std::filesystem;
using namespace messages;

namespace {

// A path a journal may name for a file of its run: a file directly in one of the run's
// folders, spelt without "." or "..".
bool plainPath(const fs::path& path)
{
    if (!path.is_absolute())
        return false;
    return std::none_of(path.begin(), path.end(),
                        [](const fs::path& part) { return part == "." || part == ".."; });
}

bool inFolder(const fs::path& path, const fs::path& folder)
{
    return !folder.empty() && plainPath(path) && path.has_filename() &&
           path.parent_path() == folder;
}

// A kept file and its info file, as a trash folder holds them: <trash>/files/<name> and
// <trash>/info/<name>.trashinfo, in the home trash or the trash folder of a volume's top.
bool inTrash(const fs::path& file, const fs::path& info)
{
    if (!plainPath(file) || !file.has_filename() || file.parent_path().filename() != "files")
        return false;
    const fs::path trash = file.parent_path().parent_path();
    const std::string name = trash.filename().native();
    const bool trashFolder = name == "Trash" || name.starts_with(".Trash-") ||
                             trash.parent_path().filename() == ".Trash";
    return trashFolder && info == trash / "info" / (file.filename().native() + ".trashinfo");
}

// Why a journal cannot be followed, or nothing: a journal that names a file where no step
// of its run could have put one was not written by a run of this program.
} // namespace

const char* journalDamage(const RunJournal& journal)
{
    if (!journal.wellFormed)
        return kJournalNoHead;
    if (journal.steps.empty())
        return nullptr;
    if (!plainPath(journal.source) || !plainPath(journal.target))
        return kJournalOutsideFolders;
    const auto ofRun = [&](const fs::path& path) {
        return inFolder(path, journal.source) || inFolder(path, journal.target);
    };
    // Most places are a name in one of the run's folders: no path needs to be made for them.
    const auto placeOfRun = [&](const JournalSteps::Place& place) {
        if (place.side == 's' || place.side == 't')
            return !place.text.empty() && place.text != "." && place.text != ".." &&
                   place.text.find('/') == std::string_view::npos;
        return place.side == 'a' && ofRun(fs::path(place.text));
    };
    const JournalSteps& steps = journal.steps;
    const auto outside = [&](std::size_t index) {
        if (!placeOfRun(steps.from(index)))
            return true;
        if (const auto temporary = steps.temporary(index);
            temporary.side != '\0' &&
            (!placeOfRun(temporary) ||
             !isTemporaryName(fs::path(temporary.text).filename().native())))
            return true;
        switch (steps.kind(index)) {
        case StepKind::Keep: {
            const JournalStep step = journal.step(index);
            return !inTrash(step.to, step.info);
        }
        case StepKind::Remove:
            return steps.to(index).side != '\0';
        default:
            return !placeOfRun(steps.to(index));
        }
    };
    for (std::size_t index = 0; index < steps.size(); ++index) {
        if (outside(index))
            return kJournalOutsideFolders;
    }
    return nullptr;
}

} // namespace varnholt
