// A small tmpfs of a test's own, for real refusals (a full or read-only file system, another
// device) while the tests run as root; a test skips with skipReason() otherwise.
#pragma once

#include <filesystem>
#include <string>

#include <QByteArray>

namespace varnholt::test {

class TmpfsMount {
public:
    TmpfsMount(const std::filesystem::path& where, const std::string& options,
               unsigned long flags = 0);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return m_mounted; }
    QByteArray skipReason() const;
    bool remountReadOnly();

private:
    std::filesystem::path m_where;
    std::string m_options;
    bool m_mounted = false;
    int m_error = 0;
};

// Writes `file` until its file system has no room left.
void fillUp(const std::filesystem::path& file);

} // namespace varnholt::test
