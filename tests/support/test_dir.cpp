/*
 * Gives a test a real directory to fill, list and read, and takes it away afterwards. The members
 * turn names into paths under path() and leave the reading and writing of contents to the free
 * functions readFile() and writeFile(). Setup and file access throw on failure, so a test does not
 * go on with half its files, while the destructor ignores errors.
 */
#include "support/test_dir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sys/stat.h>

namespace varnholt::test {

TestDir::TestDir()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary directory");
}

TestDir::~TestDir()
{
    std::error_code ignored;
    // The paths are gathered first, so that nothing is removed from the directory while it is
    // being iterated. The error_code overloads keep file system errors from throwing out of a
    // destructor.
    std::vector<std::filesystem::path> entries;
    for (auto it = std::filesystem::directory_iterator(path(), ignored);
         it != std::filesystem::directory_iterator(); it.increment(ignored))
        entries.push_back(it->path());
    for (const auto& entry : entries)
        std::filesystem::remove_all(entry, ignored);
}

std::filesystem::path TestDir::path() const
{
    return std::filesystem::path(m_dir.path().toStdString());
}

std::filesystem::path TestDir::write(const std::string& name, const std::string& contents) const
{
    const auto file = path() / name;
    std::filesystem::create_directories(file.parent_path());
    writeFile(file, contents);
    return file;
}

std::filesystem::path TestDir::mkdir(const std::string& name) const
{
    const auto folder = path() / name;
    std::filesystem::create_directories(folder);
    return folder;
}

bool TestDir::exists(const std::string& name) const
{
    std::error_code ignored;
    // symlink_status does not follow links, so a link that leads nowhere still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path() / name, ignored));
}

std::string TestDir::read(const std::string& name) const
{
    return readFile(path() / name);
}

std::vector<std::string> TestDir::names(const std::string& folder) const
{
    std::vector<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(path() / folder))
        result.push_back(entry.path().filename().string());
    // Directory order is unspecified. The sort compares characters, not numbers: "a10.txt" comes
    // before "a9.txt".
    std::sort(result.begin(), result.end());
    return result;
}

void makeMixedDirectory(const TestDir& dir)
{
    dir.write("b.txt", "b");
    dir.write("a10.txt");
    dir.write("a9.txt");
    dir.write(".hidden");
    dir.mkdir("folder");
    // Link targets are relative, so they resolve from the folder the link is in, not from the
    // working directory.
    std::filesystem::create_symlink("b.txt", dir / "link-to-file");
    std::filesystem::create_symlink("folder", dir / "link-to-folder");
    std::filesystem::create_symlink("missing", dir / "dangling");
    if (::mkfifo((dir / "pipe").c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a named pipe");
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Snapshot snapshot(const std::filesystem::path& folder)
{
    Snapshot files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Links must be tested first: is_directory() follows them, so a link to a folder would be
        // left out and a dangling one would reach readFile(), which throws.
        if (entry.is_symlink())
            files[name] = "-> " + std::filesystem::read_symlink(entry).string();
        else if (!entry.is_directory())
            files[name] = readFile(entry.path());
    }
    return files;
}

void writeFile(const std::filesystem::path& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace varnholt::test
