// What varnholt-batch does once its command line is read: a run, a dry run, or an undo.
// Each returns the exit status.
#pragma once

namespace varnholt::batch {

struct Options;

// A run (or, with --dry-run, its plan) of the options' steps over every file of the source
// folder.
int runSteps(const Options& options);

// Takes back the newest run with something left to take back.
int undo();

} // namespace varnholt::batch
