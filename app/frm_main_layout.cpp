// The main window's controls at fixed places (in twips, see widgets/twips.h): the window
// does not resize, so every caption is fitted to its box once.
#include "app/frm_main.h"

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

#include "app/controls.h"
#include "app/digit_filter.h"
#include "app/directory_pane.h"
#include "app/one_character_validator.h"
#include "widgets/dialog_font.h"
#include "widgets/dir_list_box.h"
#include "widgets/drive_list_box.h"
#include "widgets/file_list_box.h"
#include "widgets/twips.h"

namespace varnholt {

namespace {

constexpr int kClientWidth = 10020;
constexpr int kClientHeight = 7725;
constexpr double kFieldPointSize = 9.75;
constexpr double kButtonPointSize = 12.0;

QString accessibleCaption(const QLabel* label)
{
    QString caption = label->text();
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

void nameAfterLabel(QLineEdit* field, QLabel* label)
{
    label->setBuddy(field);
    field->setAccessibleName(accessibleCaption(label));
}

} // namespace

void FrmMain::buildControls()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Varnholt"));
    setFont(dialogFont(kDefaultPointSize));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("frmMainClient"));
    central->setMinimumSize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
    setCentralWidget(central);

    auto* line = place(new QFrame(central), "Line1", twipsRect(120, 0, 9720, 30));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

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
                                       m_volumes, *m_prompter, central),
                     "fraSource", twipsRect(120, 240, 6255, 3495));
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
                                       m_volumes, *m_prompter, central),
                     "fraTarget", twipsRect(120, 4080, 6255, 3495));
    buildModeControls(central);
    buildMenu();
    applyTabOrder();
    setAccessibleNames();
    fitCaptions();
    resize(twipsToPixels(kClientWidth),
           twipsToPixels(kClientHeight) + menuBar()->sizeHint().height());
}

void FrmMain::buildModeControls(QWidget* central)
{
    optLenPrefix =
        makeOption(central, "optLenPrefix", "Fixed length prefix", twipsRect(6720, 360, 2055, 495));
    optCharAdd = makeOption(central, "optCharAdd", "Character fill addition",
                            twipsRect(6720, 960, 2055, 495));
    optCharSub = makeOption(central, "optCharSub", "Character fill subtraction",
                            twipsRect(6720, 1560, 2055, 495));
    optSequential = makeOption(central, "optSequential", "Sequential Numbering",
                               twipsRect(6720, 2160, 2055, 495));
    optLenPrefix->setChecked(true);

    lblSearchPattern =
        makeLabel(central, "lblSearchPattern", "Search pattern:", twipsRect(6600, 3000, 1455, 255),
                  kFieldPointSize);
    txtSearchPattern = makeField(central, "txtSearchPattern", "*.*",
                                 twipsRect(8520, 3000, 1335, 360), kFieldPointSize);
    lblPrefixSize =
        makeLabel(central, "lblPrefixSize",
                  "Removal prefix size: ", twipsRect(6600, 3480, 1815, 255), kFieldPointSize);
    txtPrefixSize =
        makeField(central, "txtPrefixSize", "0", twipsRect(8520, 3480, 375, 360), kFieldPointSize);
    txtPrefixSize->setMaxLength(2);
    lblReplacementPrefix =
        makeLabel(central, "lblReplacementPrefix",
                  "Replacement prefix: ", twipsRect(6600, 3960, 1815, 255), kFieldPointSize);
    txtReplacementPrefix = makeField(central, "txtReplacementPrefix", "",
                                     twipsRect(8520, 3960, 1335, 345), kFieldPointSize);
    lblFileLength =
        makeLabel(central, "lblFileLength", "Final File length:", twipsRect(6600, 3480, 1455, 255),
                  kFieldPointSize);
    txtFileLength =
        makeField(central, "txtFileLength", "2", twipsRect(8520, 3480, 375, 360), kFieldPointSize);
    txtFileLength->setMaxLength(2);
    lblFillChar = makeLabel(central, "lblFillChar",
                            "Fill character:", twipsRect(6600, 3960, 1815, 255), kFieldPointSize);
    txtFillChar =
        makeField(central, "txtFillChar", "", twipsRect(8520, 3960, 375, 345), kFieldPointSize);
    txtFillChar->setMaxLength(2);
    txtFillChar->setValidator(new OneCharacterValidator(txtFillChar));

    // Drawn above the search-pattern pair (raised later), with a background of its own,
    // so what the user types goes into the field that is shown.
    lblSeqPrefix = makeLabel(central, "lblSeqPrefix", "Sequential Prefix",
                             twipsRect(6600, 3000, 1575, 255), kFieldPointSize);
    lblSeqPrefix->setAutoFillBackground(true);
    txtSequentialPrefix = makeField(central, "txtSequentialPrefix", "",
                                    twipsRect(8520, 3000, 1335, 345), kDefaultPointSize);
    lblSeqStart = makeLabel(central, "lblSeqStart", "Sequential Start",
                            twipsRect(6600, 3480, 1575, 255), kFieldPointSize);
    txtSequentialStart = makeField(central, "txtSequentialStart", "",
                                   twipsRect(8520, 3480, 1335, 345), kDefaultPointSize);
    txtSequentialStart->setMaxLength(10);
    lblSeqSuffix = makeLabel(central, "lblSeqSuffix", "Sequential Suffix",
                             twipsRect(6600, 3960, 1575, 255), kFieldPointSize);
    txtSequentialSuffix = makeField(central, "txtSequentialSuffix", "",
                                    twipsRect(8520, 3960, 1335, 345), kDefaultPointSize);
    lblSeqPrefix->raise();
    txtSequentialPrefix->raise();

    auto* digitFilter = new DigitFilter(this);
    for (QLineEdit* field : {txtPrefixSize, txtFileLength, txtSequentialStart})
        digitFilter->watch(field);

    chkDelete = makeCheckBox(central, "chkDelete", "Delete source file after copy",
                             twipsRect(6600, 4560, 2775, 375));
    chkOverwrite = makeCheckBox(central, "chkOverwrite", "Always overwrite target files",
                                twipsRect(6600, 4920, 2775, 375));
    chkFixedPrefix =
        makeCheckBox(central, "chkFixedPrefix", "Ignore files smaller then removal prefix size",
                     twipsRect(6600, 5280, 3375, 375));
    chkFileLength =
        makeCheckBox(central, "chkFileLength", "Ignore files larger then final file length ",
                     twipsRect(6600, 5640, 3375, 375));
    lblWorking =
        makeLabel(central, "lblWorking", "Working........--", twipsRect(6600, 6240, 3255, 255));

    cmdLenPrefix = makeButton(central, "cmdLenPrefix", "&START", twipsRect(6720, 6600, 1095, 735),
                              kButtonPointSize);
    cmdCharAdd = makeButton(central, "cmdCharAdd", "&START", twipsRect(6720, 6600, 1095, 735),
                            kButtonPointSize);
    cmdCharSub = makeButton(central, "cmdCharSub", "&START", twipsRect(6720, 6600, 1095, 735),
                            kButtonPointSize);
    cmdSequentialStart = makeButton(central, "cmdSequentialStart", "&START",
                                    twipsRect(6720, 6600, 1095, 735), kButtonPointSize);
    cmdExit =
        makeButton(central, "cmdExit", "E&xit", twipsRect(8160, 6600, 1095, 735), kButtonPointSize);

    // The window opens in Fixed length prefix: only its fields and START are shown.
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             lblFileLength, txtFileLength, lblFillChar, txtFillChar, lblSeqPrefix,
             txtSequentialPrefix, lblSeqStart, txtSequentialStart, lblSeqSuffix,
             txtSequentialSuffix, chkFileLength, lblWorking, cmdCharAdd, cmdCharSub,
             cmdSequentialStart})
        hidden->setVisible(false);
}

