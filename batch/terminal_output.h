// How varnholt-batch writes to the terminal: messages on one line, names that keep their
// line whatever bytes they hold, and the prompter that prints a run's messages.
#pragma once

#include <string>

#include "convert/prompter.h"

namespace varnholt::batch {

// The text with each of its line breaks (CR, LF or CR LF) written as `separator`.
std::string withBreaks(const std::string& text, const char* separator = "\n");

// A message's text on one line, its line breaks shown as " | ".
std::string oneLine(const std::string& text);

// A name as one line of a table, whatever it holds: a backslash and every control
// character are written as escapes (\\, \n, \t, \r, \xHH); all other bytes go out as
// they are.
std::string oneLineName(const std::string& name);

// Prints each message on one line: the title, the text with its line breaks shown as
// " | ", and the answer given, which is `answer` for every yes/no question.
class PrintingPrompter : public Prompter {
public:
    explicit PrintingPrompter(Answer answer) : m_answer(answer) {}
    Answer show(const std::string& text, MessageStyle style, const std::string& title) override;

private:
    Answer m_answer;
};

// Shows nothing and answers OK.
class SilentPrompter : public Prompter {
public:
    Answer show(const std::string&, MessageStyle, const std::string&) override
    {
        return Answer::Ok;
    }
};

} // namespace varnholt::batch
