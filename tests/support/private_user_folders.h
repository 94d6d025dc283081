// The user's state and data folders, where runs keep their journals and the trash its
// files, in a temporary directory of their own for as long as this lives: an undo then
// takes back only a run made meanwhile, whatever other tests run at the same time. Child
// processes started meanwhile inherit them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

namespace varnholt::test {

class PrivateUserFolders {
public:
    PrivateUserFolders()
        : m_oldState(qgetenv("XDG_STATE_HOME")), m_oldData(qgetenv("XDG_DATA_HOME")),
          m_hadState(qEnvironmentVariableIsSet("XDG_STATE_HOME")),
          m_hadData(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state().string()));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(trash().parent_path().string()));
    }
    ~PrivateUserFolders()
    {
        restore("XDG_STATE_HOME", m_hadState, m_oldState);
        restore("XDG_DATA_HOME", m_hadData, m_oldData);
    }
    PrivateUserFolders(const PrivateUserFolders&) = delete;
    PrivateUserFolders& operator=(const PrivateUserFolders&) = delete;

    std::filesystem::path state() const { return root() / "state"; }
    std::filesystem::path journals() const { return state() / "varnholt"; }
    std::filesystem::path trash() const { return root() / "data" / "Trash"; }

    // The journals runs wrote, by name; none when the folder was never made. (Runs that
    // change nothing may still have made it, for the locks they held meanwhile.)
    std::vector<std::string> journalFiles() const
    {
        std::vector<std::string> names;
        std::error_code missing;
        for (const auto& entry : std::filesystem::directory_iterator(journals(), missing)) {
            if (entry.path().extension() == ".journal")
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // The names in the trash's "files" or "info" folder; none when it was never made.
    std::vector<std::string> inTrash(const std::string& part) const
    {
        std::vector<std::string> names;
        std::error_code missing;
        for (const auto& entry : std::filesystem::directory_iterator(trash() / part, missing))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path root() const { return m_root.path().toStdString(); }
    static void restore(const char* name, bool had, const QByteArray& value)
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    QTemporaryDir m_root;
    QByteArray m_oldState;
    QByteArray m_oldData;
    bool m_hadState;
    bool m_hadData;
};

} // namespace varnholt::test
