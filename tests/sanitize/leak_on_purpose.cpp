// Leaks 64 bytes on purpose from code that Qt or the web engine calls: a test function, a
// slot, a timer, a widget's event handler and a page's navigation check. Built only with
// the sanitizers, each case runs alone and must be reported as a leak at its own site,
// which shows that the leak suppressions hide no leak of the program's own code, whatever
// library frames lie under it.
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWidget>
#include <QtTest>

namespace {

// Nothing points at a block once the store is overwritten, and the volatile stores keep
// the compiler from leaving the allocation out.
int* volatile lastBlock = nullptr;

} // namespace

class LeakingWidget : public QWidget {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) {
            lastBlock = new int[16];
            lastBlock = nullptr;
            return true;
        }
        return QWidget::event(event);
    }
};

class LeakingPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl&, NavigationType, bool) override
    {
        lastBlock = new int[16];
        lastBlock = nullptr;
        return true;
    }
};

class LeakOnPurpose : public QObject {
    Q_OBJECT

signals:
    void ping();

private slots:
    void testFunction()
    {
        lastBlock = new int[16];
        lastBlock = nullptr;
    }

    void signalSlot()
    {
        connect(this, &LeakOnPurpose::ping, this, &LeakOnPurpose::leakInSlot);
        emit ping();
        QVERIFY(m_done);
    }

    void timer()
    {
        QTimer::singleShot(0, this, &LeakOnPurpose::leakInTimer);
        QTRY_VERIFY(m_done);
    }

    void widgetEvent()
    {
        LeakingWidget widget;
        QEvent event(QEvent::User);
        QVERIFY(QCoreApplication::sendEvent(&widget, &event));
    }

    void webEngineCallback()
    {
        LeakingPage page;
        QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
        page.load(QUrl(QStringLiteral("data:text/html,<p>leak</p>")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    }

private:
    void leakInSlot()
    {
        lastBlock = new int[16];
        lastBlock = nullptr;
        m_done = true;
    }

    void leakInTimer()
    {
        lastBlock = new int[16];
        lastBlock = nullptr;
        m_done = true;
    }

    bool m_done = false;
};

// The web engine's own libraries free some objects with a size that AddressSanitizer takes
// for a mismatch; that check is for the program's code, which the other tests cover.
extern "C" __attribute__((used)) const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

int main(int argc, char** argv)
{
    // The web engine needs a shared OpenGL context set up before the application exists,
    // and as root it runs only with its sandbox switched off.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QApplication app(argc, argv);
    LeakOnPurpose test;
    return QTest::qExec(&test, argc, argv);
}

#include "leak_on_purpose.moc"
