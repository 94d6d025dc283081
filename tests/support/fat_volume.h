// A small FAT volume mounted through FUSE, as a USB stick is: no owners, no hard links. The
// mount table names it `fuse.fusefat`, or `fuse.<subtype>` when a subtype is given, so a
// test can also show the program a volume it cannot tell by its name.
#pragma once

#include <filesystem>
#include <string>

#include <QByteArray>

namespace varnholt::test {

class FatVolume {
public:
    // The image is made at `image`, mounted at `where` (made when missing).
    FatVolume(const std::filesystem::path& image, const std::filesystem::path& where,
              const std::string& subtype = {});
    ~FatVolume();
    FatVolume(const FatVolume&) = delete;
    FatVolume& operator=(const FatVolume&) = delete;

    bool mounted() const { return m_mounted; }
    QByteArray skipReason() const { return m_skipReason; }

private:
    std::filesystem::path m_where;
    bool m_mounted = false;
    QByteArray m_skipReason;
};

} // namespace varnholt::test
