// Small JPEG pictures that the tests make themselves, with the Exif dates a test needs
// written in by Exiv2: no sample pictures are kept in the source tree.
#pragma once

#include <filesystem>
#include <string>

namespace varnholt::test {

// Exif date texts as a camera writes them ("2024:05:01 12:34:56"); empty for a tag the
// picture does not have.
struct PhotoDates {
    std::string original;  // Exif.Photo.DateTimeOriginal
    std::string digitized; // Exif.Photo.DateTimeDigitized
};

// Writes an 8x8 JPEG picture to `path` with the given dates. Throws std::runtime_error when
// the picture cannot be made.
void writePhoto(const std::filesystem::path& path, const PhotoDates& dates);

} // namespace varnholt::test
