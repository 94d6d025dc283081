// Another run, in a process of its own, that holds folders for as long as this lives (or
// until it is killed): a child that takes the folders' locks in the user's state folder,
// tells who it is, and waits.
#pragma once

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "convert/messages.h"
#include "system/folder_lock.h"
#include "system/run_undo.h"

namespace varnholt::test {

class OtherRun {
public:
    OtherRun(const std::filesystem::path& source, const std::filesystem::path& target,
             std::string program = "varnholt-batch")
        : m_program(std::move(program))
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            // Never outlives the test, whatever becomes of it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const FolderHold hold =
                FolderLocks(FolderLocks::standard()).hold(source, target, m_program);
            const std::int64_t started =
                hold.holds(source, target) ? hold.holder().started : std::int64_t{-1};
            [[maybe_unused]] const auto told = ::write(ready[1], &started, sizeof started);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        if (m_pid > 0 && ::read(ready[0], &m_started, sizeof m_started) != sizeof m_started)
            m_started = -1;
        ::close(ready[0]);
    }
    ~OtherRun() { kill(); }
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;

    // Whether the child holds the folders now.
    bool holding() const { return m_pid > 0 && m_started > 0; }
    pid_t pid() const { return m_pid; }

    // Ends it as a crash or `kill -9` would: it lets go of nothing itself.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // What a run refused because of it is told, `folder` spelt as that run spelt it.
    std::string refusal(const std::filesystem::path& folder) const
    {
        return messages::folderInUse(folder.string(),
                                     messages::runHolder(m_program, m_pid, runTime(m_started)));
    }

private:
    std::string m_program;
    pid_t m_pid = -1;
    std::int64_t m_started = -1;
};

} // namespace varnholt::test
