/*
 * Turns a template text into a list of pieces once, then builds each new name by walking that
 * list. read goes through the text from left to right, sending plain characters to appendText and
 * each braced field to readField, and gives up at the first fault. The flags set on the way tell
 * the caller which values to find before it calls fill. fill changes nothing in the template, so
 * the caller has to advance the counter between files.
 */
#include "convert/name_template.h"

#include <charconv>

#include "convert/code_points.h"
#include "convert/messages.h"

namespace varnholt {

namespace {

// The most digits a counter has: it stays within 2,147,483,647.
constexpr std::size_t kCounterDigits = 10;

// The width after "n:", or 0 when it is not a number from 1 to 9.
int counterWidth(std::string_view text)
{
    // Exactly one digit passes, so "12" and an empty text both give 0, which is free to mean a
    // fault because "0" is refused too.
    if (text.size() != 1 || text[0] < '1' || text[0] > '9')
        return 0;
    return text[0] - '0';
}

// Pads with zeros up to the width and never cuts: 7 at width 3 gives "007", 1234 stays "1234". A
// 64-bit number takes at most 20 characters with its sign, so the buffer always holds it.
void appendCounter(std::string& out, std::int64_t value, int width)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (auto count = end - digits; count < width; ++count)
        out += '0';
    out.append(digits, end);
}

// The message for a FORMAT that does not read, in the field `field`.
std::string dateFormatProblem(const DateFormatFault& fault, std::string_view field,
                              std::string_view key)
{
    const std::string fieldText(field);
    switch (fault.kind) {
    case DateFormatFault::Kind::Empty:
        return messages::templateNoDateFormat(fieldText, std::string(key));
    case DateFormatFault::Kind::UnknownCode:
        return messages::templateDateCode(fieldText, fault.code);
    case DateFormatFault::Kind::LoneSign:
        return messages::templateLonePercent(fieldText);
    case DateFormatFault::Kind::Slash:
        return messages::kTemplateSlash;
    case DateFormatFault::Kind::None:
        break;
    }
    return {};
}

} // namespace

NameTemplate NameTemplate::read(std::string_view text, std::string& problem)
{
    problem.clear();
    if (text.empty()) {
        problem = messages::kTemplateEmpty;
        return {};
    }
    NameTemplate result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool doubled = i + 1 < text.size() && text[i + 1] == c;
        // Doubled braces are tested before single ones, so "{{n}}" gives the plain text "{n}" and
        // not a counter.
        if ((c == '{' || c == '}') && doubled) {
            result.appendText(c);
            ++i;
        } else if (c == '{') {
            const auto close = text.find('}', i + 1);
            const auto nextOpen = text.find('{', i + 1);
            // Another "{" before the "}" means that the first was never closed: "{na{me}" is
            // reported as "{na". With no further "{", nextOpen is npos, which is greater than any
            // real close, and substr then runs to the end of the text.
            if (close == std::string_view::npos || nextOpen < close) {
                problem =
                    messages::templateUnclosedBrace(std::string(text.substr(i, nextOpen - i)));
                return {};
            }
            // On a fault the half-built result is dropped, so the caller never gets a template
            // with some of its pieces.
            if (!result.readField(text.substr(i, close + 1 - i), problem))
                return {};
            // The loop's own step then moves past the closing brace.
            i = close;
        } else if (c == '}') {
            problem = messages::templateStrayBrace(std::string(text.substr(0, i + 1)));
            return {};
        } else if (c == '/') {
            // Only a slash in plain text gets here; one inside a date field is reported through
            // the fault of its FORMAT.
            problem = messages::kTemplateSlash;
            return {};
        } else {
            result.appendText(c);
        }
    }
    return result;
}

bool NameTemplate::readField(std::string_view field, std::string& problem)
{
    const std::string_view inside = field.substr(1, field.size() - 2);
    const auto colon = inside.find(':');
    // The first colon alone splits the field, so a FORMAT may hold colons of its own. Without a
    // colon, substr takes the whole inside as the key, and "{}" ends up as an unknown field.
    const std::string_view key = inside.substr(0, colon);
    const bool hasArgument = colon != std::string_view::npos;
    const std::string_view argument = hasArgument ? inside.substr(colon + 1) : std::string_view();
    Piece piece;
    // A colon counts as an argument even with nothing after it, so "{name:}" is an unknown field.
    if (key == "name" && !hasArgument) {
        piece.kind = Piece::Kind::Name;
    } else if (key == "ext" && !hasArgument) {
        piece.kind = Piece::Kind::Extension;
    } else if (key == "folder" && !hasArgument) {
        piece.kind = Piece::Kind::Folder;
        m_usesFolder = true;
    } else if (key == "n") {
        piece.kind = Piece::Kind::Counter;
        // Width 0 means no padding for "{n}", but a fault once an argument was given, as in "{n:}"
        // or "{n:0}".
        piece.width = hasArgument ? counterWidth(argument) : 0;
        if (hasArgument && piece.width == 0) {
            problem = messages::templateBadWidth(std::string(field));
            return false;
        }
        m_usesCounter = true;
    } else if (key == "taken" || key == "modified") {
        DateFormatFault fault;
        piece.kind = key == "taken" ? Piece::Kind::Taken : Piece::Kind::Modified;
        // "{taken}" and "{taken:}" both hand an empty FORMAT to the reader, which reports the
        // fault.
        piece.date = DateFormat::read(argument, fault);
        if (fault.kind != DateFormatFault::Kind::None) {
            problem = dateFormatProblem(fault, field, key);
            return false;
        }
        (key == "taken" ? m_usesTaken : m_usesModified) = true;
    } else {
        problem = messages::templateUnknownField(std::string(field));
        return false;
    }
    m_pieces.push_back(std::move(piece));
    return true;
}

void NameTemplate::appendText(char c)
{
    // Neighbouring plain characters share one piece, so "a{{b" becomes the single text "a{b"; a
    // field between them starts a new one.
    if (m_pieces.empty() || m_pieces.back().kind != Piece::Kind::Text)
        m_pieces.push_back({});
    m_pieces.back().text += c;
    ++m_textSize;
}

std::string NameTemplate::fill(std::string_view name, const TemplateValues& values) const
{
    // One cut serves both fields, so "{name}{ext}" gives the old name back. The cut may not lie
    // beyond the end of the name, or substr throws.
    const std::size_t extension = extensionStart(name);
    std::string out;
    // Only an estimate: dates, folder names or repeated fields may need more, and the string then
    // grows.
    out.reserve(m_textSize + name.size() + kCounterDigits);
    for (const Piece& piece : m_pieces) {
        switch (piece.kind) {
        case Piece::Kind::Text:
            out += piece.text;
            break;
        case Piece::Kind::Name:
            out += name.substr(0, extension);
            break;
        case Piece::Kind::Extension:
            out += name.substr(extension);
            break;
        case Piece::Kind::Counter:
            appendCounter(out, values.counter, piece.width);
            break;
        case Piece::Kind::Taken:
            piece.date.appendTo(values.taken, out);
            break;
        case Piece::Kind::Modified:
            piece.date.appendTo(values.modified, out);
            break;
        case Piece::Kind::Folder:
            out += values.folder;
            break;
        }
    }
    return out;
}

} // namespace varnholt
