// How a folder tells two names apart. Most folders compare names byte for byte; a folder
// on a drive that ignores case (FAT, exFAT, most network shares) takes names that differ
// only in case for one, and refuses a few characters besides. A run and its plan compare
// names through the folder's keys, so that they meet exactly where the drive says they do.
#pragma once

#include <string>
#include <string_view>

namespace varnholt {

class NameKeys {
public:
    // Folds a name to one case. Bytes that are no UTF-8 stay as they are.
    using Fold = std::string (*)(std::string_view name);

    // Names compared byte for byte.
    NameKeys() = default;
    // Names compared after `fold`, as a drive that ignores case compares them.
    explicit NameKeys(Fold fold) : m_fold(fold) {}

    bool ignoresCase() const { return m_fold != nullptr; }

    // Two names are one name in this folder when their keys are equal.
    std::string key(std::string_view name) const
    {
        return m_fold ? m_fold(name) : std::string(name);
    }
    bool same(std::string_view a, std::string_view b) const
    {
        return a == b || (m_fold && m_fold(a) == m_fold(b));
    }

    // Whether the drive refuses `name`: the drives that ignore case also refuse
    // " * : < > ? \ | and a name that ends in a dot or a blank.
    bool refuses(std::string_view name) const
    {
        if (!m_fold || name.empty())
            return false;
        if (name.back() == '.' || name.back() == ' ')
            return name != "." && name != "..";
        return name.find_first_of("\"*:<>?\\|") != std::string_view::npos;
    }

private:
    Fold m_fold = nullptr;
};

} // namespace varnholt
