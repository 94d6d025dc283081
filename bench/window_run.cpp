// One run started from the real main window, offscreen, for comparing with varnholt-batch
// on the same files (measure_window_run.sh): opens the window on DIR, selects every file,
// renames them in place with the Fixed length prefix mode (size 0, replacement "x"), and
// prints the seconds the START click took, from the click to the refreshed lists.
// Usage: window_run DIR
#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "app/frm_main.h"
#include "widgets/file_list_box.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_run DIR\n");
        return 64;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "window_run: cannot enter %s\n", argv[1]);
        return 66;
    }
    varnholt::FrmMain window;
    window.show();
    QApplication::processEvents();
    const auto find = [&window](auto* type, const char* name) {
        return window.findChild<std::remove_pointer_t<decltype(type)>*>(QString::fromLatin1(name));
    };
    find(static_cast<varnholt::FileListBox*>(nullptr), "FileSource")->selectAll();
    find(static_cast<QLineEdit*>(nullptr), "txtPrefixSize")->setText(QStringLiteral("0"));
    find(static_cast<QLineEdit*>(nullptr), "txtReplacementPrefix")->setText(QStringLiteral("x"));
    find(static_cast<QCheckBox*>(nullptr), "chkDelete")->setChecked(true);
    QApplication::processEvents();

    const auto start = std::chrono::steady_clock::now();
    find(static_cast<QPushButton*>(nullptr), "cmdLenPrefix")->click();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", took.count());
    return 0;
}
