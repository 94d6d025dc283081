// A prompter that expects exact texts, styles and titles in order, gives the scripted
// answers, and fails the running test on any surprise.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "convert/prompter.h"

namespace varnholt::test {

class ScriptedPrompter : public Prompter {
public:
    struct Prompt {
        std::string text;
        MessageStyle style = MessageStyle::OkOnly;
        std::string title;
        Answer answer = Answer::Ok;
        bool partial = false; // text need only be contained in the shown text
    };

    // Expects one more prompt. An OK-only style answers OK whatever answer says.
    ScriptedPrompter& expect(std::string text, MessageStyle style, std::string title = {},
                             Answer answer = Answer::Ok);

    // Expects a prompt whose text contains part (for texts built from system messages).
    ScriptedPrompter& expectContaining(std::string part, MessageStyle style, std::string title = {},
                                       Answer answer = Answer::Ok);

    Answer show(const std::string& text, MessageStyle style,
                const std::string& title = {}) override;

    // True when every expected prompt was shown and nothing unexpected was.
    bool satisfied() const { return m_expected.empty() && m_surprises.empty(); }
    const std::vector<std::string>& surprises() const { return m_surprises; }
    const std::vector<Prompt>& shown() const { return m_shown; }

private:
    std::deque<Prompt> m_expected;
    std::vector<Prompt> m_shown;
    std::vector<std::string> m_surprises;
};

} // namespace varnholt::test
