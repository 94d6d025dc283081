// The run's message boxes: icon and buttons per style, the program's title when none is
// given, plain text with every kind of line break, and real boxes answered by the user.
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "widgets/message_box_prompter.h"
#include "widgets/wait_cursor.h"

using namespace varnholt;

namespace {

// Acts on the message box as soon as it is open, from inside its own event loop.
void whenBoxOpens(std::function<void(QMessageBox*)> action)
{
    // A zero-interval timer fires on each pass of an event loop, so it keeps polling until the box
    // is up. It has to be started before the call that opens the box, because that call does not
    // return until the box is closed.
    auto* timer = new QTimer(qApp);
    timer->setInterval(0);
    // The timer and the action are copied into the lambda, as this function has returned by the
    // time the box opens. Whatever the action itself captures by reference must still live then.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the action runs, so that events handled during the action cannot start it
        // a second time. Deletion is deferred because the timer is still in the middle of emitting
        // its own signal.
        timer->stop();
        timer->deleteLater();
        action(box);
    });
    timer->start();
}

// Gives Qt::BitmapCursor when no override cursor is set, a shape that none of the checks here
// expect, so a missing cursor fails the comparison instead of dereferencing null.
Qt::CursorShape overrideShape()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BitmapCursor;
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row
// of that table; the column names must match the QFETCH names exactly.
class TestMessageBoxPrompter : public QObject {
    Q_OBJECT

private slots:
    void styleChoosesIconAndButtons_data();
    void styleChoosesIconAndButtons();
    void titleIsTheProgramsWhenNoneIsGiven_data();
    void titleIsTheProgramsWhenNoneIsGiven();
    void textShowsAsTyped();
    void nameThatIsNotUtf8ShowsReplacementCharacters();
    void everyLineBreakShowsAsOne_data();
    void everyLineBreakShowsAsOne();
    void realBoxGivesTheUsersAnswer_data();
    void realBoxGivesTheUsersAnswer();
    void arrowShowsOverTheBoxDuringAWait();
};

// The escape column holds the button that Escape stands for: No where there is a choice, and OK
// where it is the sole button.
void TestMessageBoxPrompter::styleChoosesIconAndButtons_data()
{
    QTest::addColumn<MessageStyle>("style");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("escape");

    // Held as StandardButtons, not as the plain enum value, because the type streamed into a row
    // must be exactly the type of its column.
    const QMessageBox::StandardButtons ok = QMessageBox::Ok;
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    QTest::newRow("0: OK, no icon")
        << MessageStyle::OkOnly << QMessageBox::NoIcon << ok << QMessageBox::Ok;
    QTest::newRow("16: stop, OK") << MessageStyle::Stop << QMessageBox::Critical << ok
                                  << QMessageBox::Ok;
    QTest::newRow("36: question, Yes and No")
        << MessageStyle::Question << QMessageBox::Question << yesNo << QMessageBox::No;
    QTest::newRow("48: exclamation, OK")
        << MessageStyle::Exclamation << QMessageBox::Warning << ok << QMessageBox::Ok;
    QTest::newRow("52: exclamation, Yes and No")
        << MessageStyle::ExclamationYesNo << QMessageBox::Warning << yesNo << QMessageBox::No;
}

void TestMessageBoxPrompter::styleChoosesIconAndButtons()
{
    QFETCH(MessageStyle, style);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QMessageBox::StandardButton, escape);

    // The style is checked twice, first in the look computed for it and then in a box built from
    // it, so a failure shows whether the choice or its use went astray.
    const MessageBoxLook look = messageBoxLook(style);
    QCOMPARE(look.icon, icon);
    QCOMPARE(look.buttons, buttons);
    QCOMPARE(look.escapeButton, escape);

    const auto box = makeMessageBox("text", style, {});
    QCOMPARE(box->icon(), icon);
    QCOMPARE(box->standardButtons(), buttons);
    // escapeButton() returns a pointer to a button; standardButton() turns it back into the enum
    // value, and gives NoButton if the box has no escape button.
    QCOMPARE(box->standardButton(box->escapeButton()), escape);
}

void TestMessageBoxPrompter::titleIsTheProgramsWhenNoneIsGiven_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    // A null QString becomes an empty std::string on its way into makeMessageBox, and that is what
    // asks for the program's own title.
    QTest::newRow("none") << QString() << QStringLiteral("Varnholt");
    QTest::newRow("given") << QStringLiteral("Warning!") << QStringLiteral("Warning!");
    QTest::newRow("given, not ASCII")
        << QStringLiteral("Fehler \u00e4") << QStringLiteral("Fehler \u00e4");
}

void TestMessageBoxPrompter::titleIsTheProgramsWhenNoneIsGiven()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);

    QCOMPARE(makeMessageBox("text", MessageStyle::OkOnly, title.toStdString())->windowTitle(),
             shown);
}

// The text contains "<b>" because Qt's automatic format detection could take it for markup and
// swallow the tag; a file name must show it literally.
void TestMessageBoxPrompter::textShowsAsTyped()
{
    const auto box = makeMessageBox("File /srv/<b>x already exists.",
                                    MessageStyle::ExclamationYesNo, "Warning!");

    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), QStringLiteral("File /srv/<b>x already exists."));
    // This is the object name Qt gives the label inside its message box. Checking the label as
    // well as the box proves that the plain format reaches what is painted.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), QStringLiteral("File /srv/<b>x already exists."));
}

