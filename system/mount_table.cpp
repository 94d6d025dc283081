// One reader of /proc/self/mountinfo for the whole file layer: how a folder compares names
// and whether its volume can hold a trash are both told by its mount's line.
#include "system/mount_table.h"

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace varnholt {

namespace {

// A field with its \ooo escapes (blank, tab, newline, backslash) written out.
std::string unescaped(std::string_view field)
{
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3' && octal(i + 2) && octal(i + 3)) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// The next blank-separated field of `rest`, taken off its front.
std::string_view nextField(std::string_view& rest)
{
    const std::size_t blank = rest.find(' ');
    const std::string_view field = rest.substr(0, blank);
    rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank + 1);
    return field;
}

bool parseNumber(std::string_view text, std::uint64_t& value)
{
    if (text.empty())
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// Calls `matches` with each line's entry in table order, until it says it is the one.
template <typename Matches> std::optional<MountEntry> findMount(Matches matches)
{
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::optional<MountEntry> entry = parseMountLine(line);
        if (entry && matches(*entry))
            return entry;
    }
    return std::nullopt;
}

} // namespace

std::optional<MountEntry> parseMountLine(std::string_view line)
{
    // The optional fields end at a lone "-"; escapes keep blanks out of every field.
    const std::size_t dash = line.find(" - ");
    if (dash == std::string_view::npos)
        return std::nullopt;
    std::string_view head = line.substr(0, dash);
    std::string_view tail = line.substr(dash + 3);
    MountEntry entry;
    const std::string_view id = nextField(head);
    nextField(head); // the parent
    const std::string_view numbers = nextField(head);
    nextField(head); // the root within the file system
    const std::string_view point = nextField(head);
    const std::size_t colon = numbers.find(':');
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    if (!parseNumber(id, entry.id) || colon == std::string_view::npos ||
        !parseNumber(numbers.substr(0, colon), major) ||
        !parseNumber(numbers.substr(colon + 1), minor) || point.empty())
        return std::nullopt;
    entry.device = makedev(static_cast<unsigned int>(major), static_cast<unsigned int>(minor));
    entry.point = unescaped(point);
    entry.type = unescaped(nextField(tail));
    if (entry.type.empty())
        return std::nullopt;
    entry.source = unescaped(nextField(tail));
    entry.options = unescaped(nextField(tail));
    return entry;
}

MountEntry mountOf(int folderFd)
{
    struct statx status {};
    if (::statx(folderFd, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) != 0)
        return {};
    const std::uint64_t device = makedev(status.stx_dev_major, status.stx_dev_minor);
    const bool byId = (status.stx_mask & STATX_MNT_ID) != 0;
    const std::uint64_t id = byId ? status.stx_mnt_id : 0;
    std::optional<MountEntry> found = findMount(
        [&](const MountEntry& entry) { return byId ? entry.id == id : entry.device == device; });
    MountEntry mount = found ? std::move(*found) : MountEntry{};
    mount.device = device;
    mount.id = id;
    return mount;
}

std::optional<MountEntry> mountOfDevice(dev_t device)
{
    return findMount([&](const MountEntry& entry) { return entry.device == device; });
}

bool hasMountOption(std::string_view options, std::string_view wanted)
{
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        if (options.substr(0, comma) == wanted)
            return true;
        if (comma == std::string_view::npos)
            break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace varnholt
