// The sort of a long list on several threads: whatever the number of parts and however the
// list splits, the merged result must be the one a plain sort gives, every item once.
#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include <QTest>

#include "names/sort_in_parts.h"
#include "support/test_seed.h"

using namespace varnholt;

namespace {

struct Item {
    std::uint32_t key;
    std::uint32_t id; // which item it is, so that a lost or doubled item shows
    // Equality takes in the id as well as the key, so two items with the same key still differ and
    // a swap of equal keys shows.
    bool operator==(const Item&) const = default;
};

// Ignores the id, so items with equal keys are ties and only a stable sort fixes their order.
bool keyLess(const Item& a, const Item& b)
{
    return a.key < b.key;
}

// Ids run from 0 in list order, while keys are drawn below `keys`, so a small `keys` forces many
// ties. `keys` must not be 0, as it is the divisor of a remainder.
std::vector<Item> shuffledItems(std::size_t count, std::uint32_t keys)
{
    std::mt19937 random(static_cast<std::uint32_t>(test::testSeed(count)));
    std::vector<Item> items;
    for (std::size_t i = 0; i < count; ++i)
        items.push_back(
            {static_cast<std::uint32_t>(random() % keys), static_cast<std::uint32_t>(i)});
    return items;
}

} // namespace

class TestSortInParts : public QObject {
    Q_OBJECT

private slots:
    void boundsSplitEvenlyAndCoverAll()
    {
        QCOMPARE(partBounds(10, 3), (std::vector<std::size_t>{0, 3, 6, 10}));
        // With more parts than items some parts are empty: here the first (0 to 0) and the third
        // (1 to 1).
        QCOMPARE(partBounds(2, 4), (std::vector<std::size_t>{0, 0, 1, 1, 2}));
        QCOMPARE(partBounds(0, 1), (std::vector<std::size_t>{0, 0}));
    }

    void mergedPartsAreOneSortedList_data()
    {
        QTest::addColumn<std::size_t>("count");
        QTest::addColumn<std::size_t>("parts");
        QTest::addColumn<std::uint32_t>("keys");
        QTest::newRow("two parts") << std::size_t{1000} << std::size_t{2} << 1000000U;
        QTest::newRow("three parts: one merged in the next round")
            << std::size_t{999} << std::size_t{3} << 1000000U;
        // Keys run from 0 to 4 only, so about 800 items share each one and ties cross the part
        // borders.
        QTest::newRow("four parts, many equal keys") << std::size_t{4001} << std::size_t{4} << 5U;
        QTest::newRow("five parts") << std::size_t{12345} << std::size_t{5} << 1000U;
        QTest::newRow("more parts than items") << std::size_t{3} << std::size_t{4} << 10U;
        QTest::newRow("empty") << std::size_t{0} << std::size_t{2} << 10U;
    }

    void mergedPartsAreOneSortedList()
    {
        QFETCH(std::size_t, count);
        QFETCH(std::size_t, parts);
        QFETCH(std::uint32_t, keys);
        std::vector<Item> items = shuffledItems(count, keys);
        // Copied before the sort, which may reorder `items` in place.
        std::vector<Item> expected = items;
        std::stable_sort(expected.begin(), expected.end(), keyLess);
        std::vector<Item> spare(count);

        // Within a part, equal keys keep their order, so the whole must equal a stable sort.
        const std::span<Item> sorted = sortInParts(
            std::span<Item>(items), std::span<Item>(spare), parts,
            [&](std::size_t, std::span<Item> part, std::span<Item>) {
                // A plain std::sort could swap equal keys here, and the comparison with the ids
                // would then fail.
                std::stable_sort(part.begin(), part.end(), keyLess);
            },
            keyLess);
        QCOMPARE(sorted.size(), count);
        QCOMPARE(std::vector<Item>(sorted.begin(), sorted.end()), expected);
    }

    void eachPartIsSortedOnceInItsOwnStretch()
    {
        std::vector<Item> items = shuffledItems(100, 1000);
        std::vector<Item> spare(items.size());
        // Written by the threads, one element each, and checked once they are done.
        std::vector<int> calls(4);
        // Offsets from the start of each buffer, in items.
        std::vector<std::ptrdiff_t> starts(4), spareStarts(4);
        std::vector<std::size_t> sizes(4), spareSizes(4);
        sortInParts(
            std::span<Item>(items), std::span<Item>(spare), 4,
            [&](std::size_t part, std::span<Item> stretch, std::span<Item> spareStretch) {
                ++calls[part];
                starts[part] = stretch.data() - items.data();
                spareStarts[part] = spareStretch.data() - spare.data();
                sizes[part] = stretch.size();
                spareSizes[part] = spareStretch.size();
                // An unstable sort is enough, as this test looks at the stretches and not at the
                // resulting order.
                std::sort(stretch.begin(), stretch.end(), keyLess);
            },
            keyLess);
        QCOMPARE(calls, (std::vector<int>{1, 1, 1, 1}));
        // 100 items in four parts give 25 each, so part 2 starts at 50.
        QCOMPARE(starts, (std::vector<std::ptrdiff_t>{0, 25, 50, 75}));
        // Each part's spare stretch lies at the same offset as its items, so no two threads share
        // working space.
        QCOMPARE(spareStarts, starts);
        QCOMPARE(sizes, (std::vector<std::size_t>{25, 25, 25, 25}));
        QCOMPARE(spareSizes, sizes);
    }
};

QTEST_APPLESS_MAIN(TestSortInParts)
#include "test_sort_in_parts.moc"
