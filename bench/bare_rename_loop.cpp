// The floor for a rename in place: read a directory's names, then one renameat per name,
// putting PREFIX in front. Nothing else: no checks, no messages, and the directory's own
// order unless --sorted asks for the names' byte order, the order a renamer that numbers
// or asks in list order works in (a file system keeps its directories in hash order, so
// the order alone changes the cost of the renames).
// Usage: bare_rename_loop [--sorted] DIR PREFIX
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const bool sorted = argc == 4 && std::strcmp(argv[1], "--sorted") == 0;
    if (argc != 3 && !sorted) {
        std::fprintf(stderr, "usage: bare_rename_loop [--sorted] DIR PREFIX\n");
        return 64;
    }
    argv += sorted ? 1 : 0;
    DIR* dir = ::opendir(argv[1]);
    if (!dir) {
        std::perror(argv[1]);
        return 66;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    if (sorted)
        std::sort(names.begin(), names.end());
    const int fd = ::dirfd(dir);
    int failures = 0;
    for (const std::string& name : names) {
        const std::string target = argv[2] + name;
        if (::renameat(fd, name.c_str(), fd, target.c_str()) != 0)
            ++failures;
    }
    ::closedir(dir);
    return failures == 0 ? 0 : 1;
}
