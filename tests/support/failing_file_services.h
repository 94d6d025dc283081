// A FileServices decorator that fails its k-th operation, for fault injection of runs.
#pragma once

#include <filesystem>

#include "convert/file_services.h"

namespace varnholt::test {

class FailingFileServices : public FileServices {
public:
    enum class FailPoint {
        Before, // the k-th operation throws without being done
        After   // the k-th operation is done, then throws as if it had failed late
    };

    // failAt counts from 1; 0 never fails. Every operation counts, queries included; the
    // announcements of a run's directories are passed on and do not count. A placement
    // that finds its name taken passes on what holds it.
    FailingFileServices(FileServices& inner, int failAt, FailPoint point = FailPoint::Before);

    int operations() const { return m_operations; }
    bool failed() const { return m_failed; }

    EntryKind entryAt(const EntryPath& entry) override;
    bool sameFile(const EntryPath& a, const EntryPath& b) override;
    void beginRun(const std::filesystem::path& sourceDirectory,
                  const std::filesystem::path& targetDirectory) override;
    void endRun() override;
    void setCopyObserver(CopyObserver* observer) override;
    Placement copy(const EntryPath& source, const EntryPath& target, bool replace) override;
    Placement move(const EntryPath& source, const EntryPath& target, bool replace) override;
    void remove(const EntryPath& entry) override;
    bool replaceIsFinal(const EntryPath& target) override { return m_inner.replaceIsFinal(target); }
    std::string noTrashReason(const EntryPath& target) override
    {
        return m_inner.noTrashReason(target);
    }

private:
    template <typename Operation>
    auto perform(const std::filesystem::path& path, Operation operation);

    FileServices& m_inner;
    int m_failAt;
    FailPoint m_point;
    int m_operations = 0;
    bool m_failed = false;
};

} // namespace varnholt::test
