// The mounted volumes a user can reach, behind a seam so tests can supply their own.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include <QString>

namespace varnholt {

struct Volume {
    std::filesystem::path root; // mount point
    QString label;              // shown in brackets after the root, may be empty
};

class VolumeProvider {
public:
    virtual ~VolumeProvider() = default;
    virtual std::vector<Volume> volumes() const = 0;
    // Whether the directory can be opened and read.
    virtual bool isReadable(const std::filesystem::path& directory) const = 0;
};

// Mounted volumes from the system, pseudo file systems left out.
std::shared_ptr<VolumeProvider> systemVolumeProvider();

} // namespace varnholt
