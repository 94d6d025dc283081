// The names of a file list in one buffer: every change must leave each name whole and in
// its place, also after many names went and the buffer was written anew.
#include <string>
#include <vector>

#include <QTest>

#include "convert/name_list.h"

using namespace varnholt;

namespace {

NameList listOf(const std::vector<std::string>& names)
{
    NameList list;
    for (const std::string& name : names)
        list.push_back(name);
    return list;
}

} // namespace

class TestNameList : public QObject {
    Q_OBJECT
private slots:
    void keepsNamesAsGiven();
    void insertsAndErasesInPlace();
    void keepsOnlyWhatPasses();
    void reordersByPlaces();
    void survivesManyErasures();
    void copiesAreIndependent();
};

void TestNameList::keepsNamesAsGiven()
{
    // Bytes outside valid UTF-8 and a name as long as a file name may be.
    const std::vector<std::string> names{"a.txt", "", "\xff\xc3", std::string(255, 'x'), "b"};
    const NameList list = listOf(names);
    QCOMPARE(list.size(), names.size());
    QVERIFY(!list.empty());
    for (std::size_t i = 0; i < names.size(); ++i)
        QCOMPARE(std::string(list[i]), names[i]);
    QVERIFY(NameList().empty());
}

void TestNameList::insertsAndErasesInPlace()
{
    NameList list = listOf({"a", "c", "e"});
    list.insert(1, "b");
    list.insert(4, "f");
    list.insert(0, "0");
    QCOMPARE(list.toStrings(), (std::vector<std::string>{"0", "a", "b", "c", "e", "f"}));
    list.erase(0);
    list.erase(3);
    list.erase(3);
    QCOMPARE(list.toStrings(), (std::vector<std::string>{"a", "b", "c"}));
}

void TestNameList::keepsOnlyWhatPasses()
{
    NameList list = listOf({"a.jpg", "b.txt", "c.jpg", "d.png"});
    list.keepIf([](std::string_view name) { return name.ends_with(".jpg"); });
    QCOMPARE(list.toStrings(), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    list.push_back("e.jpg");
    QCOMPARE(list.toStrings(), (std::vector<std::string>{"a.jpg", "c.jpg", "e.jpg"}));
}

void TestNameList::reordersByPlaces()
{
    NameList list = listOf({"zero", "one", "two", "three"});
    list.reorder({3, 0, 2, 1});
    QCOMPARE(list.toStrings(), (std::vector<std::string>{"three", "zero", "two", "one"}));
}

// A watched folder sees names come and go for as long as the window is open.
void TestNameList::survivesManyErasures()
{
    NameList list;
    std::vector<std::string> expected;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 100; ++i)
            list.push_back("round" + std::to_string(round) + "-file" + std::to_string(i));
        // All but the last name of the round go again, from the front of the round.
        const std::size_t first = list.size() - 100;
        for (int i = 0; i < 99; ++i)
            list.erase(first);
        expected.push_back("round" + std::to_string(round) + "-file99");
        QCOMPARE(list.toStrings(), expected);
    }
}

void TestNameList::copiesAreIndependent()
{
    const NameList original = listOf({"a", "b"});
    NameList copy = original;
    copy.erase(0);
    copy.insert(0, "z");
    QCOMPARE(original.toStrings(), (std::vector<std::string>{"a", "b"}));
    QCOMPARE(copy.toStrings(), (std::vector<std::string>{"z", "b"}));
}

QTEST_APPLESS_MAIN(TestNameList)
#include "test_name_list.moc"
