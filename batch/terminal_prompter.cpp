/*
 * Answers what a run shows: a plain message is printed and gets OK, while a yes/no question is
 * answered from a standing answer, the given one, the terminal or by default with no. The entry
 * point picks the way and counts the questions. Two things last between calls: the answers that
 * stand for a kind of question, and a flag by which a no also settles the question whether to go
 * on.
 */
#include "batch/terminal_prompter.h"

#include <istream>
#include <ostream>

#include "batch/terminal_output.h"
#include "convert/messages.h"

namespace varnholt::batch {

namespace {

bool isQuestion(MessageStyle style)
{
    return style == MessageStyle::Question || style == MessageStyle::ExclamationYesNo;
}

// Questions of one kind end in the same words: the overwrite question whatever the file,
// the question whether to go on.
std::string kindOf(const std::string& text, const std::string& title)
{
    // The text "a.txt exists.\nOverwrite?" under the title "T" gives "T|Overwrite?", so the file's
    // name plays no part. A text without a break counts whole.
    const auto lastBreak = text.find_last_of("\r\n");
    return title + "|" + (lastBreak == std::string::npos ? text : text.substr(lastBreak + 1));
}

std::string lowered(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string trimmed(const std::string& text)
{
    // The \r is for input with CR LF line ends, from which getline takes only the newline.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

TerminalPrompter::TerminalPrompter(Source source, Answer given, std::istream& in, std::ostream& out)
    : m_source(source), m_given(given), m_in(in), m_out(out)
{
}

Answer TerminalPrompter::show(const std::string& text, MessageStyle style, const std::string& title)
{
    const std::string shownTitle = title.empty() ? std::string(kProgramTitle) : title;
    if (!isQuestion(style)) {
        m_out << "varnholt-batch: " << oneLine(text) << std::endl;
        return Answer::Ok;
    }
    // Neither printed nor counted in questions(), and the flag is cleared, so that it settles one
    // such question only.
    if (m_goOnAfterNo && text == messages::kContinueQuestion) {
        m_goOnAfterNo = false;
        return Answer::Yes;
    }
    ++m_questions;
    const std::string kind = kindOf(text, shownTitle);
    // Once an answer stands for this kind, the terminal is passed over and the question is printed
    // below on one line with its answer.
    if (m_source == Source::Terminal && m_standing.count(kind) == 0) {
        m_out << shownTitle << ": " << withBreaks(text) << '\n';
        return askOnTerminal(kind);
    }
    const Answer given = answer(kind);
    m_out << shownTitle << ": " << oneLine(text) << (given == Answer::Yes ? " [Yes]" : " [No]")
          << std::endl;
    return given;
}

// The answer of --answer, of an earlier "all" or "none", or nobody's no.
Answer TerminalPrompter::answer(const std::string& kind)
{
    if (const auto standing = m_standing.find(kind); standing != m_standing.end()) {
        // Set both ways: a standing yes also clears a flag left by an earlier no.
        m_goOnAfterNo = standing->second == Answer::No;
        return standing->second;
    }
    if (m_source == Source::Given)
        return m_given;
    m_goOnAfterNo = true;
    return Answer::No;
}

// Asks until the answer is one of the four; the end of the input is a no.
Answer TerminalPrompter::askOnTerminal(const std::string& kind)
{
    // An empty or unknown reply brings the choices again, without the question's text and without
    // counting it twice.
    for (;;) {
        m_out << "[y]es, [n]o, [a]ll (yes to every such question), n[o]ne (no to every "
                 "such question)? "
              << std::flush;
        std::string line;
        if (!std::getline(m_in, line))
            return Answer::No;
        const std::string reply = lowered(trimmed(line));
        if (reply == "y" || reply == "yes")
            return Answer::Yes;
        // A single no does not set m_goOnAfterNo, unlike "none" below.
        if (reply == "n" || reply == "no")
            return Answer::No;
        if (reply == "a" || reply == "all") {
            m_standing[kind] = Answer::Yes;
            return Answer::Yes;
        }
        // The letter is o, as n already means no.
        if (reply == "o" || reply == "none") {
            m_standing[kind] = Answer::No;
            m_goOnAfterNo = true;
            return Answer::No;
        }
    }
}

} // namespace varnholt::batch
