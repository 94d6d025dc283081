/*
 * Passes file operations on to another FileServices and makes a single chosen one throw an EIO
 * FileError. Queries, copies, moves and removals all go through one counting step, while the run
 * announcements and the observer go straight to the inner object. The count is never reset, so it
 * runs on across several runs. The inner object is held by reference and must outlive this one.
 */
#include "support/failing_file_services.h"

#include <cerrno>
#include <system_error>
#include <type_traits>

namespace varnholt::test {

FailingFileServices::FailingFileServices(FileServices& inner, int failAt, FailPoint point)
    : m_inner(inner), m_failAt(failAt), m_point(point)
{
}

template <typename Operation>
auto FailingFileServices::perform(const std::filesystem::path& path, Operation operation)
{
    // Counted before anything is done, so the first operation is number 1 and a failAt of 0 never
    // matches.
    ++m_operations;
    const bool failHere = m_operations == m_failAt;
    const auto fail = [&] {
        m_failed = true;
        throw FileError(std::error_code(EIO, std::generic_category()), path);
    };
    if (failHere && m_point == FailPoint::Before)
        fail();
    // A void result cannot be kept in a variable while the late failure is decided, so it needs
    // its own branch.
    if constexpr (std::is_void_v<decltype(operation())>) {
        operation();
        if (failHere)
            fail();
    } else {
        auto result = operation();
        if (failHere)
            fail();
        return result;
    }
}

EntryKind FailingFileServices::entryAt(const EntryPath& entry)
{
    return perform(entry.path(), [&] { return m_inner.entryAt(entry); });
}

bool FailingFileServices::sameFile(const EntryPath& a, const EntryPath& b)
{
    // An injected failure names the second entry, b.
    return perform(b.path(), [&] { return m_inner.sameFile(a, b); });
}

void FailingFileServices::beginRun(const std::filesystem::path& sourceDirectory,
                                   const std::filesystem::path& targetDirectory)
{
    m_inner.beginRun(sourceDirectory, targetDirectory);
}

void FailingFileServices::endRun()
{
    m_inner.endRun();
}

void FailingFileServices::setCopyObserver(CopyObserver* observer)
{
    m_inner.setCopyObserver(observer);
}

Placement FailingFileServices::copy(const EntryPath& source, const EntryPath& target, bool replace)
{
    return perform(target.path(), [&] { return m_inner.copy(source, target, replace); });
}

Placement FailingFileServices::move(const EntryPath& source, const EntryPath& target, bool replace)
{
    return perform(target.path(), [&] { return m_inner.move(source, target, replace); });
}

void FailingFileServices::remove(const EntryPath& entry)
{
    perform(entry.path(), [&] { m_inner.remove(entry); });
}

} // namespace varnholt::test
