/*
 * Runs a test's work in a forked child that has taken on another user's ids, and carries the
 * result back in the child's exit status.
 */
#include "support/other_user.h"

#include <cerrno>
#include <exception>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnholt::test {

bool canActAsOtherUsers()
{
    return ::geteuid() == 0;
}

QByteArray otherUsersSkipReason()
{
    return QByteArrayLiteral("acting as another user needs root");
}

int runAs(uid_t user, const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // The child leaves by _exit(): nothing of the test's own state is torn down twice.
        constexpr int kCouldNotSwitch = 126;
        // The groups go before the user id: once setresuid() has given up root, the other two
        // calls would be refused.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
            ::setresuid(user, user, user) != 0)
            ::_exit(kCouldNotSwitch);
        int result = kCouldNotSwitch;
        try {
            result = work();
        } catch (const std::exception&) {
            // 125 marks work that threw a std::exception and 126 is turned into -1 below, so work
            // keeps to 0 to 124 for its own results.
            result = kCouldNotSwitch - 1;
        }
        ::_exit(result);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 126)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace varnholt::test
