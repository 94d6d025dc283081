#include "support/killed_runs.h"

#include <algorithm>
#include <chrono>
#include <random>

#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace varnholt::test {

namespace {

pid_t startChild(const std::function<bool()>& run)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(run() ? 0 : 1);
    return child;
}

int waitFor(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

} // namespace

bool killAtRandomPoints(int kills, const std::function<void()>& prepare,
                        const std::function<bool()>& run,
                        const std::function<void(const QByteArray& where)>& check)
{
    // One undisturbed run tells how long a run takes, so the kills spread over all of it.
    prepare();
    const auto start = std::chrono::steady_clock::now();
    const int status = waitFor(startChild(run));
    const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, std::max<long>(duration.count(), 1000));
    for (int kill = 0; kill < kills && !QTest::currentTestFailed(); ++kill) {
        prepare();
        const pid_t child = startChild(run);
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        waitFor(child);
        check("kill " + QByteArray::number(kill) + ", seed " + QByteArray::number(seed));
    }
    return true;
}

} // namespace varnholt::test
