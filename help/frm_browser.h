// The help browser window frmBrowser: a toolbar, an address box and a page view, with
// the caption reading "Working..." while a page loads and the page's name afterwards.
#pragma once

#include <QString>
#include <QWidget>

#include "help/page_view.h"

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace varnholt {

// The address the address box offers in its list.
QString defaultStartAddress();

class FrmBrowser : public QWidget {
    Q_OBJECT

public:
    // Takes the page view as its own child; it becomes brwWebBrowser.
    explicit FrmBrowser(PageView* pageView);

    // The opening steps: the address box takes the address, navigation to it starts, and
    // the window shows, maximised.
    void formLoad(const QString& addressPath);
    // A further help page while the window is open: it comes to the front and shows it.
    void showAddress(const QString& addressPath);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOutControls();
    // Navigates to the address in the address box.
    void openTypedAddress();
    // "Working..." while the page view is busy, else the page's name.
    void showBusyCaption();
    void runToolbarAction(void (PageView::*action)());
    void showPageName();

    QToolBar* tbToolBar = nullptr;
    QWidget* picAddress = nullptr;
    QLabel* lblAddress = nullptr;
    QComboBox* cboAddress = nullptr;
    PageView* brwWebBrowser = nullptr;
};

} // namespace varnholt
