#include "support/killed_runs.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <random>

#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_seed.h"

namespace varnholt::test {

namespace {

// In the child: the end of the pipe its points go out through (-1 in the test's own
// process), the point it waits at and the pipe the test lets it go on through from there.
int g_pointsOut = -1;
std::int64_t g_waitAt = 0;
int g_goIn = -1;
std::int64_t g_passed = 0;

void passPoint()
{
    if (g_pointsOut < 0)
        return;
    const char point = '.';
    while (::write(g_pointsOut, &point, 1) < 0 && errno == EINTR) {
    }
    // A run goes on faster than the test can wake to kill it: at its point it waits for the
    // test to be there, then goes on, racing the kill, which lands in what follows.
    if (++g_passed == g_waitAt) {
        char go = 0;
        while (::read(g_goIn, &go, 1) < 0 && errno == EINTR) {
        }
    }
}

class PointCalls : public SystemCalls {
public:
    int fsync(int fd) override { return passPoint(), SystemCalls::fsync(fd); }
    int close(int fd) override { return passPoint(), SystemCalls::close(fd); }
    int linkat(int fromDirectory, const char* from, int toDirectory, const char* to,
               int flags) override
    {
        passPoint();
        return SystemCalls::linkat(fromDirectory, from, toDirectory, to, flags);
    }
    int unlinkat(int directory, const char* name, int flags) override
    {
        passPoint();
        return SystemCalls::unlinkat(directory, name, flags);
    }
    int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
                  unsigned int flags) override
    {
        passPoint();
        return SystemCalls::renameat2(fromDirectory, from, toDirectory, to, flags);
    }
};

struct Child {
    pid_t pid;
    int points; // the test's ends of the pipes
    int go;
};

// The run in a child process, which tells its start as its first point and waits at point
// `waitAt` (none for 0) until the test lets it go on.
Child startChild(const std::function<bool()>& run, std::int64_t waitAt)
{
    int points[2];
    int go[2];
    if (::pipe2(points, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0)
        qFatal("cannot make the pipes of a killed run");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(points[0]);
        ::close(go[1]);
        g_pointsOut = points[1];
        g_goIn = go[0];
        g_waitAt = waitAt;
        passPoint();
        ::_exit(run() ? 0 : 1);
    }
    ::close(points[1]);
    ::close(go[0]);
    return {child, points[0], go[1]};
}

// Waits until the child has passed `count` more points, or has ended; how many it passed.
std::int64_t awaitPoints(int points, std::int64_t count)
{
    std::int64_t passed = 0;
    char buffer[4096];
    while (passed < count) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(count - passed, static_cast<std::int64_t>(sizeof buffer)));
        const ssize_t got = ::read(points, buffer, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        passed += got;
    }
    return passed;
}

int waitFor(const Child& child)
{
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ::close(child.points);
    ::close(child.go);
    return status;
}

} // namespace

SystemCalls& killPointCalls()
{
    static PointCalls calls;
    return calls;
}

bool killAtRandomPoints(int kills, const std::function<void()>& prepare,
                        const std::function<bool()>& run,
                        const std::function<void(const QByteArray& where)>& check)
{
    // One undisturbed run tells how many points a run passes, so the kills spread over all
    // of it.
    prepare();
    const Child undisturbed = startChild(run, 0);
    const std::int64_t points =
        awaitPoints(undisturbed.points, std::numeric_limits<std::int64_t>::max());
    const int status = waitFor(undisturbed);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;

    const std::uint64_t seed = testSeed();
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::int64_t> point(1, points);
    for (int kill = 0; kill < kills && !QTest::currentTestFailed(); ++kill) {
        prepare();
        const std::int64_t at = point(random);
        const Child child = startChild(run, at);
        awaitPoints(child.points, at);
        const char go = '.';
        while (::write(child.go, &go, 1) < 0 && errno == EINTR) {
        }
        ::kill(child.pid, SIGKILL);
        waitFor(child);
        check("kill " + QByteArray::number(kill) + " after point " + QByteArray::number(at) +
              " of " + QByteArray::number(points) + ", seed " + QByteArray::number(seed));
    }
    return true;
}

} // namespace varnholt::test
