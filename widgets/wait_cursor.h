// The hourglass of a run: the application's override cursor, so it shows over every
// window of the program. Each begin is balanced by one end; waits may nest.
#pragma once

namespace varnholt {

void beginWaitCursor();
void endWaitCursor();

} // namespace varnholt
