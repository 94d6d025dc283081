// Names compare without regard to case through the program's own table, so that the
// command-line driver needs no Qt. It must fold exactly as the window's Qt does, and a
// whole name must fold letter by letter with its stray bytes kept.
#include <QChar>
#include <QTest>

#include "names/case_folding.h"

using namespace varnholt;

// Checks the folding on single code points through caseFolded, on whole byte strings through
// foldedName, and over the full code point range against QChar. The first two tests are driven by
// tables: Qt Test runs the function ending in _data first and then calls the test once per row,
// and QFETCH picks the columns by name. The stray-byte test compares folded names with each other,
// because what counts there is that different names stay different.
class TestCaseFolding : public QObject {
    Q_OBJECT

private slots:
    void foldsKnownLetters_data()
    {
        QTest::addColumn<uint>("letter");
        QTest::addColumn<uint>("folded");
        QTest::newRow("ASCII capital") << uint{'Q'} << uint{'q'};
        QTest::newRow("ASCII small stays") << uint{'q'} << uint{'q'};
        QTest::newRow("digit stays") << uint{'7'} << uint{'7'};
        QTest::newRow("Latin-1 capital E acute") << 0xC9U << 0xE9U;
        QTest::newRow("Greek capital sigma") << 0x3A3U << 0x3C3U;
        // The final sigma is a small letter already, yet it folds on to U+03C3, so that all three
        // sigmas compare equal.
        QTest::newRow("Greek final sigma") << 0x3C2U << 0x3C3U;
        // This fold leaves its own block for ASCII, so a table split by range must still cover it.
        QTest::newRow("Kelvin sign to ASCII k") << 0x212AU << uint{'k'};
        // The full fold of U+00DF is "ss", two letters, which a function from one code point to
        // one cannot return.
        QTest::newRow("sharp s has no simple fold") << 0xDFU << 0xDFU;
        QTest::newRow("Deseret capital, beyond the BMP") << 0x10400U << 0x10428U;
        QTest::newRow("CJK stays") << 0x4E2DU << 0x4E2DU;
        // One past U+10FFFF, the last code point: a lookup must return such a value as it came and
        // not index beyond its table.
        QTest::newRow("no code point: kept") << 0x110000U << 0x110000U;
        QTest::newRow("largest value: kept") << 0xFFFFFFFFU << 0xFFFFFFFFU;
    }

    void foldsKnownLetters()
    {
        QFETCH(uint, letter);
        QFETCH(uint, folded);
        QCOMPARE(static_cast<uint>(caseFolded(letter)), folded);
    }

    void foldsWholeNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("folded");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("ASCII letters") << QByteArray("IMG_0001.JPG") << QByteArray("img_0001.jpg");
        // These signs sit right beside the letters: '@' is 0x40 before 'A', '[' is 0x5B after 'Z',
        // '`' is 0x60 before 'a' and '{' is 0x7B after 'z'. A range that is off by one changes one
        // of them.
        QTest::newRow("ASCII signs and digits stay")
            << QByteArray("@[`{ 09~.-_") << QByteArray("@[`{ 09~.-_");
        QTest::newRow("E acute") << QByteArray("\xC3\x89t\xC3\xA9.TXT")
                                 << QByteArray("\xC3\xA9t\xC3\xA9.txt");
        QTest::newRow("capital, small and final sigma")
            << QByteArray("\xCE\xA3\xCF\x83\xCF\x82") << QByteArray("\xCF\x83\xCF\x83\xCF\x83");
        // Three bytes become one, so the result may be shorter than the name.
        QTest::newRow("Kelvin sign folds to one byte")
            << QByteArray("\xE2\x84\xAA.LOG") << QByteArray("k.log");
        QTest::newRow("beyond the BMP")
            << QByteArray("\xF0\x90\x90\x80") << QByteArray("\xF0\x90\x90\xA8");
        // The literal is split because a hex escape takes every hex digit that follows, and 'B' is
        // one.
        QTest::newRow("lone continuation byte kept") << QByteArray("A\x80"
                                                                   "B")
                                                     << QByteArray("a\x80"
                                                                   "b");
        QTest::newRow("Latin-1 capital E acute as one byte kept")
            << QByteArray("\xC9T\xC9") << QByteArray("\xC9t\xC9");
        // 0xC3 announces a second byte, but 'X' is no continuation byte. The lead byte stays and
        // 'X' is folded by itself.
        QTest::newRow("cut sequence kept") << QByteArray("\xC3X") << QByteArray("\xC3x");
        QTest::newRow("overlong slash kept") << QByteArray("\xC0\xAF"
                                                           "A")
                                             << QByteArray("\xC0\xAF"
                                                           "a");
        // ED A0 80 would spell U+D800, which UTF-8 does not allow. The three bytes pass through
        // and folding resumes at 'Z'.
        QTest::newRow("surrogate kept")
            << QByteArray("\xED\xA0\x80Z") << QByteArray("\xED\xA0\x80z");
        QTest::newRow("0xFF kept, letter after it folded")
            << QByteArray("\xFF\xC3\x89") << QByteArray("\xFF\xC3\xA9");
        QTest::newRow("stray byte that looks like a folded letter's tail")
            << QByteArray("\x89\xC3\x89") << QByteArray("\x89\xC3\xA9");
    }

    void foldsWholeNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, folded);
        const std::string result = foldedName(std::string_view(name.constData(), name.size()));
        // Compared as hex, so that a failure shows the exact bytes even where they are not valid
        // UTF-8.
        QCOMPARE(QByteArray::fromStdString(result).toHex(' '), folded.toHex(' '));
    }

    void namesThatDifferOnlyInStrayBytesStayApart()
    {
        // 0xC9 alone is no UTF-8; it must not become U+00C9 and meet "\xC3\xA9".
        QVERIFY(foldedName("\xC9") != foldedName("\xC3\x89"));
        // Replacing stray bytes with one common substitute character would make these two names
        // equal.
        QVERIFY(foldedName("a\x80") != foldedName("a\x81"));
    }

    void foldsEveryCodePointAsQtDoes()
    {
        // The bound is inclusive and the surrogates are not skipped. QFAIL leaves the function, so
        // only the first difference is reported.
        for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c) {
            if (caseFolded(c) != QChar::toCaseFolded(c))
                QFAIL(qPrintable(
                    QStringLiteral("U+%1 folds to U+%2, Qt folds it to U+%3")
                        .arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'))
                        .arg(static_cast<uint>(caseFolded(c)), 4, 16, QLatin1Char('0'))
                        .arg(static_cast<uint>(QChar::toCaseFolded(c)), 4, 16, QLatin1Char('0'))));
        }
    }
};

QTEST_APPLESS_MAIN(TestCaseFolding)
#include "test_case_folding.moc"
