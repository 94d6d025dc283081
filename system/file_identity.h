// A file as the run journal records it, so that an undo can know it again.
#pragma once

#include <cstdint>

struct stat;

namespace varnholt {

// What tells that a file is still the one a step left: its device, inode, size and time.
// A rename that took its source from the directory listing knows the file's device and
// inode only: its size and time are unknown.
struct FileIdentity {
    static constexpr std::uint64_t kUnknownSize = UINT64_MAX;
    static constexpr std::int64_t kUnknownTime = INT64_MIN;
    static constexpr std::uint64_t kUnknownInode = 0;

    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = kUnknownSize;
    std::int64_t modified = kUnknownTime; // nanoseconds since the epoch

    // The inode and the time are kept only where the file system keeps them with a file:
    // a FUSE drive (FAT, exFAT) may number a file anew under each name it is looked up by,
    // and give it the time of a rename.
    static FileIdentity of(const struct stat& status, bool inodeStable = true);
    static FileIdentity fileOnly(std::uint64_t device, std::uint64_t inode)
    {
        return {device, inode, kUnknownSize, kUnknownTime};
    }
    // What a drive without stable inodes keeps of a file: its device and size.
    FileIdentity sizeOnly() const { return {device, kUnknownInode, size, kUnknownTime}; }
    bool contentKnown() const { return modified != kUnknownTime; }
    // Without an inode on either side, a file is known by its size alone.
    bool sameFile(const FileIdentity& other) const
    {
        if (inode == kUnknownInode || other.inode == kUnknownInode)
            return device == other.device && size != kUnknownSize && size == other.size;
        return device == other.device && inode == other.inode;
    }
    bool sameContent(const FileIdentity& other) const
    {
        return contentKnown() && size == other.size && modified == other.modified;
    }
    bool operator==(const FileIdentity&) const = default;
};

} // namespace varnholt
