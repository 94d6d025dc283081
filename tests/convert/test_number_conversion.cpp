// How field texts become numbers.
#include <cmath>
#include <string>

#include <QTest>

#include "convert/file_services.h"
#include "convert/number_conversion.h"

using namespace varnholt;

namespace {

// The value as text, or the failure's description.
QString convertText(const std::string& text)
{
    // A FileError is turned into its text, so numbers and failures fit one expected column; an
    // exception of another type would escape and fail the test.
    try {
        // Seventeen significant digits tell any two doubles apart, so a result wrong in its last
        // bit shows. The price: a row for 0.1 would have to expect 0.10000000000000001, while 2.5
        // and 0.5 are exact in binary and print short.
        return QString::number(textToNumber(text), 'g', 17);
    } catch (const FileError& error) {
        return QString::fromStdString(error.fullText());
    }
}

// The conversion is a parameter, so toInt16 and toInt32 go through the same code and their
// failures read alike.
template <typename Convert> QString roundedText(Convert convert, double value)
{
    try {
        return QString::number(convert(value));
    } catch (const FileError& error) {
        return QString::fromStdString(error.fullText());
    }
}

} // namespace

// Qt Test calls the slot ending in _data first to fill a table, then the slot of the same name
// once per row, where QFETCH reads the columns by name. The first pair covers the way from text to
// double, the second the way from double to a 16-bit or 32-bit integer.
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
        // The exponent may be negative and its letter a capital: 25 times 10 to the power -1 is
        // 2.5.
        row("exponent with sign", "25E-1", "2.5");
        // This value needs 31 bits, more than a float keeps; going through float would give
        // 2147483648.
        row("ten digits exactly", "2147483647", "2147483647");
        // 1e-400 is below the smallest double and becomes 0, while a value too large is a failure.
        // The C library's strtod can report both as out of range, so the two must be told apart.
        row("tiny magnitude is zero", "1e-400", "0");
        row("empty", "", "Type mismatch");
        row("blanks only", "   ", "Type mismatch");
        row("sign only", "-", "Type mismatch");
        row("point only", ".", "Type mismatch");
        // The whole text has to be used up. A parser that stops at the first character it cannot
        // use would take "1" here and leave the "e".
        row("exponent without digits", "1e", "Type mismatch");
        row("exponent sign without digits", "1e+", "Type mismatch");
        row("letters", "abc", "Type mismatch");
        row("trailing letter", "12a", "Type mismatch");
        row("blank inside", "1 2", "Type mismatch");
        row("two signs", "+-1", "Type mismatch");
        row("comma as decimal point", "2,5", "Type mismatch");
        // strtod reads hexadecimal, "inf" and "nan" as numbers, so these rows fail if the
        // conversion hands the text to it unchecked.
        row("hexadecimal", "0x10", "Type mismatch");
        row("infinity word", "inf", "Type mismatch");
        row("nan word", "nan", "Type mismatch");
        row("full-width digit", "\xef\xbc\x91", "Type mismatch");
        // The largest double is about 1.8e308. The text is well formed, hence Overflow and not
        // Type mismatch.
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
        // One value is tried against both widths, so a row shows where the 16-bit type ends and
        // the 32-bit type still goes on.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("as16");
        QTest::addColumn<QString>("as32");
        // 2.5 lies midway between 2 and 3 and goes to the even 2; 3.5 goes to 4. Rounding halves
        // up would give 3 in this row, and cutting off the fraction would give 3 in the next.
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
        // The range applies to the rounded value: 32767.4 is above the 16-bit top but rounds to
        // 32767, which fits.
        QTest::newRow("16-bit top rounded down") << 32767.4 << "32767"
                                                 << "32767";
        // The tie between 32767 and 32768 goes to the even 32768, one too many for 16 bits.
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
        // A tie between 2147483646 and 2147483647; the even one is the lower, so the result stays
        // inside 32 bits.
        QTest::newRow("half above 32-bit top") << 2147483646.5 << "Overflow"
                                               << "2147483646";
        // Each ordered comparison with NaN is false, so a test for "below the bottom or above the
        // top" would let it through to the cast.
        QTest::newRow("not a number") << std::nan("") << "Overflow"
                                      << "Overflow";
    }
    void roundingGoesHalfToEvenAndFailsOutsideTheType()
    {
        QFETCH(double, value);
        QFETCH(QString, as16);
        QFETCH(QString, as32);
        // A failed QCOMPARE leaves the slot, so the 32-bit result of a row is looked at after the
        // 16-bit one has matched.
        QCOMPARE(roundedText(toInt16, value), as16);
        QCOMPARE(roundedText(toInt32, value), as32);
    }
};

QTEST_APPLESS_MAIN(TestNumberConversion)
#include "test_number_conversion.moc"
