// The order of the file lists, which is also the numbering order of a run: a total,
// locale-independent natural order. Letters compare without regard to case, runs of
// digits by value; ties go to fewer leading zeros first, then to the raw bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/name_list.h"

namespace varnholt {

bool naturalLess(std::string_view a, std::string_view b);

// Sorts with precomputed keys (fast on 100,000 names).
void sortNaturally(std::vector<std::string>& names);
void sortNaturally(NameList& names);
// The same order as the indexes of the names, for a list whose names carry more.
std::vector<std::size_t> naturalOrder(const std::vector<std::string>& names);
std::vector<std::size_t> naturalOrder(const NameList& names);

} // namespace varnholt
