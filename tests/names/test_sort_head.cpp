// The first step of every sort by bytes: a head that differs must order two strings as
// their bytes do, and a head that ties must leave nothing decided.
#include <string>
#include <string_view>
#include <vector>

#include <QTest>

#include "names/sort_head.h"

using namespace varnholt;

namespace {

// What a head holds of a text: its first eight bytes, zeros past its end.
std::string firstEightOverZeros(const std::string& text)
{
    std::string first = text.substr(0, 8);
    first.resize(8, '\0');
    return first;
}

} // namespace

class TestSortHead : public QObject {
    Q_OBJECT

private slots:
    void headsOrderAsBytesDo()
    {
        using namespace std::string_literals;
        const std::vector<std::string> texts = {
            ""s,    "a"s,           "ab"s,        "abcdefgh"s,  "abcdefgh1"s, "abcdefgi"s,
            "b"s,   "\x7f"s,        "\x80"s,      "\xff"s,      "\xff\xff"s,  "a\0b"s,
            "a\0"s, "abcdefg\xff"s, "\xc3\xa4x"s, "12345678z"s, "12345678a"s,
        };
        for (const std::string& a : texts) {
            for (const std::string& b : texts) {
                const auto headA = sortHead(a);
                const auto headB = sortHead(b);
                const int bytes = std::string_view(a).compare(b);
                const QByteArray pair = QByteArray::fromStdString(a).toHex() + ' ' +
                                        QByteArray::fromStdString(b).toHex();
                if (headA < headB)
                    QVERIFY2(bytes < 0, pair.constData());
                else if (headA > headB)
                    QVERIFY2(bytes > 0, pair.constData());
                else
                    QCOMPARE(firstEightOverZeros(a), firstEightOverZeros(b));
            }
        }
        // The big end first: the first byte weighs most.
        QCOMPARE(sortHead("\x01"), std::uint64_t{1} << 56);
        QCOMPARE(sortHead("abcdefgh"), sortHead("abcdefghij"));
    }
};

QTEST_APPLESS_MAIN(TestSortHead)
#include "test_sort_head.moc"
