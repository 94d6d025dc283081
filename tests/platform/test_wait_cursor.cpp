// The run's hourglass: shown while a WaitCursor lives, and gone again however the scope
// ends, so a run that ends by a trap never leaves the pointer busy.
#include <stdexcept>

#include <QApplication>
#include <QCursor>
#include <QTest>

#include "platform/wait_cursor.h"

using namespace varnholt;

class TestWaitCursor : public QObject {
    Q_OBJECT

private slots:
    void hourglassShowsUntilTheScopeEnds();
    void nestedWaitsRestoreTheOuterOne();
    void hourglassGoesWhenTheScopeEndsByAFailure();
};

void TestWaitCursor::hourglassShowsUntilTheScopeEnds()
{
    QVERIFY(!QApplication::overrideCursor());
    {
        WaitCursor wait;
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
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

void TestWaitCursor::hourglassGoesWhenTheScopeEndsByAFailure()
{
    try {
        WaitCursor wait;
        throw std::runtime_error("a file service failed");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestWaitCursor)
#include "test_wait_cursor.moc"
