// Makes COUNT files of BYTES bytes each in DIR (which it makes if need be), named PREFIX,
// a number from FIRST (padded with zeros to WIDTH digits, 0: not padded) and SUFFIX, for
// the benchmarks that need a large folder made fresh every round: one open, one write and
// one close per file and nothing else (a million files of 4 KiB in under a minute).
// Usage: fill_folder DIR COUNT BYTES [PREFIX] [SUFFIX] [WIDTH] [FIRST]
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool readNumber(const char* text, long long& value)
{
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    return error == std::errc() && end == view.data() + view.size() && value >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    long long count = 0;
    long long bytes = 0;
    long long width = 7;
    long long first = 1;
    if (argc < 4 || argc > 8 || !readNumber(argv[2], count) || !readNumber(argv[3], bytes) ||
        (argc > 6 && !readNumber(argv[6], width)) || (argc > 7 && !readNumber(argv[7], first))) {
        std::fprintf(stderr, "usage: fill_folder DIR COUNT BYTES [PREFIX] [SUFFIX] [WIDTH] "
                             "[FIRST]\n");
        return 64;
    }
    const std::string prefix = argc > 4 ? argv[4] : "f";
    const std::string suffix = argc > 5 ? argv[5] : ".dat";
    if (::mkdir(argv[1], 0755) != 0 && errno != EEXIST) {
        std::perror(argv[1]);
        return 73;
    }
    const int dir = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        std::perror(argv[1]);
        return 66;
    }
    const std::vector<char> content(static_cast<std::size_t>(bytes), 'a');
    std::string name;
    for (long long number = first; number < first + count; ++number) {
        const std::string digits = std::to_string(number);
        name = prefix;
        if (static_cast<long long>(digits.size()) < width)
            name.append(static_cast<std::size_t>(width) - digits.size(), '0');
        name += digits;
        name += suffix;
        const int file = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0) {
            std::perror(name.c_str());
            return 73;
        }
        if (!content.empty() &&
            ::write(file, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
            std::perror(name.c_str());
            return 74;
        }
        if (::close(file) != 0) {
            std::perror(name.c_str());
            return 74;
        }
    }
    ::close(dir);
    return 0;
}
