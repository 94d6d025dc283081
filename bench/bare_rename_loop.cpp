// The floor for a rename in place: read a directory's names, then one renameat per name,
// putting PREFIX in front. Nothing else: no order, no checks, no messages.
// Usage: bare_rename_loop DIR PREFIX
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bare_rename_loop DIR PREFIX\n");
        return 64;
    }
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
