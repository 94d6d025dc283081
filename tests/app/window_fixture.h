// A real main window on a temporary directory, with a scripted prompter, a volume list
// the test controls and an ender that only records that it was asked.
#pragma once

#include <memory>

#include <QDir>
#include <QStringList>

#include "app/application_ender.h"
#include "app/frm_main.h"
#include "platform/volume_provider.h"
#include "support/fake_volumes.h"
#include "support/scripted_prompter.h"
#include "support/test_dir.h"

namespace varnholt::test {

inline QStringList strings(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

class RecordingEnder : public ApplicationEnder {
public:
    void endProgram() override { ++calls; }
    int calls = 0;
};

inline std::shared_ptr<FakeVolumes> rootVolumeOnly()
{
    auto volumes = std::make_shared<FakeVolumes>();
    volumes->list = {{"/", QStringLiteral("root")}};
    return volumes;
}

// Makes the window with the process's current directory set to start.
struct WindowFixture {
    explicit WindowFixture(const std::filesystem::path& start)
    {
        QDir::setCurrent(QString::fromStdString(start.string()));
        window = std::make_unique<FrmMain>(FrmMainServices{&prompter, nullptr, &ender, volumes});
    }
    ~WindowFixture() { QDir::setCurrent(QDir::tempPath()); }

    ScriptedPrompter prompter;
    RecordingEnder ender;
    std::shared_ptr<FakeVolumes> volumes = rootVolumeOnly();
    std::unique_ptr<FrmMain> window;
};

} // namespace varnholt::test
