/*
 * Passes each call straight to the system function of the same name, leaving its result and errno
 * untouched, so callers can read errno right after a -1.
 */
#include "system/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace varnholt {

int SystemCalls::fsync(int fd)
{
    // The leading :: is needed: without it the name would find this member and recurse without
    // end.
    return ::fsync(fd);
}

int SystemCalls::close(int fd)
{
    return ::close(fd);
}

int SystemCalls::linkat(int fromDirectory, const char* from, int toDirectory, const char* to,
                        int flags)
{
    return ::linkat(fromDirectory, from, toDirectory, to, flags);
}

int SystemCalls::unlinkat(int directory, const char* name, int flags)
{
    return ::unlinkat(directory, name, flags);
}

int SystemCalls::renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
                           unsigned int flags)
{
    return ::renameat2(fromDirectory, from, toDirectory, to, flags);
}

SystemCalls& SystemCalls::real()
{
    // Built on the first call and shared by every later caller; it holds no data, so sharing needs
    // no lock.
    static SystemCalls calls;
    return calls;
}

} // namespace varnholt
