// Dates in new names: the FORMAT of a name template's date fields, read once per run, and a
// file's modification time as the clock on the wall showed it. A FORMAT takes only codes
// that give digits (and "%" itself), so a date never puts a "/" or anything unforeseen
// into a name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/file_facts.h"

namespace varnholt {

// What is wrong with a FORMAT text, if anything.
struct DateFormatFault {
    enum class Kind {
        None,
        Empty,       // no text at all
        UnknownCode, // "%" and a letter the format does not take (code says which)
        LoneSign,    // a "%" that ends the text
        Slash        // a "/", which no file name can hold
    };
    Kind kind = Kind::None;
    std::string code; // the code not taken, "%" included
};

// A FORMAT read once: its plain text and its codes, in order. The codes are %Y (the year,
// at least four digits), %m, %d, %H, %M, %S (two digits each), %y (the year's last two
// digits), %j (the day of the year, three digits) and %% (a "%").
class DateFormat {
public:
    DateFormat() = default;

    // Reads `text`; on a fault the format is empty and `fault` says what is wrong.
    static DateFormat read(std::string_view text, DateFormatFault& fault);

    // Appends the date as the format shows it.
    void appendTo(const LocalTime& time, std::string& out) const;

private:
    // Plain text when code is 0, else one code letter ('%' for a "%").
    struct Piece {
        char code = 0;
        std::string text;
    };
    std::vector<Piece> m_pieces;
};

// The day of the year, 1 for January 1st.
int dayOfYear(const LocalTime& time);

// Whether the values make a real date and time of day: a month of 1 to 12, a day its month
// has, hours 0 to 23, minutes and seconds 0 to 59, a year from 1 to 9999.
bool isCalendarTime(const LocalTime& time);

// A modification time (nanoseconds since the epoch) in the local zone, as a file manager
// shows it; nothing where the system cannot turn it into a date.
std::optional<LocalTime> localTimeOf(std::int64_t nanoseconds);

} // namespace varnholt
