// The order of the file lists decides the numbering order of a run, so it must be the
// same everywhere: total, case-insensitive, numbers by value, ties settled for good.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <QTest>

#include "names/natural_order.h"

using namespace varnholt;

Q_DECLARE_METATYPE(std::string)

class TestNaturalOrder : public QObject {
    Q_OBJECT
private slots:
    void comesFirst_data();
    void comesFirst();
    void equalNamesAreNotLess();
    void leadingZerosAndCaseHaveOneFixedOrder();
    void sortAgreesWithPairwiseOrderAndIsTotal();
    void sortKeepsEveryName();
};

void TestNaturalOrder::comesFirst_data()
{
    QTest::addColumn<std::string>("first");
    QTest::addColumn<std::string>("second");

    QTest::newRow("numbers by value") << std::string("file2.txt") << std::string("file10.txt");
    QTest::newRow("numbers by value, case differs")
        << std::string("File2.txt") << std::string("file10.txt");
    QTest::newRow("letters without regard to case") << std::string("a.txt") << std::string("B.txt");
    QTest::newRow("upper case folds to lower, so after '_'")
        << std::string("_x") << std::string("A");
    QTest::newRow("numbers longer than 64 bits")
        << std::string("x99999999999999999999999") << std::string("x100000000000000000000000");
    QTest::newRow("zero before one, whatever the zeros")
        << std::string("x000") << std::string("x1");
    QTest::newRow("fewer leading zeros first") << std::string("1.txt") << std::string("01.txt");
    QTest::newRow("fewer leading zeros first, zero itself")
        << std::string("x0") << std::string("x00");
    QTest::newRow("letters decide before leading zeros")
        << std::string("img012a") << std::string("img12b");
    QTest::newRow("leading zeros before raw bytes")
        << std::string("a1.TXT") << std::string("a01.txt");
    QTest::newRow("first run with other leading zeros decides")
        << std::string("a1b01") << std::string("a01b1");
    QTest::newRow("same but case: raw bytes, upper first")
        << std::string("A.txt") << std::string("a.txt");
    QTest::newRow("prefix first") << std::string("a") << std::string("a.txt");
    QTest::newRow("dot before digits") << std::string("a.txt") << std::string("a1.txt");
    QTest::newRow("digits before letters") << std::string("9") << std::string("a");
    QTest::newRow("later number decides") << std::string("v1.2") << std::string("v1.10");
    QTest::newRow("ascii before other utf-8") << std::string("z") << std::string("\xc3\xa9");
    QTest::newRow("non-ascii letters without regard to case")
        << std::string("\xc3\xa9lan") << std::string("\xc3\x96lfass");
    QTest::newRow("same non-ascii letter but case: raw bytes, upper first")
        << std::string("\xc3\x89") << std::string("\xc3\xa9");
    QTest::newRow("invalid utf-8 compared raw") << std::string("\xc3\xa9") << std::string("\xff");
    // Literals split where a letter follows a hex escape.
    QTest::newRow("letters fold in a name that is not valid utf-8")
        << std::string("\xc3\xa9") + "a\xff" << std::string("\xc3\x89") + "b\xff";
    QTest::newRow("numbers by value after a stray byte")
        << std::string("\xff") + "2" << std::string("\xff") + "10";
}

void TestNaturalOrder::comesFirst()
{
    QFETCH(std::string, first);
    QFETCH(std::string, second);
    QVERIFY(naturalLess(first, second));
    QVERIFY(!naturalLess(second, first));

    std::vector<std::string> names{second, first};
    sortNaturally(names);
    QCOMPARE(names, (std::vector<std::string>{first, second}));
}

void TestNaturalOrder::equalNamesAreNotLess()
{
    for (const std::string name : {"", "a", "01", "A1b002"})
        QVERIFY(!naturalLess(name, name));
}

void TestNaturalOrder::leadingZerosAndCaseHaveOneFixedOrder()
{
    const std::vector<std::string> expected{"1.txt", "01.txt", "001.txt", "A.txt", "a.txt"};
    std::vector<std::string> permutation = expected;
    std::sort(permutation.begin(), permutation.end());
    do {
        std::vector<std::string> names = permutation;
        sortNaturally(names);
        QCOMPARE(names, expected);
    } while (std::next_permutation(permutation.begin(), permutation.end()));
}

void TestNaturalOrder::sortAgreesWithPairwiseOrderAndIsTotal()
{
    // With bytes outside valid UTF-8: a latin-1 letter, a cut sequence, 0xFF.
    const std::vector<std::string> pieces{"a",    "A",    "b",    "0",       "00", "1",
                                          "01",   "9",    "10",   ".",       "_",  "\xc3\xa9",
                                          "\xff", "\xe9", "\xc3", "\xc3\x89"};
    std::set<std::string> unique;
    for (const auto& x : pieces) {
        unique.insert(x);
        for (const auto& y : pieces) {
            unique.insert(x + y);
            unique.insert(x + y + "a");
        }
    }
    std::vector<std::string> names(unique.rbegin(), unique.rend());
    sortNaturally(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            if (!naturalLess(names[i], names[j]) || naturalLess(names[j], names[i]))
                QFAIL(qPrintable(
                    QStringLiteral("out of order: \"%1\" and \"%2\"")
                        .arg(QString::fromStdString(names[i]), QString::fromStdString(names[j]))));
        }
    }
}

void TestNaturalOrder::sortKeepsEveryName()
{
    std::vector<std::string> names{"b10", "b9", "", "B9", "b09", "b10", "a"};
    std::vector<std::string> sorted = names;
    sortNaturally(sorted);
    QCOMPARE(sorted, (std::vector<std::string>{"", "a", "B9", "b9", "b09", "b10", "b10"}));
}

QTEST_APPLESS_MAIN(TestNaturalOrder)
#include "test_natural_order.moc"
