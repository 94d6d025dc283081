/*
 * Plays back a script of prompts: expect() and expectContaining() queue them, and show() takes one
 * from the front for each prompt the code under test raises. What was shown and what did not match
 * are kept apart, and satisfied() needs the queue and the list of surprises both empty. A surprise
 * fails the Qt test but still returns an answer, so the run goes on.
 */
#include "support/scripted_prompter.h"

#include <utility>

#include <QTest>

namespace varnholt::test {

namespace {
std::string describe(const std::string& text, MessageStyle style, const std::string& title)
{
    return "\"" + text + "\" style " + std::to_string(static_cast<int>(style)) + " title \"" +
           title + "\"";
}
} // namespace

ScriptedPrompter& ScriptedPrompter::expect(std::string text, MessageStyle style, std::string title,
                                           Answer answer)
{
    m_expected.push_back({std::move(text), style, std::move(title), answer});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectContaining(std::string part, MessageStyle style,
                                                     std::string title, Answer answer)
{
    m_expected.push_back({std::move(part), style, std::move(title), answer, true});
    return *this;
}

Answer ScriptedPrompter::show(const std::string& text, MessageStyle style, const std::string& title)
{
    // Recorded before any check, so surprises are in shown() too; the Ok is replaced below once
    // the script gives an answer.
    m_shown.push_back({text, style, title, Answer::Ok});
    const bool yesNo = style == MessageStyle::Question || style == MessageStyle::ExclamationYesNo;
    if (m_expected.empty()) {
        m_surprises.push_back("unexpected prompt " + describe(text, style, title));
        QTest::qFail(m_surprises.back().c_str(), __FILE__, __LINE__);
        return yesNo ? Answer::No : Answer::Ok;
    }
    // A copy, because pop_front() destroys the element.
    const Prompt next = m_expected.front();
    m_expected.pop_front();
    const bool textMatches =
        next.partial ? text.find(next.text) != std::string::npos : next.text == text;
    // A mismatch still uses up its expectation and gives its answer, so the prompts after it stay
    // in step with the script.
    if (!textMatches || next.style != style || next.title != title) {
        m_surprises.push_back("expected " + describe(next.text, next.style, next.title) +
                              " but got " + describe(text, style, title));
        QTest::qFail(m_surprises.back().c_str(), __FILE__, __LINE__);
    }
    m_shown.back().answer = yesNo ? next.answer : Answer::Ok;
    return m_shown.back().answer;
}

} // namespace varnholt::test
