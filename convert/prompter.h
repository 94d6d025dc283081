// How a run asks the user: a modal message box with a style and an answer.
#pragma once

#include <string>

namespace varnholt {

// The values are the classic message-box numbers: a button set (0 OK, 4 Yes and No) added
// to an icon (16 stop, 32 question, 48 exclamation).
enum class MessageStyle : int {
    OkOnly = 0,           // no icon, OK
    Stop = 16,            // stop icon, OK
    Question = 36,        // question icon, Yes and No
    Exclamation = 48,     // exclamation icon, OK
    ExclamationYesNo = 52 // exclamation icon, Yes and No
};

// The classic answer numbers of the buttons.
enum class Answer : int { Ok = 1, Yes = 6, No = 7 };

inline constexpr const char* kProgramTitle = "Varnholt";

class Prompter {
public:
    virtual ~Prompter() = default;
    // An empty title shows the program's title. Text is plain (never markup); CR, CR LF
    // and LF each break the line.
    virtual Answer show(const std::string& text, MessageStyle style,
                        const std::string& title = {}) = 0;
};

} // namespace varnholt
