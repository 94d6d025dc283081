// A volume list the test controls: the volumes it names, and which folders to treat as
// unreadable (a drive that is not ready).
#pragma once

#include <filesystem>
#include <set>
#include <vector>

#include "widgets/volume_provider.h"

namespace varnholt::test {

class FakeVolumes : public VolumeProvider {
public:
    std::vector<Volume> volumes() const override { return list; }
    bool isReadable(const std::filesystem::path& directory) const override
    {
        std::error_code ignored;
        return !unreadable.contains(directory) && std::filesystem::is_directory(directory, ignored);
    }

    std::vector<Volume> list;
    std::set<std::filesystem::path> unreadable;
};

} // namespace varnholt::test
