// How a folder compares names: byte for byte, or as a drive that ignores case (FAT and exFAT
// camera cards and sticks, most network shares), where "IMG_1.jpg" and "img_1.jpg" are one
// name. Found out once per volume and kept for the rest of the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "convert/name_keys.h"

namespace varnholt {

// The keys of a folder that ignores case: names folded letter by letter.
NameKeys caseBlindNames();

// Whether a file system of this type (as /proc/self/mountinfo names it) ignores case, going by
// the type alone. `source` decides for FUSE block devices, which all show as "fuseblk": what
// the device holds (an exFAT or NTFS image) tells.
bool typeIgnoresCase(std::string_view type, std::string_view source);

// What the program knows of its volumes' names, one answer per volume (by device and mount,
// so that a stick put in where another was is asked again). Safe to call from two threads.
class FolderNames {
public:
    // With mayWrite, a run finds out by writing: it makes a temporary name in the folder,
    // looks that name up with its case flipped and removes it again. Without, as the preview
    // and a dry run do, nothing is written: an existing name of the folder is looked up with
    // its case flipped, or where no name serves, the file system's type decides.
    NameKeys namesIn(const std::filesystem::path& folder, bool mayWrite);
    // The same for a folder the caller holds open.
    NameKeys namesIn(int folderFd, bool mayWrite);

    // How many times a volume was looked at rather than answered from what was known.
    int lookups() const;

    // The one the window, the driver and the file services share.
    static FolderNames& shared();

private:
    // A volume as mounted now: its device, its mount and what is mounted there.
    using Volume = std::tuple<std::uint64_t, std::uint64_t, std::string, std::string>;
    struct Answer {
        bool ignoresCase = false;
        bool sure = false; // found by a lookup, not guessed from the type
    };

    mutable std::mutex m_mutex;
    std::map<Volume, Answer> m_answers;
    int m_lookups = 0;
};

// How `folder` compares names, through the shared answers.
NameKeys namesInFolder(const std::filesystem::path& folder, bool mayWrite);

} // namespace varnholt
