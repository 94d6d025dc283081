// The rows of a plan, kept small enough for a million entries: the new names end to end in
// one buffer, the status in a byte, and the message of a row (rare, and mostly the same
// few texts) as a number into a list of the different messages. The old names are not kept
// here: row i is the request's selected entry i.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/packed_names.h"
#include "convert/plan_status.h"

namespace varnholt {

class PlanRows {
public:
    // Room for `rows` rows whose new names take `nameBytes` bytes in all.
    void reserve(std::size_t rows, std::size_t nameBytes = 0);
    std::size_t nameBytes() const { return m_names.bytes(); }
    void add(PlanStatus status, std::string_view newName, std::string_view detail);
    // The rows of `more` after these.
    void append(const PlanRows& more);

    std::size_t size() const { return m_statuses.size(); }
    bool empty() const { return m_statuses.empty(); }
    PlanStatus status(std::size_t row) const { return m_statuses[row]; }
    std::string_view newName(std::size_t row) const { return m_names[row]; }
    // The message the run will show for this entry; empty where there is none.
    std::string_view detail(std::size_t row) const;
    const PlanTally& tally() const { return m_tally; }

private:
    std::uint32_t detailNumber(std::string_view detail);
    // Rows before the first message have none: their numbers are made only then.
    void numberDetailsFromNowOn();

    PackedNames m_names;
    std::vector<PlanStatus> m_statuses;
    // 0: none; else 1 + place in m_details. Made only once a row has a message.
    std::vector<std::uint32_t> m_detailNumbers;
    bool m_numbered = false;
    std::vector<std::string> m_details;
    std::unordered_map<std::string, std::uint32_t> m_detailIndex;
    PlanTally m_tally;
};

} // namespace varnholt
