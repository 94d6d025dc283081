// What a naming rule may know of the file it names beyond its name: its dates, its folder.
// The file layer fills it, reading a file only when a rule asks and only once, however
// often the run and its plan ask again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnholt {

class FileFacts {
public:
    virtual ~FileFacts() = default;

    // The modification time of the source folder's file `name`, in nanoseconds since the
    // epoch; nothing when it cannot be read.
    virtual std::optional<std::int64_t> modified(const std::string& /*name*/)
    {
        return std::nullopt;
    }

    // The name of the folder the files lie in (the source folder's own name).
    virtual std::string folderName() { return {}; }
};

} // namespace varnholt
