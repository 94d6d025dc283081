// The help browser window: its opening steps, layout, address box, busy caption and
// toolbar commands. Places and sizes are in twips (widgets/twips.h).
#include "help/frm_browser.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

#include "widgets/accessible_window.h"
#include "widgets/task_bar.h"
#include "widgets/twips.h"

namespace varnholt {

namespace {

// A length of the window less a margin, both in twips, as pixels; never below 0, so a
// window made very small lays out without fault.
int pxLess(int pixels, int marginTwips)
{
    return std::max(0, twipsToPixels(pixels * 15 - marginTwips));
}

constexpr int toolbarHeight = 540;
constexpr int addressBarHeight = 675;
constexpr int marginRight = 100;
constexpr int marginBottom = 100;

// Each button and what it asks of the page view.
struct ToolbarButton {
    const char* key;
    const char* themeIcon;
    QStyle::StandardPixmap pixmap;
    void (PageView::*action)();
};

const ToolbarButton toolbarButtons[] = {
    {"Back", "go-previous", QStyle::SP_ArrowBack, &PageView::goBack},
    {"Forward", "go-next", QStyle::SP_ArrowForward, &PageView::goForward},
    {"Stop", "process-stop", QStyle::SP_BrowserStop, &PageView::stop},
    {"Refresh", "view-refresh", QStyle::SP_BrowserReload, &PageView::refresh},
    {"Home", "go-home", QStyle::SP_DirHomeIcon, &PageView::goHome},
    {"Search", "edit-find", QStyle::SP_FileDialogContentsView, &PageView::goSearch},
};

} // namespace

QString defaultStartAddress()
{
    return QStringLiteral("https://www.debian.org/");
}

FrmBrowser::FrmBrowser(PageView* pageView) : QWidget(nullptr)
{
    exposeAsAccessibleWindow(staticMetaObject);
    setObjectName(QStringLiteral("frmBrowser"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A title bar with a close box only: no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString());

    tbToolBar = new QToolBar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setIconSize(QSize(24, 24));
    tbToolBar->setMovable(false);
    tbToolBar->setFloatable(false);
    for (const ToolbarButton& button : toolbarButtons) {
        const QString key = QString::fromLatin1(button.key);
        QAction* action =
            tbToolBar->addAction(QIcon::fromTheme(QString::fromLatin1(button.themeIcon),
                                                  style()->standardIcon(button.pixmap)),
                                 key);
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(key);
        const auto pageAction = button.action;
        connect(action, &QAction::triggered, this,
                [this, pageAction] { runToolbarAction(pageAction); });
    }

    picAddress = new QWidget(this);
    picAddress->setObjectName(QStringLiteral("picAddress"));

    lblAddress = new QLabel(QStringLiteral("&Address:"), picAddress);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setGeometry(twipsToPixels(45), twipsToPixels(60), twipsToPixels(3075),
                            twipsToPixels(255));

    cboAddress = new QComboBox(picAddress);
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    cboAddress->setEditable(true);
    // The list holds the start address only: typed addresses are not added, and typing
    // is not completed from the list.
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    cboAddress->setCompleter(nullptr);
    cboAddress->addItem(defaultStartAddress());
    cboAddress->setEditText(defaultStartAddress());
    cboAddress->setGeometry(twipsToPixels(45), twipsToPixels(300), twipsToPixels(3795),
                            twipsToPixels(315));
    cboAddress->installEventFilter(this);
    connect(cboAddress, &QComboBox::activated, this, &FrmBrowser::openTypedAddress);
    lblAddress->setBuddy(cboAddress);

    brwWebBrowser = pageView;
    brwWebBrowser->setParent(this);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    brwWebBrowser->setGeometry(twipsToPixels(50), twipsToPixels(1215), twipsToPixels(5393),
                               twipsToPixels(3734));
    connect(brwWebBrowser, &PageView::downloadComplete, this, &FrmBrowser::showPageName);

    setTabOrder(cboAddress, brwWebBrowser);

    // The place the window takes when not maximised: small enough for any screen,
    // centred on it.
    const QSize normalSize(twipsToPixels(6540), twipsToPixels(5130));
    QRect area = QRect(QPoint(0, 0), normalSize);
    if (QScreen* shown = screen()) {
        area = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, normalSize,
                                   shown->availableGeometry());
    }
    setGeometry(area);
    layOutControls();
}

void FrmBrowser::formLoad(const QString& addressPath)
{
    cboAddress->setEditText(addressPath);
    openTypedAddress();
    setWindowState(windowState() | Qt::WindowMaximized);
    keepOutOfTaskBar(this);
    show();
    tbToolBar->update();
    layOutControls();
    cboAddress->move(twipsToPixels(50), lblAddress->y() + lblAddress->height() + twipsToPixels(15));
}

void FrmBrowser::showAddress(const QString& addressPath)
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    cboAddress->setEditText(addressPath);
    openTypedAddress();
}

void FrmBrowser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutControls();
}

bool FrmBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cboAddress && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openTypedAddress();
        }
    }
    // Every key, Enter included, goes on to the address box.
    return QWidget::eventFilter(watched, event);
}

void FrmBrowser::layOutControls()
{
    const int innerWidth = width();
    const int innerHeight = height();
    tbToolBar->setGeometry(0, 0, innerWidth, twipsToPixels(toolbarHeight));
    picAddress->setGeometry(0, twipsToPixels(toolbarHeight), innerWidth,
                            twipsToPixels(addressBarHeight));
    cboAddress->resize(pxLess(innerWidth, marginRight), cboAddress->height());
    const int addressBarBottom = twipsToPixels(toolbarHeight + addressBarHeight);
    brwWebBrowser->resize(pxLess(innerWidth, marginRight),
                          std::max(0, pxLess(innerHeight, marginBottom) - addressBarBottom));
}

void FrmBrowser::openTypedAddress()
{
    brwWebBrowser->navigate(cboAddress->currentText());
    showBusyCaption();
}

// Called after each request to the page view; the page view's downloadComplete ends the
// busy caption.
void FrmBrowser::showBusyCaption()
{
    setWindowTitle(brwWebBrowser->busy() ? QStringLiteral("Working...")
                                         : brwWebBrowser->locationName());
}

void FrmBrowser::runToolbarAction(void (PageView::*action)())
{
    (brwWebBrowser->*action)();
    // A stopped page is no longer busy, whatever the page view says yet.
    if (action == &PageView::stop)
        setWindowTitle(brwWebBrowser->locationName());
    else
        showBusyCaption();
}

void FrmBrowser::showPageName()
{
    setWindowTitle(brwWebBrowser->locationName());
}

} // namespace varnholt
