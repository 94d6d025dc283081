// The main window as a run sees it. Painting during a run is throttled to about 60 times
// a second, with user input held back, so a long list is not slowed by painting and the
// window never looks hung.
#pragma once

#include <QElapsedTimer>

#include "app/run_progress.h"
#include "convert/run_host.h"

namespace varnholt {

class FrmMain;

class WindowRunHost : public RunHost {
public:
    explicit WindowRunHost(FrmMain& window);

    int entryCount() const override;
    std::string entryName(int index) const override;
    bool isSelected(int index) const override;
    std::filesystem::path sourceDirectory() const override;
    std::filesystem::path targetDirectory() const override;
    bool deleteSourceTicked() const override;
    bool overwriteTicked() const override;
    void beginWait() override;
    void endWait() override;
    void showProgress() override;
    void tickProgress() override;
    void hideProgress() override;
    void repaintNow() override;
    void copyProgressed(std::uint64_t done, std::uint64_t total) override;
    void entriesDone(int done, int selected) override;
    bool cancelRequested() override;
    void focus(FocusTarget target) override;
    void rereadSourceList() override;
    void rereadTargetList() override;
    void writeTotals() override;
    void recountSelection() override;

private:
    // Paints when the last paint is more than a frame ago.
    void paintIfDue();

    FrmMain& m_window;
    QElapsedTimer m_sincePaint;
    RunProgress m_progress;
};

} // namespace varnholt
