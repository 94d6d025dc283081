// How varnholt-batch writes to the terminal: messages on one line, names that keep their
// line whatever bytes they hold, what became of each file, and a run's summary.
#pragma once

#include <string>

#include "convert/batch_run.h"
#include "convert/prompter.h"
#include "convert/run_host.h"
#include "convert/run_request.h"

namespace varnholt::batch {

// The text with each of its line breaks (CR, LF or CR LF) written as `separator`.
std::string withBreaks(const std::string& text, const char* separator = "\n");

// A message's text on one line, its line breaks shown as " | ".
std::string oneLine(const std::string& text);

// A name as one line of a table, whatever it holds: a backslash and every control
// character are written as escapes (\\, \n, \t, \r, \xHH); all other bytes go out as
// they are.
std::string oneLineName(const std::string& name);

// One line for a file the run is done with: "copied: OLD -> NEW" in a copy run, "renamed:
// OLD -> NEW" in a move, "unchanged: OLD", "left alone: OLD (why)" or "failed: OLD: why".
std::string outcomeLine(const FileOutcome& outcome, Transfer transfer);

// "3 renamed, 1 unchanged, 0 failed, 2 asked" ("3 copied, ..." in a copy run), with the
// files left alone where there are any.
std::string runSummary(const RunTally& tally, int asked, Transfer transfer);

// Shows nothing and answers OK.
class SilentPrompter : public Prompter {
public:
    Answer show(const std::string&, MessageStyle, const std::string&) override
    {
        return Answer::Ok;
    }
};

} // namespace varnholt::batch
