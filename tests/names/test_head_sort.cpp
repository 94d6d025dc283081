// The sort of the large lists: by head in radix passes, then by comparison among equal heads.
// Whatever the heads look like, the result must be the one a plain comparison sort gives.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

#include <QTest>

#include "names/head_sort.h"
#include "support/test_seed.h"

using namespace varnholt;

namespace {

// Builds lists of items whose heads follow a chosen pattern, sorts each with sortByHead, and
// compares the result with std::sort under the same comparison. The maker function supplies the
// head, while the tail is drawn from a few values and the id is the item's index. Each row of the
// table stresses another spread of the head's bytes, and a last test covers lists of no item and
// of one.
struct Item {
    std::uint64_t head;
    std::uint32_t tail; // what decides between equal heads
    std::uint32_t id;   // which item it is, so that a lost or doubled item shows
};

// The id comes last and is unique within a list, so no two items tie. There is then exactly one
// right result, and it does not matter whether either sort is stable.
bool less(const Item& a, const Item& b)
{
    return std::tie(a.head, a.tail, a.id) < std::tie(b.head, b.tail, b.id);
}

bool operator==(const Item& a, const Item& b)
{
    return a.head == b.head && a.tail == b.tail && a.id == b.id;
}

using HeadMaker = std::function<std::uint64_t(std::size_t index, std::mt19937_64& random)>;

std::vector<Item> itemsWithHeads(std::size_t count, const HeadMaker& headOf)
{
    std::mt19937_64 random(test::testSeed(count));
    std::vector<Item> items;
    // Braces evaluate from left to right, so the head is drawn before the tail and the same seed
    // gives the same list. With only seven tails, equal heads often have equal tails too, and then
    // the id decides.
    for (std::size_t i = 0; i < count; ++i)
        items.push_back({headOf(i, random), static_cast<std::uint32_t>(random() % 7),
                         static_cast<std::uint32_t>(i)});
    return items;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Item>)

class TestHeadSort : public QObject {
    Q_OBJECT

private slots:
    void sortsAsComparisonDoes_data()
    {
        QTest::addColumn<std::vector<Item>>("items");
        // Well past the limit, and the added 3 keeps the length from being a multiple of it.
        const std::size_t large = 5 * kShortestHeadSortedList + 3;
        const auto anyHead = [](std::size_t, std::mt19937_64& random) { return random(); };
        QTest::newRow("short list") << itemsWithHeads(kShortestHeadSortedList - 1, anyHead);
        QTest::newRow("heads all differ") << itemsWithHeads(large, anyHead);
        // The heads are 0 to 4 shifted by 40 bits, so only one of their eight bytes varies.
        QTest::newRow("few heads, the rest decides") << itemsWithHeads(
            large, [](std::size_t, std::mt19937_64& random) { return (random() % 5) << 40; });
        QTest::newRow("one head for all") << itemsWithHeads(
            large, [](std::size_t, std::mt19937_64&) { return std::uint64_t{0x6631303030303030}; });
        QTest::newRow("heads differ in their last bytes only")
            << itemsWithHeads(large, [](std::size_t, std::mt19937_64& random) {
                   return 0x696D675F00000000 | (random() & 0xFFFF);
               });
        // Heads are 0 to 2 or the three largest values. A comparison that took them as signed
        // would put the large ones first.
        QTest::newRow("every byte's extremes")
            << itemsWithHeads(large, [](std::size_t, std::mt19937_64& random) {
                   return random() % 2 ? ~std::uint64_t{0} - (random() % 3) : random() % 3;
               });
        // Heads rise by 256, so their lowest byte is zero throughout.
        QTest::newRow("sorted already") << itemsWithHeads(
            large, [](std::size_t index, std::mt19937_64&) { return std::uint64_t{index} << 8; });
        QTest::newRow("in reverse")
            << itemsWithHeads(large, [&](std::size_t index, std::mt19937_64&) {
                   return std::uint64_t{large - index};
               });
    }

    void sortsAsComparisonDoes()
    {
        QFETCH(std::vector<Item>, items);
        std::vector<Item> expected = items;
        std::sort(expected.begin(), expected.end(), less);
        sortByHead(items, less);
        QVERIFY(items == expected);
    }

    void emptyAndSingleListsStay()
    {
        std::vector<Item> none;
        sortByHead(none, less);
        QVERIFY(none.empty());
        std::vector<Item> one{{7, 1, 0}};
        sortByHead(one, less);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // argument.
        QVERIFY((one == std::vector<Item>{{7, 1, 0}}));
    }
};

QTEST_APPLESS_MAIN(TestHeadSort)
#include "test_head_sort.moc"
