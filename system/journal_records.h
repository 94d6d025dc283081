// The journal file's record format: one line a record, of blank-separated fields, names
// escaped so that they hold no blank or line end. The writer puts records together here,
// and the reader takes them apart; nothing else needs to know how a record looks.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "system/run_journal.h"

namespace varnholt::journal_file {

// The first line of every journal, and the ending of its file name.
constexpr std::string_view kHeader = "varnholt-journal 1\n";
constexpr std::string_view kEnding = ".journal";
// A journal an undo found damaged is set aside under its name with this added.
constexpr std::string_view kSetAsideEnding = ".damaged";

// The head of a journal holds the count of files its run changed so far, in digits of a
// fixed width that the run rewrites in place.
constexpr std::string_view kCountTag = "C ";
constexpr std::string_view kZeroCount = "000000000000";

// Names hold any byte but "/" and NUL: blanks, line ends and "%" are escaped so that a
// record is one line of blank-separated fields.
constexpr bool needsEscape(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == '%' || byte == 0x7F;
}

// One record, written into a buffer made long enough for it beforehand: a run writes one
// for every file, and this keeps each to plain stores, with no check of room per field.
class RecordWriter {
    // needsEscape for every byte, looked up rather than worked out.
    static constexpr auto kEscaped = [] {
        std::array<bool, 256> table{};
        for (int byte = 0; byte < 256; ++byte)
            table[static_cast<std::size_t>(byte)] = needsEscape(static_cast<char>(byte));
        return table;
    }();

public:
    // Room for any record with `textBytes` of names and link text: 64 bytes for the fixed
    // fields, four numbers of the longest kind (a step number and an identity fit), and
    // three bytes for every byte of text, as an escaped byte takes three.
    RecordWriter(std::string& buffer, std::size_t textBytes)
    {
        const std::size_t longest = 64 + 3 * textBytes + 4 * kLongestNumber;
        if (buffer.size() < longest)
            buffer.resize(longest);
        m_begin = m_out = buffer.data();
    }

    void put(char c) { *m_out++ = c; }
    void put(std::string_view text)
    {
        // An empty view may hold no pointer at all, which memcpy may not be given.
        if (text.empty())
            return;
        std::memcpy(m_out, text.data(), text.size());
        m_out += text.size();
    }

    void putEscaped(std::string_view text)
    {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Most names need no escape at all: they go in whole once a look at eight bytes at a
        // time has found nothing to escape.
        std::size_t plain = firstToEscape(text);
        put(text.substr(0, plain));
        for (std::size_t i = plain; i < text.size(); ++i) {
            if (!kEscaped[static_cast<unsigned char>(text[i])])
                continue;
            put(text.substr(plain, i - plain));
            const auto byte = static_cast<unsigned char>(text[i]);
            *m_out++ = '%';
            *m_out++ = kHex[byte >> 4];
            *m_out++ = kHex[byte & 0xF];
            plain = i + 1;
        }
        put(text.substr(plain));
    }

    // A number after a blank.
    template <typename Number> void putNumber(Number value)
    {
        *m_out++ = ' ';
        m_out = std::to_chars(m_out, m_out + kLongestNumber, value).ptr;
    }

    std::string_view text() const { return {m_begin, static_cast<std::size_t>(m_out - m_begin)}; }

private:
    static constexpr std::size_t kLongestNumber = 24;

    // Where the first byte of `text` that needs an escape is, or its size.
    static std::size_t firstToEscape(std::string_view text)
    {
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHighBits = 0x8080808080808080;
        // A high bit for any byte below `limit` (at most 0x80) or equal to zero; bytes
        // from 0x80 up never count.
        const auto anyBelow = [](std::uint64_t word, std::uint64_t limit) {
            return (word - kOnes * limit) & ~word & kHighBits;
        };
        std::size_t i = 0;
        for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            // Blanks and controls, '%' and DEL: the bytes needsEscape names.
            if (anyBelow(word, 0x21) | anyBelow(word ^ (kOnes * '%'), 1) |
                anyBelow(word ^ (kOnes * 0x7F), 1))
                break;
        }
        while (i < text.size() && !kEscaped[static_cast<unsigned char>(text[i])])
            ++i;
        return i;
    }
    char* m_begin;
    char* m_out;
};

// A size or time that is not known is written as "-".
constexpr std::string_view kUnknownField = " -";

inline void putIdentity(RecordWriter& out, const FileIdentity& identity)
{
    out.putNumber(identity.device);
    out.putNumber(identity.inode);
    if (identity.size == FileIdentity::kUnknownSize)
        out.put(kUnknownField);
    else
        out.putNumber(identity.size);
    if (identity.modified == FileIdentity::kUnknownTime)
        out.put(kUnknownField);
    else
        out.putNumber(identity.modified);
}

// The word a record names a step's kind by, and the kind a word names.
std::string_view kindWord(StepKind kind);
std::optional<StepKind> kindOf(std::string_view word);

// A record's text with its "%" escapes undone.
std::string unescape(std::string_view text);

// The blank-separated fields of a record.
std::vector<std::string_view> fieldsOf(std::string_view line);

// Whether `text` is all one number, which goes into `value`.
template <typename Number> bool parseNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The identity in the four fields from `first` on.
bool parseIdentity(const std::vector<std::string_view>& fields, std::size_t first,
                   FileIdentity& identity);

} // namespace varnholt::journal_file
