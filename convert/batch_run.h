// One run over the source list, shared by every naming mode.
#pragma once

#include <cstddef>
#include <exception>
#include <string>

#include "convert/file_services.h"
#include "convert/prompter.h"
#include "convert/run_host.h"
#include "convert/run_request.h"

namespace varnholt {

class NamingMode;

enum class RunOutcome {
    Completed, // End of run reached: lists re-read, labels rewritten
    EarlyStop, // nothing re-read, no label rewritten
    ErrorTrap, // a failure ended the run: shown, pointer and label restored (the Error trap
               // also re-reads the source list; a mode's own trap re-reads nothing)
    Cancelled  // the user cancelled: the run stopped after the entry at hand (a long copy
               // between two chunks, leaving no partial file), then re-read both lists
};

// What became of the selected entries of a run.
struct RunTally {
    int placed = 0;    // copied or moved under the new name
    int unchanged = 0; // the new name is the file's own
    int leftAlone = 0; // a name problem, an overwrite declined
    int failed = 0;    // a failure of the entry, reported by the mode's own trap or the
                       // Error trap

    // The selected entries the run dealt with.
    int files() const { return placed + unchanged + leftAlone + failed; }
};

// Runs `mode` over the request's selection; the host sees how it goes.
RunOutcome runBatch(NamingMode& mode, const RunRequest& request, RunHost& host, FileServices& files,
                    Prompter& prompter, RunTally* tally = nullptr);

// The text a trap shows for a failure: "description: path" for a FileError.
std::string describeFailure(const std::exception& failure);

// The longest name the common Linux file systems take, in bytes.
inline constexpr std::size_t kLongestName = 255;

// Throws FileError("Invalid file name", name) for a new name that could leave the target
// directory or that no file can carry: empty, ".", "..", or holding "/" or NUL.
void checkNewName(const std::string& name);

} // namespace varnholt
