// The order of the file lists decides the numbering order of a run, so it must be the
// same everywhere: total, case-insensitive, numbers by value, ties settled for good.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <QTest>

#include "names/natural_order.h"

using namespace varnholt;

// Checks naturalLess on chosen pairs, then holds both forms of sortNaturally, for a vector of
// strings and for a NameList, to the order that it defines. Small sets are tried in every starting
// order or compared pair by pair, which shows that the order is total. Long generated lists then
// go through the NameList sort and are compared with a plain stable sort by naturalLess. The
// declarations let strings and vectors of them be used as table columns.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// Appends to its own copy of the left list, so several families can be chained in one expression.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

class TestNaturalOrder : public QObject {
    Q_OBJECT
private slots:
    void comesFirst_data();
    void comesFirst();
    void equalNamesAreNotLess();
    void leadingZerosAndCaseHaveOneFixedOrder();
    void sortAgreesWithPairwiseOrderAndIsTotal();
    void sortKeepsEveryName();
    void nameListSortsAsPairwiseOrder_data();
    void nameListSortsAsPairwiseOrder();
};

void TestNaturalOrder::comesFirst_data()
{
    QTest::addColumn<std::string>("first");
    QTest::addColumn<std::string>("second");

    QTest::newRow("numbers by value") << std::string("file2.txt") << std::string("file10.txt");
    QTest::newRow("numbers by value, case differs")
        << std::string("File2.txt") << std::string("file10.txt");
    QTest::newRow("letters without regard to case") << std::string("a.txt") << std::string("B.txt");
    // Raw, 'A' is 0x41 and comes before '_' at 0x5F. Folded to 'a', 0x61, it comes after.
    QTest::newRow("upper case folds to lower, so after '_'")
        << std::string("_x") << std::string("A");
    // Neither number fits a 64-bit integer, so the value cannot come from a conversion. Without
    // leading zeros, the run with fewer digits is the smaller.
    QTest::newRow("numbers longer than 64 bits")
        << std::string("x99999999999999999999999") << std::string("x100000000000000000000000");
    QTest::newRow("zero before one, whatever the zeros")
        << std::string("x000") << std::string("x1");
    QTest::newRow("fewer leading zeros first") << std::string("1.txt") << std::string("01.txt");
    QTest::newRow("fewer leading zeros first, zero itself")
        << std::string("x0") << std::string("x00");
    // 012 and 12 are equal by value, so the comparison goes on to 'a' against 'b'. The extra zero
    // would count only if everything else were equal.
    QTest::newRow("letters decide before leading zeros")
        << std::string("img012a") << std::string("img12b");
    // Raw bytes alone would put "a01.txt" first, because '0' is less than '1'. The count of zeros
    // is asked before them.
    QTest::newRow("leading zeros before raw bytes")
        << std::string("a1.TXT") << std::string("a01.txt");
    // Both names read as a, 1, b, 1. The first run has no leading zero on the left and one on the
    // right, and the later run, which says the opposite, is not consulted.
    QTest::newRow("first run with other leading zeros decides")
        << std::string("a1b01") << std::string("a01b1");
    QTest::newRow("same but case: raw bytes, upper first")
        << std::string("A.txt") << std::string("a.txt");
    QTest::newRow("prefix first") << std::string("a") << std::string("a.txt");
    QTest::newRow("dot before digits") << std::string("a.txt") << std::string("a1.txt");
    QTest::newRow("digits before letters") << std::string("9") << std::string("a");
    QTest::newRow("later number decides") << std::string("v1.2") << std::string("v1.10");
    QTest::newRow("ascii before other utf-8") << std::string("z") << std::string("\xc3\xa9");
    // The capital is C3 96 and would come before C3 A9 as raw bytes. It folds to C3 B6, which
    // comes after.
    QTest::newRow("non-ascii letters without regard to case")
        << std::string("\xc3\xa9lan") << std::string("\xc3\x96lfass");
    QTest::newRow("same non-ascii letter but case: raw bytes, upper first")
        << std::string("\xc3\x89") << std::string("\xc3\xa9");
    QTest::newRow("invalid utf-8 compared raw") << std::string("\xc3\xa9") << std::string("\xff");
    // Literals split where a letter follows a hex escape.
    QTest::newRow("letters fold in a name that is not valid utf-8")
        << std::string("\xc3\xa9") + "a\xff" << std::string("\xc3\x89") + "b\xff";
    // A stray byte must not turn the rest of the name into plain bytes: 2 still comes before 10.
    QTest::newRow("numbers by value after a stray byte")
        << std::string("\xff") + "2" << std::string("\xff") + "10";
}

