// How varnholt-batch asks: every message goes to standard error, and a yes/no question is
// answered by --answer, by the user on the terminal, or, in a script that gave no answer,
// by no (the run checked its plan first, so only questions no plan can foresee get there).
#pragma once

#include <iosfwd>
#include <map>
#include <string>

#include "convert/prompter.h"

namespace varnholt::batch {

class TerminalPrompter : public Prompter {
public:
    enum class Source {
        Given,    // --answer: every yes/no question gets `given`
        Terminal, // the user types yes, no, all or none
        Nobody    // no one to ask: no, and the run goes on with the next file
    };

    TerminalPrompter(Source source, Answer given, std::istream& in, std::ostream& out);

    Answer show(const std::string& text, MessageStyle style, const std::string& title) override;

    // The yes/no questions asked so far, answered by whoever answered them.
    int questions() const { return m_questions; }

private:
    Answer answer(const std::string& kind);
    Answer askOnTerminal(const std::string& kind);

    Source m_source;
    Answer m_given;
    std::istream& m_in;
    std::ostream& m_out;
    int m_questions = 0;
    // "all" and "none": the answer to every later question of the same kind.
    std::map<std::string, Answer> m_standing;
    // A no given for a whole kind, or by nobody, goes on with the next file: the question
    // whether to go on that follows it is not asked.
    bool m_goOnAfterNo = false;
};

} // namespace varnholt::batch
