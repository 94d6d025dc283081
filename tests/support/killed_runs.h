// Runs killed at random points: a run in a child process, ended with SIGKILL somewhere in
// its course, so a test can look at what such a kill leaves.
#pragma once

#include <functional>

#include <QByteArray>

#include "system/system_calls.h"

namespace varnholt::test {

// Runs once undisturbed, which must end well, counting the points the run passes: its
// start and each system call it makes through killPointCalls(). Then starts the run `kills`
// times more and kills each with SIGKILL just after a random one of those points: the
// child tells them through a pipe, waits at the chosen one until the test is there and goes
// on as the kill is sent, so the kill lands in the stretch after that point, the kills
// spread over the whole run, and a kill is made again with its seed (VARNHOLT_TEST_SEED).
// `prepare` sets the files up before every start; `run` is the child's work (true when it
// ended well); `check` looks at what each kill left, told which kill, point and seed it
// was. Stops at the first failed check. False when the undisturbed run failed.
bool killAtRandomPoints(int kills, const std::function<void()>& prepare,
                        const std::function<bool()>& run,
                        const std::function<void(const QByteArray& where)>& check);

// The system calls for the file services of a run that killAtRandomPoints starts: each
// tells the parent that the run has come to it, then is made. Outside such a run they are
// the real calls and tell nobody.
SystemCalls& killPointCalls();

} // namespace varnholt::test
