// One run over the source list, shared by every naming mode.
#pragma once

#include "convert/file_services.h"
#include "convert/prompter.h"
#include "convert/run_host.h"

namespace varnholt {

class NamingMode;

enum class RunOutcome {
    Completed, // End of run reached: lists re-read, labels rewritten
    EarlyStop, // nothing re-read, no label rewritten
    ErrorTrap  // the failure shown, the source list re-read
};

RunOutcome runBatch(NamingMode& mode, RunHost& host, FileServices& files, Prompter& prompter);

} // namespace varnholt
