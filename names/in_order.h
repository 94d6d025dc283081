// Puts a list into an order computed for it, in place: a large list is not copied.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace varnholt {

// Rearranges `items` so that items[k] becomes what was items[order[k]]. `order` holds each
// index of `items` once.
template <typename T> void putInOrder(std::vector<T>& items, const std::vector<std::size_t>& order)
{
    std::vector<bool> placed(items.size());
    for (std::size_t start = 0; start < items.size(); ++start) {
        if (placed[start])
            continue;
        // Follows the cycle through `start`: each place takes the item that belongs in it.
        T held = std::move(items[start]);
        std::size_t here = start;
        for (;;) {
            placed[here] = true;
            const std::size_t from = order[here];
            if (from == start) {
                items[here] = std::move(held);
                break;
            }
            items[here] = std::move(items[from]);
            here = from;
        }
    }
}

} // namespace varnholt
