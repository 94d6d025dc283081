// Another user on the same machine, for tests that run as root: a child process that drops
// to that user does what such a user could do to the program's files, and the test waits
// for it to finish.
#pragma once

#include <functional>

#include <QByteArray>

#include <sys/types.h>

namespace varnholt::test {

// An unprivileged user with no files of its own ("nobody" on Debian), and a third one.
inline constexpr uid_t kOtherUser = 65534;
inline constexpr uid_t kThirdUser = 65533;

// Whether this process may act as another user; the reason to skip when not.
bool canActAsOtherUsers();
QByteArray otherUsersSkipReason();

// Runs `work` in a child process as `user` (with a group of the same number) and waits for
// it: its result, or -1 when the child could not become that user or did not end normally.
int runAs(uid_t user, const std::function<int()>& work);

} // namespace varnholt::test
