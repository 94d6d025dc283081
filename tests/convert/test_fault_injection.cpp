// Fault injection of whole runs: every file operation of a small run fails in turn, before
// or after it is done, and no file content may be lost or left half-placed, whichever trap
// takes the failure.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QTest>

#include "convert/batch_run.h"
#include "support/agreeing_prompter.h"
#include "support/catalog_mode.h"
#include "support/failing_file_services.h"
#include "support/fake_run_host.h"
#include "support/run_dirs.h"
#include "system/posix_file_services.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// Sources a1..a3 become n1..n3; n1 and n2 already exist in the target with old contents.
const std::map<std::string, std::string> kNewNames{
    {"a1.txt", "n1.txt"}, {"a2.txt", "n2.txt"}, {"a3.txt", "n3.txt"}};
// A case change cannot turn a1 into n1: its sources are N1..N3.
const std::map<std::string, std::string> kNewNamesInLowerCase{
    {"N1.txt", "n1.txt"}, {"N2.txt", "n2.txt"}, {"N3.txt", "n3.txt"}};

// Each mode by its name on the command line, from the catalog, with the fields that make
// the new names above; a mode not listed runs with its fields as the window opens them.
std::unique_ptr<NamingMode> makeMode(const QString& mode)
{
    static const std::map<std::string, FieldTexts> fields = {
        {"prefix", {{"size", "1"}, {"replacement", "n"}}},
        {"case", {{"to", "lower"}, {"part", "name"}}},
        {"replace", {{"find", "a"}, {"with", "n"}}},
        {"template", {{"template", "n{n}{ext}"}, {"start", "1"}, {"step", "1"}}},
        {"sequence", {{"prefix", "n"}, {"start", "1"}}}};
    const auto found = fields.find(mode.toStdString());
    return catalogMode(mode.toStdString(), found == fields.end() ? FieldTexts{} : found->second);
}

const std::map<std::string, std::string>& newNames(const QString& mode)
{
    return mode == QLatin1String("case") ? kNewNamesInLowerCase : kNewNames;
}

// The modes whose own trap reports a failing entry and goes on with the next one.
bool goesOnAfterAFailure(const QString& mode)
{
    return mode == QLatin1String("prefix") || mode == QLatin1String("case") ||
           mode == QLatin1String("replace") || mode == QLatin1String("template");
}

} // namespace

class TestFaultInjection : public QObject {
    Q_OBJECT

private:
    struct Result {
        RunOutcome outcome;
        int operations;
        bool failed;
    };

    RunDirs m_dir;
    const std::map<std::string, std::string>* m_newNames = &kNewNames;

    void prepare(const QString& mode)
    {
        m_dir.reset();
        m_newNames = &newNames(mode);
        for (const auto& [source, target] : *m_newNames)
            m_dir.write("src/" + source, "new content of " + source);
        m_dir.write("dst/n1.txt", "old n1");
        m_dir.write("dst/n2.txt", "old n2");
        m_dir.write("dst/keep.txt", "keep");
    }

    Result run(const QString& mode, bool deleteSource, int failAt,
               FailingFileServices::FailPoint point)
    {
        prepare(mode);
        PosixFileServices posix;
        FailingFileServices files(posix, failAt, point);
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        host.overwrite = true;
        host.deleteSource = deleteSource;
        AgreeingPrompter prompter;
        const auto namingMode = makeMode(mode);
        const auto outcome = runBatch(*namingMode, host.request(), host, files, prompter);
        return {outcome, files.operations(), files.failed()};
    }

    // The file's content, or a marker when there is no file.
    std::string contentOf(const std::string& name) const
    {
        return m_dir.exists(name) ? m_dir.read(name) : std::string("<missing>");
    }

    // Every source's content is under its own name or its new name; every old target holds
    // its old content or its own source's; no other file exists on either side.
    void verifyNothingLost(bool deleteSource)
    {
        const auto sourceNames = m_dir.names("src");
        const auto targetNames = m_dir.names("dst");
        for (const auto& name : sourceNames)
            QVERIFY2(m_newNames->count(name), ("stray file in source: " + name).c_str());
        for (const auto& name : targetNames) {
            bool known = name == "keep.txt";
            for (const auto& entry : *m_newNames)
                known = known || entry.second == name;
            QVERIFY2(known, ("stray file in target: " + name).c_str());
        }
        for (const auto& [source, target] : *m_newNames) {
            const std::string content = "new content of " + source;
            const bool atSource = m_dir.exists("src/" + source);
            if (atSource)
                QCOMPARE(contentOf("src/" + source), content);
            if (!deleteSource)
                QVERIFY2(atSource, ("copied source gone: " + source).c_str());
            if (!atSource)
                QCOMPARE(contentOf("dst/" + target), content);
            if (target != "n3.txt") {
                const std::string now = contentOf("dst/" + target);
                QVERIFY2(now == content || now == "old " + target.substr(0, 2),
                         ("target " + target + " holds " + now).c_str());
            } else if (m_dir.exists("dst/n3.txt")) {
                QCOMPARE(contentOf("dst/n3.txt"), content);
            }
        }
        QCOMPARE(contentOf("dst/keep.txt"), std::string("keep"));
    }

private slots:
    void everyFailingOperationLeavesEveryContentWhole_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("deleteSource");
        QTest::addColumn<int>("point");
        for (const char* mode : {"prefix", "sequence", "case", "replace", "template"}) {
            for (const bool deleteSource : {true, false}) {
                for (const auto point : {FailingFileServices::FailPoint::Before,
                                         FailingFileServices::FailPoint::After}) {
                    const QString tag = QStringLiteral("%1, %2, fails %3")
                                            .arg(QLatin1String(mode),
                                                 deleteSource ? QStringLiteral("delete ticked")
                                                              : QStringLiteral("copy"),
                                                 point == FailingFileServices::FailPoint::Before
                                                     ? QStringLiteral("before")
                                                     : QStringLiteral("after"));
                    QTest::newRow(tag.toUtf8().constData())
                        << QString::fromLatin1(mode) << deleteSource << int(point);
                }
            }
        }
    }
    void everyFailingOperationLeavesEveryContentWhole()
    {
        QFETCH(QString, mode);
        QFETCH(bool, deleteSource);
        QFETCH(int, point);
        const auto failPoint = static_cast<FailingFileServices::FailPoint>(point);

        const Result clean = run(mode, deleteSource, 0, failPoint);
        QCOMPARE(clean.outcome, RunOutcome::Completed);
        QVERIFY(clean.operations >= 6); // at least a query and a transfer per entry
        verifyNothingLost(deleteSource);
        const std::string lastSource = m_newNames->rbegin()->first;
        QCOMPARE(contentOf("dst/n3.txt"), "new content of " + lastSource);
        QCOMPARE(m_dir.names("src").size(), std::size_t(deleteSource ? 0 : 3));

        for (int k = 1; k <= clean.operations; ++k) {
            const Result faulty = run(mode, deleteSource, k, failPoint);
            const QByteArray where = "failing operation " + QByteArray::number(k);
            QVERIFY2(faulty.failed, where.constData());
            // Fixed length prefix and the modes that tell a problem with one file report
            // an entry's failure and go on; the others end.
            const RunOutcome expected =
                goesOnAfterAFailure(mode) ? RunOutcome::Completed : RunOutcome::ErrorTrap;
            QVERIFY2(faulty.outcome == expected, where.constData());
            verifyNothingLost(deleteSource);
            if (QTest::currentTestFailed()) {
                qWarning("%s", where.constData());
                return;
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestFaultInjection)
#include "test_fault_injection.moc"
