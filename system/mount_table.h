// The mount table as /proc/self/mountinfo gives it: which mount holds a folder, of what type,
// from what source and with which options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace varnholt {

struct MountEntry {
    std::uint64_t id = 0;     // the mount's own number
    std::uint64_t device = 0; // as stat() gives st_dev
    std::string point;        // where it is mounted
    std::string type;         // "ext4", "vfat", "fuse.sshfs"
    std::string source;       // the device or image, or what the FUSE program was given
    std::string options;      // the super options, comma-separated
};

// One line of /proc/self/mountinfo:
//   id parent major:minor root point options [optional...] - type source super-options
// with blanks, tabs, newlines and backslashes in its fields written as \ooo. Nothing for a
// line that is not of that form.
std::optional<MountEntry> parseMountLine(std::string_view line);

// The mount that holds an open folder: by its mount number where the kernel tells it (two
// mounts of one device are then told apart), else the first mount of its device. Its
// device, and its number where told, are the folder's own even where the table has no
// line for it (its text fields are empty then); all is empty where the folder cannot be
// looked at.
MountEntry mountOf(int folderFd);

// The first mount of a device in the table.
std::optional<MountEntry> mountOfDevice(dev_t device);

// Whether a comma-separated option list holds `wanted` as one of its options.
bool hasMountOption(std::string_view options, std::string_view wanted);

} // namespace varnholt
