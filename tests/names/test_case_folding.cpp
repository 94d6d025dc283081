// Names compare without regard to case through the program's own table, so that the
// command-line driver needs no Qt. It must fold exactly as the window's Qt does.
#include <QChar>
#include <QTest>

#include "names/case_folding.h"

using namespace varnholt;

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
        QTest::newRow("Greek final sigma") << 0x3C2U << 0x3C3U;
        QTest::newRow("Kelvin sign to ASCII k") << 0x212AU << uint{'k'};
        QTest::newRow("sharp s has no simple fold") << 0xDFU << 0xDFU;
        QTest::newRow("Deseret capital, beyond the BMP") << 0x10400U << 0x10428U;
        QTest::newRow("CJK stays") << 0x4E2DU << 0x4E2DU;
        QTest::newRow("no code point: kept") << 0x110000U << 0x110000U;
        QTest::newRow("largest value: kept") << 0xFFFFFFFFU << 0xFFFFFFFFU;
    }

    void foldsKnownLetters()
    {
        QFETCH(uint, letter);
        QFETCH(uint, folded);
        QCOMPARE(static_cast<uint>(caseFolded(letter)), folded);
    }

    void foldsEveryCodePointAsQtDoes()
    {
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
