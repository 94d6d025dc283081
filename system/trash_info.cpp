// The info file of a kept file, as file managers read it from the trash's info/ folder.
#include "system/trash_info.h"

#include <cerrno>
#include <cstddef>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include "convert/code_points.h"
#include "system/unique_fd.h"

namespace varnholt {

namespace {

// Room for a counter and ".trashinfo" in a 255-byte name.
constexpr std::size_t kLongestTrashName = 200;

// A single write() may take only part of the text, so the loop drops what was taken and goes on
// with the rest; an empty text succeeds without a call.
bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        // A signal that arrives before a byte is written is no failure; the same text is tried
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::string trashBaseName(const std::string& name)
{
    // The limit counts bytes, not characters: at 200, the ending's 10 bytes leave 45 of the 255
    // for a counter.
    if (name.size() <= kLongestTrashName)
        return name;
    return name.substr(0, cutAtCharacter(name, kLongestTrashName));
}

std::string escapeTrashPath(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(path.size());
    for (const char c : path) {
        // Unsigned, because a negative char would index outside kHex below.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            escaped += c;
        } else {
            // The high half of the byte comes first: a blank, 0x20, becomes "%20", and the two
            // UTF-8 bytes of "é" become "%C3%A9".
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    return escaped;
}

std::string trashDeletionDateNow()
{
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string trashInfoText(const std::string& originalPath, const std::string& deletionDate)
{
    // Escaping also keeps the entry on one line: a line break in a file name is written as "%0A".
    return "[Trash Info]\nPath=" + escapeTrashPath(originalPath) +
           "\nDeletionDate=" + deletionDate + "\n";
}

int writeTrashInfo(int info, const std::string& name, std::string_view text)
{
    // O_EXCL claims the name in the same step that creates the file, so an existing info file is
    // neither changed nor, on this early return, removed.
    UniqueFd fd(::openat(info, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valid())
        return errno;
    const bool written = writeAll(fd.get(), text) && ::fsync(fd.get()) == 0;
    const int closed = written ? fd.close() : EIO;
    if (!written || closed != 0) {
        // errno is read before unlinkat(), which may overwrite it.
        const int failure = written ? closed : errno;
        ::unlinkat(info, name.c_str(), 0);
        return failure;
    }
    return 0;
}

} // namespace varnholt
