// The facts of a folder's files that naming rules may ask for, read from the file system
// the first time a rule asks about a file, and kept for the rest of the run or plan.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "convert/file_facts.h"

namespace varnholt {

class FolderFacts : public FileFacts {
public:
    explicit FolderFacts(std::filesystem::path folder);

    // Follows a symbolic link, as a copy of the file does.
    std::optional<std::int64_t> modified(const std::string& name) override;
    // Follows a symbolic link too; the file is read the first time only.
    std::optional<LocalTime> taken(const std::string& name) override;
    std::string folderName() override;

private:
    std::filesystem::path m_folder;
    std::unordered_map<std::string, std::optional<std::int64_t>> m_modified;
    std::unordered_map<std::string, std::optional<LocalTime>> m_taken;
    std::optional<std::string> m_folderName;
};

} // namespace varnholt
