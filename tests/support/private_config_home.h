// The user's configuration folder, where presets are kept, in a temporary directory of its
// own for as long as this lives, so that no test reads or writes the presets of whoever
// runs it, nor another test's. Child processes started meanwhile inherit it.
#pragma once

#include <filesystem>

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

namespace varnholt::test {

class PrivateConfigHome {
public:
    PrivateConfigHome()
        : m_old(qgetenv("XDG_CONFIG_HOME")), m_had(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(path().string()));
    }
    ~PrivateConfigHome()
    {
        if (m_had)
            qputenv("XDG_CONFIG_HOME", m_old);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    PrivateConfigHome(const PrivateConfigHome&) = delete;
    PrivateConfigHome& operator=(const PrivateConfigHome&) = delete;

    std::filesystem::path path() const { return m_root.path().toStdString(); }
    // Where the program keeps its presets there.
    std::filesystem::path presets() const { return path() / "varnholt" / "presets"; }

private:
    QTemporaryDir m_root;
    QByteArray m_old;
    bool m_had;
};

} // namespace varnholt::test
