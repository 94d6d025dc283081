// Runs killed at random points: a run in a child process, ended with SIGKILL somewhere in
// its course, so a test can look at what such a kill leaves.
#pragma once

#include <functional>

#include <QByteArray>

namespace varnholt::test {

// Times one undisturbed run, which must end well, then starts the run `kills` times more
// and kills each after a random delay within that time. `prepare` sets the files up before
// every start; `run` is the child's work (true when it ended well); `check` looks at what
// each kill left, told which kill and random seed it was. Stops at the first failed check.
// False when the undisturbed run failed.
bool killAtRandomPoints(int kills, const std::function<void()>& prepare,
                        const std::function<bool()>& run,
                        const std::function<void(const QByteArray& where)>& check);

} // namespace varnholt::test
