// The floor for the window's start and memory (start_and_memory.sh): the least a Qt Widgets
// program shows, one label in a window. It runs until it is ended.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("A bare Qt Widgets window"));
    label.setWindowTitle(QStringLiteral("Bare window"));
    label.show();
    return QApplication::exec();
}
