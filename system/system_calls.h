// The few system calls that decide whether a copy is safe on disk before its source goes:
// behind a small interface, so a test can watch their order or make one of them fail.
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

    // The calls as the system makes them.
    static SystemCalls& real();
};

} // namespace varnholt
