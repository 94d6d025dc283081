// The preview promises what a run will do; these cases hold the run to it, row by row, on a
// plain folder: chains, swaps, names that meet, files outside the run, failures that end the
// run and rows it never reaches.
#include <QTest>

#include "support/plan_meets_run.h"
#include "support/run_dirs.h"
#include "system/posix_file_services.h"

using namespace varnholt;
using namespace varnholt::test;

// The macro lets a PlanRunCase travel in a QVariant, which addColumn and QFETCH need, and it must
// stand outside any namespace. Each case goes from the table to planMeetsRun, whose answer is a
// text of differences.
Q_DECLARE_METATYPE(varnholt::test::PlanRunCase)

class TestPlanMeetsRun : public QObject {
    Q_OBJECT

private slots:
    void everyRowComesTrue_data();
    void everyRowComesTrue();
};

void TestPlanMeetsRun::everyRowComesTrue_data()
{
    QTest::addColumn<PlanRunCase>("run");
    const auto add = [](const char* name, PlanRunCase run) { QTest::newRow(name) << run; };

    // Counting from 2, 1.txt becomes 2.txt, 2.txt becomes 3.txt and 3.txt becomes 4.txt: a target
    // is free once the file after it has moved.
    add("chain in place", {"sequence||2|", {"1.txt", "2.txt", "3.txt"}, {}});
    // Each file wants the name the other one holds, so no order of plain renames works without a
    // name in between.
    add("swap in place", {"sequence||1|", {"2.txt", "1.txt"}, {}});
    add("cycle of three", {"sequence||1|", {"3.txt", "1.txt", "2.txt"}, {}});
    add("chain copied in place", {"sequence||2|", {"1.txt", "2.txt"}, {}, true, false});
    add("two names meet in another folder",
        {"fill-sub|0", {"01.txt", "001.txt", "0001.txt"}, {}, false, false});
    // Here 7.txt already has the name that 07.txt and 007.txt come to, and 8.txt follows to show
    // what happens after them.
    add("two names meet in place", {"fill-sub|0", {"7.txt", "07.txt", "007.txt", "8.txt"}, {}});
    add("a name a later file keeps", {"fill-add|2|0", {"1.txt", "01.txt"}, {}});
    // 2.txt is in the folder but not in the run, so it will not move out of the way as it would in
    // a chain.
    add("a file outside the run", {"sequence||2|", {"1.txt"}, {"2.txt"}});
    add("a failure ends the run midway",
        {"sequence||2|", {"1.txt", "1z", "2.txt", "3.txt"}, {"9.txt"}});
    // 1.txt wants the name 2.txt, whose holder comes after the failing 1z and so does not move.
    // The first file must still end under a name that can be seen.
    add("a chain cut by a failure keeps its file visible",
        {"sequence||2|", {"1.txt", "1z", "2.txt"}, {}});
    add("a mode that reports failures goes on",
        {"prefix|1|a/", {"xb.txt", "yc.txt"}, {}, false, false});
    // This row and the next differ in "ignore" alone. With a size of 3, "ab" is too short and
    // "abcd" is long enough.
    add("name problems passed over", {"prefix|3|x|ignore", {"ab.txt", "abcd.txt"}, {}});
    add("name problems asked about", {"prefix|3|x", {"ab.txt", "abcd.txt"}, {}});
    // The names between the steps do not count: 1.txt goes through 1.TXT and 2.TXT to 2.txt, which
    // is the second file's present name.
    add("steps: a chain through three steps in place",
        {"steps;case to=upper part=extension;sequence start=2;case to=lower part=extension",
         {"1.txt", "2.txt", "3.txt"},
         {}});
    add("steps: a problem of a step is told and the run goes on",
        {"steps;case to=upper;prefix size=3 replacement=x;-case to=lower",
         {"ab.txt", "abcd.txt", "abcde.txt"},
         {}});
    add("steps: a failure of a step is told and the run goes on",
        {"steps;case to=upper;sequence start=1", {"a.txt", "readme", "b.txt"}, {"3.txt"}, false});
    add("the fill table", {"fill-sub|0",
                           {"000123.txt", "0a.b.c", "00.txt", "0000.txt", "00.0.txt", "0.txt",
                            "000", "0123", "a00.txt", ".000"},
                           {},
                           false,
                           false,
                           true});
}

void TestPlanMeetsRun::everyRowComesTrue()
{
    QFETCH(PlanRunCase, run);
    // The slot runs anew for each row, so every case gets its own RunDirs and files of one case
    // cannot be met by the next.
    RunDirs dirs;
    PosixFileServices files;
    const PlanRunResult result =
        planMeetsRun(run, dirs.src(), dirs.dst(), files, NameKeys(), NameKeys());
    // An empty text means that plan and run agree; otherwise it is printed as the failure's
    // message.
    QVERIFY2(result.differs.empty(), result.differs.c_str());
}

QTEST_APPLESS_MAIN(TestPlanMeetsRun)
#include "test_plan_meets_run.moc"
