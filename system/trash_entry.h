// A file kept in the desktop trash, as the trash, the journal and the undo name it.
#pragma once

#include <filesystem>

namespace varnholt {

struct TrashEntry {
    std::filesystem::path file; // <trash>/files/<name>
    std::filesystem::path info; // <trash>/info/<name>.trashinfo
};

} // namespace varnholt
