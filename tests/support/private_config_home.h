// The user's configuration folder, where presets are kept, in a temporary directory of its
// own for as long as this lives, so that no test reads or writes the presets of whoever
// runs it, nor another test's. Child processes started meanwhile inherit it.
#pragma once

#include <filesystem>

#include <QByteArray>
#include <QTemporaryDir>

#include "support/environment_value.h"

namespace varnholt::test {

class PrivateConfigHome {
public:
    PrivateConfigHome() = default;
    PrivateConfigHome(const PrivateConfigHome&) = delete;
    PrivateConfigHome& operator=(const PrivateConfigHome&) = delete;

    std::filesystem::path path() const { return m_root.path().toStdString(); }
    // Where the program keeps its presets there.
    std::filesystem::path presets() const { return path() / "varnholt" / "presets"; }

private:
    QTemporaryDir m_root;
    EnvironmentValue m_variable{"XDG_CONFIG_HOME",
                                QByteArray::fromStdString(m_root.path().toStdString())};
};

} // namespace varnholt::test
