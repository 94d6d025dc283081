// The date a photo was taken, as its camera wrote it into the picture's Exif data. Exiv2
// reads it; nothing of Exiv2 reaches beyond this file.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "convert/file_facts.h"

namespace varnholt {

// The file's Exif DateTimeOriginal, else its DateTimeDigitized, where one of them is a
// real date. Nothing for a file that is no picture Exiv2 reads, that has neither, or that
// cannot be opened; a symbolic link is followed. Never throws.
std::optional<LocalTime> readPhotoDate(const std::filesystem::path& file) noexcept;

// "YYYY:MM:DD HH:MM:SS", as Exif writes a date, maybe followed by blanks or NULs; nothing
// for any other text or for values out of range (a month 13, February 30th, blanks where
// the camera did not know the date).
std::optional<LocalTime> parseExifDate(std::string_view text);

} // namespace varnholt
