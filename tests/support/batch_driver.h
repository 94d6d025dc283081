// varnholt-batch run as a script runs it, for the tests of the terminal tool: its exit
// status and what it wrote, with standard input from a file (a pseudo-terminal's, say).
#pragma once

#include <filesystem>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace varnholt::test {

namespace fs = std::filesystem;

struct DriverResult {
    int exitCode = -1;
    QString output;
    QString errors;
};

// The program is the one VARNHOLT_BATCH names (ctest sets it), run in `folder` when one
// is given.
inline DriverResult runDriver(const QStringList& arguments, const QString& standardInput = {},
                              const QString& folder = {})
{
    QProcess driver;
    if (!standardInput.isEmpty())
        driver.setStandardInputFile(standardInput);
    if (!folder.isEmpty())
        driver.setWorkingDirectory(folder);
    driver.start(qEnvironmentVariable("VARNHOLT_BATCH"), arguments);
    if (!driver.waitForFinished(60000) || driver.exitStatus() != QProcess::NormalExit)
        return {};
    return {driver.exitCode(), QString::fromUtf8(driver.readAllStandardOutput()),
            QString::fromUtf8(driver.readAllStandardError())};
}

inline QString text(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace varnholt::test
