// Reading a journal back: its text as a killed run may have left it, and whether its run
// reached its end.
#pragma once

#include <filesystem>
#include <string>

namespace varnholt::journal_file {

// The text of a journal up to its first NUL: a killed run leaves the unused rest of its
// file zeroed.
std::string journalText(const std::filesystem::path& file);

// Whether the journal open at `fd` tells that its run reached its end: its last record,
// but for the marks of undos after it, is the end record.
bool endedRun(int fd);

} // namespace varnholt::journal_file
