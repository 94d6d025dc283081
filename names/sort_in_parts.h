// Sorting a long list on several threads: each thread sorts one part, then the sorted parts
// are merged pairwise, the merges of a round side by side.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <thread>
#include <vector>

namespace varnholt {

// The first index of each of `parts` nearly equal parts of `count` items, and `count`.
inline std::vector<std::size_t> partBounds(std::size_t count, std::size_t parts)
{
    std::vector<std::size_t> bounds;
    for (std::size_t part = 0; part <= parts; ++part)
        bounds.push_back(count * part / parts);
    return bounds;
}

// Runs sortPart(part, items, spare) for every part on a thread of its own, where items and
// spare are that part's stretch of `items` and `spare`; it must leave the part sorted in
// its stretch of `items`. Then merges the parts by `less`, and returns whichever of `items`
// and `spare` holds the whole sorted list. Nothing is allocated on the threads but what
// sortPart allocates itself.
template <typename Item, typename SortPart, typename Less>
std::span<Item> sortInParts(std::span<Item> items, std::span<Item> spare, std::size_t parts,
                            SortPart sortPart, Less less)
{
    std::vector<std::size_t> bounds = partBounds(items.size(), parts);
    const auto stretch = [&](std::span<Item> all, std::size_t first, std::size_t last) {
        return all.subspan(bounds[first], bounds[last] - bounds[first]);
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t part = 0; part < parts; ++part)
            threads.emplace_back([&, part] {
                sortPart(part, stretch(items, part, part + 1), stretch(spare, part, part + 1));
            });
    }
    std::span<Item> from = items;
    std::span<Item> to = spare;
    while (bounds.size() > 2) {
        std::vector<std::size_t> merged;
        {
            std::vector<std::jthread> threads;
            for (std::size_t first = 0; first + 1 < bounds.size(); first += 2) {
                merged.push_back(bounds[first]);
                const std::size_t last = std::min(first + 2, bounds.size() - 1);
                threads.emplace_back([&, first, last] {
                    const auto left = stretch(from, first, first + 1);
                    const auto right = stretch(from, first + 1, last);
                    std::merge(left.begin(), left.end(), right.begin(), right.end(),
                               stretch(to, first, last).begin(), less);
                });
            }
        }
        merged.push_back(bounds.back());
        bounds = std::move(merged);
        std::swap(from, to);
    }
    return from;
}

} // namespace varnholt
