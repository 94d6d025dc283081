// A temporary directory that makes files with given contents, for tests on real files.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QTemporaryDir>

namespace varnholt::test {

class TestDir {
public:
    TestDir();
    // Empties the directory by raw bytes first: QTemporaryDir removes by QString and cannot
    // name a file whose name is not valid UTF-8.
    ~TestDir();
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    std::filesystem::path path() const;
    std::filesystem::path operator/(const std::string& name) const { return path() / name; }

    // Writes a file (and any folders above it) with the given contents.
    std::filesystem::path write(const std::string& name, const std::string& contents = {}) const;
    std::filesystem::path mkdir(const std::string& name) const;

    bool exists(const std::string& name) const;
    std::string read(const std::string& name) const;
    // The names of the entries directly in the directory (or a sub-folder), sorted.
    std::vector<std::string> names(const std::string& folder = {}) const;

private:
    QTemporaryDir m_dir;
};

// Plain files, a hidden one, a folder, a link to a file, a link to a folder, a link that
// leads nowhere and a named pipe: only the first three kinds are files to copy.
void makeMixedDirectory(const TestDir& dir);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& contents);

// Every file of a folder, hidden ones included, by name, with its content; a link as
// "-> " and where it leads. Sub-folders are left out.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::filesystem::path& folder);

} // namespace varnholt::test
