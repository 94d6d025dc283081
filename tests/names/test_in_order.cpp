// Putting a list into a computed order in place: every order of a small list gives what a
// copy in that order gives.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include <QTest>

#include "names/in_order.h"

using namespace varnholt;

// Runs putInOrder on a fresh copy of the same names for each permutation of their indices, and
// compares it with a list built by copying.
class TestInOrder : public QObject {
    Q_OBJECT

private slots:
    void everyOrderOfFiveNamesGivesTheCopyInThatOrder()
    {
        const std::vector<std::string> names{"a", "bb", "a long name past the short-string size",
                                             "d", ""};
        std::vector<std::size_t> order(names.size());
        // next_permutation visits every order only when it starts from the ascending one.
        std::iota(order.begin(), order.end(), std::size_t{0});
        int orders = 0;
        do {
            std::vector<std::string> expected;
            // Place i receives names[order[i]]; the inverse reading would differ for orders such
            // as 1, 2, 0, 3, 4.
            for (const std::size_t index : order)
                expected.push_back(names[index]);
            std::vector<std::string> arranged = names;
            putInOrder(arranged, order);
            QCOMPARE(arranged, expected);
            ++orders;
        } while (std::next_permutation(order.begin(), order.end()));
        // Five indices have 5! = 120 orders, so none was skipped.
        QCOMPARE(orders, 120);
    }

    void anEmptyListStaysEmpty()
    {
        std::vector<int> none;
        putInOrder(none, {});
        QVERIFY(none.empty());
    }
};

QTEST_APPLESS_MAIN(TestInOrder)
#include "test_in_order.moc"
