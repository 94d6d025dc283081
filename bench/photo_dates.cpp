// Reads the date taken of every file in a folder as a rename with {taken:...} does (one
// FolderFacts, one read per file) and prints each name with its date, as
// `exiftool -DateTimeOriginal DIR` prints them: photo_dates.sh times the two side by side.
//   photo_dates DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "system/folder_facts.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: photo_dates DIR\n");
        return 64;
    }
    const std::filesystem::path folder = argv[1];
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    varnholt::FolderFacts facts(folder);
    int dated = 0;
    for (const std::string& name : names) {
        const auto taken = facts.taken(name);
        if (!taken)
            continue;
        ++dated;
        std::printf("%s\t%04d:%02d:%02d %02d:%02d:%02d\n", name.c_str(), taken->year, taken->month,
                    taken->day, taken->hour, taken->minute, taken->second);
    }
    std::fprintf(stderr, "%d of %zu files have a date taken\n", dated, names.size());
    return 0;
}
