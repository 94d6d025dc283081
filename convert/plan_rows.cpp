/*
 * Stores a plan's rows as parallel columns of names, statuses and detail numbers, with a running
 * tally of the statuses. Each distinct detail text is kept once and rows refer to it by number.
 * The number column exists only from the first detail on, and from then it must stay as long as
 * the status column.
 */
#include "convert/plan_rows.h"

namespace varnholt {

void PlanRows::reserve(std::size_t rows, std::size_t nameBytes)
{
    m_names.reserve(rows, nameBytes);
    m_statuses.reserve(rows);
}

// Gives the rows already stored the number 0, so it has to run before the new row's status is
// added.
void PlanRows::numberDetailsFromNowOn()
{
    if (!m_numbered)
        m_detailNumbers.assign(m_statuses.size(), 0);
    m_numbered = true;
}

// Numbers start at 1, since 0 means no detail: the first message gets 1 and sits at index 0, and a
// repeat gets 1 again.
std::uint32_t PlanRows::detailNumber(std::string_view detail)
{
    if (detail.empty())
        return 0;
    const auto [place, added] =
        m_detailIndex.try_emplace(std::string(detail), static_cast<std::uint32_t>(0));
    if (added) {
        m_details.emplace_back(detail);
        place->second = static_cast<std::uint32_t>(m_details.size());
    }
    return place->second;
}

void PlanRows::add(PlanStatus status, std::string_view newName, std::string_view detail)
{
    m_names.push_back(newName);
    if (!detail.empty())
        numberDetailsFromNowOn();
    if (m_numbered)
        m_detailNumbers.push_back(detailNumber(detail));
    m_statuses.push_back(status);
    m_tally.add(status);
}

// Numbers in `more` are its own, so they are translated: if "b" is 1 there and 2 here, numbers[1]
// is 2. Entry 0 stays 0 for rows without a detail.
void PlanRows::append(const PlanRows& more)
{
    // Each message of `more` is looked up once, not once per row.
    std::vector<std::uint32_t> numbers(more.m_details.size() + 1, 0);
    for (std::size_t i = 0; i < more.m_details.size(); ++i)
        numbers[i + 1] = detailNumber(more.m_details[i]);
    m_names.append(more.m_names);
    if (more.m_numbered) {
        numberDetailsFromNowOn();
        for (const std::uint32_t number : more.m_detailNumbers)
            m_detailNumbers.push_back(numbers[number]);
    } else if (m_numbered) {
        // The added rows have no details, but the column still has to grow with them.
        m_detailNumbers.resize(m_detailNumbers.size() + more.size(), 0);
    }
    m_statuses.insert(m_statuses.end(), more.m_statuses.begin(), more.m_statuses.end());
    m_tally.add(more.m_tally);
}

std::string_view PlanRows::detail(std::size_t row) const
{
    if (!m_numbered)
        return {};
    const std::uint32_t number = m_detailNumbers[row];
    return number == 0 ? std::string_view() : std::string_view(m_details[number - 1]);
}

} // namespace varnholt
