// One run over the source list, shared by every naming mode.
#pragma once

#include <exception>
#include <filesystem>
#include <string>

#include "convert/file_services.h"
#include "convert/prompter.h"
#include "convert/run_host.h"

namespace varnholt {

class NamingMode;

enum class RunOutcome {
    Completed, // End of run reached: lists re-read, labels rewritten
    EarlyStop, // nothing re-read, no label rewritten
    ErrorTrap  // a failure ended the run: shown, pointer and label restored (the Error trap
               // also re-reads the source list; a mode's own trap re-reads nothing)
};

RunOutcome runBatch(NamingMode& mode, RunHost& host, FileServices& files, Prompter& prompter);

// The text a trap shows for a failure: "description: path" for a FileError.
std::string describeFailure(const std::exception& failure);

// The directory joined with a file name; a root is never doubled ("/" and "x" give "/x").
std::filesystem::path joinPath(const std::filesystem::path& directory, const std::string& name);

// Throws FileError("Invalid file name", name) for a new name that could leave the target
// directory or that no file can carry: empty, ".", "..", or holding "/" or NUL.
void checkNewName(const std::string& name);

} // namespace varnholt
