// The main window's controls at fixed places (in twips, see widgets/twips.h): the window
// does not resize, so every caption is fitted to its box once.
#include "app/frm_main.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <system_error>

#include <malloc.h>

#include <QAccessible>
#include <QCheckBox>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include "app/band_layout.h"
#include "app/catalog_check.h"
#include "app/controls.h"
#include "app/directory_pane.h"
#include "app/mode_controls.h"
#include "app/preset_menu.h"
#include "app/step_list_editor.h"
#include "convert/file_services.h"
#include "convert/mode_catalog.h"
#include "names/directory_reader.h"
#include "widgets/dialog_font.h"
#include "widgets/dir_list_box.h"
#include "widgets/drive_list_box.h"
#include "widgets/file_list_box.h"
#include "widgets/twips.h"

namespace varnholt {

namespace {

// The width the first four modes need; more modes widen the window to the right. The
// band below the first client area (band_layout.h) sets the height.
constexpr int kClientWidth = 10020;
// In twips, like the places below: the space kept free to the right of the outermost control.
constexpr int kRightMargin = 120;

// bandRect answers in twips, so its numbers go through twipsRect like the places written out in
// this file.
QRect inBand(const char* control)
{
    const QRect twips = bandRect(control);
    return twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
}

// Both panes start on the process's current directory: a large folder is read once for
// their four lists. Empty when it cannot be read; each list then meets that itself.
std::optional<FolderListing> startListing()
{
    // The overload with an error code does not throw, so a current directory that has been
    // deleted, for example, leads to an empty result instead of ending the window's constructor.
    std::error_code error;
    const auto directory = std::filesystem::current_path(error);
    if (error)
        return std::nullopt;
    try {
        FolderListing listing = readFolderListing(directory);
        // The sort's scratch space, some eighty bytes a file, is free again but would stay
        // with the process; the window keeps only the names.
        ::malloc_trim(0);
        return listing;
    } catch (const FileError&) {
        return std::nullopt;
    }
}

} // namespace

// The constructor calls this after it has settled m_prompter, m_presetAsker and m_volumes, which
// are used here, and before it connects any handler. The order of the steps matters: the step
// controls need m_modes, the menu needs m_steps and the search field, and the tab order and
// caption fitting need every control to exist.
void FrmMain::buildControls()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Varnholt"));
    setFont(dialogFont(kDefaultPointSize));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Qt's parents own the widgets made here; the plain pointers kept as members are not deleted
    // by this class.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("frmMainClient"));
    setCentralWidget(central);

    auto* line = place(new QFrame(central), "Line1", twipsRect(120, 0, 9720, 30));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    const std::optional<FolderListing> start = startListing();
    // Null when the directory could not be read. It points into the local start, so it is good
    // only until this function returns.
    const FolderListing* shared = start ? &*start : nullptr;
    m_source = place(new DirectoryPane({.caption = "Source Directory",
                                        .drives = "DriveSource",
                                        .directories = "DirSource",
                                        .files = "FileSource",
                                        .total = "lblSourceTotal",
                                        .selected = "lblSourceSelected",
                                        .button = "cmdSelectAll",
                                        .buttonCaption = "Select All",
                                        .spokenAs = "Source",
                                        .driveNotReady = "Drive is not available",
                                        .countsSelection = true},
                                       m_volumes, *m_prompter, central, shared),
                     "fraSource", twipsRect(120, 240, 6255, 3495));
    // Same left edge and size as the source pane, lower down: the source ends at 240 + 3495 = 3735
    // twips and this one begins at 4080. Both end at 120 + 6255 = 6375 on the right, short of the
    // fields that begin at 6600.
    m_target = place(new DirectoryPane({.caption = "Target Directory",
                                        .drives = "DriveTarget",
                                        .directories = "DirTarget",
                                        .files = "FileTarget",
                                        .total = "lblTargetTotal",
                                        .selected = "lblTargetSelected",
                                        .button = "cmdDirectoryMatch",
                                        .buttonCaption = "Match Directory",
                                        .spokenAs = "Target",
                                        .driveNotReady = "Drive is not available!",
                                        .countsSelection = false},
                                       m_volumes, *m_prompter, central, shared),
                     "fraTarget", twipsRect(120, 4080, 6255, 3495));
    buildModeControls(central);
    buildStepControls(central);
    buildMenu();
    applyTabOrder();
    fitCaptions();
    // The widest of three needs wins: the base width, the band and the mode controls. The first
    // two are in twips and are converted here, while rightEdge is already in pixels, so only its
    // margin is converted.
    const int width =
        std::max({twipsToPixels(kClientWidth), twipsToPixels(bandRight() + kRightMargin),
                  m_modes->rightEdge() + twipsToPixels(kRightMargin)});
    central->setMinimumSize(width, twipsToPixels(bandBottom()));
    // bandBottom measures the client area alone, so the menu bar's height is added for the window.
    // This comes after buildMenu, so that the size hint counts the finished menus.
    resize(width, twipsToPixels(bandBottom()) + menuBar()->sizeHint().height());
}

