// How a folder compares names: byte for byte, or as a drive that ignores case (FAT and exFAT
// camera cards and sticks, many network shares), where "IMG_1.jpg" and "img_1.jpg" are one
// name. The run, the plan, the preview and a dry run all take the answer from
// FolderNames::namesIn, which never writes: so they all get the same answer for a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "convert/name_keys.h"
#include "system/file_system_types.h"

namespace varnholt {

// The keys of a folder that ignores case: names folded letter by letter.
NameKeys caseBlindNames();

// What looking at existing names tells, writing nothing: a name of the folder or of a folder
// above it on the same mount, looked up with the case of its letters flipped, is there on a
// drive that ignores case and missing on one that keeps it; two names that differ only in
// case tell that the drive keeps case. Nothing when no name tells.
std::optional<bool> ignoresCaseByLooking(int folderFd);

// What the program knows of its volumes' names, one answer per volume (by device and mount,
// so that a stick put in where another was is asked again). Safe to call from two threads.
class FolderNames {
public:
    // The one answer for a folder: the type where it tells, else the folder's casefold flag,
    // else what is known of the volume, else a look at its names (kept for the volume). Where
    // no name tells, the folder counts as ignoring case, and the volume is looked at again
    // next time.
    NameKeys namesIn(const std::filesystem::path& folder);
    // The same for a folder the caller holds open.
    NameKeys namesIn(int folderFd);

    // How many times a volume's names were looked at, rather than answered from its type or
    // from what was known.
    int lookups() const;

    // The one the window, the driver and the file services share.
    static FolderNames& shared();

private:
    // A volume as mounted now: its device, its mount and what is mounted there.
    using Volume = std::tuple<std::uint64_t, std::uint64_t, std::string, std::string>;

    mutable std::mutex m_mutex;
    std::map<Volume, bool> m_ignoresCase;
    int m_lookups = 0;
};

// How `folder` compares names, through the shared answers.
NameKeys namesInFolder(const std::filesystem::path& folder);

} // namespace varnholt
