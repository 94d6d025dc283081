// The wait cursor, balanced by construction.
#pragma once

namespace varnholt {

void beginWaitCursor();
void endWaitCursor();

class WaitCursor {
public:
    WaitCursor() { beginWaitCursor(); }
    ~WaitCursor() { endWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace varnholt
