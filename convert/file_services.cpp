/*
 * Builds the texts of FileError, and makes and recognises the names of temporary files. The other
 * constructor and the factories all end in the constructor that takes a description, which fixes
 * the message text. The two name functions must agree on prefix, length and letters, or a name
 * made here would not be recognised.
 */
#include "convert/file_services.h"

#include <algorithm>
#include <random>
#include <utility>

namespace varnholt {

// The base is initialised first, so the message is put together before description and path are
// moved into the members.
FileError::FileError(std::string description, std::filesystem::path path)
    : std::runtime_error(path.empty() ? description : description + ": " + path.string()),
      m_description(std::move(description)), m_path(std::move(path))
{
}

FileError::FileError(std::error_code code, std::filesystem::path path)
    : FileError(code.message(), std::move(path))
{
}

FileError FileError::fromErrno(int error, std::filesystem::path path)
{
    return FileError(std::error_code(error, std::generic_category()), std::move(path));
}

FileError FileError::isDirectory(std::filesystem::path path)
{
    return FileError(std::make_error_code(std::errc::is_a_directory), std::move(path));
}

bool isTemporaryName(std::string_view name)
{
    if (!name.starts_with(kTemporaryPrefix))
        return false;
    const std::string_view tail = name.substr(kTemporaryPrefix.size());
    return tail.size() == kTemporarySuffixLength &&
           std::all_of(tail.begin(), tail.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

std::string makeTemporaryName()
{
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Each thread seeds its own generator once, so concurrent calls share no generator state.
    thread_local std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string name(kTemporaryPrefix);
    for (std::size_t i = 0; i < kTemporarySuffixLength; ++i)
        name += kLetters[pick(random)];
    return name;
}

std::string FileError::fullText() const
{
    return what();
}

} // namespace varnholt
