// What a naming rule may know of the file it names beyond its name: its dates (when it was
// changed, when a photo was taken), its folder.
// The file layer fills it, reading a file only when a rule asks and only once, however
// often the run and its plan ask again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnholt {

// A date and time of day as a clock on the wall shows it, with no zone: a photo's own date,
// or a file's time in the local zone.
struct LocalTime {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

class FileFacts {
public:
    virtual ~FileFacts() = default;

    // The modification time of the source folder's file `name`, in nanoseconds since the
    // epoch; nothing when it cannot be read.
    virtual std::optional<std::int64_t> modified(const std::string& /*name*/)
    {
        return std::nullopt;
    }

    // When the photo in the source folder's file `name` was taken, as the camera wrote it:
    // its Exif DateTimeOriginal, else its DateTimeDigitized; nothing for a file without
    // either or with no readable image.
    virtual std::optional<LocalTime> taken(const std::string& /*name*/) { return std::nullopt; }

    // The name of the folder the files lie in (the source folder's own name).
    virtual std::string folderName() { return {}; }
};

} // namespace varnholt
