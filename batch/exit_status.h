// The exit statuses of varnholt-batch, as its usage and man page give them.
#pragma once

#include "convert/batch_run.h"

namespace varnholt::batch {

constexpr int kExitDone = 0;
constexpr int kExitStopped = 1;
constexpr int kExitFailure = 2;
constexpr int kExitUsage = 64;
constexpr int kExitNoInput = 66;
constexpr int kExitInterrupted = 130;

// A run's status: 0 when every file was renamed or deliberately left alone, 1 when it
// stopped early, 2 when a file failed, 130 when interrupted.
inline int exitStatus(RunOutcome outcome, const RunTally& tally)
{
    switch (outcome) {
    case RunOutcome::Completed:
        return tally.failed > 0 ? kExitFailure : kExitDone;
    case RunOutcome::EarlyStop:
        return tally.failed > 0 ? kExitFailure : kExitStopped;
    case RunOutcome::ErrorTrap:
        return kExitFailure;
    case RunOutcome::Cancelled:
        return kExitInterrupted;
    }
    return kExitFailure;
}

} // namespace varnholt::batch
