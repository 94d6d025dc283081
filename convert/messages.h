// Every text a run shows the user, each one defined here once: the run frame and the modes
// build their messages from these, and the help pages' quotes are checked against them.
// The typing slips are part of the texts users know and search for; keep them.
#pragma once

#include <cstddef>
#include <string>

namespace varnholt::messages {

// Titles.
inline constexpr char kOverwriteTitle[] = "Warning!";
inline constexpr char kFileNameErrorTitle[] = "File Name Error";

// Whole messages.
inline constexpr char kNoFilesSelected[] = "No files selected.";
inline constexpr char kContinueQuestion[] =
    "Would you like to continue with the conversion process?";
inline constexpr char kCheckPermissions[] = "Check user permissions to directory or files";
inline constexpr char kReadOnlyHint[] = "Existing files may be set to 'Read-only'";
inline constexpr char kFillCharNull[] = "Fill character cannot be null.";
inline constexpr char kFileLengthBelowOne[] = "File lenght can not be less then 1.";
inline constexpr char kSequentialStartNull[] = "Sequential start cannot be null.";
inline constexpr char kSequenceTooLarge[] =
    "Sequential numbering cannnot be larger then 2,147,483,647.";
inline constexpr char kNameTrap[] = "Target file name can not be null or less the zero in length.";
inline constexpr char kRemovalPrefixTooLarge[] =
    "Removal prefix cannot be larger then file length.";
// What a run does with a file, in the plan's status, its summary ("12 to copy") and the
// lines varnholt-batch prints: a copy run copies each file to its new name and keeps the
// source, a move run (with "Delete source file after copy") renames it.
inline constexpr char kCopyAsStatus[] = "copy as";
inline constexpr char kRenameStatus[] = "rename";
// The new name is another selected file's, which the run moves aside first.
inline constexpr char kCopyAsAfterMoveStatus[] = "copy as, after the file of that name moves";
inline constexpr char kRenameAfterMoveStatus[] = "rename, after the file of that name moves";
inline constexpr char kToCopy[] = "to copy";
inline constexpr char kToRename[] = "to rename";
inline constexpr char kCopied[] = "copied";
inline constexpr char kRenamed[] = "renamed";

// Why a file kept its name when the user would not replace the file that has its new one.
inline constexpr char kNotReplaced[] = "the file with its new name was not replaced";

// Descriptions of failures that are not the system's own: conversions, counters, bad
// arguments, and new names no file can carry.
inline constexpr char kTypeMismatch[] = "Type mismatch";
inline constexpr char kOverflow[] = "Overflow";
inline constexpr char kInvalidArgument[] = "Invalid procedure call or argument";
inline constexpr char kInvalidFileName[] = "Invalid file name";
// A new name that the drive of the target folder refuses (FAT and exFAT refuse a few
// characters and a trailing dot or blank).
inline constexpr char kRefusedByDrive[] = "The drive does not allow this file name";
// A new name that differs from the old one only in case, on a drive that ignores case.
inline constexpr char kOnlyCaseDiffers[] = "only the case differs, which this drive ignores";
// A new name that another entry of the same run gives or keeps: the run asks, as for any
// existing target.
inline constexpr char kTwoFilesOneName[] = "Another file of this run gets or keeps the name";

// The question before an existing target is replaced.
inline std::string overwriteQuestion(const std::string& target)
{
    return "File " + target + " already exists.\r\nWould you like to overwrite this file?";
}

// Why an old file cannot be kept, where its drive has a trash folder that is not safe to
// use (a link, or another user's).
inline std::string unsafeTrashReason(const std::string& folder)
{
    return "the trash folder " + folder + " is not safe to use";
}
// The failure of a replace whose trash folder turned out not to be safe to use.
inline constexpr char kUnsafeTrash[] = "The trash folder is not safe to use";

// The question in the overwrite question's place when the old file could not be kept in a
// trash: asked once per run. `reason` says why, where it is more than no trash on the drive.
inline std::string finalOverwriteQuestion(const std::string& target, const std::string& reason = {})
{
    return "File " + target + " already exists, and " +
           (reason.empty() ? std::string("there is no trash on its drive to keep it in") : reason) +
           ": once overwritten, it cannot be brought back.\r\nWould you like to overwrite this "
           "file? Files this run replaces later will not be kept either.";
}

// The Error trap's message: the failure ("description: path"), then the two hints.
inline std::string errorTrapMessage(const std::string& failure)
{
    return failure + "\r" + kCheckPermissions + "\r" + kReadOnlyHint;
}

// Fixed length prefix: a base name too short for the size, with the size as typed.
inline std::string removalPrefixProblem(const std::string& name, const std::string& sizeText)
{
    return std::string(kRemovalPrefixTooLarge) + "\r\n" + name + " is < " + sizeText;
}

// Fixed length prefix: its trap's message for a failure other than the rule's own.
inline std::string nameTrapMessage(const std::string& failure)
{
    return std::string(kNameTrap) + "\r\n" + failure;
}

// Character fill addition: a name already longer than the final length, as told, and as
// the question a run of that mode alone asks.
inline std::string tooLongProblem(const std::string& name)
{
    return "The file " + name + " is larger then the fixed file length.";
}
inline std::string tooLongQuestion(const std::string& name)
{
    return tooLongProblem(name) + "\r\n" + kContinueQuestion;
}
// A problem that a mode alone asks about ends with the question whether the run goes on; a
// step list tells the problem and goes on, so the question goes.
inline std::string withoutContinueQuestion(std::string problem)
{
    const std::string question = std::string("\r\n") + kContinueQuestion;
    if (problem.size() >= question.size() &&
        problem.compare(problem.size() - question.size(), question.size(), question) == 0)
        problem.resize(problem.size() - question.size());
    return problem;
}

// Character fill subtraction: a cut that would leave the name beginning with its ".".
inline std::string subtractionProblem(const std::string& name, const std::string& shortened)
{
    return "Naming " + name + " to " + shortened + " is invalid";
}

// The modes that tell a problem with one file and go on with the next (find and replace,
// change case, name template).
inline std::string emptyNewName(const std::string& name)
{
    return "The new name of " + name + " would be empty. It keeps its name.";
}
// A new name that begins with "." where the old one did not: most programs hide such files.
inline std::string hiddenNewName(const std::string& name, const std::string& newName)
{
    return "The new name of " + name + ", " + newName +
           ", would become a hidden file. It keeps its name.";
}
inline std::string newNameTooLong(const std::string& name)
{
    return "The new name of " + name +
           " would be longer than the 255 bytes a file name may have. It keeps its name.";
}
// Find and replace: the checks of its fields, before any file.
inline constexpr char kFindEmpty[] = "Find cannot be empty. Type the text to look for.";
inline constexpr char kSlashInReplacement[] =
    "Replace with cannot hold a \"/\": no file name can have one.";
// Find does not compile: PCRE2's words, and the character (from 1) where it found the fault.
inline std::string findError(std::size_t character, const std::string& reason)
{
    return "Find has an error at character " + std::to_string(character) + ": " + reason + ".";
}
// A "$" in Replace with that names no group: "$" at the end, "$-", "${1" or "${}".
inline std::string replacementDollarError(std::size_t character)
{
    return "Replace with has a \"$\" at character " + std::to_string(character) +
           " that names no group. Type $$ for a \"$\" itself.";
}
// A group that Replace with asks for, as written there ("$3", "${year}").
inline std::string missingGroup(const std::string& reference)
{
    return "Replace with asks for the group " + reference +
           ", which the regular expression in Find does not have.";
}
// Why a name could not be searched: PCRE2 gave up ("match limit exceeded").
inline std::string searchGaveUp(const std::string& reason)
{
    return "the search for Find gave up on this name (" + reason + ")";
}

// A file whose transfer failed: what failed ("description: path").
inline std::string notRenamed(const std::string& name, const std::string& failure)
{
    return name + " was not renamed: " + failure + "\r\nThe run goes on with the next file.";
}

// A run of several steps: what a step told, led by its number and its mode's caption
// ("Step 2 (Change case): ...").
inline std::string ofStep(int step, const std::string& caption, const std::string& text)
{
    return "Step " + std::to_string(step) + " (" + caption + "): " + text;
}
inline constexpr char kNoStepEnabled[] = "No step is switched on. Switch on a step to run.";

// Presets: a list of steps and a search pattern, kept in a file of their own. What is
// wrong with a preset's text follows "The preset file ... cannot be used: ".
inline std::string presetUnusable(const std::string& file, const std::string& problem)
{
    return "The preset file " + file + " cannot be used: " + problem + ".";
}
inline std::string presetUnreadable(const std::string& file, const std::string& reason)
{
    return "The preset file " + file + " cannot be read: " + reason + ".";
}
inline std::string presetMissing(const std::string& name, const std::string& file)
{
    return "There is no preset \"" + name + "\": the file " + file + " does not exist.";
}
inline std::string presetNotWritten(const std::string& file, const std::string& reason)
{
    return "The preset file " + file + " cannot be written: " + reason + ".";
}
inline std::string presetNotRemoved(const std::string& file, const std::string& reason)
{
    return "The preset file " + file + " cannot be removed: " + reason + ".";
}
// `detail`: where the JSON parser stopped and why.
inline std::string presetNotJson(const std::string& detail)
{
    return "it is not valid JSON: " + detail;
}
inline constexpr char kPresetNotObject[] = "it is not a JSON object";
inline std::string presetNoFormat(int known)
{
    return "it has no format version (\"format\": " + std::to_string(known) + ")";
}
inline constexpr char kPresetBadFormat[] = "its \"format\" is not a version number";
inline std::string presetNewer(const std::string& format, int known)
{
    return "it was written by a newer Varnholt (format " + format + "; this one reads format " +
           std::to_string(known) + ")";
}
inline std::string presetUnknownEntry(const std::string& key)
{
    return "it has an unknown entry \"" + key + "\"";
}
inline constexpr char kPresetBadPattern[] = "its \"pattern\" is not a text";
inline constexpr char kPresetPatternNotUtf8[] = "its \"pattern\" is not valid UTF-8";
inline constexpr char kPresetBadSteps[] = "its \"steps\" is not a list";
inline constexpr char kPresetNoSteps[] = "it holds no steps";
inline std::string presetStepNotObject(int step)
{
    return "step " + std::to_string(step) + " is not a JSON object";
}
inline std::string presetStepNoMode(int step)
{
    return "step " + std::to_string(step) + " names no mode (\"mode\": \"replace\", say)";
}
inline std::string presetUnknownMode(int step, const std::string& mode)
{
    return "step " + std::to_string(step) + " names an unknown mode \"" + mode + "\"";
}
// A step as a preset's problems name it: "step 2 (case)".
inline std::string presetStep(int step, const std::string& mode)
{
    return "step " + std::to_string(step) + " (" + mode + ")";
}
inline std::string presetStepUnknownEntry(const std::string& step, const std::string& key)
{
    return step + " has an unknown entry \"" + key + "\"";
}
inline std::string presetStepNotSwitch(const std::string& step)
{
    return "the \"enabled\" of " + step + " is not true or false";
}
inline std::string presetStepBadFields(const std::string& step)
{
    return "the \"fields\" of " + step + " is not a JSON object";
}
inline std::string presetUnknownField(const std::string& step, const std::string& key)
{
    return step + " has no field \"" + key + "\"";
}
// `refusal`: what the field takes ("takes lower|upper", "takes one character").
inline std::string presetFieldRefused(const std::string& step, const std::string& key,
                                      const std::string& refusal)
{
    return "the field \"" + key + "\" of " + step + " " + refusal;
}
inline constexpr char kTakesTrueOrFalse[] = "takes true or false";
inline constexpr char kTakesText[] = "takes a text in quotes";
inline constexpr char kNotUtf8[] = "is not valid UTF-8";
// A name no preset can have: "A preset cannot be called "a/b": it holds "/".".
inline std::string presetNameRefused(const std::string& name, const std::string& problem)
{
    return "A preset cannot be called \"" + name + "\": " + problem + ".";
}
inline constexpr char kPresetNameEmpty[] = "the name is empty";
inline constexpr char kPresetNameSlash[] = "it holds \"/\"";
inline constexpr char kPresetNameNull[] = "it holds a null character";
inline constexpr char kPresetNameDot[] = "it begins with \".\"";
inline constexpr char kPresetNameNotUtf8[] = "it is not valid UTF-8";
inline std::string presetNameTooLong(std::size_t characters)
{
    return "it is longer than " + std::to_string(characters) + " characters";
}
inline std::string presetNameTooManyBytes(std::size_t bytes)
{
    return "it takes more than " + std::to_string(bytes) + " bytes";
}

// Change case: ICU could not map the letters of a name (it could not open its mappings or
// ran out of memory), told as the file's failure.
inline constexpr char kCaseNotChanged[] = "The case of the letters could not be changed";

// After a run: a file moved aside to make room could not take its own name back, because
// the run ended before the file that took it was renamed in its turn. It keeps a visible
// name that says so: "2.txt" becomes "2 (kept by Varnholt).txt".
inline constexpr char kKeptByNote[] = " (kept by Varnholt";
inline std::string keptAsideMessage(const std::string& name, const std::string& kept)
{
    return "The file " + name + " could not take its name back, because the run ended before " +
           "the file that has that name now took its own new name. It was kept as " + kept +
           ".\r\nUndo last run puts every file of the run back under its old name.";
}

// Undo of the last run.
inline constexpr char kNothingToUndo[] = "There is no run to undo.";
inline constexpr char kRunStillGoing[] =
    "The last run is still going on. It can be taken back once it has ended.";
inline constexpr char kUndoCancelled[] =
    "The undo was cancelled. Undo last run again to take back the rest of the run.";
inline constexpr char kUndoLeftIntro[] = "These files were left as they are:";

// "1 file" or "N files".
inline std::string fileCount(int count)
{
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

// The question before a run is taken back: when it ran, where, and how many files.
inline std::string undoQuestion(const std::string& when, const std::string& folder, int files)
{
    return "Take back the run of " + when + " in " + folder + ": " + fileCount(files) + "?";
}

// The run an undo from the terminal takes back, before its report.
inline std::string undoRunLine(const std::string& when, const std::string& folder)
{
    return "The run of " + when + " in " + folder + ":";
}

inline std::string undoCount(int files)
{
    return fileCount(files) + (files == 1 ? " was" : " were") + " taken back.";
}

// How far a cancelled run got: the files it dealt with, of those selected, and what became
// of them.
inline std::string cancelledRun(int done, int selected, int placed, int unchanged, int leftAlone,
                                int failed, bool copies)
{
    std::string text = "The run was cancelled after " + std::to_string(done) + " of " +
                       fileCount(selected) + ": " + std::to_string(placed) + " " +
                       (copies ? kCopied : kRenamed) + ", " + std::to_string(unchanged) +
                       " unchanged";
    if (leftAlone > 0)
        text += ", " + std::to_string(leftAlone) + " left alone";
    if (failed > 0)
        text += ", " + std::to_string(failed) + " failed";
    return text +
           (copies ? ".\r\nThe other files were not copied."
                   : ".\r\nThe other files keep their names.") +
           " Undo last run takes back what was done.";
}

// A journal an undo cannot follow is set aside, under a name no undo reads, and the undo
// goes on to the run before it.
inline std::string journalSetAside(const std::string& journal, const std::string& reason,
                                   const std::string& aside)
{
    return "The journal " + journal + " is damaged: " + reason + ". Nothing in it was taken " +
           "back; it was set aside as " + aside + ".";
}
inline constexpr char kJournalOutsideFolders[] = "it names a file outside its run's folders";
inline constexpr char kJournalNoHead[] = "it does not begin as a journal does";

// A run whose folder is not there now, or is another folder than the run's, is passed over:
// nothing of it is touched, and the undo takes back the run before it.
inline std::string runPassedOver(const std::string& when, const std::string& folders,
                                 const std::string& reason)
{
    return "The run of " + when + " in " + folders + " was passed over: " + reason + ".";
}
inline std::string folderUnreachable(const std::string& folder)
{
    return "its folder " + folder + " cannot be reached";
}
inline std::string folderReplaced(const std::string& folder)
{
    return "its folder " + folder + " is no longer the folder the run worked in";
}

// A run an undo went over and could not take back whole stays within reach, after the runs
// before it.
inline std::string runLeftUnfinished(const std::string& when, const std::string& folders, long left)
{
    return "The run of " + when + " in " + folders +
           " could not be taken back whole: " + fileCount(static_cast<int>(left)) +
           (left == 1 ? " was" : " were") +
           " left as they are. Undo last run comes back to it after the runs before it.";
}

// A file of the run whose old name is taken keeps a visible name rather than a hidden one.
inline std::string undoKeptAs(const std::string& kept)
{
    return std::string("its old name is taken; it was kept as ") + kept;
}

// One run per folder at a time: a run or an undo whose folder another run holds is refused
// before it changes anything. `holder` names that run, as runHolder() gives it; it is empty
// when that run has not said who it is yet.
inline std::string folderInUse(const std::string& folder, const std::string& holder)
{
    return "The folder " + folder + " is in use by another run of Varnholt" +
           (holder.empty() ? std::string() : " (" + holder + ")") +
           ". Nothing was changed; try again when that run has finished.";
}

// "varnholt-batch, process 1234, started 2026-12-18 05:40".
inline std::string runHolder(const std::string& program, long pid, const std::string& started)
{
    return program + ", process " + std::to_string(pid) + ", started " + started;
}

// Why a step of the last run could not be taken back.
inline constexpr char kUndoChanged[] = "changed since the run";
inline constexpr char kUndoGone[] = "no longer there";
inline constexpr char kUndoNameTaken[] = "its old name is taken";
inline constexpr char kUndoNotInTrash[] = "no longer in the trash";

// One line of the undo's list: the file and why it was left.
inline std::string undoSkipLine(const std::string& path, const std::string& reason)
{
    return path + ": " + reason;
}

// Name template: the fields a template takes, what its checks find wrong, and a file it
// cannot name.
inline constexpr char kTemplateFields[] =
    "{name}, {ext}, {n}, {n:WIDTH}, {taken:FORMAT}, {modified:FORMAT} and {folder}";
inline constexpr char kTemplateEmpty[] =
    "The template is empty. Type the new name, with fields such as {name} and {ext}.";
inline constexpr char kTemplateSlash[] =
    "A file name cannot hold \"/\". Take it out of the template.";
inline std::string templateUnknownField(const std::string& field)
{
    return "The template has an unknown field: " + field + "\r\nThe fields are " + kTemplateFields +
           "; write {{ and }} for braces in the name.";
}
// `from`: the template from the "{" on.
inline std::string templateUnclosedBrace(const std::string& from)
{
    return "The template has a \"{\" that is not closed: " + from +
           "\r\nEnd the field with \"}\", or write {{ for a brace in the name.";
}
// `upTo`: the template up to the "}".
inline std::string templateStrayBrace(const std::string& upTo)
{
    return "The template has a \"}\" that closes no field: " + upTo +
           "\r\nWrite }} for a brace in the name.";
}
inline std::string templateBadWidth(const std::string& field)
{
    return "The width in " + field + " must be a number from 1 to 9.";
}
inline std::string templateDateCode(const std::string& field, const std::string& code)
{
    return "The date format of " + field + " has " + code +
           ", which is not one of %Y %m %d %H %M %S %y %j %%.";
}
inline std::string templateLonePercent(const std::string& field)
{
    return "The date format of " + field + " ends in a lone \"%\". Write %% for a percent sign.";
}
// `key`: "taken" or "modified".
inline std::string templateNoDateFormat(const std::string& field, const std::string& key)
{
    return field + " has no date format. Write one after a \":\", as in {" + key + ":%Y-%m-%d}.";
}
inline constexpr char kCounterStartEmpty[] = "The counter start cannot be empty.";
inline constexpr char kCounterStepEmpty[] = "The counter step cannot be empty.";
// The counter of the last file of the list would not fit in 32 bits; `files` counts the
// list ("12 files", fileCount).
inline std::string counterTooLarge(const std::string& files)
{
    return "With " + files +
           " in the list the counter would go past 2,147,483,647. Choose a smaller start or "
           "step.";
}
inline std::string noDateTaken(const std::string& name)
{
    return "No date taken is known for " + name + ". It keeps its name.";
}
inline std::string modifiedDateUnknown(const std::string& name)
{
    return "The modified date of " + name + " cannot be read. It keeps its name.";
}
// Which date a file's {taken:...} shows, as the preview and a dry run tell it.
inline constexpr char kDateTakenNote[] = "date taken";
inline constexpr char kModifiedDateNote[] = "modified date, no date taken";

} // namespace varnholt::messages
