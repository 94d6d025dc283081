#include "widgets/accessible_window.h"

#include <QAccessibleWidget>
#include <QSet>
#include <QString>
#include <QWidget>

namespace varnholt {

namespace {

QSet<QString>& windowClasses()
{
    static QSet<QString> classes;
    return classes;
}

// Qt asks with the object's own class name first, then with each base class's name, and
// takes the first answer. It also asks about objects that are half destroyed, so the
// object is touched only once its class name is one of ours.
QAccessibleInterface* windowInterface(const QString& className, QObject* object)
{
    if (!object || !windowClasses().contains(className) || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

} // namespace

void exposeAsAccessibleWindow(const QMetaObject& windowClass)
{
    if (windowClasses().isEmpty())
        QAccessible::installFactory(windowInterface);
    windowClasses().insert(QString::fromLatin1(windowClass.className()));
}

} // namespace varnholt
