/*
 * Writes one tiny single-colour JPEG wherever a test asks for a photo, then has Exiv2 add the
 * dates asked for to that file.
 */
#include "support/photo_fixtures.h"

#include <stdexcept>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <exiv2/exiv2.hpp>

#include "support/test_dir.h"

namespace varnholt::test {

namespace {

QByteArray smallJpeg()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG"))
        throw std::runtime_error("Qt cannot write JPEG pictures here");
    return bytes;
}

} // namespace

void writePhoto(const std::filesystem::path& path, const PhotoDates& dates)
{
    // Encoded at the first call and reused, so photos without dates are byte for byte the same.
    static const QByteArray jpeg = smallJpeg();
    writeFile(path, jpeg.toStdString());
    if (dates.original.empty() && dates.digitized.empty())
        return;
    auto image = Exiv2::ImageFactory::open(path.string());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    if (!dates.original.empty())
        exif["Exif.Photo.DateTimeOriginal"] = dates.original;
    if (!dates.digitized.empty())
        exif["Exif.Photo.DateTimeDigitized"] = dates.digitized;
    // The dates set above are only in memory until this call writes them into the file.
    image->writeMetadata();
}

} // namespace varnholt::test