void FrmMain::buildMenu()
{
    QMenu* mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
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

    QMenu* mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    const auto addItem = [mnuHelp](const char* name, const char* caption) {
        QAction* item = mnuHelp->addAction(QString::fromUtf8(caption));
        item->setObjectName(QLatin1String(name));
        return item;
    };
    mnuHelpFLP = addItem("mnuHelpFLP", "Fixed length prefix");
    mnuHelpCFA = addItem("mnuHelpCFA", "Character fill addition");
    mnuHelpCFS = addItem("mnuHelpCFS", "Character fill subtraction");
    mnuHelpSN = addItem("mnuHelpSN", "Sequential Numbering");
    QAction* mnuDash = mnuHelp->addSeparator();
    mnuDash->setObjectName(QStringLiteral("mnuDash"));
    mnuHelpAbout = addItem("mnuHelpAbout", "About");
    mnuHelpTech = addItem("mnuHelpTech", "Tech Support");
}

void FrmMain::applyTabOrder()
{
    QWidget* const order[] = {optLenPrefix,
                              optCharAdd,
                              optCharSub,
                              optSequential,
                              txtSearchPattern,
                              txtPrefixSize,
                              txtReplacementPrefix,
                              txtFileLength,
                              txtFillChar,
                              txtSequentialPrefix,
                              txtSequentialStart,
                              txtSequentialSuffix,
                              m_source->directoryList(),
                              m_source->fileList(),
                              m_target->directoryList(),
                              cmdLenPrefix,
                              cmdCharSub,
                              cmdCharAdd,
                              cmdSequentialStart,
                              m_target->fileList(),
                              cmdExit,
                              m_source->driveList(),
                              m_target->driveList(),
                              chkDelete,
                              chkOverwrite,
                              chkFileLength,
                              chkFixedPrefix,
                              m_source->button(),
                              m_target->button()};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    optLenPrefix->setFocus();
}

void FrmMain::setAccessibleNames()
{
    nameAfterLabel(txtSearchPattern, lblSearchPattern);
    nameAfterLabel(txtPrefixSize, lblPrefixSize);
    nameAfterLabel(txtReplacementPrefix, lblReplacementPrefix);
    nameAfterLabel(txtFileLength, lblFileLength);
    nameAfterLabel(txtFillChar, lblFillChar);
    nameAfterLabel(txtSequentialPrefix, lblSeqPrefix);
    nameAfterLabel(txtSequentialStart, lblSeqStart);
    nameAfterLabel(txtSequentialSuffix, lblSeqSuffix);
    lblWorking->setAccessibleName(QStringLiteral("Progress"));
}

// Captions that stand in one column share one size; every other caption fits alone.
void FrmMain::fitCaptions()
{
    const QList<QWidget*> columns[] = {
        {optLenPrefix, optCharAdd, optCharSub, optSequential},
        {chkDelete, chkOverwrite, chkFixedPrefix, chkFileLength},
        {lblSearchPattern, lblPrefixSize, lblReplacementPrefix, lblFileLength, lblFillChar,
         lblSeqPrefix, lblSeqStart, lblSeqSuffix},
        {cmdLenPrefix, cmdCharAdd, cmdCharSub, cmdSequentialStart, cmdExit},
    };
    QSet<QWidget*> grouped;
    for (const QList<QWidget*>& column : columns) {
        fitCaptionsTogether(column);
        grouped.unite(QSet<QWidget*>(column.begin(), column.end()));
    }
    for (QWidget* widget : centralWidget()->findChildren<QWidget*>()) {
        if (!grouped.contains(widget) &&
            (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)))
            fitCaptionsTogether({widget});
    }
}

} // namespace varnholt
