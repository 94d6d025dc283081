// How varnholt-batch gets its answers: from --answer, from the user on a terminal (yes, no,
// all, none), or from nobody, in which case a run that would ask changes nothing.
#include <string>

#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "support/batch_driver.h"
#include "support/private_user_folders.h"
#include "support/test_dir.h"

using namespace varnholt::test;

namespace {

// a.txt, b.txt and c.txt, to be copied as n1.txt to n3.txt into a folder that holds old
// files of all three names.
class ThreeTakenNames {
public:
    // Each source file's content is its own base name and each target's is "old", so a later read
    // of the target tells which copies went through.
    ThreeTakenNames()
    {
        for (const char* name : {"a", "b", "c"})
            m_dir.write(std::string("src/") + name + ".txt", name);
        for (const char* name : {"n1", "n2", "n3"})
            m_dir.write(std::string("dst/") + name + ".txt", "old");
    }

    QStringList run(const QStringList& options) const
    {
        // With prefix n and start 1 the sources map in order, a.txt to n1.txt up to c.txt to
        // n3.txt, so each of the three meets an existing target. The caller's options come last.
        return QStringList{QStringLiteral("sequence"), text(m_dir / "src"), text(m_dir / "dst"),
                           QStringLiteral("--prefix=n"), QStringLiteral("--start=1")} +
               options;
    }

    // The target folder's files' contents in name order: "a b old".
    QString contents() const
    {
        QStringList all;
        // The fixed order gives each word a position: "a old c" means that n1.txt and n3.txt were
        // replaced and n2.txt was kept.
        for (const char* name : {"n1", "n2", "n3"})
            all << QString::fromStdString(readFile(m_dir / "dst" / (std::string(name) + ".txt")));
        return all.join(QLatin1Char(' '));
    }

private:
    TestDir m_dir;
};

// A pseudo-terminal whose input already holds what the user types.
class TypedTerminal {
public:
    // Everything typed is written before the program starts, so no second thread has to play the
    // user. If a step fails, the name is left empty and the test skips.
    explicit TypedTerminal(const QByteArray& typed)
    {
        char name[256] = {};
        if (::openpty(&m_user, &m_program, name, nullptr, nullptr) != 0)
            return;
        m_name = QString::fromLocal8Bit(name);
        // A short write counts as failure too, since a run with half the answers would wait for
        // the rest.
        if (::write(m_user, typed.constData(), static_cast<size_t>(typed.size())) != typed.size())
            m_name.clear();
    }
    // The object has to outlive the run: closing the m_user end hangs up the terminal under the
    // program reading from it.
    ~TypedTerminal()
    {
        if (m_user >= 0)
            ::close(m_user);
        if (m_program >= 0)
            ::close(m_program);
    }
    // A copy would close the same two descriptors a second time.
    TypedTerminal(const TypedTerminal&) = delete;
    TypedTerminal& operator=(const TypedTerminal&) = delete;

    // The terminal's path, for the program's standard input; empty when none could be had.
    QString name() const { return m_name; }

private:
    // The master end: bytes written here arrive as keyboard input on the other end. -1 means not
    // open.
    int m_user = -1;
    // The slave end, the device that name() gives the path of.
    int m_program = -1;
    QString m_name;
};

QString lastLine(const QString& output)
{
    // Output ends with a line break, so without trimming the last section would be empty: "x\ny\n"
    // gives "y".
    return output.trimmed().section(QLatin1Char('\n'), -1);
}

} // namespace

class TestBatchQuestions : public QObject {
    Q_OBJECT

private slots:
    void withoutATerminalAnswersComeFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("errors"); // a part of standard error

