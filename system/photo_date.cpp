#include "system/photo_date.h"

#include <array>
#include <string>

#include <exiv2/exiv2.hpp>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "convert/date_format.h"
#include "system/unique_fd.h"

namespace varnholt {

namespace {

// A file's bytes mapped into memory, read only: Exiv2 reads the few parts it needs from
// there without copying the file, and without guessing from the path whether it is a file
// at all (Exiv2 takes "http://" or "-" for other places to read from).
class MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& path)
    {
        // Not blocking: a named pipe put at a listed name must not hold the run up.
        const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat status {};
        if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_size <= 0)
            return;
        void* const data = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ,
                                  MAP_PRIVATE, fd.get(), 0);
        if (data == MAP_FAILED)
            return;
        m_data = data;
        m_size = static_cast<std::size_t>(status.st_size);
    }
    ~MappedFile()
    {
        if (m_data)
            ::munmap(m_data, m_size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const Exiv2::byte* data() const { return static_cast<const Exiv2::byte*>(m_data); }
    std::size_t size() const { return m_size; }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

// Exiv2 writes its warnings to standard error unless told not to; a picture it cannot read
// is no news to the user of a run.
void muteExiv2()
{
    static const bool muted = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return true;
    }();
    (void)muted;
}

std::optional<LocalTime> dateOf(const Exiv2::ExifData& exif, const char* key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end())
        return std::nullopt;
    return parseExifDate(found->toString());
}

// The number in `text` at [from, from + digits), or -1 where it is not all digits.
int number(std::string_view text, std::size_t from, std::size_t digits)
{
    int value = 0;
    for (std::size_t i = from; i < from + digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<LocalTime> parseExifDate(std::string_view text)
{
    constexpr std::string_view kPattern = "YYYY:MM:DD HH:MM:SS";
    if (text.size() < kPattern.size())
        return std::nullopt;
    for (std::size_t i = 0; i < kPattern.size(); ++i) {
        const bool separator = kPattern[i] == ':' || kPattern[i] == ' ';
        if (separator && text[i] != kPattern[i])
            return std::nullopt;
    }
    for (const char c : text.substr(kPattern.size())) {
        if (c != ' ' && c != '\0')
            return std::nullopt;
    }
    const LocalTime time{number(text, 0, 4),  number(text, 5, 2),  number(text, 8, 2),
                         number(text, 11, 2), number(text, 14, 2), number(text, 17, 2)};
    if (!isCalendarTime(time))
        return std::nullopt;
    return time;
}

std::optional<LocalTime> readPhotoDate(const std::filesystem::path& file) noexcept
{
    try {
        muteExiv2();
        const MappedFile mapped(file);
        if (mapped.data() == nullptr)
            return std::nullopt;
        auto image = Exiv2::ImageFactory::open(mapped.data(), static_cast<long>(mapped.size()));
        if (image.get() == nullptr)
            return std::nullopt;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        // A date the camera left blank or garbled is no date: the other one may still be.
        if (auto original = dateOf(exif, "Exif.Photo.DateTimeOriginal"))
            return original;
        return dateOf(exif, "Exif.Photo.DateTimeDigitized");
    } catch (...) {
        // Exiv2 throws its own errors for pictures it cannot read, and std::bad_alloc: either
        // way the file has no date this program can show.
        return std::nullopt;
    }
}

} // namespace varnholt
