// FileServices over std::filesystem and POSIX.
#pragma once

#include <functional>

#include "convert/file_services.h"

struct stat;

namespace varnholt {

class PosixFileServices : public FileServices {
public:
    EntryKind entryAt(const std::filesystem::path& path) override;
    bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) override;
    void copy(const std::filesystem::path& source, const std::filesystem::path& target,
              bool replace) override;
    void move(const std::filesystem::path& source, const std::filesystem::path& target,
              bool replace) override;
    void remove(const std::filesystem::path& path) override;

    // Called between the chunks of a long copy, so the window can paint.
    void setChunkCallback(std::function<void()> callback) { m_onChunk = std::move(callback); }

private:
    void copyContents(int in, int out, const struct stat& status,
                      const std::filesystem::path& source, const std::filesystem::path& target);
    bool copyToNewName(int in, const struct stat& status, const std::filesystem::path& source,
                       const std::filesystem::path& target);

    std::function<void()> m_onChunk;
};

} // namespace varnholt
