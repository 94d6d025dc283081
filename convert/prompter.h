// How a run asks the user: a modal message box with a style number and an answer.
#pragma once

#include <string>

namespace varnholt {

namespace MessageStyle {
inline constexpr int OkOnly = 0;            // no icon, OK
inline constexpr int Stop = 16;             // stop icon, OK
inline constexpr int Question = 36;         // question icon, Yes and No
inline constexpr int Exclamation = 48;      // exclamation icon, OK
inline constexpr int ExclamationYesNo = 52; // exclamation icon, Yes and No
} // namespace MessageStyle

namespace Answer {
inline constexpr int Ok = 1;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace Answer

inline constexpr const char* kProgramTitle = "Varnholt";

class Prompter {
public:
    virtual ~Prompter() = default;
    // An empty title shows the program's title. Text is plain (never markup); CR, CR LF
    // and LF each break the line.
    virtual int show(const std::string& text, int style, const std::string& title = {}) = 0;
};

} // namespace varnholt
