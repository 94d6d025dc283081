// How field texts become numbers, and how names are split into characters.
#include <cmath>
#include <string>
#include <vector>

#include <QTest>

#include "convert/code_points.h"
#include "convert/file_services.h"
#include "convert/number_conversion.h"

using namespace varnholt;

namespace {

// The value as text, or the failure's description.
QString convertText(const std::string& text)
{
    try {
        return QString::number(textToNumber(text), 'g', 17);
    } catch (const FileError& error) {
        return QString::fromStdString(error.fullText());
    }
}

template <typename Convert> QString roundedText(Convert convert, double value)
{
    try {
        return QString::number(convert(value));
    } catch (const FileError& error) {
        return QString::fromStdString(error.fullText());
    }
}

QString joinedWithBars(const std::vector<std::string_view>& parts)
{
    QStringList list;
    for (const auto part : parts)
        list << QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
    return list.join(QLatin1Char('|'));
}

} // namespace

class TestNumberConversion : public QObject {
    Q_OBJECT

private slots:
    void textToNumberAcceptsOnlyPlainDecimalNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* text, const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(expected);
        };
        row("digits", "42", "42");
        row("leading zeros", "05", "5");
        row("surrounding blanks", "  7  ", "7");
        row("tabs as blanks", "\t3\t", "3");
        row("plus sign", "+12", "12");
        row("minus sign", "-12", "-12");
        row("fraction", "2.5", "2.5");
        row("fraction without integer part", ".5", "0.5");
        row("point without fraction digits", "3.", "3");
        row("exponent", "1e3", "1000");
        row("exponent with sign", "25E-1", "2.5");
        row("ten digits exactly", "2147483647", "2147483647");
        row("tiny magnitude is zero", "1e-400", "0");
        row("empty", "", "Type mismatch");
        row("blanks only", "   ", "Type mismatch");
        row("sign only", "-", "Type mismatch");
        row("point only", ".", "Type mismatch");
        row("exponent without digits", "1e", "Type mismatch");
        row("exponent sign without digits", "1e+", "Type mismatch");
        row("letters", "abc", "Type mismatch");
        row("trailing letter", "12a", "Type mismatch");
        row("blank inside", "1 2", "Type mismatch");
        row("two signs", "+-1", "Type mismatch");
        row("comma as decimal point", "2,5", "Type mismatch");
        row("hexadecimal", "0x10", "Type mismatch");
        row("infinity word", "inf", "Type mismatch");
        row("nan word", "nan", "Type mismatch");
        row("full-width digit", "\xef\xbc\x91", "Type mismatch");
        row("huge magnitude", "1e400", "Overflow");
        row("huge negative magnitude", "-9e999", "Overflow");
    }
    void textToNumberAcceptsOnlyPlainDecimalNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(convertText(text.toStdString()), expected);
    }

    void roundingGoesHalfToEvenAndFailsOutsideTheType_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("as16");
        QTest::addColumn<QString>("as32");
        QTest::newRow("2.5 to even below") << 2.5 << "2"
                                           << "2";
        QTest::newRow("3.5 to even above") << 3.5 << "4"
                                           << "4";
        QTest::newRow("-2.5") << -2.5 << "-2"
                              << "-2";
        QTest::newRow("-3.5") << -3.5 << "-4"
                              << "-4";
        QTest::newRow("0.5") << 0.5 << "0"
                             << "0";
        QTest::newRow("1.4999") << 1.4999 << "1"
                                << "1";
        QTest::newRow("1.5001") << 1.5001 << "2"
                                << "2";
        QTest::newRow("16-bit top") << 32767.0 << "32767"
                                    << "32767";
        QTest::newRow("16-bit top rounded down") << 32767.4 << "32767"
                                                 << "32767";
        QTest::newRow("16-bit top rounded up") << 32767.5 << "Overflow"
                                               << "32768";
        QTest::newRow("16-bit bottom") << -32768.0 << "-32768"
                                       << "-32768";
        QTest::newRow("below 16-bit") << -32769.0 << "Overflow"
                                      << "-32769";
        QTest::newRow("32-bit top") << 2147483647.0 << "Overflow"
                                    << "2147483647";
        QTest::newRow("above 32-bit") << 2147483648.0 << "Overflow"
                                      << "Overflow";
        QTest::newRow("32-bit bottom") << -2147483648.0 << "Overflow"
                                       << "-2147483648";
        QTest::newRow("half above 32-bit top") << 2147483646.5 << "Overflow"
                                               << "2147483646";
        QTest::newRow("not a number") << std::nan("") << "Overflow"
                                      << "Overflow";
    }
    void roundingGoesHalfToEvenAndFailsOutsideTheType()
    {
        QFETCH(double, value);
        QFETCH(QString, as16);
        QFETCH(QString, as32);
        QCOMPARE(roundedText(toInt16, value), as16);
        QCOMPARE(roundedText(toInt32, value), as32);
    }

    void namesSplitIntoCodePoints_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("parts");
        QTest::addColumn<int>("dot");
        QTest::newRow("ascii") << QByteArray("ab.c") << "a|b|.|c" << 3;
        QTest::newRow("empty") << QByteArray("") << "" << 0;
        QTest::newRow("two-byte letters") << QByteArray("\xc3\xa4\xc3\xa4"
                                                        "b.txt")
                                          << QString::fromUtf8("ä|ä|b|.|t|x|t") << 4;
        QTest::newRow("three-byte letters") << QByteArray("\xe6\x97\xa5\xe6\x9c\xac.txt")
                                            << QString::fromUtf8("日|本|.|t|x|t") << 3;
        QTest::newRow("emoji of four bytes")
            << QByteArray("\xf0\x9f\x98\x80.png") << QString::fromUtf8("😀|.|p|n|g") << 2;
        QTest::newRow("no dot") << QByteArray("readme") << "r|e|a|d|m|e" << 0;
    }
    void namesSplitIntoCodePoints()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, parts);
        QFETCH(int, dot);
        const auto points = splitCodePoints(std::string_view(name.constData(), name.size()));
        QCOMPARE(joinedWithBars(points), parts);
        QCOMPARE(firstDotPosition(points), dot);
        QCOMPARE(QByteArray::fromStdString(joinCodePoints(points, 0)), name);
    }

    void invalidUtf8IsRefused_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("lone continuation byte") << QByteArray("a\x80.txt");
        QTest::newRow("cut two-byte sequence") << QByteArray("a\xc3");
        QTest::newRow("cut four-byte sequence") << QByteArray("\xf0\x9f\x98.txt");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf.txt");
        QTest::newRow("overlong three-byte") << QByteArray("\xe0\x80\xaf");
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80.txt");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80");
        QTest::newRow("latin-1 byte") << QByteArray("caf\xe9.txt");
        QTest::newRow("five-byte lead") << QByteArray("\xf8\x88\x80\x80\x80");
    }
    void invalidUtf8IsRefused()
    {
        QFETCH(QByteArray, name);
        const std::string text = name.toStdString();
        try {
            splitCodePoints(text);
            QFAIL("invalid UTF-8 was accepted");
        } catch (const FileError& error) {
            QCOMPARE(error.path().string(), text);
            QCOMPARE(error.description(),
                     std::error_code(EILSEQ, std::generic_category()).message());
        }
    }

    void joiningPartOfTheCodePointsKeepsWholeCharacters()
    {
        const std::string name = "\xc3\xa4\xc3\xb6x.txt"; // "äöx.txt"
        const auto points = splitCodePoints(name);
        QCOMPARE(joinCodePoints(points, 1), std::string("\xc3\xb6x.txt"));
        QCOMPARE(joinCodePoints(points, 0, 2), std::string("\xc3\xa4\xc3\xb6"));
        QCOMPARE(joinCodePoints(points, 9), std::string());
    }
};

QTEST_APPLESS_MAIN(TestNumberConversion)
#include "test_number_conversion.moc"
