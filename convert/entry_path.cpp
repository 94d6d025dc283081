/*
 * Splits a path into folder and name, or takes the two apart, and joins them into a whole path
 * only when path() is called. m_pathMade says whether m_path matches the current parts; a change
 * of name clears it, and the next path() call builds the text again.
 */
#include "convert/entry_path.h"

#include <utility>

namespace varnholt {

EntryPath::EntryPath(const std::filesystem::path& path) : m_path(path), m_pathMade(true)
{
    const std::string& whole = path.native();
    const auto slash = whole.rfind('/');
    if (slash == std::string::npos) {
        m_name = whole;
        return;
    }
    if (slash + 1 == whole.size())
        return;
    // A slash at index 0 is the root folder itself and is kept: "/a" gives "/" and "a".
    m_directory = directoryText(whole.substr(0, slash == 0 ? 1 : slash));
    m_name = whole.substr(slash + 1);
}

EntryPath::EntryPath(const std::filesystem::path& directory, std::string_view name)
    : m_directory(directoryText(directory)), m_name(name)
{
}

void EntryPath::setName(std::string_view name)
{
    m_name = name;
    m_pathMade = false;
}

EntryPath EntryPath::withName(std::string_view name) const
{
    EntryPath other;
    other.m_directory = m_directory;
    other.m_name = name;
    return other;
}

// The cache is mutable, so even this const call may write to the object.
const std::filesystem::path& EntryPath::path() const
{
    if (m_pathMade)
        return m_path;
    // One string, parsed once as a path.
    std::string joined;
    joined.reserve(m_directory.size() + 1 + m_name.size());
    joined = m_directory;
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    joined += m_name;
    m_path = std::filesystem::path(std::move(joined));
    m_pathMade = true;
    return m_path;
}

std::string EntryPath::directoryText(const std::filesystem::path& directory)
{
    std::string text = directory.native();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace varnholt
