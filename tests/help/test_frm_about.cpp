// The About box: one instance, focus on OK when it opens, a disclaimer that can be read
// and selected but not changed, and the fixed size and caption of its design.
#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include "help/frm_about.h"
#include "help/help_windows.h"

using namespace varnholt;

// Opens the About box through one HelpWindows object and reads back what its widgets hold:
// identity, accessibility, focus, text and geometry. The tests call showAbout() and then ask
// about() for the box, except the one that checks the string from aboutDisclaimer() without a
// window. Controls are found by object name, so a renamed control makes its lookup return null.
// All tests share m_windows, so cleanup() closes the box after each one and the next begins with
// none.
class TestFrmAbout : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        m_windows.closeAll();
        // Nothing runs the event loop between the two lines, so closeAll() has to have dropped the
        // box by the time it returns.
        QVERIFY(m_windows.about() == nullptr);
    }

    void aboutTwiceGivesOneBox()
    {
        m_windows.showAbout();
        // A QPointer turns null when its box is destroyed, so a second call that replaced the box
        // would fail the comparison below even if the new one landed at the same address.
        QPointer<FrmAbout> first = m_windows.about();
        QVERIFY(first);

        m_windows.showAbout();

        QCOMPARE(m_windows.about(), first.data());
        QCOMPARE(topLevelAboutBoxes(), 1);
    }

    void boxIsExposedAsAWindow()
    {
        m_windows.showAbout();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(m_windows.about());
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Window);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Orsendi - About"));
    }

    void focusIsOnOkWhenTheBoxOpens()
    {
        m_windows.showAbout();
        FrmAbout* about = m_windows.about();
        // Keyboard focus and key events count only in the active window, so the checks wait for
        // activation first.
        QVERIFY(QTest::qWaitForWindowActive(about));

        auto* ok = about->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(about, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(),
                 about->findChild<QPlainTextEdit*>(QStringLiteral("txtAbout")));
        // The second Tab comes back to OK, which shows that the box has two tab stops and that the
        // text field does not keep the Tab for itself.
        QTest::keyClick(about, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ok);
    }

    void disclaimerCanBeSelectedButNotChanged()
    {
        m_windows.showAbout();
        FrmAbout* about = m_windows.about();
        QVERIFY(QTest::qWaitForWindowActive(about));
        auto* text = about->findChild<QPlainTextEdit*>(QStringLiteral("txtAbout"));
        const QString before = text->toPlainText();

        QTest::keyClick(about, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), text);
        // With everything selected, one typed letter or Delete would wipe an editable field, so
        // this order is the hardest try at changing the text.
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text, QStringLiteral("changed"));
        QTest::keyClick(text, Qt::Key_Delete);

        QCOMPARE(text->toPlainText(), before);
        // Only the sizes are compared, because selectedText() gives paragraph breaks as U+2029
        // where toPlainText() has a line feed.
        QCOMPARE(text->textCursor().selectedText().size(), before.size());
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // A maximum above zero means the text is taller than the field, so the scroll bar has
        // something to scroll.
        QVERIFY(text->verticalScrollBar()->maximum() > 0);
    }

    void disclaimerHasItsThreeSectionsNamingTheMaker()
    {
        const QString text = aboutDisclaimer();
        const QStringList headings{QStringLiteral("1. Disclaimer of Warranties"),
                                   QStringLiteral("2. Limitation of Liability"),
                                   QStringLiteral("3. Third Party Software")};
        const QStringList clauses{QStringLiteral("1.1 "), QStringLiteral("1.2 "),
                                  QStringLiteral("1.3 "), QStringLiteral("1.4 "),
                                  QStringLiteral("2.1 "), QStringLiteral("2.2 "),
                                  QStringLiteral("2.3 "), QStringLiteral("3.1 ")};
        qsizetype at = 0;
        for (const QString& part : headings + clauses) {
            // A heading or clause must follow a blank line or begin the whole text; the same words
            // in the middle of a paragraph do not count.
            QVERIFY2(text.contains(QStringLiteral("\n\n") + part) || text.startsWith(part),
                     qPrintable(part));
        }
        for (const QString& clause : clauses) {
            const qsizetype next = text.indexOf(clause);
            // Each clause must lie behind the one before it. As the search position begins at 0
            // and the test is strict, clause 1.1 cannot open the text either.
            QVERIFY2(next > at, qPrintable(clause));
            at = next;
            const QString line = text.mid(next, text.indexOf(QLatin1Char('\n'), next) - next);
            // Text that equals its own upper-case form is all capitals; digits and punctuation are
            // left alone by toUpper().
            QCOMPARE(line, line.toUpper());
        }
        QVERIFY(text.count(QStringLiteral("ORSENDI")) >= 3);
    }

    void captionSizeLabelsAndOkFollowTheDesign()
    {
        m_windows.showAbout();
        FrmAbout* about = m_windows.about();
        QCOMPARE(about->objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(about->windowTitle(), QStringLiteral("Orsendi - About"));
        QCOMPARE(about->size(), QSize(403, 377));
        // Minimum and maximum both equal the size, which is what keeps the user from resizing the
        // box.
        QCOMPARE(about->minimumSize(), QSize(403, 377));
        QCOMPARE(about->maximumSize(), QSize(403, 377));
        QVERIFY(about->parentWidget() == nullptr);
        QVERIFY(!about->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!about->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        const QPoint middle = about->screen()->availableGeometry().center();
        // Centres are rounded to whole pixels, which can cost one pixel on each axis, and the
        // Manhattan length adds the two.
        QVERIFY((about->geometry().center() - middle).manhattanLength() <= 2);

        QCOMPARE(label(about, "Label4")->text(),
                 QStringLiteral("You can also send any questions or comments through the tech "
                                "support form found under the help menu."));
        QCOMPARE(label(about, "Label3")->text(),
                 QStringLiteral("If you like this product I will not turn down $5 for my time."));
        QVERIFY(label(about, "Label5")->text().startsWith(QStringLiteral("- ")));
        QVERIFY(label(about, "Label2")->text().contains(QLatin1Char('@')));
        auto* ok = about->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        QCOMPARE(ok->font().pointSizeF(), 13.5);
        QCOMPARE(ok->geometry(), QRect(152, 304, 105, 49));
    }

    void okClosesTheBoxAndTheNextAboutOpensAfresh()
    {
        m_windows.showAbout();
        QPointer<FrmAbout> first = m_windows.about();
        QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        // The box may be destroyed only when the event loop runs again, so the test polls instead
        // of checking right after the click.
        QTRY_VERIFY(first.isNull());
        QVERIFY(m_windows.about() == nullptr);

        m_windows.showAbout();
        QVERIFY(m_windows.about() != nullptr);
        QVERIFY(m_windows.about()->isVisible());
    }

private:
    static QLabel* label(QWidget* about, const char* name)
    {
        return about->findChild<QLabel*>(QString::fromLatin1(name));
    }
    // Counts by type over all top-level windows of the application, so a second box that
    // HelpWindows had lost track of would still be found.
    static int topLevelAboutBoxes()
    {
        int count = 0;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            count += qobject_cast<FrmAbout*>(window) != nullptr ? 1 : 0;
        }
        return count;
    }

    // HelpWindows needs a way to make page views for its browser; no test here opens a page, so a
    // null one is enough.
    HelpWindows m_windows{[]() -> PageView* { return nullptr; }};
};

QTEST_MAIN(TestFrmAbout)
#include "test_frm_about.moc"
