// The run's hourglass: shown from begin to end, and a wait inside another gives the outer
// cursor back when it ends.
#include <QApplication>
#include <QCursor>
#include <QTest>

#include "widgets/wait_cursor.h"

using namespace varnholt;

class TestWaitCursor : public QObject {
    Q_OBJECT

private slots:
    void hourglassShowsFromBeginToEnd();
    void nestedWaitsRestoreTheOuterOne();
};

void TestWaitCursor::hourglassShowsFromBeginToEnd()
{
    QVERIFY(!QApplication::overrideCursor());
    beginWaitCursor();
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    endWaitCursor();
    QVERIFY(!QApplication::overrideCursor());
}

void TestWaitCursor::nestedWaitsRestoreTheOuterOne()
{
    QApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
    beginWaitCursor();
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    endWaitCursor();
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    QApplication::restoreOverrideCursor();
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestWaitCursor)
#include "test_wait_cursor.moc"
