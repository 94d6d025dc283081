// Whether an undo may follow a journal: every file it names must lie where a step of its
// run could have put it.
#pragma once

namespace varnholt {

struct RunJournal;

// Why the journal cannot be followed (a message of convert/messages.h), or null.
const char* journalDamage(const RunJournal& journal);

} // namespace varnholt