void FrmMain::buildModeControls(QWidget* central)
{
    lblSearchPattern =
        makeLabel(central, "lblSearchPattern", "Search pattern:", twipsRect(6600, 3000, 1455, 255),
                  kFieldPointSize);
    txtSearchPattern = makeField(central, "txtSearchPattern", "*.*",
                                 twipsRect(8520, 3000, 1335, 360), kFieldPointSize);
    nameAfterLabel(txtSearchPattern, lblSearchPattern);
    // runRequest reads this box and the next each time a request is made, so a run keeps the
    // values they had when it started.
    chkDelete = makeCheckBox(central, "chkDelete", "Delete source file after copy",
                             twipsRect(6600, 4560, 2775, 375));
    chkOverwrite = makeCheckBox(central, "chkOverwrite", "Always overwrite target files",
                                twipsRect(6600, 4920, 2775, 375));
    // The window opens in the first mode of the catalog: only its fields and START show.
    // A debug build first stops on a field the layout has no place for, or on two fields
    // that would silently be one control.
    checkCatalogFitsLayout();
    // The steps list, the tab order, the caption fitting and the final width all rely on m_modes,
    // so it has to exist before any of them.
    m_modes = new ModeControls(central, txtSearchPattern, modeCatalog());
    lblWorking =
        makeLabel(central, "lblWorking", "Working........--", twipsRect(6600, 6240, 3255, 255));
    // Without a name of its own, a label is announced by its text, here a row of dots. It stays
    // hidden until a run, which gets this label through runHost.
    lblWorking->setAccessibleName(QStringLiteral("Progress"));
    lblWorking->setVisible(false);
    cmdExit =
        makeButton(central, "cmdExit", "E&xit", twipsRect(8160, 6600, 1095, 735), kButtonPointSize);
}

