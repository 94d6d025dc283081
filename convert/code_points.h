// The program's one view of names as characters. File names are bytes: a character is
// one valid UTF-8 sequence, or one byte that belongs to no valid sequence (a lone
// continuation byte, a cut sequence, an overlong form, a surrogate, 0xFF). So a name
// that is not valid UTF-8 is counted, cut and matched like any other, its bytes kept, and
// a rule never leaves half a valid character in a new name. Nothing else in the program
// takes UTF-8 apart by hand.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

// What a stray byte decodes to: kStrayByte + the byte, a value beyond every code point, so
// it equals only the same stray byte and never a valid character.
inline constexpr char32_t kStrayByte = 0x110000;

constexpr bool isStrayByte(char32_t value)
{
    return value >= kStrayByte;
}

// The characters of a text, each as a view of its own bytes; joined again they give the
// text back byte for byte.
std::vector<std::string_view> splitCodePoints(std::string_view text);

// The characters of a text as values (stray bytes as kStrayByte + byte), into out.
void decodeCodePoints(std::string_view text, std::u32string& out);

// Appends the bytes of one value that decodeCodePoints gives: UTF-8 for a code point, the
// byte itself for a stray byte.
void appendCodePoint(char32_t value, std::string& out);

// Whether every byte is below 0x80: each byte is then a character of its own, so bytes and
// characters count alike, and most names are such texts.
bool allAscii(std::string_view text);

// The 1-based position of the first "." among the characters, 0 when there is none.
int firstDotPosition(const std::vector<std::string_view>& codePoints);

// The characters from index `from` (0-based) to the end, joined again.
std::string joinCodePoints(const std::vector<std::string_view>& codePoints, std::size_t from);

// The same two answers straight from the text, without taking it apart first: for rules
// that run over every name of a large folder.
int firstDotPosition(std::string_view text);
std::string_view fromCharacter(std::string_view text, std::size_t from);

// The bytes of the character that starts at byte `at` (a valid sequence, or one stray
// byte); 0 at the end of the text.
std::size_t characterSizeAt(std::string_view text, std::size_t at);

// The longest start of the text of at most `limit` bytes that ends between two characters:
// a name cut to a length never keeps half a valid character. A stray byte is a character
// of its own, so a cut may fall right before or after one.
std::size_t cutAtCharacter(std::string_view text, std::size_t limit);

// Where a name's extension begins: the byte offset of its last ".", or the name's size when
// it has none. A "." that begins the name (".profile") starts no extension. No byte of a
// valid sequence and no stray byte is a ".", so the offset always falls between characters.
std::size_t extensionStart(std::string_view name);

} // namespace varnholt
