// Name template: the rule as a table over names, counters and dates, the checks of its
// fields, and whole runs on real folders with photos: a file it cannot name is told and the
// run goes on, the plan tells which date each file gets, and a run is taken back whole.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include "convert/batch_run.h"
#include "convert/mode_catalog.h"
#include "convert/naming_mode.h"
#include "convert/naming_modes.h"
#include "convert/run_plan.h"
#include "support/fake_run_host.h"
#include "support/photo_fixtures.h"
#include "support/run_dirs.h"
#include "support/scripted_prompter.h"
#include "support/undo_folders.h"
#include "system/run_services.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// File times here are counted in nanoseconds since 1970, so whole seconds are scaled by this
// factor. The extra half second in kJulyNoon lets the table show that a fraction is dropped: a
// time of 12:00:00.5 is expected as 12.00.00.
constexpr std::int64_t kSecond = 1000000000;
// 2019-07-01 12:00:00.5 UTC.
constexpr std::int64_t kJulyNoon = 1561982400 * kSecond + kSecond / 2;

// The same words are expected as a plan detail and as a message to the user, so a change of
// wording in the rule has to be followed here once for the table, the run and the plan tests.
std::string noDateTaken(const std::string& name)
{
    return "No date taken is known for " + name + ". It keeps its name.";
}

std::string modifiedUnknown(const std::string& name)
{
    return "The modified date of " + name + " cannot be read. It keeps its name.";
}

// What the rule may know of a file, by the start of its name: "IMG" and "DSC" are photos
// with a date taken, "gone" has no modification time, "old" was changed a moment before
// 1970; every other file was changed on kJulyNoon.
class NamedFacts : public FileFacts {
public:
    // An empty result stands for a time that cannot be read, which the rule must report as a
    // problem and not replace with some date.
    std::optional<std::int64_t> modified(const std::string& name) override
    {
        // With a start position of 0, rfind can match only at the very front, so this is a prefix
        // test and a later "gone" in a name does not count.
        if (name.rfind("gone", 0) == 0)
            return std::nullopt;
        // The value -1 is one nanosecond before 1970. The rule has to round down to whole seconds:
        // -1 / 1000000000 cut toward zero gives second 0 and the year 1970, while rounding down
        // gives second -1, the expected 1969-12-31 23.59.59.
        return name.rfind("old", 0) == 0 ? -1 : kJulyNoon;
    }
    // The date taken comes as calendar fields and not as a moment, so no time zone is applied to
    // it, unlike the modified time above.
    std::optional<LocalTime> taken(const std::string& name) override
    {
        // All six fields differ, so two codes that were swapped would show up in the expected
        // name.
        if (name.rfind("IMG", 0) == 0)
            return LocalTime{2021, 3, 4, 5, 6, 7};
        // The last day of a leap year gives the highest day number, 366, for the %j row.
        if (name.rfind("DSC", 0) == 0)
            return LocalTime{2024, 12, 31, 23, 59, 58};
        // This includes the "gone" and "old" names, so "gone" with the fall-back on has neither of
        // the two dates.
        return std::nullopt;
    }
    std::string folderName() override { return "Trip 2024"; }
};

// "new NAME", "new NAME [DETAIL]", "problem TEXT" or "failure TEXT".
QByteArray outcome(const EntryPlan& plan)
{
    // Without a default branch a compiler can warn when a new kind is added. The two problem kinds
    // give the same text, so the table does not tell asking from passing; the plan tests further
    // down do that.
    switch (plan.kind) {
    case EntryPlan::Kind::NewName:
        // The brackets appear only when there is a detail. A row that expects a bare "new NAME"
        // therefore also checks that the mode gave no detail.
        return "new " + QByteArray::fromStdString(plan.newName) +
               (plan.detail.empty() ? QByteArray()
                                    : " [" + QByteArray::fromStdString(plan.detail) + "]");
    case EntryPlan::Kind::NameProblemAsk:
    case EntryPlan::Kind::NameProblemPass:
        return "problem " + QByteArray::fromStdString(plan.detail);
    case EntryPlan::Kind::Failure:
        break;
    }
    return "failure " + QByteArray::fromStdString(plan.detail);
}