void FrmMain::buildStepControls(QWidget* central)
{
    auto* line = place(new QFrame(central), "Line2", inBand("Line2"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // Takes the mode controls by reference, so buildModeControls must have run before this.
    m_steps = new StepListEditor(central, *m_modes);
    // The text is only a start: showStepCount rewrites it whenever the steps change, and hides the
    // label again when the list is empty.
    lblStepCount = makeLabel(central, "lblStepCount", "Runs 0 steps", inBand("lblStepCount"));
    lblStepCount->setAccessibleDescription(QStringLiteral("How many steps of the list START runs"));
    lblStepCount->setVisible(false);
}

void FrmMain::buildMenu()
{
    QMenu* mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    // Only made here; connectPreview ties this action and the preview's to their handlers, so both
    // members must be set before it runs.
    mnuEditUndo = mnuEdit->addAction(QStringLiteral("&Undo last run"));
    mnuEditUndo->setObjectName(QStringLiteral("mnuEditUndo"));
    mnuEditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    const QString undoTip = QStringLiteral(
        "Gives moved files their old names again, removes the copies of the last run and "
        "brings back the files it replaced from the trash");
    mnuEditUndo->setToolTip(undoTip);
    mnuEditUndo->setStatusTip(undoTip);
    mnuEditUndo->setWhatsThis(undoTip);

    QMenu* mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuViewPreview = mnuView->addAction(QStringLiteral("&Preview"));
    mnuViewPreview->setObjectName(QStringLiteral("mnuViewPreview"));
    mnuViewPreview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));

    // Made between the View and Help menus, so what it adds to the menu bar lands between them.
    // The references it takes need the steps list and the search field to be there already.
    m_presets =
        new PresetMenu(*menuBar(), *m_steps, *txtSearchPattern, *m_prompter, *m_presetAsker);

    QMenu* mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    // Returns the action so that the caller can connect it or keep it; the object name is how
    // tests find the item.
    const auto addItem = [mnuHelp](const std::string& name, const std::string& caption) {
        QAction* item = mnuHelp->addAction(QString::fromStdString(caption));
        item->setObjectName(QString::fromStdString(name));
        return item;
    };
    // Covers the rows from "from" up to but not including "to", and stops at the end of the
    // catalog: with three modes, a call for 0 to 4 adds three items.
    const auto addModeItems = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < std::min(to, modeCatalog().size()); ++i) {
            const ModeRow& row = modeCatalog()[i];
            // The lambda below keeps its own copy of the page name, since it runs long after this
            // loop has ended.
            const std::string page = row.helpPage;
            connect(addItem(row.helpItemName, row.caption), &QAction::triggered, this,
                    [this, page] { showHelpPage(page); });
        }
    };
    // The menu's first items keep their places: modes after the first four follow them all.
    constexpr std::size_t kFirstModes = 4;
    // With six modes the menu reads: modes 1 to 4, a line, About, Tech Support, a line, modes 5
    // and 6, a line, Steps and presets.
    addModeItems(0, kFirstModes);
    QAction* mnuDash = mnuHelp->addSeparator();
    mnuDash->setObjectName(QStringLiteral("mnuDash"));
    // These two are kept as members because connectHandlers connects them later; the mode items
    // are connected as they are added.
    mnuHelpAbout = addItem("mnuHelpAbout", "About");
    mnuHelpTech = addItem("mnuHelpTech", "Tech Support");
    // With four modes or fewer this separator would have no items of its own beneath it.
    if (modeCatalog().size() > kFirstModes) {
        QAction* mnuDashModes = mnuHelp->addSeparator();
        mnuDashModes->setObjectName(QStringLiteral("mnuDashModes"));
        addModeItems(kFirstModes, modeCatalog().size());
    }
    // Runs of several steps and their presets span every mode: their page comes last.
    QAction* mnuDashSteps = mnuHelp->addSeparator();
    mnuDashSteps->setObjectName(QStringLiteral("mnuDashSteps"));
    connect(addItem("mnuHelpSteps", "Steps and presets"), &QAction::triggered, this,
            [this] { showHelpPage("steps_and_presets.htm"); });
}

void FrmMain::applyTabOrder()
{
    // The Tab key follows this list and not the order in which the controls were made. A new
    // control outside the lists that the panes and editors supply has to be added here by hand.
    QList<QWidget*> order = m_modes->options();
    order << txtSearchPattern << m_modes->fields() << m_source->directoryList()
          << m_source->fileList() << m_target->directoryList() << m_modes->startButtonsInTabOrder()
          << m_target->fileList() << cmdExit << m_source->driveList() << m_target->driveList()
          << chkDelete << chkOverwrite << m_modes->ticks() << m_source->button()
          << m_target->button() << m_steps->controlsInTabOrder();
    // Each call places one widget right after another, so the chain is built from front to back:
    // 1-2, 2-3, 3-4.
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    // The search field is always in the list, so front is valid even if there were no options.
    order.front()->setFocus();
}

// Captions that stand in one column share one size; every other caption fits alone.
void FrmMain::fitCaptions()
{
    const QList<QWidget*> columns[] = {
        m_modes->options(),
        QList<QWidget*>{chkDelete, chkOverwrite} + m_modes->ticks(),
        QList<QWidget*>{lblSearchPattern} + m_modes->labels(),
        m_modes->startButtons() + QList<QWidget*>{cmdExit},
        m_steps->buttons(),
    };
    // Remembers what has been fitted with its column; fitting such a widget again alone could give
    // it a size different from its neighbours'.
    QSet<QWidget*> grouped;
    for (const QList<QWidget*>& column : columns) {
        fitCaptionsTogether(column);
        grouped.unite(QSet<QWidget*>(column.begin(), column.end()));
    }
    // findChildren goes down through all levels, so the labels and buttons inside the two panes
    // are fitted too. It finds only widgets that exist by now, which is why buildControls calls
    // this after all of them are made.
    for (QWidget* widget : centralWidget()->findChildren<QWidget*>()) {
        if (!grouped.contains(widget) &&
            (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)))
            fitCaptionsTogether({widget});
    }
}

} // namespace varnholt
