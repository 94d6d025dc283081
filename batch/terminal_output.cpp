/*
 * Turns messages, names and a run's results into text for a terminal; the functions return strings
 * and leave the printing to their callers. Line breaks are handled in withBreaks, on which oneLine
 * builds, and other control characters in oneLineName. The lines for single files and the summary
 * take their word for a placed file from the same helper, so that they agree.
 */
#include "batch/terminal_output.h"

#include <iostream>

#include "convert/messages.h"

namespace varnholt::batch {

std::string withBreaks(const std::string& text, const char* separator)
{
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // CR LF counts as one break: "a\r\nb" gets one separator, "a\n\rb" two.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines += separator;
        } else {
            lines += text[i];
        }
    }
    return lines;
}

std::string oneLine(const std::string& text)
{
    return withBreaks(text, " | ");
}

std::string oneLineName(const std::string& name)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string line;
    line.reserve(name.size());
    for (const char c : name) {
        // Where plain char is signed, byte 0xC3 would be negative, pass the test below 0x20 and
        // index kHex out of range.
        const auto byte = static_cast<unsigned char>(c);
        // Doubled, so that a backslash followed by an n differs from an escaped newline.
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\t')
            line += "\\t";
        else if (c == '\r')
            line += "\\r";
        else if (byte < 0x20 || byte == 0x7F)
            line += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
        else
            line += c;
    }
    return line;
}

namespace {

// What became of a file that got its new name: copied, or moved (renamed).
const char* placedWord(Transfer transfer)
{
    return transfer == Transfer::Copy ? messages::kCopied : messages::kRenamed;
}

} // namespace

std::string outcomeLine(const FileOutcome& outcome, Transfer transfer)
{
    const std::string name = oneLineName(std::string(outcome.oldName));
    // The order matters: oneLineName would turn the breaks into escapes, and oneLine would then
    // find none to show as bars.
    const std::string detail = oneLineName(oneLine(std::string(outcome.detail)));
    switch (outcome.kind) {
    case FileOutcome::Kind::Renamed:
        return std::string(placedWord(transfer)) + ": " + name + " -> " +
               oneLineName(std::string(outcome.newName));
    case FileOutcome::Kind::Unchanged:
        return "unchanged: " + name;
    case FileOutcome::Kind::LeftAlone:
        return "left alone: " + name + (detail.empty() ? "" : " (" + detail + ")");
    case FileOutcome::Kind::Failed:
        break;
    }
    return "failed: " + name + ": " + detail;
}

std::string runSummary(const RunTally& tally, int asked, Transfer transfer)
{
    std::string summary = std::to_string(tally.placed) + " " + placedWord(transfer) + ", " +
                          std::to_string(tally.unchanged) + " unchanged, ";
    if (tally.leftAlone > 0)
        summary += std::to_string(tally.leftAlone) + " left alone, ";
    return summary + std::to_string(tally.failed) + " failed, " + std::to_string(asked) + " asked";
}

} // namespace varnholt::batch
