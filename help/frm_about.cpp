// The About box: a fixed size, its controls at fixed places in twips (widgets/twips.h).
#include "help/frm_about.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "widgets/accessible_window.h"
#include "widgets/dialog_font.h"
#include "widgets/twips.h"

namespace varnholt {

namespace {

// Builds the About box as a top-level window without a parent, whose text box, labels and button
// are its children and are deleted with it. The constructor does all the work: it sets the window
// up, fills the text box from aboutDisclaimer, places the labels through makeLabel, and last fixes
// the size and centres the window. After that the only action wired up is the OK button, which
// closes the box and so deletes it.
QLabel* makeLabel(const QString& name, const QString& text, const QRect& place, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text keeps Qt from guessing at markup, so the characters show exactly as given.
    label->setTextFormat(Qt::PlainText);
    // The rectangle is fixed, so a long text has to wrap inside it; lines beyond its height are
    // cut off.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}

} // namespace

QString aboutDisclaimer()
{
    // The adjacent literals join into one string, so each clause is a single paragraph that the
    // text box wraps to its width. The space at the end of a piece keeps two words apart.
    return QStringLiteral(
        "1. Disclaimer of Warranties\n"
        "\n"
        "1.1 THIS PRODUCT IS PROVIDED BY ORSENDI \"AS IS\", WITHOUT WARRANTY OF ANY KIND, "
        "EXPRESS OR IMPLIED.\n"
        "\n"
        "1.2 ORSENDI MAKES NO WARRANTY OF MERCHANTABILITY, OF FITNESS FOR A PARTICULAR "
        "PURPOSE OR OF NON-INFRINGEMENT, AND DOES NOT WARRANT THAT THE PRODUCT WILL RUN "
        "WITHOUT INTERRUPTION OR ERROR.\n"
        "\n"
        "1.3 THE PRODUCT COPIES, REPLACES AND DELETES FILES AS ITS USER DIRECTS. THE USER "
        "ALONE IS RESPONSIBLE FOR KEEPING COPIES OF ALL FILES BEFORE USING IT.\n"
        "\n"
        "1.4 NO ADVICE OR INFORMATION, SPOKEN OR WRITTEN, GIVEN BY ORSENDI OR BY THE "
        "AUTHOR OF THE PRODUCT CREATES ANY WARRANTY THAT IS NOT STATED HERE.\n"
        "\n"
        "2. Limitation of Liability\n"
        "\n"
        "2.1 IN NO EVENT SHALL ORSENDI BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, "
        "SPECIAL OR CONSEQUENTIAL DAMAGES, LOSS OF DATA, FILES OR PROFITS INCLUDED, ARISING "
        "OUT OF THE USE OF THE PRODUCT OR THE INABILITY TO USE IT.\n"
        "\n"
        "2.2 THIS LIMITATION APPLIES EVEN WHEN ORSENDI HAS BEEN TOLD OF THE POSSIBILITY OF "
        "SUCH DAMAGES.\n"
        "\n"
        "2.3 THE WHOLE RISK AS TO THE RESULTS AND THE PERFORMANCE OF THE PRODUCT LIES WITH "
        "ITS USER.\n"
        "\n"
        "3. Third Party Software\n"
        "\n"
        "3.1 THE PRODUCT USES SOFTWARE OF OTHER PARTIES, AMONG THEM THE QT TOOLKIT AND ITS "
        "WEB ENGINE, UNDER THEIR OWN LICENCES. ORSENDI GIVES NO WARRANTY FOR THAT SOFTWARE "
        "AND ACCEPTS NO LIABILITY FOR IT.\n");
}

FrmAbout::FrmAbout() : QWidget(nullptr)
{
    exposeAsAccessibleWindow(staticMetaObject);
    setObjectName(QStringLiteral("frmAbout"));
    // Closing deletes the box, so it must be created with new, and whoever keeps a pointer to it
    // must not use that pointer after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    // With CustomizeWindowHint the title bar gets just the parts listed here, which leaves out the
    // minimise and maximise buttons.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Orsendi - About"));
    // The children inherit this font unless they set their own, as cmdOK does.
    setFont(dialogFont(8));

    txtAbout = new QPlainTextEdit(this);
    txtAbout->setObjectName(QStringLiteral("txtAbout"));
    txtAbout->setPlainText(aboutDisclaimer());
    txtAbout->setReadOnly(true);
    // Has to follow setReadOnly, which sets these flags itself and would drop selection by
    // keyboard.
    txtAbout->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtAbout->setFocusPolicy(Qt::StrongFocus);
    txtAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtAbout->setGeometry(twipsRect(600, 360, 4815, 1575));

    Label2 = makeLabel(QStringLiteral("Label2"),
                       QStringLiteral("For information about this and other products, contact "
                                      "Mara Lindqvist at support@orsendi.example"),
                       twipsRect(720, 2520, 4575, 375), this);
    Label4 = makeLabel(QStringLiteral("Label4"),
                       QStringLiteral("You can also send any questions or comments through the "
                                      "tech support form found under the help menu."),
                       twipsRect(720, 3000, 4575, 375), this);
    Label3 = makeLabel(QStringLiteral("Label3"),
                       QStringLiteral("If you like this product I will not turn down $5 for my "
                                      "time."),
                       twipsRect(720, 3480, 4575, 375), this);
    Label5 = makeLabel(QStringLiteral("Label5"), QStringLiteral("- Mara Lindqvist"),
                       twipsRect(720, 3840, 4575, 375), this);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setFont(dialogFont(13.5));
    // Outside a QDialog a push button is not auto-default by itself; with this set, Enter presses
    // OK while it has the focus, as Space does.
    cmdOK->setAutoDefault(true);
    cmdOK->setGeometry(twipsRect(2280, 4560, 1575, 735));
    connect(cmdOK, &QPushButton::clicked, this, &FrmAbout::close);

    // OK first in the tab order, and the focus on it when the box opens.
    setTabOrder(cmdOK, txtAbout);
    // The window is not shown yet, so Qt remembers this choice and gives the button the focus once
    // the window becomes active.
    cmdOK->setFocus();

    const QSize size(twipsToPixels(6045), twipsToPixels(5655));
    setFixedSize(size);
    // Without a screen the position is left to the window system. The available geometry leaves
    // out task bars and panels, and it is the area inside the frame that gets centred.
    if (QScreen* shown = screen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size,
                                        shown->availableGeometry()));
    }
}

} // namespace varnholt
