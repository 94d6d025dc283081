// One read of a directory that moves take their sources from: every regular file and link
// found under its own name and kind, each name given out once, whatever order it is asked in.
#include <algorithm>
#include <string>
#include <vector>

#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_dir.h"
#include "system/source_listing.h"
#include "system/unique_fd.h"

using namespace varnholt;
using varnholt::test::TestDir;

namespace {

std::uint64_t inodeOf(const std::filesystem::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

UniqueFd openDirectory(const TestDir& dir)
{
    return UniqueFd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

class TestSourceListing : public QObject {
    Q_OBJECT

private slots:
    // Names that share their first eight bytes, are shorter than eight, hold a byte that
    // is not UTF-8, or are long, asked for in an order that is partly the listing's own,
    // and backwards.
    void everyFileIsFoundOnceInAnyOrder_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("in name order") << false;
        QTest::newRow("backwards") << true;
    }
    void everyFileIsFoundOnceInAnyOrder()
    {
        QFETCH(bool, backwards);
        const TestDir dir;
        std::vector<std::string> names{
            "a", "abcdefgh",  "abcdefgh1", "abcdefgh10", "abcdefgh2",          "abcdefghi",
            "B", "x\xff.txt", "f.dat",     "z",          std::string(200, 'n')};
        for (const auto& name : names)
            dir.write(name, "c");
        if (backwards)
            std::reverse(names.begin(), names.end());
        const UniqueFd fd = openDirectory(dir);
        SourceListing listing;
        QVERIFY(listing.read(fd.get()));
        for (const auto& name : names) {
            const auto found = listing.take(name);
            QVERIFY2(found.has_value(), name.c_str());
            QCOMPARE(found->inode, inodeOf(dir / name));
            QVERIFY(!found->link);
        }
        for (const auto& name : names)
            QVERIFY2(!listing.take(name).has_value(), name.c_str());
    }

    void linksAreToldAndOtherKindsAreNotListed()
    {
        const TestDir dir;
        dir.write("file.txt", "c");
        dir.mkdir("folder");
        QCOMPARE(::symlink("file.txt", (dir / "link.txt").c_str()), 0);
        QCOMPARE(::mkfifo((dir / "pipe").c_str(), 0600), 0);
        const UniqueFd fd = openDirectory(dir);
        SourceListing listing;
        QVERIFY(listing.read(fd.get()));
        const auto link = listing.take("link.txt");
        QVERIFY(link.has_value());
        QVERIFY(link->link);
        QCOMPARE(link->inode, inodeOf(dir / "link.txt"));
        QVERIFY(!listing.take("folder").has_value());
        QVERIFY(!listing.take("pipe").has_value());
        QVERIFY(!listing.take("missing").has_value());
        QVERIFY(!listing.take("").has_value());
        QVERIFY(listing.take("file.txt").has_value());
    }

    // A listing the caller read, in the order of its own list: found in that order, in
    // the reverse one, and once each.
    void aGivenListingIsFoundInAnyOrder_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("in its own order") << false;
        QTest::newRow("backwards") << true;
    }
    void aGivenListingIsFoundInAnyOrder()
    {
        QFETCH(bool, backwards);
        const std::vector<std::string> names{"a9",        "a10",      "B", "abcdefgh2",
                                             "abcdefgh1", "abcdefgh", "z", "x\xff.txt",
                                             "abcdefghi", "link.txt", "0"};
        SourceListing listing;
        for (std::size_t i = 0; i < names.size(); ++i)
            listing.add(names[i], 100 + i, names[i] == "link.txt");
        std::vector<std::size_t> order(names.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = backwards ? order.size() - 1 - i : i;
        for (const std::size_t i : order) {
            const auto found = listing.take(names[i]);
            QVERIFY2(found.has_value(), names[i].c_str());
            QCOMPARE(found->inode, std::uint64_t{100 + i});
            QCOMPARE(found->link, names[i] == "link.txt");
        }
        for (const auto& name : names)
            QVERIFY2(!listing.take(name).has_value(), name.c_str());
        QVERIFY(!listing.take("a1").has_value());
    }

    void anUnreadableHandleKnowsNoName()
    {
        SourceListing listing;
        QVERIFY(!listing.read(-1));
        QVERIFY(!listing.take("anything").has_value());
    }
};

QTEST_GUILESS_MAIN(TestSourceListing)
#include "test_source_listing.moc"
