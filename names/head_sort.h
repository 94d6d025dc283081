// Sorting a long list of items that each carry a sort head (see sort_head.h): by head with a
// radix sort, then by full comparison only where heads are equal.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace varnholt {

// Lists shorter than this go to std::sort: the radix passes cost a fixed count table each.
inline constexpr std::size_t kShortestHeadSortedList = 256;

// Sorts `items` by `less`, which must order by `Item::head` first and look further only
// between equal heads. A large directory's names mostly differ within their first eight
// bytes, so a few passes over the list replace most of the n log n comparisons. `spare`
// is as long as `items`: the passes move the items back and forth between the two.
template <typename Item, typename Less>
void sortByHead(std::span<Item> items, std::span<Item> spare, Less less)
{
    const std::size_t count = items.size();
    if (count < kShortestHeadSortedList) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    constexpr int kBytes = sizeof(std::uint64_t);
    std::array<std::array<std::size_t, 256>, kBytes> counts{};
    for (const Item& item : items) {
        for (int byte = 0; byte < kBytes; ++byte)
            ++counts[byte][(item.head >> (8 * byte)) & 0xFF];
    }
    // Least significant byte first; each pass keeps the order of the one before among equal
    // bytes. A byte that all heads share moves nothing and is passed over.
    Item* from = items.data();
    Item* to = spare.data();
    for (int byte = 0; byte < kBytes; ++byte) {
        auto& places = counts[byte];
        if (std::find(places.begin(), places.end(), count) != places.end())
            continue;
        std::size_t next = 0;
        for (std::size_t& place : places)
            next += std::exchange(place, next);
        for (const Item* item = from; item != from + count; ++item)
            to[places[(item->head >> (8 * byte)) & 0xFF]++] = *item;
        std::swap(from, to);
    }
    if (from != items.data())
        std::copy(from, from + count, items.data());
    for (auto run = items.begin(); run != items.end();) {
        const auto end = std::find_if(run + 1, items.end(),
                                      [&](const Item& item) { return item.head != run->head; });
        if (end - run > 1)
            std::sort(run, end, less);
        run = end;
    }
}

template <typename Item, typename Less> void sortByHead(std::vector<Item>& items, Less less)
{
    std::vector<Item> spare(items.size() < kShortestHeadSortedList ? 0 : items.size());
    sortByHead(std::span<Item>(items), std::span<Item>(spare), less);
}

} // namespace varnholt
