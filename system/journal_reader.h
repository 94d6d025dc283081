// Reading a journal back: its text as a killed run may have left it, and whether its run
// reached its end.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "system/run_journal.h"

namespace varnholt::journal_file {

// Where the whole records of the journal open at `fd` end: a killed run leaves the unused
// rest of its file zeroed, and perhaps a record cut short before that.
std::size_t wholeRecordsEnd(int fd);

// The journal open at `fd`: its head and last marks, and its steps where asked for.
RunJournal readJournal(int fd, const std::filesystem::path& file, bool withSteps);

// Whether the journal open at `fd` tells that its run reached its end: its last record,
// but for the marks of undos after it, is the end record.
bool endedRun(int fd);

} // namespace varnholt::journal_file
