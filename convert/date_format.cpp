/*
 * Reads a FORMAT text into a list of pieces, each a stretch of plain text or one code, and writes
 * dates through that list. read() refuses a code it does not take, so appendTo() runs later
 * without checks of its own. dayOfYear() and isCalendarTime() share the month lengths kept here,
 * and localTimeOf() turns a modification time into the kind of value appendTo() takes.
 */
#include "convert/date_format.h"

#include <charconv>
#include <ctime>

#include "convert/code_points.h"

namespace varnholt {

namespace {

// Each letter accepted here needs its own case in appendCode(), except "%": the default branch
// there writes a "%" for whatever it does not list.
bool isCode(char c)
{
    switch (c) {
    case 'Y':
    case 'm':
    case 'd':
    case 'H':
    case 'M':
    case 'S':
    case 'y':
    case 'j':
    case '%':
        return true;
    default:
        return false;
    }
}

// The number with zeros in front up to `width` digits; a wider number is never cut. A
// negative year (possible only from a far-off modification time) keeps its sign.
void appendPadded(std::string& out, long long value, int width)
{
    // The sign goes ahead of the zeros and is not counted in the width: -5 at width 4 gives
    // "-0005".
    if (value < 0) {
        out += '-';
        value = -value;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (auto count = end - digits; count < width; ++count)
        out += '0';
    out.append(digits, end);
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` indexes the table and must be 1 to 12: isCalendarTime() tests the month before the day,
// and dayOfYear() stops its loop at 12.
int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

void appendCode(char code, const LocalTime& time, std::string& out)
{
    switch (code) {
    case 'Y':
        return appendPadded(out, time.year, 4);
    case 'm':
        return appendPadded(out, time.month, 2);
    case 'd':
        return appendPadded(out, time.day, 2);
    case 'H':
        return appendPadded(out, time.hour, 2);
    case 'M':
        return appendPadded(out, time.minute, 2);
    case 'S':
        return appendPadded(out, time.second, 2);
    case 'y':
        // The remainder of a negative year is negative, so 100 is added and the remainder taken
        // again: -5 gives 95, 2024 gives 24.
        return appendPadded(out, (time.year % 100 + 100) % 100, 2);
    case 'j':
        return appendPadded(out, dayOfYear(time), 3);
    default:
        out += '%';
    }
}

} // namespace

DateFormat DateFormat::read(std::string_view text, DateFormatFault& fault)
{
    fault = {};
    if (text.empty()) {
        fault.kind = DateFormatFault::Kind::Empty;
        return {};
    }
    DateFormat format;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/') {
            fault.kind = DateFormatFault::Kind::Slash;
            return {};
        }
        if (c != '%') {
            // Neighbouring plain characters share one piece; a new one starts only at the
            // beginning or after a code, so "%Y-%m" makes three pieces.
            if (format.m_pieces.empty() || format.m_pieces.back().code != 0)
                format.m_pieces.push_back({});
            format.m_pieces.back().text += c;
            continue;
        }
        if (i + 1 == text.size()) {
            fault.kind = DateFormatFault::Kind::LoneSign;
            return {};
        }
        const char code = text[++i];
        if (!isCode(code)) {
            fault.kind = DateFormatFault::Kind::UnknownCode;
            // The whole character after the "%", so a message never shows half of one.
            fault.code = "%" + std::string(text.substr(i, characterSizeAt(text, i)));
            return {};
        }
        format.m_pieces.push_back({code, {}});
    }
    return format;
}

void DateFormat::appendTo(const LocalTime& time, std::string& out) const
{
    for (const Piece& piece : m_pieces) {
        if (piece.code == 0)
            out += piece.text;
        else
            appendCode(piece.code, time, out);
    }
}

int dayOfYear(const LocalTime& time)
{
    // Adds the full months before this one to the day: March 1st of 2024 gives 1 + 31 + 29 = 61.
    int day = time.day;
    for (int month = 1; month < time.month && month <= 12; ++month)
        day += daysInMonth(time.year, month);
    return day;
}

bool isCalendarTime(const LocalTime& time)
{
    return time.year >= 1 && time.year <= 9999 && time.month >= 1 && time.month <= 12 &&
           time.day >= 1 && time.day <= daysInMonth(time.year, time.month) && time.hour >= 0 &&
           time.hour <= 23 && time.minute >= 0 && time.minute <= 59 && time.second >= 0 &&
           time.second <= 59;
}

std::optional<LocalTime> localTimeOf(std::int64_t nanoseconds)
{
    constexpr std::int64_t kSecond = 1000000000;
    // Whole seconds, rounded down also before 1970, as the file manager counts them.
    std::int64_t seconds = nanoseconds / kSecond;
    // Division rounds toward zero, so a negative remainder needs one second less: -1 ns belongs to
    // second -1, not 0.
    if (nanoseconds % kSecond < 0)
        --seconds;
    const auto clock = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (::localtime_r(&clock, &parts) == nullptr)
        return std::nullopt;
    // tm_year counts from 1900 and tm_mon from 0.
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                     parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

} // namespace varnholt
