// How names are taken apart into characters: valid UTF-8 sequences whole, and every byte
// outside a valid sequence as one character of its own, with the bytes given back exactly.
#include <string>
#include <string_view>
#include <vector>

#include <QTest>

#include "convert/code_points.h"

using namespace varnholt;

namespace {

// Shows a split as text, so a failed comparison prints readable parts. A bar inside a name would
// look like a boundary, so test names must not contain one.
QByteArray joinedWithBars(const std::vector<std::string_view>& parts)
{
    QByteArrayList list;
    // The views point into a longer name and do not end in a zero byte, so the size has to be
    // passed along.
    for (const auto part : parts)
        list << QByteArray(part.data(), static_cast<qsizetype>(part.size()));
    return list.join('|');
}

} // namespace

class TestCodePoints : public QObject {
    Q_OBJECT

private slots:
    // The dot column is the place of the first dot counted in characters from 1, with 0 for no
    // dot. In ab.c the dot is the third character, hence 3.
    void namesSplitIntoCharacters_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("parts");
        QTest::addColumn<int>("dot");
        const auto row = [](const char* tag, const QByteArray& name, const QByteArray& parts,
                            int dot) { QTest::newRow(tag) << name << parts << dot; };
        row("ascii", "ab.c", "a|b|.|c", 3);
        row("empty", "", "", 0);
        // Characters and bytes part ways here: the dot is the fourth character, although five
        // bytes come before it.
        row("two-byte letters",
            "\xc3\xa4\xc3\xa4"
            "b.txt",
            "\xc3\xa4|\xc3\xa4|b|.|t|x|t", 4);
        row("three-byte letters", "\xe6\x97\xa5\xe6\x9c\xac.txt",
            "\xe6\x97\xa5|\xe6\x9c\xac|.|t|x|t", 3);
        row("emoji of four bytes", "\xf0\x9f\x98\x80.png", "\xf0\x9f\x98\x80|.|p|n|g", 2);
        row("no dot", "readme", "r|e|a|d|m|e", 0);
        row("a letter after plain bytes", "ab\xc3\xa4.txt", "a|b|\xc3\xa4|.|t|x|t", 4);
        // Bytes outside every valid sequence: one character each.
        row("lone continuation byte", "a\x80.txt", "a|\x80|.|t|x|t", 3);
        row("cut two-byte sequence at the end", "a\xc3", "a|\xc3", 0);
        // The lead byte promises a continuation byte, but an ASCII letter follows. The lead stands
        // alone and the letter must not be swallowed with it.
        row("cut sequence keeps the next character",
            "\xc3"
            "a.txt",
            "\xc3|a|.|t|x|t", 3);
        // Three bytes of a four-byte sequence become three characters, not one, which puts the dot
        // at 4.
        row("cut four-byte sequence", "\xf0\x9f\x98.txt", "\xf0|\x9f|\x98|.|t|x|t", 4);
        // Decoded loosely, these two bytes would give 0x2F, the slash. UTF-8 demands the shortest
        // form, so they count as two stray bytes.
        row("overlong slash", "\xc0\xaf.txt", "\xc0|\xaf|.|t|x|t", 3);
        // The loose value here would be 0x2E. Taking it for a dot would report position 3 instead
        // of 0.
        row("overlong dot is no dot", "ab\xc0\xae", "a|b|\xc0|\xae", 0);
        row("overlong three-byte", "\xe0\x80\xaf", "\xe0|\x80|\xaf", 0);
        // The three bytes would give U+D800, a surrogate, which UTF-8 does not allow.
        row("surrogate", "\xed\xa0\x80.txt", "\xed|\xa0|\x80|.|t|x|t", 4);
        // The bytes would give 0x110000, one above the highest code point.
        row("beyond U+10FFFF", "\xf4\x90\x80\x80", "\xf4|\x90|\x80|\x80", 0);
        // 0xE9 is also the lead of a three-byte sequence, but the dot after it is no continuation
        // byte, so the dot is still found at 5.
        row("latin-1 byte", "caf\xe9.txt", "c|a|f|\xe9|.|t|x|t", 5);
        row("byte 0xFF", "\xff.txt", "\xff|.|t|x|t", 2);
        row("five-byte lead", "\xf8\x88\x80\x80\x80", "\xf8|\x88|\x80|\x80|\x80", 0);
        row("valid letter after a stray byte", "\xff\xc3\xa4.", "\xff|\xc3\xa4|.", 3);
    }
    // Checks one row along several routes that must agree: the split views, the functions that
    // work on the text itself, and the round trip through decoded values.
    void namesSplitIntoCharacters()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, parts);
        QFETCH(int, dot);
        // The parts are views into the bytes of name, so name must stay alive and unchanged while
        // they are used.
        const auto points = splitCodePoints(std::string_view(name.constData(), name.size()));
        QCOMPARE(joinedWithBars(points), parts);
        QCOMPARE(firstDotPosition(points), dot);
        QCOMPARE(QByteArray::fromStdString(joinCodePoints(points, 0)), name);
        // Straight from the text, the same answers.
        const std::string_view text(name.constData(), static_cast<std::size_t>(name.size()));
        QCOMPARE(firstDotPosition(text), dot);
        // The loop goes one beyond the character count on purpose. For ab.c it runs from 0 to 5,
        // and both 4 and 5 must give an empty string in both functions.
        for (std::size_t from = 0; from <= points.size() + 1; ++from)
            QCOMPARE(std::string(fromCharacter(text, from)), joinCodePoints(points, from));

        // One value per character is required, and encoding must turn a stray value back into its
        // single byte. Otherwise a name would change just by being decoded and written again.
        std::u32string values;
        decodeCodePoints(name.toStdString(), values);
        QCOMPARE(values.size(), points.size());
        std::string again;
        for (const char32_t value : values)
            appendCodePoint(value, again);
        QCOMPARE(QByteArray::fromStdString(again), name);
    }

    // A stray byte decodes to kStrayByte plus its value. Without that offset, the letter ä and the
    // lone byte 0xE4 would both decode to 0xE4 and could not be told apart or encoded back.
    void strayBytesDecodeApartFromEveryCodePoint_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::u32string>("values");
        QTest::newRow("a letter") << QByteArray("\xc3\xa4") << std::u32string{U'\u00e4'};
        QTest::newRow("the same value as a latin-1 byte")
            << QByteArray("\xe4") << std::u32string{kStrayByte + 0xe4};
        QTest::newRow("0xFF") << QByteArray("a\xff") << std::u32string{U'a', kStrayByte + 0xff};
        QTest::newRow("surrogate bytes")
            << QByteArray("\xed\xa0\x80")
            << std::u32string{kStrayByte + 0xed, kStrayByte + 0xa0, kStrayByte + 0x80};
        QTest::newRow("highest code point")
            << QByteArray("\xf4\x8f\xbf\xbf") << std::u32string{U'\U0010FFFF'};
    }
    void strayBytesDecodeApartFromEveryCodePoint()
    {
        QFETCH(QByteArray, text);
        QFETCH(std::u32string, values);
        // The output string starts filled, so a decoder that appended instead of replacing would
        // fail here.
        std::u32string decoded = U"left over from before";
        decodeCodePoints(text.toStdString(), decoded);
        QCOMPARE(decoded, values);
    }

    // Unlike the first dot used above, the last dot counts here, and a dot at the very front does
    // not start an extension. So .profile has none, while .config.bak has .bak.
    void extensionBeginsAtTheLastDot_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("extension");
        QTest::newRow("one dot") << QByteArray("IMG_0001.JPG") << QByteArray(".JPG");
        QTest::newRow("the last of two") << QByteArray("a.tar.gz") << QByteArray(".gz");
        QTest::newRow("none") << QByteArray("README") << QByteArray();
        QTest::newRow("a leading dot only") << QByteArray(".profile") << QByteArray();
        QTest::newRow("a leading dot and another")
            << QByteArray(".config.bak") << QByteArray(".bak");
        QTest::newRow("a trailing dot") << QByteArray("name.") << QByteArray(".");
        QTest::newRow("stray bytes before") << QByteArray("\xff\xc3.txt") << QByteArray(".txt");
        QTest::newRow("a letter after") << QByteArray("a.\xc3\xa4") << QByteArray(".\xc3\xa4");
        QTest::newRow("overlong dot is no dot") << QByteArray("a\xc0\xae") << QByteArray();
    }
    void extensionBeginsAtTheLastDot()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, extension);
        const std::string_view text(name.constData(), static_cast<std::size_t>(name.size()));
        // The start is a byte offset, 8 for IMG_0001.JPG. For a name without an extension it must
        // equal the length, because substr throws for any larger offset.
        QCOMPARE(QByteArray::fromStdString(std::string(text.substr(extensionStart(text)))),
                 extension);
    }

    void joiningPartOfTheCharactersKeepsWholeCharacters()
    {
        // The name is kept in a variable because the views from splitCodePoints refer to it.
        const std::string name = "\xc3\xa4\xc3\xb6x.txt"; // "äöx.txt"
        const auto points = splitCodePoints(name);
        QCOMPARE(joinCodePoints(points, 1), std::string("\xc3\xb6x.txt"));
        // The name has seven characters, so 9 lies past the end and yields an empty string.
        QCOMPARE(joinCodePoints(points, 9), std::string());
    }

    // A cut to a length keeps no half of a valid character, and falls right at a stray
    // byte, which is a character of its own; each cut agrees with the characters that
    // splitCodePoints finds.
    void aCutFallsBetweenCharacters_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("cut");
        QTest::newRow("ASCII") << QByteArray("abcdef") << 3 << 3;
        // A limit beyond the text gives the text's own length, 3, not the limit.
        QTest::newRow("nothing to cut") << QByteArray("abc") << 7 << 3;
        QTest::newRow("to nothing") << QByteArray("\xc3\xa9") << 0 << 0;
        QTest::newRow("inside a two-byte character") << QByteArray("a\xc3\xa9") << 2 << 1;
        QTest::newRow("after a two-byte character") << QByteArray("a\xc3\xa9"
                                                                  "b")
                                                    << 3 << 3;
        QTest::newRow("inside a three-byte character, first") << QByteArray("a\xe2\x82\xac"
                                                                            "b")
                                                              << 2 << 1;
        // Two bytes of the three would fit, so the cut has to step back over both, from 3 to 1.
        QTest::newRow("inside a three-byte character, last") << QByteArray("a\xe2\x82\xac"
                                                                           "b")
                                                             << 3 << 1;
        QTest::newRow("inside a four-byte character") << QByteArray("a\xf0\x9f\x98\x80"
                                                                    "b")
                                                      << 4 << 1;
        QTest::newRow("after a four-byte character") << QByteArray("a\xf0\x9f\x98\x80"
                                                                   "b")
                                                     << 5 << 5;
        // Stepping back over every continuation byte would end at 1. These have no lead byte, so
        // each is a character and the cut stays at 3.
        QTest::newRow("between lone continuation bytes") << QByteArray("a\x80\x80\x80\x80"
                                                                       "b")
                                                         << 3 << 3;
        QTest::newRow("in a cut sequence") << QByteArray("a\xe2\x82"
                                                         "b")
                                           << 2 << 2;
        QTest::newRow("at the start, on a continuation byte") << QByteArray("\x80\x80") << 1 << 1;
        QTest::newRow("after an overlong form") << QByteArray("\xc0\x80x") << 1 << 1;
    }
    void aCutFallsBetweenCharacters()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, limit);
        QFETCH(int, cut);
        const std::string_view text(name.constData(), static_cast<std::size_t>(name.size()));
        const std::size_t made = cutAtCharacter(text, static_cast<std::size_t>(limit));
        QCOMPARE(made, static_cast<std::size_t>(cut));
        // Adds up character sizes until the next one would pass the cut. The sum equals the cut
        // just when the cut lies on a boundary: for a two-byte letter after an a, a cut of 2 would
        // leave the sum at 1.
        std::size_t boundary = 0;
        for (const std::string_view character : splitCodePoints(text)) {
            if (boundary + character.size() > made)
                break;
            boundary += character.size();
        }
        QCOMPARE(boundary, made);
    }

    // The bytes of the character at a place: a whole valid sequence, one stray byte, none
    // at the end.
    void aCharacterAtAPlaceHasItsOwnBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("size");
        QTest::newRow("ASCII") << QByteArray("ab") << 1 << 1;
        QTest::newRow("two bytes") << QByteArray("a\xc3\xa9") << 1 << 2;
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << 0 << 4;
        // The missing third byte makes the lead a character of its own, so the size is 1, not 2.
        QTest::newRow("a cut sequence") << QByteArray("\xe2\x82") << 0 << 1;
        QTest::newRow("a lone continuation byte") << QByteArray("a\xa9") << 1 << 1;
        QTest::newRow("0xFF") << QByteArray("\xff\x80") << 0 << 1;
        QTest::newRow("a surrogate") << QByteArray("\xed\xa0\x80") << 0 << 1;
        // At the end the size is 0, so a loop that advances by this size must test for the end
        // itself or it would stand still.
        QTest::newRow("the end") << QByteArray("ab") << 2 << 0;
    }
    void aCharacterAtAPlaceHasItsOwnBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, at);
        QFETCH(int, size);
        const std::string_view text(name.constData(), static_cast<std::size_t>(name.size()));
        QCOMPARE(characterSizeAt(text, static_cast<std::size_t>(at)),
                 static_cast<std::size_t>(size));
    }
};

// This macro defines main, as does the one in the other test source, so the two must be built as
// separate programs.
QTEST_APPLESS_MAIN(TestCodePoints)
#include "test_code_points.moc"
