// One spelling per folder, so the lists can compare paths: absolute, lexically normal,
// without a trailing "/" except for "/" itself.
#pragma once

#include <filesystem>
#include <system_error>

namespace varnholt {

inline std::filesystem::path normalDirectoryPath(const std::filesystem::path& directory,
                                                 std::error_code& error)
{
    std::filesystem::path result = std::filesystem::absolute(directory, error).lexically_normal();
    if (result.has_relative_path() && !result.has_filename())
        result = result.parent_path();
    return result;
}

} // namespace varnholt