void TestNaturalOrder::comesFirst()
{
    QFETCH(std::string, first);
    QFETCH(std::string, second);
    // Asked both ways, because a comparison that answers true in both directions is no order and
    // would break a sort.
    QVERIFY(naturalLess(first, second));
    QVERIFY(!naturalLess(second, first));

    std::vector<std::string> names{second, first};
    sortNaturally(names);
    QCOMPARE(names, (std::vector<std::string>{first, second}));

    // Both lists start in the wrong order, so a sort that does nothing fails here.
    NameList list;
    list.push_back(second);
    list.push_back(first);
    sortNaturally(list);
    QCOMPARE(list.toStrings(), (std::vector<std::string>{first, second}));
}

void TestNaturalOrder::equalNamesAreNotLess()
{
    // A name that came before itself would break the strict ordering that the standard sorts
    // require.
    for (const std::string name : {"", "a", "01", "A1b002"})
        QVERIFY(!naturalLess(name, name));
}

void TestNaturalOrder::leadingZerosAndCaseHaveOneFixedOrder()
{
    const std::vector<std::string> expected{"1.txt", "01.txt", "001.txt", "A.txt", "a.txt"};
    std::vector<std::string> permutation = expected;
    // The permutations must start from the smallest arrangement by bytes for the loop to reach all
    // 120 of them.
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
    // Different pieces can join to the same name, as "0" with "0" gives "00". The set removes such
    // doubles, which would fail the strict check below.
    std::set<std::string> unique;
    for (const auto& x : pieces) {
        unique.insert(x);
        for (const auto& y : pieces) {
            unique.insert(x + y);
            unique.insert(x + y + "a");
        }
    }
    // Starts in descending byte order, far from the expected result.
    std::vector<std::string> names(unique.rbegin(), unique.rend());
    sortNaturally(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Every later name is checked, not just the next one. Neighbours alone could look right
        // while the comparison was not transitive.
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
    // "B9" and "b9" differ only in case and go by raw bytes, with the capital first. "b09" follows
    // both because leading zeros are asked before raw bytes. The two "b10" must both survive.
    QCOMPARE(sorted, (std::vector<std::string>{"", "a", "B9", "b9", "b09", "b10", "b10"}));
}

// Long lists take the radix passes over the first sixteen bytes of the keys; these
// families share them in ways that leave the decision to later bytes.
void TestNaturalOrder::nameListSortsAsPairwiseOrder_data()
{
    QTest::addColumn<std::vector<std::string>>("names");

    const auto family = [](const char* format, int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            char name[64];
            // 7919 is prime and divides none of the counts used, so i * 7919 % count takes each
            // number below count once, in scattered order: for 3000 it begins 0, 1919, 838. The
            // largest product, 59999 * 7919, is about 475 million and fits an int.
            std::snprintf(name, sizeof name, format, (i * 7919) % count);
            names.emplace_back(name);
        }
        return names;
    };
    QTest::newRow("camera numbers") << family("IMG_%07d.jpg", 3000);
    // So many that they are keyed and sorted in parts, on several threads.
    QTest::newRow("a large folder")
        << family("IMG_%07d.jpg", 60000) + family("holiday-photos-2024-%d.png", 60000);
    // Each number occurs in both spellings, equal but for case, so raw bytes must put the "IMG"
    // name before its "img" twin.
    QTest::newRow("camera numbers, case differs")
        << family("img_%07d.JPG", 600) + family("IMG_%07d.jpg", 600);
    // The shared prefix is 20 bytes long, so the first sixteen bytes of the names are all alike.
    QTest::newRow("long common prefix") << family("holiday-photos-2024-%d.png", 2000);
    QTest::newRow("digits past the sixteenth byte") << family("abcdefghijklmnop%d", 1000);
    // The same value occurs as "x5", "x05" and "x005". The three must end up side by side, the one
    // with the fewest zeros first.
    QTest::newRow("leading zeros of every length")
        << family("x%d", 300) + family("x0%d", 300) + family("x00%d", 300);
    // "abcdefg" and one digit make exactly eight bytes, as does "abcdefgh", while other names end
    // before or after that limit. The format without a number ignores its argument and gives a
    // single name.
    QTest::newRow("keys with zero bytes and ends at eight bytes")
        << family("a%d", 400) + family("abcdefg%d", 400) + family("abcdefgh", 1) +
               family("abcdefg0%d", 400);
}

void TestNaturalOrder::nameListSortsAsPairwiseOrder()
{
    QFETCH(std::vector<std::string>, names);
    std::vector<std::string> expected = names;
    // The reference uses naturalLess alone, so it shares neither keys nor radix passes with the
    // sort under test.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
    NameList list;
    for (const std::string& name : names)
        list.push_back(name);
    sortNaturally(list);
    QCOMPARE(list.toStrings(), expected);
}

QTEST_APPLESS_MAIN(TestNaturalOrder)
#include "test_natural_order.moc"
