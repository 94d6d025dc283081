#include "convert/file_services.h"

#include <utility>

namespace varnholt {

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

std::string FileError::fullText() const
{
    return what();
}

} // namespace varnholt
