// The few system calls that decide whether a copy is safe on disk before its source goes,
// and the rename that must not replace: behind a small interface, so a test can watch their
// order, make one of them fail, or play a drive whose rename cannot refuse a taken name.
#pragma once

namespace varnholt {

class SystemCalls {
public:
    virtual ~SystemCalls() = default;

    // Each returns 0 or -1 with errno set, as the system call does.
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int linkat(int fromDirectory, const char* from, int toDirectory, const char* to,
                       int flags);
    virtual int unlinkat(int directory, const char* name, int flags);
    virtual int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
                          unsigned int flags);

    // The calls as the system makes them.
    static SystemCalls& real();
};

} // namespace varnholt