        QTest::newRow("no answer: nothing changes")
            << QStringList() << 1 << QStringLiteral("old old old")
            << QStringLiteral("varnholt-batch: would ask: b.txt -> n2.txt: target exists, will "
                              "ask\n");
        QTest::newRow("--overwrite answers the overwrite question")
            << QStringList{QStringLiteral("--overwrite")} << 0 << QStringLiteral("a b c")
            << QString();
        QTest::newRow("--answer yes")
            << QStringList{QStringLiteral("--answer=yes")} << 0 << QStringLiteral("a b c")
            << QStringLiteral("Would you like to overwrite this file? [Yes]\n");
        // No to the overwrite question, and no to going on.
        QTest::newRow("--answer no")
            << QStringList{QStringLiteral("--answer"), QStringLiteral("no")} << 1
            << QStringLiteral("old old old")
            << QStringLiteral("Would you like to continue with the conversion process? [No]\n");
    }

    void withoutATerminalAnswersComeFromTheCommandLine()
    {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, contents);
        QFETCH(QString, errors);
        const PrivateUserFolders user;
        const ThreeTakenNames folders;
        // /dev/null is no terminal and ends at once, so no question can be answered from standard
        // input.
        const DriverResult result = runDriver(folders.run(options), QStringLiteral("/dev/null"));
        QVERIFY2(result.exitCode == status, qPrintable(result.output + result.errors));
        QCOMPARE(folders.contents(), contents);
        QVERIFY2(result.errors.contains(errors), qPrintable(result.errors));
        // Status 1 is also what "--answer no" ends with, so the empty options single out the run
        // that had no answer to give.
        if (status == 1 && options.isEmpty()) {
            QVERIFY2(result.errors.contains(QStringLiteral("nothing was changed")),
                     qPrintable(result.errors));
            QCOMPARE(user.journalFiles(), std::vector<std::string>{});
        }
    }

    void onATerminalTheUserAnswers_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("summary");
        // Differs from the summary's "asked", which counts questions: one "all" settles three
        // questions with one prompt, while an unusable reply prompts again for the same question.
        QTest::addColumn<int>("prompts"); // how often the user was asked

        QTest::newRow("all") << QByteArray("all\n") << 0 << QStringLiteral("a b c")
                             << QStringLiteral("3 copied, 0 unchanged, 0 failed, 3 asked") << 1;
        // None goes on with the next file without asking whether to go on.
        QTest::newRow("none") << QByteArray("none\n") << 0 << QStringLiteral("old old old")
                              << QStringLiteral(
                                     "0 copied, 0 unchanged, 3 left alone, 0 failed, 3 asked")
                              << 1;
        // In order: y replaces n1.txt, n keeps n2.txt, y agrees to go on, yes replaces n3.txt. The
        // refusal brings the extra question, hence four for three files.
        QTest::newRow("one by one")
            << QByteArray("y\nn\ny\nyes\n") << 0 << QStringLiteral("a old c")
            << QStringLiteral("2 copied, 0 unchanged, 1 left alone, 0 failed, 4 asked") << 4;
        // "maybe" is turned down and the prompt repeated, N keeps n1.txt and no ends the run:
        // three prompts for two questions, with the other two files never reached.
        QTest::newRow("asked again until it is an answer")
            << QByteArray("maybe\nN\nno\n") << 1 << QStringLiteral("old old old")
            << QStringLiteral("0 copied, 0 unchanged, 1 left alone, 0 failed, 2 asked") << 3;
        // Byte 4 is Ctrl-D, which a terminal in line mode turns into end of input. This one byte
        // has to serve for both questions, overwriting and going on.
        QTest::newRow("the end of the input is a no")
            << QByteArray("\x04") << 1 << QStringLiteral("old old old")
            << QStringLiteral("0 copied, 0 unchanged, 1 left alone, 0 failed, 2 asked") << 2;
    }

    void onATerminalTheUserAnswers()
    {
        QFETCH(QByteArray, typed);
        QFETCH(int, status);
        QFETCH(QString, contents);
        QFETCH(QString, summary);
        QFETCH(int, prompts);
        const PrivateUserFolders user;
        const ThreeTakenNames folders;
        const TypedTerminal terminal(typed);
        // Skips instead of failing, because a system without pseudo-terminals says nothing about
        // the program.
        if (terminal.name().isEmpty())
            QSKIP("no pseudo-terminal can be opened here");
        const DriverResult result = runDriver(folders.run({}), terminal.name());
        QVERIFY2(result.exitCode == status, qPrintable(result.output + result.errors));
        QCOMPARE(folders.contents(), contents);
        QCOMPARE(lastLine(result.output), summary);
        // The hint is printed with every prompt, so counting it on standard error counts the
        // prompts, repeats included.
        QCOMPARE(result.errors.count(QStringLiteral("[y]es, [n]o, [a]ll")), prompts);
        QVERIFY2(result.errors.contains(QStringLiteral("Would you like to overwrite this file?\n")),
                 qPrintable(result.errors));
    }
};

QTEST_GUILESS_MAIN(TestBatchQuestions)
#include "test_batch_questions.moc"
