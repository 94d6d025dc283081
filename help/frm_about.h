// The About box frmAbout: the maker's disclaimer, a few lines about the product and how
// to reach its author, and an OK button that closes it.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace varnholt {

// The disclaimer shown in the About box.
QString aboutDisclaimer();

class FrmAbout : public QWidget {
    Q_OBJECT

public:
    FrmAbout();

private:
    QPlainTextEdit* txtAbout = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* cmdOK = nullptr;
};

} // namespace varnholt
