// An owned file descriptor, closed when it goes out of scope, so that no early return or
// exception in the file services leaves one open.
#pragma once

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace varnholt {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }

    // Closes now and reports the result: a write-back error may only show up here. Returns
    // 0 or an errno value.
    int close()
    {
        if (m_fd < 0)
            return 0;
        // Linux frees the descriptor even when close() is interrupted.
        const int result = ::close(std::exchange(m_fd, -1));
        return result == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int m_fd = -1;
};

} // namespace varnholt