// The time zone of the process for as long as this lives.
class TimeZone {
public:
    // The old value is copied into a string before setenv, since the pointer from getenv may no
    // longer be valid once the environment changes. The call to tzset makes the C library take up
    // the new zone at once. TZ belongs to the whole process, so objects that overlap must end in
    // the reverse order of their making.
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // A TZ that was not set before is removed again and not left as an empty string, because the C
    // library treats an unset and an empty TZ differently. The second tzset is needed for the same
    // reason as in the constructor.
    ~TimeZone()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would put the old zone back when it ends, while the first object is still meant to
    // hold its own zone.
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    // Empty when TZ was not set at all, which is distinct from a TZ set to an empty text.
    std::optional<std::string> m_old;
};

// Takes whole seconds since 1970, not the nanoseconds used by NamedFacts. The file must exist
// already. By default a failing QVERIFY leaves only this helper: the test is marked as failed but
// its caller goes on.
void setModified(const std::filesystem::path& path, std::time_t seconds)
{
    // The first entry is the access time and the second the modified time; utimensat takes them in
    // this order, and both get the same value.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0);
}

// Looks the mode up by its terminal name and not by its place, so rows may be added or moved in
// the catalog. A missing row ends the test with an exception and not with a check of some other
// mode.
const ModeRow& templateRow()
{
    for (const ModeRow& row : modeCatalog()) {
        if (row.terminalName == "template")
            return row;
    }
    throw std::runtime_error("no template mode in the catalog");
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. The two tables call the mode directly with
// the made-up facts of NamedFacts. The later tests go through runBatch, RunServices or UndoFolders
// with real files, using the m_dir and m_files of the base class. Messages are announced to a
// ScriptedPrompter before the run, and satisfied() is checked after it.
class TestNameTemplate : public RunDirsTest {
    Q_OBJECT

private slots:
    // Each row gives a template, its settings and one file, with the outcome as text. The column
    // names and types must agree with the QFETCH lines in rule(), or the fetch stops the test
    // program.
    void rule_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<QByteArray>("expected");
        // The parameters are ordered so that rarely used ones can be left out, which is not the
        // column order; the stream below puts them back into it. The ordinal is the place in the
        // list counted from 0. Texts are held as byte arrays so that names outside valid UTF-8
        // arrive unchanged.
        const auto row = [](const char* tag, const QByteArray& pattern, const QByteArray& name,
                            const QByteArray& expected, int ordinal = 0, const char* start = "1",
                            const char* step = "1", bool fallback = false,
                            const char* zone = "UTC0") {
            QTest::newRow(tag) << pattern << QByteArray(start) << QByteArray(step) << fallback
                               << QByteArray(zone) << name << ordinal << expected;
        };
        // The old name and its extension.
        row("name and extension give the name back", "{name}{ext}", "report.txt", "new report.txt");
        // The name is split at its last dot: "archive.tar.gz" gives "archive.tar" and ".gz".
        row("only the last extension is the extension", "{name}", "archive.tar.gz",
            "new archive.tar");
        row("extension alone", "x{ext}", "archive.tar.gz", "new x.gz");
        // Here {name} is the whole ".profile" and {ext} is empty. The result may begin with a dot
        // because the old name did too; compare the "extension alone" problem near the end of the
        // table.
        row("a leading dot starts no extension", "{name}_old{ext}", ".profile", "new .profile_old");
        // The split leaves "notes" and ".", so the dot in the result comes from the template and
        // the old one is gone.
        row("a dot at the end is the extension", "{name}.bak", "notes.", "new notes.bak");
        row("no extension", "{name}-1{ext}", "README", "new README-1");
        // Counters.
        row("counter from the start", "{n}{ext}", "a.txt", "new 1.txt");
        // The counter is start + ordinal * step, here 1 + 4 * 1 = 5.
        row("counter of the fifth file", "{n}{ext}", "a.txt", "new 5.txt", 4);
        // 10 + 3 * 5 = 25.
        row("counter with start and step", "{n}{ext}", "a.txt", "new 25.txt", 3, "10", "5");
        row("step 0 keeps the start", "{n}{ext}", "a.txt", "new 7.txt", 6, "7", "0");
        // The start is read as a decimal number, and its leading zeros set no width; only
        // {n:WIDTH} pads.
        row("start with leading zeros", "{n}", "a.txt", "new 7", 0, "007");
        row("width 3", "{name}_{n:3}{ext}", "a.txt", "new a_001.txt");
        row("width 3 of 42", "{name}_{n:3}{ext}", "a.txt", "new a_042.txt", 41);
        // The width is a minimum: 998 + 2 * 1 = 1000 keeps its four digits. Cutting it to three
        // would give 000 and could make two files share a name.
        row("width 3 over 999 is not cut", "{n:3}{ext}", "a.txt", "new 1000.txt", 2, "998");
        row("width 1", "{n:1}", "a.txt", "new 12", 11);
        row("width 9", "{n:9}", "a.txt", "new 000000010", 0, "10");
        row("two counters, one value", "{n}-{n:2}", "a.txt", "new 3-03", 2);
        // 2147483645 + 1 * 2 lands exactly on the largest signed 32-bit number, which is still
        // allowed. The rows of fieldChecks cover the step past it.
        row("the largest counter", "{n}", "a.txt", "new 2147483647", 1, "2147483645", "2");
        // The date taken, every code of FORMAT.
        row("date taken", "{taken:%Y-%m-%d}{ext}", "IMG_1.jpg", "new 2021-03-04.jpg [date taken]");
        // The day of the year is counted as 31 + 28 + 4 = 63 and padded to three digits.
        row("every code", "{taken:%Y %m %d %H %M %S %y %j %%}", "IMG_1.jpg",
            "new 2021 03 04 05 06 07 21 063 % [date taken]");
        row("day 366 of a leap year", "{taken:%j}", "DSC_2.jpg", "new 366 [date taken]");
        row("plain text in FORMAT", "{taken:day %d, hour %H.%M}", "DSC_2.jpg",
            "new day 31, hour 23.59 [date taken]");
        row("no date taken, no fall-back", "{taken:%Y}{ext}", "notes.txt",
            "problem " + QByteArray::fromStdString(noDateTaken("notes.txt")));
        row("no date taken, modified date instead", "{taken:%Y-%m-%d %H.%M.%S}{ext}", "notes.txt",
            "new 2019-07-01 12.00.00.txt [modified date, no date taken]", 0, "1", "1", true);
        // The fall-back date goes through the local zone as well. In a TZ text the sign is
        // reversed from the usual one: "IST-5:30" lies 5:30 east of Greenwich, so 12:00 UTC
        // becomes 17:30.
        row("no date taken, modified date in the local zone", "{taken:%d %H.%M}", "notes.txt",
            "new 01 17.30 [modified date, no date taken]", 0, "1", "1", true, "IST-5:30");
        row("no date taken and no modified date", "{taken:%Y}", "gone.txt",
            "problem " + QByteArray::fromStdString(modifiedUnknown("gone.txt")), 0, "1", "1", true);
        // The fall-back is used only where the date taken is missing, so the year is 2021 and not
        // the 2019 of the modified time.
        row("the fall-back leaves a photo its date", "{taken:%Y}", "IMG_1.jpg",
            "new 2021 [date taken]", 0, "1", "1", true);
        // The modification time, in the local zone.
        row("modified date", "{modified:%Y-%m-%d %H.%M.%S}", "a.txt", "new 2019-07-01 12.00.00");
        row("modified date east of Greenwich", "{modified:%Y-%m-%d %H.%M}", "a.txt",
            "new 2019-07-01 17.30", 0, "1", "1", false, "IST-5:30");
        // "HST10" lies ten hours west, so 12:00 UTC is 02:00 on the same day.
        row("modified date west of Greenwich", "{modified:%d %H}", "a.txt", "new 01 02", 0, "1",
            "1", false, "HST10");
        // Fourteen hours west of 12:00 UTC is 22:00 on June 30, whose day number is 31 + 28 + 31 +
        // 30 + 31 + 30 = 181. The day, and the day of the year with it, must be worked out after
        // the shift of zone.
        row("modified date far west, the day before", "{modified:%d %H %j}", "a.txt",
            "new 30 22 181", 0, "1", "1", false, "XYZ14");
        row("a moment before 1970", "{modified:%Y-%m-%d %H.%M.%S %j}", "old.txt",
            "new 1969-12-31 23.59.59 365");
        // The detail tells where a {taken} date came from. A template that asks for {modified} has
        // no such choice to report, so no brackets are expected.
        row("modified date of a photo tells nothing more", "{modified:%Y}", "IMG_1.jpg",
            "new 2019");
        row("no modified date", "{modified:%Y}", "gone.txt",
            "problem " + QByteArray::fromStdString(modifiedUnknown("gone.txt")));
        // The folder, braces, plain text.
        row("folder", "{folder}_{n}{ext}", "IMG_1.jpg", "new Trip 2024_1.jpg");
        // Read from the left this is "{{", then the field {name}, then "}}". A reader that closed
        // the field at the wrong brace would fail here.
        row("doubled braces", "{{{name}}}{ext}", "report.txt", "new {report}.txt");
        row("plain text with letters beyond ASCII",
            "\xc3\x84rger \xe2\x82\xac {name}\xf0\x9f\x98\x80{ext}", "a.txt",
            "new \xc3\x84rger \xe2\x82\xac a\xf0\x9f\x98\x80.txt");
        // The "b" is written as \x62 because a hex escape in C++ takes in as many hex digits as
        // follow: a plain b after \xfe would be read as part of that escape.
        row("a name that is not UTF-8 keeps its bytes", "{name}-{n}{ext}", "a\xff\xfe\x62.txt",
            "new a\xff\xfe\x62-1.txt");
        row("an extension that is not UTF-8 keeps its bytes", "{n}{ext}", "x.\xe6\x97",
            "new 1.\xe6\x97");
        // A result equal to the old name is still given as a new name by the rule; it is neither a
        // problem nor a failure at this point.
        row("a name that stays", "{name}{ext}", "\xc0\xaf.\xed\xa0\x80",
            "new \xc0\xaf.\xed\xa0\x80");
        // New names no file can have.
        row("255 bytes", QByteArray(248, 'x') + "{name}{ext}", "abc.txt",
            "new " + QByteArray(248, 'x') + "abc.txt");
        row("256 bytes", QByteArray(249, 'x') + "{name}{ext}", "abc.txt",
            "problem The new name of abc.txt would be longer than the 255 bytes a file name may "
            "have. It keeps its name.");
        // A visible file must not turn into one whose name begins with a dot, since it would
        // vanish from ordinary listings.
        row("the extension alone", "{ext}", "notes.txt",
            "problem The new name of notes.txt, .txt, would become a hidden file. It keeps its "
            "name.");
        // "README" has no extension, so a template of {ext} alone leaves nothing.
        row("empty", "{ext}", "README",
            "problem The new name of README would be empty. It keeps its name.");
    }
    void rule()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, step);
        QFETCH(bool, fallback);
        QFETCH(QByteArray, zone);
        QFETCH(QByteArray, name);
        QFETCH(int, ordinal);
        QFETCH(QByteArray, expected);
        // Set before the mode is made and used, because local times depend on it, and put back
        // when the row ends, also when a check below returns early.
        const TimeZone timeZone(zone.constData());
        NamedFacts facts;
        const auto mode = makeNameTemplate(pattern.toStdString(), start.toStdString(),
                                           step.toStdString(), fallback);
        // A list of ordinal + 1 files is the shortest one that has this place. A row whose fields
        // would be refused fails here with the message, not later with a puzzling name.
        QCOMPARE(mode->checkFieldTexts(ordinal + 1).message, std::string());
        QCOMPARE(outcome(mode->rule(name.toStdString(), ordinal, facts)), expected);
    }

    // Each row gives the fields, the length of the list, the message expected and the field that
    // should get the focus. An empty message means the fields are accepted.
    void fieldChecks_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<int>("listSize");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("focus");
        // Most rows are about the template, so it is the default focus. The list size matters to
        // the counter rows at the end, where the last file decides whether the limit is passed.
        const auto row = [](const char* tag, const char* pattern, const char* message,
                            const char* focus = "template", const char* start = "1",
                            const char* step = "1", int listSize = 3) {
            QTest::newRow(tag) << QByteArray(pattern) << QByteArray(start) << QByteArray(step)
                               << listSize << QByteArray(message) << QByteArray(focus);
        };
        // Shared ending of the messages about unknown fields. The line break is part of the text
        // compared, so it must match the mode byte for byte.
        const char* const fields =
            "\r\nThe fields are {name}, {ext}, {n}, {n:WIDTH}, {taken:FORMAT}, {modified:FORMAT} "
            "and {folder}; write {{ and }} for braces in the name.";
        row("unknown field", "{name}{x}{ext}",
            QByteArray("The template has an unknown field: {x}").append(fields));
        row("a known field with something after it", "{name:3}",
            QByteArray("The template has an unknown field: {name:3}").append(fields));
        row("fields are written in small letters", "{Name}",
            QByteArray("The template has an unknown field: {Name}").append(fields));
        row("a code that is not taken", "{taken:%Y-%q}",
            "The date format of {taken:%Y-%q} has %q, which is not one of %Y %m %d %H %M %S %y "
            "%j %%.");
        row("a code that could write letters", "{modified:%a %d}",
            "The date format of {modified:%a %d} has %a, which is not one of %Y %m %d %H %M %S "
            "%y %j %%.");
        // The character after the percent sign takes two bytes. Quoting only the first would put
        // broken UTF-8 into the message.
        row("a code beyond ASCII is named whole", "{taken:%\xc3\xa4}",
            "The date format of {taken:%\xc3\xa4} has %\xc3\xa4, which is not one of %Y %m %d %H "
            "%M %S %y %j %%.");
        row("% at the end", "{taken:%Y%}",
            "The date format of {taken:%Y%} ends in a lone \"%\". Write %% for a percent sign.");
        row("empty FORMAT", "{taken:}{ext}",
            "{taken:} has no date format. Write one after a \":\", as in {taken:%Y-%m-%d}.");
        row("no FORMAT", "{modified}",
            "{modified} has no date format. Write one after a \":\", as in {modified:%Y-%m-%d}.");
        // A second "{" before any "}" shows that the first field was left open, and the message
        // quotes only up to there: "{name_". In the next row no brace follows, so the quote runs
        // to the end of the template.
        row("unclosed brace", "{name_{n}{ext}",
            "The template has a \"{\" that is not closed: {name_\r\nEnd the field with \"}\", or "
            "write {{ for a brace in the name.");
        row("unclosed brace at the end", "{name}{ext",
            "The template has a \"{\" that is not closed: {ext\r\nEnd the field with \"}\", or "
            "write {{ for a brace in the name.");
        // The quote runs from the start of the template to the stray brace and leaves out the
        // ".txt" after it.
        row("brace that closes nothing", "name}.txt",
            "The template has a \"}\" that closes no field: name}\r\nWrite }} for a brace in the "
            "name.");
        row("\"/\" in the text", "{name}/{ext}",
            "A file name cannot hold \"/\". Take it out of the template.");
        // The slash is refused inside a date format too, since it would be copied into the name
        // like other plain text.
        row("\"/\" in a FORMAT", "{taken:%Y/%m}",
            "A file name cannot hold \"/\". Take it out of the template.");
        row("width 0", "{n:0}", "The width in {n:0} must be a number from 1 to 9.");
        row("width 10", "{n:10}", "The width in {n:10} must be a number from 1 to 9.");
        row("no width", "{n:}", "The width in {n:} must be a number from 1 to 9.");
        row("width no number", "{n:x}", "The width in {n:x} must be a number from 1 to 9.");
        row("empty template", "",
            "The template is empty. Type the new name, with fields such as "
            "{name} and {ext}.");
        row("empty start", "{n}{ext}", "The counter start cannot be empty.", "start", "");
        row("empty step", "{n}{ext}", "The counter step cannot be empty.", "step", "1", "");
        // Without a counter in the template, start and step are not used and may stay empty.
        row("empty start with no counter in the template", "{name}.bak", "", "", "", "");
        // The last of 3 files gets 1 + 2 * 999999999 = 1999999999, which is below the limit. With
        // 4 files, as in the next row, it would be 1 + 3 * 999999999 = 2999999998, and the focus
        // goes to the step.
        row("counter up to the limit", "{n}", "", "", "1", "999999999", 3);
        row("counter past the limit by its step", "{n}",
            "With 4 files in the list the counter would go past 2,147,483,647. Choose a smaller "
            "start or step.",
            "step", "1", "999999999", 4);
        // The start already stands at the limit, so even a step of 1 is too much for a second
        // file, and the start gets the focus.
        row("counter past the limit by its start", "{n}",
            "With 2 files in the list the counter would go past 2,147,483,647. Choose a smaller "
            "start or step.",
            "start", "2147483647", "1", 2);
        // With step 0 the number does not grow, so the length of the list does not matter. In the
        // next row a single file never adds the step.
        row("the largest start with step 0", "{n}", "", "", "2147483647", "0", 1000);
        row("the largest start for one file", "{n}", "", "", "2147483647", "1", 1);
    }
    void fieldChecks()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, step);
        QFETCH(int, listSize);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, focus);
        const auto mode =
            makeNameTemplate(pattern.toStdString(), start.toStdString(), step.toStdString(), false);
        const FieldCheck check = mode->checkFieldTexts(listSize);
        QCOMPARE(QByteArray::fromStdString(check.message), message);
        QCOMPARE(QByteArray::fromStdString(check.focus), focus);
        // The accepted rows end here; what follows holds only for fields that were refused.
        if (message.isEmpty())
            return;
        QCOMPARE(check.style, MessageStyle::Exclamation);
        // The preview may ask for an entry without the checks: the entry then fails with
        // the same words (a counter past the limit only where this entry's goes past it).
        NamedFacts facts;
        // The last place in the list has the highest counter, so in the rows past the limit this
        // entry is sure to overflow.
        const EntryPlan plan = mode->planEntry("a.txt", listSize - 1, facts);
        QCOMPARE(plan.kind, EntryPlan::Kind::Failure);
        // planEntry is given a place and not the length of the list, so it cannot say "With 4
        // files"; the entry reports a plain "Overflow" instead.
        QCOMPARE(QByteArray::fromStdString(plan.detail),
                 message.startsWith("With ") ? QByteArray("Overflow") : message);
    }

    // Checks the way from the catalog's field keys to the finished mode. The first outcome shows
    // that the initial values leave a name as it is; the second changes each of the four fields
    // and shows that each one arrives.
    void catalogRowMakesTheMode()
    {
        const ModeRow& row = templateRow();
        FieldValues values = row.initialValues();
        NamedFacts facts;
        QCOMPARE(outcome(row.make(values)->rule("a.txt", 0, facts)), QByteArray("new a.txt"));
        values.set("template", "{taken:%Y}_{n:2}{ext}");
        values.set("start", "5");
        values.set("step", "10");
        values.tick("fallback-modified", true);
        // The counter is 5 + 2 * 10 = 25, and a.txt has no date taken, so 2019 can appear only if
        // the tick for the fall-back was passed on.
        QCOMPARE(outcome(row.make(values)->rule("a.txt", 2, facts)),
                 QByteArray("new 2019_25.txt [modified date, no date taken]"));
    }

    // Photos and a text file in a real folder: the photos get their dates, the text file
    // has none and is told, and the run goes on.
    void aFileWithoutADateIsToldAndTheRunGoesOn()
    {
        writePhoto(m_dir.src() / "IMG_0001.JPG", {"2021:03:04 05:06:07", ""});
        // The first date is empty and only the second is given, and the file is still named by a
        // date taken: the second one stands in for the first.
        writePhoto(m_dir.src() / "IMG_0002.JPG", {"", "2022:01:02 03:04:05"});
        m_dir.write("src/notes.txt", "a text");
        // Source and target are the same folder, so the files are renamed in place.
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        // The message must be announced before the run, as the prompter answers during it.
        prompter.expect(noDateTaken("notes.txt"), MessageStyle::Stop, kFileNameErrorTitle);
        const auto mode = makeNameTemplate("{taken:%Y-%m-%d_%H%M%S}{ext}", "1", "1", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("src"),
                 (std::vector<std::string>{"2021-03-04_050607.JPG", "2022-01-02_030405.JPG",
                                           "notes.txt"}));
        // The totals are written once, which shows that the run came to its regular end after the
        // problem.
        QCOMPARE(host.count("writeTotals"), 1);
    }

    void aFieldThatIsWrongStopsTheRunBeforeAnyFile()
    {
        m_dir.writeSources({"a.txt", "b.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        ScriptedPrompter prompter;
        prompter.expect("The width in {n:0} must be a number from 1 to 9.",
                        MessageStyle::Exclamation);
        const auto mode = makeNameTemplate("{name}_{n:0}{ext}", "1", "1", false);
        // The check of the fields comes before the first file is touched: the target folder stays
        // empty and both sources keep their names.
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::EarlyStop);
        QVERIFY(prompter.satisfied());
        QVERIFY(host.called("focus:template"));
        QCOMPARE(m_dir.names("dst"), std::vector<std::string>());
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"a.txt", "b.txt"}));
    }

    void aFailedTransferIsToldAndTheRunGoesOn()
    {
        m_dir.writeSources({"a.txt", "b.txt", "c.txt"});
        // A folder stands where the second file should go. The new name itself is valid, so the
        // error shows up only when the file is transferred.
        m_dir.mkdir("dst/2.txt");
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        // The system's own words for the error are fetched and not written out, as they can differ
        // between C libraries.
        const std::string isDirectory = std::error_code(EISDIR, std::generic_category()).message();
        prompter.expect("b.txt was not renamed: " + isDirectory + ": " +
                            (m_dir.dst() / "2.txt").string() +
                            "\r\nThe run goes on with the next file.",
                        MessageStyle::Stop, kFileNameErrorTitle);
        const auto mode = makeNameTemplate("{n}{ext}", "1", "1", false);
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        // The "2.txt" listed here is the folder made above, not a renamed file. c.txt still
        // becomes 3.txt because the counter follows the place in the list, not the number of
        // successes.
        QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"1.txt", "2.txt", "3.txt"}));
        QCOMPARE(m_dir.names("src"), std::vector<std::string>{"b.txt"});
        QCOMPARE(m_dir.read("dst/3.txt"), std::string("content of c.txt"));
    }

    // The preview and a dry run tell which date each file gets.
    void thePlanTellsWhichDateEachFileGets()
    {
        const TimeZone utc("UTC0");
        writePhoto(m_dir.src() / "IMG_0001.JPG", {"2021:03:04 05:06:07", ""});
        m_dir.write("src/notes.txt", "a text");
        setModified(m_dir.src() / "notes.txt", 1561982400);
        m_dir.write("src/zz.txt", "no date either");
        // The same moment as for notes.txt, so both fall back to 2019 and want the name 2019.txt.
        setModified(m_dir.src() / "zz.txt", 1561982400);
        m_dir.mkdir("dst/2021.JPG");
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        RunServices services(m_files);
        const auto mode = makeNameTemplate("{taken:%Y}{ext}", "1", "1", true);
        const RunPlan plan = services.plan(*mode, host.request());
        QCOMPARE(plan.rows.size(), std::size_t(3));
        // A folder in the new name's place fails the photo, with the reason why.
        QCOMPARE(plan.rows[0].status, PlanStatus::Failure);
        QCOMPARE(plan.rows[1].newName, std::string("2019.txt"));
        QCOMPARE(plan.rows[1].status, PlanStatus::Rename);
        QCOMPARE(plan.rows[1].detail, std::string("modified date, no date taken"));
        // The first file to want 2019.txt is planned as a plain rename; the second one carries the
        // question about the name they share.
        QCOMPARE(plan.rows[2].status, PlanStatus::SameNewNameAsk);

        std::filesystem::remove(m_dir.dst() / "2021.JPG");
        // The same mode and host can be planned again because planning left the source files in
        // place. Only the folder in the way has gone, so the photo's row changes from a failure to
        // a rename.
        const RunPlan clear = services.plan(*mode, host.request());
        QCOMPARE(clear.rows[0].newName, std::string("2021.JPG"));
        QCOMPARE(clear.rows[0].status, PlanStatus::Rename);
        QCOMPARE(clear.rows[0].detail, std::string("date taken"));
    }

    // The run tells the problem and goes on without a question, so the plan gives the
    // entry no question: a script without a terminal may run it.
    void aFileWithoutADateIsAProblemThePlanDoesNotAskAbout()
    {
        writePhoto(m_dir.src() / "IMG_0001.JPG", {"2021:03:04 05:06:07", ""});
        m_dir.write("src/notes.txt", "a text");
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        RunServices services(m_files);
        const auto mode = makeNameTemplate("{taken:%Y}{ext}", "1", "1", false);
        const RunPlan plan = services.plan(*mode, host.request());
        QCOMPARE(plan.rows.size(), std::size_t(2));
        // This status counts as a problem but neither asks nor fails; the three checks below hold
        // these apart, since a script depends on the difference.
        QCOMPARE(plan.rows[1].status, PlanStatus::NameProblemTold);
        QCOMPARE(plan.rows[1].detail, noDateTaken("notes.txt"));
        QVERIFY(!asksAt(plan.rows[1].status));
        QVERIFY(!failsAt(plan.rows[1].status));
        QVERIFY(isProblem(plan.rows[1].status));
        QCOMPARE(plan.summary(), std::string("1 to rename, 0 unchanged, 1 with a name problem"));
        // A mode that asks about its name problems still has them asked in the plan.
        const auto prefix = makeFixedLengthPrefix("9", "", false);
        // The same file in the same folder, planned with another mode, gets the asking status, so
        // the choice lies with the mode and not with the file.
        QCOMPARE(services.plan(*prefix, host.request()).rows[1].status, PlanStatus::NameProblemAsk);
    }

    // Photos named by their years in place, where one photo takes the old name of the
    // next, and a text file by its modified date; then the undo brings every name back.
    void aChainOfPhotosIsTakenBackWhole()
    {
        const TimeZone utc("UTC0");
        UndoFolders folders;
        // 2020.jpg was taken in 2021 and wants a name that 2021.jpg still holds. The run must free
        // that name first by moving 2021.jpg to 2022.jpg, or one photo would overwrite the other.
        writePhoto(folders.src() / "2020.jpg", {"2021:06:01 10:00:00", ""});
        writePhoto(folders.src() / "2021.jpg", {"2022:06:01 10:00:00", ""});
        writeFile(folders.src() / "notes.txt", "a text");
        setModified(folders.src() / "notes.txt", 1561982400);
        // Taken after the modified time is set and before the run, so it is the state the undo
        // must reach again.
        const Snapshot before = snapshot(folders.src());

        FakeRunHost host(folders.src(), folders.src());
        host.listSource();
        host.deleteSource = true;
        const auto mode = makeNameTemplate("{taken:%Y}{ext}", "1", "1", true);
        QCOMPARE(folders.run(*mode, host), RunOutcome::Completed);
        const Snapshot after = snapshot(folders.src());
        QCOMPARE(after.size(), std::size_t(3));
        // The snapshots are compared across names: what was 2020.jpg must now be found whole under
        // 2021.jpg. Checking the names alone would miss two photos that were swapped or lost.
        QCOMPARE(after.at("2021.jpg"), before.at("2020.jpg"));
        QCOMPARE(after.at("2022.jpg"), before.at("2021.jpg"));
        QCOMPARE(after.at("2019.txt"), before.at("notes.txt"));

        // The undo meets the same chain from the other end: 2021.jpg must go back to 2020.jpg
        // before 2022.jpg can take its old name again.
        const UndoResult result = folders.undo();
        QVERIFY2(result.skipped.empty(), joined(result.skipped).constData());
        QCOMPARE(result.undone, 3);
        QCOMPARE(snapshot(folders.src()), before);
    }
};

// Runs the tests without an application object, so code that needs one or its event loop cannot be
// tested here. The moc file is included below because the class with Q_OBJECT is declared in a
// source file and not in a header.
QTEST_APPLESS_MAIN(TestNameTemplate)
#include "test_name_template.moc"
