// Writes COUNT small JPEG pictures into DIR, each with its own Exif DateTimeOriginal, for
// photo_dates.sh to read.
//   make_photos DIR COUNT
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <exiv2/exiv2.hpp>

namespace {

// A 64x48 picture with a little in it, so it is a JPEG of a few kilobytes as a thumbnail is.
QByteArray smallJpeg()
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 4, y * 5, (x * y) % 256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_photos DIR COUNT\n");
        return 64;
    }
    const std::filesystem::path folder = argv[1];
    const int count = std::atoi(argv[2]);
    std::filesystem::create_directories(folder);
    const QByteArray jpeg = smallJpeg();
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.JPG", i + 1);
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary).write(jpeg.constData(), jpeg.size());
        char date[32];
        std::snprintf(date, sizeof date, "2024:%02d:%02d %02d:%02d:%02d", i / 600 % 12 + 1,
                      i / 24 % 28 + 1, i % 24, i % 60, i * 7 % 60);
        auto image = Exiv2::ImageFactory::open(path.string());
        image->readMetadata();
        image->exifData()["Exif.Photo.DateTimeOriginal"] = std::string(date);
        image->writeMetadata();
    }
    return 0;
}
