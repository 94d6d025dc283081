// The source list's pattern is typed by the user: every text must be a usable pattern,
// and the usual ones must list what the user expects.
#include <string>

#include <QTest>

#include "names/name_pattern.h"

using namespace varnholt;

// Builds a NamePattern from each text and asks it two things: whether it matches a given name, and
// whether it knows that it matches everything. Both tests read their rows from a table, one row
// for each rule of the pattern language: the separator, the blanks, the wildcards, case, and bytes
// that are not valid UTF-8. The declaration lets std::string serve as a column type in these
// tables.
Q_DECLARE_METATYPE(std::string)

class TestNamePattern : public QObject {
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void everythingIsKnownWithoutMatching_data();
    void everythingIsKnownWithoutMatching();
};

void TestNamePattern::matches_data()
{
    QTest::addColumn<std::string>("pattern");
    QTest::addColumn<std::string>("name");
    QTest::addColumn<bool>("expected");

    auto row = [](const char* tag, std::string pattern, std::string name, bool expected) {
        QTest::newRow(tag) << pattern << name << expected;
    };
    // Taken literally, "*.*" would ask for a dot, which README lacks. It stands for every name
    // instead.
    row("star dot star, name without dot", "*.*", "README", true);
    row("star dot star, hidden file", "*.*", ".profile", true);
    row("empty pattern", "", "README", true);
    row("blank pattern", "   ", "README", true);
    // Once the blanks and separators are gone no item is left, and a pattern without items matches
    // every name, just like the empty one.
    row("only separators", " ; ;", "README", true);
    row("extension", "*.txt", "notes.txt", true);
    row("extension, other", "*.txt", "notes.md", false);
    row("extension, not at the end", "*.txt", "notes.txt.bak", false);
    row("extension, case ignored", "*.TXT", "Notes.txt", true);
    row("name, case ignored", "readme", "README", true);
    row("non-ascii case ignored", "\xc3\x84*", "\xc3\xa4pfel", true);
    row("list, first item", "*.jpg;*.png", "a.jpg", true);
    row("list, second item", "*.jpg;*.png", "a.PNG", true);
    row("list, neither", "*.jpg;*.png", "a.gif", false);
    row("list with blanks", " *.jpg ;  *.png ", "a.png", true);
    // Blanks are cut only at the ends of an item, since file names may contain them.
    row("blank inside an item is kept", "a b*", "a b.txt", true);
    row("blank inside an item must match", "a b*", "ab.txt", false);
    row("empty items ignored", ";;*.png;", "a.png", true);
    // An empty item beside a real one is dropped. If it counted as an empty pattern, this list
    // would match every name.
    row("empty items ignored, no match", ";;*.png;", "a.jpg", false);
    row("question mark, one character", "file?.txt", "file1.txt", true);
    row("question mark, not none", "file?.txt", "file.txt", false);
    row("question mark, not two", "file?.txt", "file12.txt", false);
    // The name begins with two bytes that form one letter, and the question mark takes them
    // together.
    row("question mark, one code point", "?.txt", "\xc3\xa9.txt", true);
    row("question mark, one stray byte", "?.txt", "\xff.txt", true);
    row("question marks, two bytes of one code point", "??.txt", "\xc3\xa9.txt", false);
    row("star matches nothing", "a*b", "ab", true);
    // The stars take "xx", "y" and "zb". The last one has to pass over the second 'b' to reach the
    // 'c' that ends the name.
    row("several stars with backtracking", "*a*b*c", "xxaybzbc", true);
    row("several stars, missing letter", "*a*b*c", "xxaybzb", false);
    // A closing ".*" may match nothing at all, dot included. "reports" still fails below, because
    // what follows "report" there is no dot.
    row("name dot star matches the bare name", "report.*", "report", true);
    row("name dot star matches an extension", "report.*", "report.pdf", true);
    row("name dot star, other name", "report.*", "reports", false);
    row("brackets are plain characters", "[a].txt", "[a].txt", true);
    row("brackets do not form a set", "[ab].txt", "a.txt", false);
    row("invalid utf-8 in the name", "*.txt", "bad\xff\xfe.txt", true);
    row("invalid utf-8 in the name, case ignored", "\xc3\x84*", "\xc3\xa4\xff.txt", true);
    row("stray byte in the pattern matches itself", "*\xff*", "a\xff.txt", true);
    // 0xE4 is the Latin-1 value of the letter spelled C3 A4. A byte that stands alone must not be
    // taken for that letter, in the pattern here or in the name in the next row.
    row("stray byte is not the letter of its value", "\xe4*", "\xc3\xa4.txt", false);
    row("letter is not the stray byte of its value", "\xc3\xa4*", "\xe4.txt", false);
    // E6 97 opens a sequence of three bytes whose last is missing, so each byte counts as a
    // character of its own.
    row("question marks, one each byte of a cut sequence", "??.txt", "\xe6\x97.txt", true);
    row("question mark, not a whole cut sequence", "?.txt", "\xe6\x97.txt", false);
    row("dot star alone", ".*", ".bashrc", true);
}

void TestNamePattern::matches()
{
    QFETCH(std::string, pattern);
    QFETCH(std::string, name);
    QFETCH(bool, expected);
    QCOMPARE(NamePattern(pattern).matches(name), expected);
}

void TestNamePattern::everythingIsKnownWithoutMatching_data()
{
    QTest::addColumn<std::string>("pattern");
    QTest::addColumn<bool>("everything");
    QTest::newRow("star dot star") << std::string("*.*") << true;
    QTest::newRow("star") << std::string("*") << true;
    QTest::newRow("empty") << std::string() << true;
    // One item that matches everything settles the whole list, and the blank before it does not
    // hide it.
    QTest::newRow("in a list") << std::string("*.txt; *.*") << true;
    QTest::newRow("extension") << std::string("*.txt") << false;
    // A lone question mark matches only names of a single character.
    QTest::newRow("question mark") << std::string("?") << false;
}

void TestNamePattern::everythingIsKnownWithoutMatching()
{
    QFETCH(std::string, pattern);
    QFETCH(bool, everything);
    QCOMPARE(NamePattern(pattern).matchesEverything(), everything);
}

QTEST_APPLESS_MAIN(TestNamePattern)
#include "test_name_pattern.moc"
