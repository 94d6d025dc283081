#include "system/preset_folder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/file_services.h"
#include "convert/messages.h"
#include "names/natural_order.h"
#include "system/folder_entries.h"
#include "system/unique_fd.h"

namespace varnholt {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEnding = ".json";

fs::path homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    if (const passwd* user = ::getpwuid(::geteuid());
        user && user->pw_dir && user->pw_dir[0] == '/')
        return user->pw_dir;
    return {};
}

std::string systemText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

void checkName(const std::string& name)
{
    if (std::string problem = presetNameProblem(name); !problem.empty())
        throw PresetError(problem);
}

// The whole file, or the errno value of what went wrong.
int readWhole(const fs::path& file, std::string& text)
{
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return errno;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0 && errno != EINTR)
            return errno;
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno != EINTR)
            return false;
        if (written > 0)
            text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes each missing folder on the way to `folder` for the user alone, as the XDG base
// directory rules ask of a configuration folder; the text of what failed, or "".
std::string makeFolders(const fs::path& folder)
{
    fs::path made;
    for (const fs::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) == 0)
            continue;
        // A folder that is there already may still refuse a new one (a read-only drive).
        const int error = errno;
        struct stat status {};
        if (::stat(made.c_str(), &status) != 0)
            return FileError::fromErrno(error, made).fullText();
        if (!S_ISDIR(status.st_mode))
            return FileError::fromErrno(ENOTDIR, made).fullText();
    }
    return {};
}

// Writes `text` into a new temporary file in `folder` and renames it over `file`: the old
// file stays as it was until the new one is complete and flushed. The text of what
// failed, or "".
std::string replaceWhole(const fs::path& folder, const fs::path& file, std::string_view text)
{
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid())
        return FileError::fromErrno(errno, folder).fullText();
    int error = 0;
    if (!writeAll(fd.get(), text) || ::fsync(fd.get()) != 0)
        error = errno;
    if (const int closed = fd.close(); error == 0)
        error = closed;
    if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return systemText(error);
    }
    // The new name lasts once the folder is flushed too; a file system without it has
    // nothing more to write.
    if (const UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        directory.valid())
        ::fsync(directory.get());
    return {};
}

} // namespace

fs::path defaultPresetFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return fs::path(config) / "varnholt/presets";
    return homeFolder() / ".config/varnholt/presets";
}

PresetFolder::PresetFolder(fs::path folder) : m_folder(std::move(folder)) {}

std::vector<std::string> PresetFolder::names() const
{
    std::vector<std::string> names;
    walkFolderAt(m_folder.c_str(), [&](const FolderEntry& entry) {
        if (entry.type != DT_DIR && entry.name.size() > kEnding.size() &&
            entry.name.ends_with(kEnding)) {
            std::string name(entry.name.substr(0, entry.name.size() - kEnding.size()));
            // The program's own temporary files, and names no preset can have, are no
            // presets.
            if (presetNameProblem(name).empty())
                names.push_back(std::move(name));
        }
        return true;
    });
    sortNaturally(names);
    return names;
}

bool PresetFolder::has(const std::string& name) const
{
    struct stat status {};
    return presetNameProblem(name).empty() && ::stat(fileOf(name).c_str(), &status) == 0 &&
           S_ISREG(status.st_mode);
}

Preset PresetFolder::load(const std::string& name) const
{
    checkName(name);
    const fs::path file = fileOf(name);
    std::string text;
    if (const int error = readWhole(file, text); error == ENOENT)
        throw PresetError(messages::presetMissing(name, file.string()));
    else if (error != 0)
        throw PresetError(messages::presetUnreadable(file.string(), systemText(error)));
    try {
        return presetFromText(text);
    } catch (const PresetProblem& problem) {
        throw PresetError(messages::presetUnusable(file.string(), problem.what()));
    }
}

void PresetFolder::save(const std::string& name, const Preset& preset)
{
    checkName(name);
    const fs::path file = fileOf(name);
    std::string text;
    try {
        text = presetText(preset);
    } catch (const PresetProblem& problem) {
        throw PresetError(messages::presetNotWritten(file.string(), problem.what()));
    }
    std::string failure = makeFolders(m_folder);
    if (failure.empty())
        failure = replaceWhole(m_folder, file, text);
    if (!failure.empty())
        throw PresetError(messages::presetNotWritten(file.string(), failure));
}

void PresetFolder::remove(const std::string& name)
{
    checkName(name);
    const fs::path file = fileOf(name);
    if (::unlink(file.c_str()) == 0)
        return;
    if (errno == ENOENT)
        throw PresetError(messages::presetMissing(name, file.string()));
    throw PresetError(messages::presetNotRemoved(file.string(), systemText(errno)));
}

fs::path PresetFolder::fileOf(const std::string& name) const
{
    return m_folder / (name + std::string(kEnding));
}

} // namespace varnholt