void TestMessageBoxPrompter::nameThatIsNotUtf8ShowsReplacementCharacters()
{
    // A file name is bytes; the box shows each byte outside valid UTF-8 as U+FFFD and keeps
    // the rest of the text, the valid letters included.
    const auto box = makeMessageBox("Naming 0\xff\xc3\xa4.txt to \xe6\x97.txt is invalid\r\nnext",
                                    MessageStyle::Stop, {});
    // The byte ff is invalid alone, c3 a4 is a valid "ä", and e6 97 is a three-byte sequence cut
    // short by the dot.
    const QString shown = box->text();
    QVERIFY(shown.startsWith(QStringLiteral("Naming 0\uFFFD\u00e4.txt to ")));
    QVERIFY(shown.endsWith(QStringLiteral(".txt is invalid\nnext")));
    // At least two, not an exact number: ff gives one, while the cut sequence may be replaced as a
    // whole or byte by byte, depending on the decoder.
    QVERIFY(shown.count(QChar::ReplacementCharacter) >= 2);
}

void TestMessageBoxPrompter::everyLineBreakShowsAsOne_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("CR alone") << QByteArray("Disk full\rCheck user permissions")
                              << QStringLiteral("Disk full\nCheck user permissions");
    QTest::newRow("CR LF") << QByteArray("already exists.\r\nWould you like")
                           << QStringLiteral("already exists.\nWould you like");
    QTest::newRow("LF alone") << QByteArray("one\ntwo") << QStringLiteral("one\ntwo");
    // The first CR stands alone and the second pairs with the LF, which makes two breaks and not
    // three.
    QTest::newRow("CR then CR LF") << QByteArray("a\r\r\nb") << QStringLiteral("a\n\nb");
    // In this order the two do not form a pair, so each counts as a break of its own.
    QTest::newRow("LF CR") << QByteArray("a\n\rb") << QStringLiteral("a\n\nb");
    QTest::newRow("three CRs") << QByteArray("a\rb\rc\r") << QStringLiteral("a\nb\nc\n");
}

void TestMessageBoxPrompter::everyLineBreakShowsAsOne()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, shown);

    QCOMPARE(makeMessageBox(text.toStdString(), MessageStyle::OkOnly, {})->text(), shown);
}

// Closing the window must answer like Escape: No on a box with Yes and No. Enter answers Yes
// there.
void TestMessageBoxPrompter::realBoxGivesTheUsersAnswer_data()
{
    QTest::addColumn<MessageStyle>("style");
    QTest::addColumn<QString>("action");
    QTest::addColumn<Answer>("answer");

    QTest::newRow("Yes clicked") << MessageStyle::ExclamationYesNo << QStringLiteral("click Yes")
                                 << Answer::Yes;
    QTest::newRow("No clicked") << MessageStyle::ExclamationYesNo << QStringLiteral("click No")
                                << Answer::No;
    QTest::newRow("Enter on Yes and No")
        << MessageStyle::Question << QStringLiteral("Enter") << Answer::Yes;
    QTest::newRow("Escape on Yes and No")
        << MessageStyle::Question << QStringLiteral("Escape") << Answer::No;
    QTest::newRow("closed Yes and No")
        << MessageStyle::ExclamationYesNo << QStringLiteral("close") << Answer::No;
    QTest::newRow("OK clicked") << MessageStyle::Stop << QStringLiteral("click OK") << Answer::Ok;
    QTest::newRow("Escape on OK") << MessageStyle::Exclamation << QStringLiteral("Escape")
                                  << Answer::Ok;
}

void TestMessageBoxPrompter::realBoxGivesTheUsersAnswer()
{
    QFETCH(MessageStyle, style);
    QFETCH(QString, action);
    QFETCH(Answer, answer);

    QString seenText;
    // Set up before show(), which blocks until the box is answered. The captured locals outlive
    // the box, and an action that matches no branch closes the window.
    whenBoxOpens([&](QMessageBox* box) {
        seenText = box->text();
        if (action == QStringLiteral("click Yes"))
            box->button(QMessageBox::Yes)->click();
        else if (action == QStringLiteral("click No"))
            box->button(QMessageBox::No)->click();
        else if (action == QStringLiteral("click OK"))
            box->button(QMessageBox::Ok)->click();
        else if (action == QStringLiteral("Enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (action == QStringLiteral("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });

    MessageBoxPrompter prompter;
    QCOMPARE(prompter.show("Would you like to continue?", style, "File Name Error"), answer);
    QCOMPARE(seenText, QStringLiteral("Would you like to continue?"));
    // The box must be gone once show() has returned, or it would still be the active modal widget
    // here.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMessageBoxPrompter::arrowShowsOverTheBoxDuringAWait()
{
    // Starts as a shape other than the arrow, so the test fails if the action never runs.
    Qt::CursorShape shapeWhileOpen = Qt::BitmapCursor;
    whenBoxOpens([&](QMessageBox* box) {
        shapeWhileOpen = overrideShape();
        box->button(QMessageBox::Ok)->click();
    });

    beginWaitCursor();
    QCOMPARE(MessageBoxPrompter().show("No files selected.", MessageStyle::Exclamation),
             Answer::Ok);
    QCOMPARE(shapeWhileOpen, Qt::ArrowCursor);
    // The arrow belongs to the box alone: once it closes, the hourglass of the wait still in
    // progress must be back on top, for endWaitCursor() to remove.
    QCOMPARE(overrideShape(), Qt::WaitCursor);
    endWaitCursor();
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestMessageBoxPrompter)
#include "test_message_box_prompter.moc"
