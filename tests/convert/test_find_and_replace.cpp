// Find and replace: its rule as a table, the checks of its fields, and whole runs on real
// directories, where a problem with one file is told and the run goes on, and an undo
// brings every name back.
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <QTest>

#include "convert/messages.h"

#include "convert/batch_run.h"
#include "convert/naming_modes.h"
#include "convert/run_plan.h"
#include "support/fake_run_host.h"
#include "support/run_dirs.h"
#include "support/scripted_prompter.h"
#include "support/undo_folders.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// "regex ignore-case first whole-name", any of them, as the command line names the boxes.
FindAndReplaceFields fieldsOf(const QByteArray& find, const QByteArray& with,
                              const QByteArray& boxes)
{
    // Splitting an empty text gives one empty item, which matches no box, so "" leaves all four
    // unticked. The order of the words does not matter, but a misspelt one simply ticks nothing.
    const QList<QByteArray> ticked = boxes.split(' ');
    // The values are matched to the fields by position, and the last four are all bool, so a swap
    // would compile without a word. toStdString copies the bytes as they are, which keeps bytes
    // that are not valid UTF-8.
    return {find.toStdString(),       with.toStdString(),
            ticked.contains("regex"), ticked.contains("ignore-case"),
            ticked.contains("first"), ticked.contains("whole-name")};
}

// "same" when the name stays, "new NAME", "problem: TEXT" or "failure: TEXT".
QByteArray ruleOutcome(const QByteArray& name, const FindAndReplaceFields& fields)
{
    // The rule is asked directly, without checkFieldTexts and without any file on disk, so a row
    // tests the plan for one name and nothing else.
    const auto mode = makeFindAndReplace(fields);
    FileFacts facts;
    const EntryPlan plan = mode->planEntry(name.toStdString(), 0, facts);
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a kind is added.
    switch (plan.kind) {
    case EntryPlan::Kind::NewName:
        // A name without a match has no kind of its own: the plan says NewName with the old name
        // in it, and "same" makes that visible in the table.
        return plan.newName == name.toStdString()
                   ? QByteArray("same")
                   : "new " + QByteArray::fromStdString(plan.newName);
    case EntryPlan::Kind::NameProblemAsk:
        return "problem: " + QByteArray::fromStdString(plan.detail);
    // No row expects this text, so a problem that is passed over instead of told fails its row
    // with a readable difference.
    case EntryPlan::Kind::NameProblemPass:
        return "passed over: " + QByteArray::fromStdString(plan.detail);
    case EntryPlan::Kind::Failure:
        break;
    }
    return "failure: " + QByteArray::fromStdString(plan.detail);
}

// Shared by the table of field checks and by the whole run, which must show the same words.
const std::string kFindEmpty = "Find cannot be empty. Type the text to look for.";

// Builds the message for a failure of one file, as opposed to a new name that is refused, whose
// text stands alone without this frame.
std::string notRenamed(const std::string& name, const std::string& failure)
{
    return name + " was not renamed: " + failure + "\r\nThe run goes on with the next file.";
}

} // namespace

// The tables and the preview test work on names alone. The whole runs use m_dir and m_files from
// the base class, and the undo test brings its own folders because it also needs a trash.
class TestFindAndReplace : public RunDirsTest {
    Q_OBJECT

private slots:
    // The columns are byte arrays and not QString, because several names hold bytes that are not
    // UTF-8 and would be replaced on the way through a QString.
    void rule_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("find");
        QTest::addColumn<QByteArray>("with");
        QTest::addColumn<QByteArray>("boxes");
        QTest::addColumn<QByteArray>("expected");
        // The parameters turn the literals into QByteArray before they are streamed. A bare char
        // pointer would be stored by Qt Test as a QString and would not fit the column type.
        const auto row = [](const char* tag, const QByteArray& name, const QByteArray& find,
                            const QByteArray& with, const QByteArray& boxes,
                            const QByteArray& expected) {
            QTest::newRow(tag) << name << find << with << boxes << expected;
        };
        // Plain text.
        row("every match", "IMG_0001_IMG.JPG", "IMG", "Trip", "", "new Trip_0001_Trip.JPG");
        row("first match only", "IMG_0001_IMG.JPG", "IMG", "Trip", "first",
            "new Trip_0001_IMG.JPG");
        row("no match keeps the name", "notes.txt", "IMG", "Trip", "", "same");
        row("case matters", "img_1.jpg", "IMG", "Trip", "", "same");
        // As a regular expression "(1)" would match just the 1 and leave "a.b().c.txt". As plain
        // text it takes the parentheses along.
        row("signs of a regular expression are plain text", "a.b(1).c.txt", "(1)", "", "",
            "new a.b.c.txt");
        // The extension begins at the last dot, so the part searched is "a.b.c" and the dot before
        // "txt" stays.
        row("the dots before the extension", "a.b.c.txt", ".", "_", "", "new a_b_c.txt");
        row("a \"$\" in plain replacement text is a \"$\"", "price.txt", "price", "$1 $$ ${x}", "",
            "new $1 $$ ${x}.txt");
        row("an empty replacement takes the match out", "IMG_0001.JPG", "IMG_", "", "",
            "new 0001.JPG");
        // The extension.
        row("the extension is left alone", "txt.txt", "txt", "doc", "", "new doc.txt");
        row("the whole name, with the extension", "txt.txt", "txt", "doc", "whole-name",
            "new doc.doc");
        // The part searched is "archive.tar", which holds no "gz".
        row("a match only in the extension", "archive.tar.gz", "gz", "xz", "", "same");
        row("a match only in the extension, whole name", "archive.tar.gz", "gz", "xz", "whole-name",
            "new archive.tar.xz");
        // The match begins before the last dot and ends after it, so it can be found only when the
        // name is searched in one piece.
        row("a match across the extension's dot, whole name", "a.b.c", "b.c", "d", "whole-name",
            "new a.d");
        // If the leading dot began an extension, the part before it would be empty and "pro" would
        // not be found.
        row("a leading dot begins no extension", ".profile", "pro", "", "", "new .file");
        row("no extension: the whole name is searched", "README", "READ", "SEE", "", "new SEEME");
        // Case, in every script.
        row("ignore case, ASCII", "Photo.JPG", "photo", "pic", "ignore-case", "new pic.JPG");
        // The two letters differ in their second byte, so this needs case folding by character and
        // not by ASCII byte.
        row("ignore case, a capital umlaut matches a small one",
            "\xc3\x84rger.txt", // "Ärger.txt"
            "\xc3\xa4", "ae", "ignore-case", "new aerger.txt");
        row("ignore case, a small umlaut matches a capital one",
            "b\xc3\xa4r.txt", // "bär.txt"
            "\xc3\x84", "AE", "ignore-case", "new bAEr.txt");
        row("umlauts apart when case matters",
            "\xc3\x84rger.txt", // "Ärger.txt"
            "\xc3\xa4", "ae", "", "same");
        row("ignore case, a regular expression",
            "\xc3\x84\xc3\xa4\xc3\x84x.txt", // "ÄäÄx.txt"
            "\xc3\xa4+", "ae", "regex ignore-case", "new aex.txt");
        // Regular expressions and their groups.
        row("a group by number", "IMG_0042.JPG", "IMG_(\\d+)", "$1_trip", "regex",
            "new 0042_trip.JPG");
        // The braces end the number: group 1 is "0042" and the 9 follows as text. Without them
        // "$19" would ask for group 19.
        row("a group by number in braces", "IMG_0042.JPG", "IMG_(\\d+)", "${1}9", "regex",
            "new 00429.JPG");
        row("a group by name", "IMG_0042.JPG", "IMG_(?<num>\\d+)", "n${num}", "regex",
            "new n0042.JPG");
        // Without braces the group's name runs as far as letters go, so "-" ends it and "-x" is
        // plain text.
        row("a group by name without braces", "IMG_0042.JPG", "IMG_(?<num>\\d+)", "$num-x", "regex",
            "new 0042-x.JPG");
        row("the whole match", "a12b3.txt", "\\d+", "[$0]", "regex", "new a[12]b[3].txt");
        row("groups swapped", "2024-05.txt", "(\\d+)-(\\d+)", "$2-$1", "regex", "new 05-2024.txt");
        // The pair "$$" is used up first and gives one "$", so the 1 after it is text and not a
        // group number.
        row("$$ is a \"$\"", "a1.txt", "(\\d)", "$$1", "regex", "new a$1.txt");
        row("a group that took no part brings in nothing", "b.txt", "(a)|b", "[$1]", "regex",
            "new [].txt");
        // (?J) lets two groups share a name. The first x took no part in the match on "b", so the
        // value has to come from the second.
        row("a name used twice: the group that took part", "b.txt", "(?J)(?<x>a)|(?<x>b)", "[${x}]",
            "regex", "new [b].txt");
        // The end is that of "a1b22", before the extension: "22" becomes N, and the 1 stays
        // because a "b" follows it.
        row("\"$\" anchors at the end of the part searched", "a1b22.txt", "\\d+$", "N", "regex",
            "new a1bN.txt");
        row("\"^\" anchors at the start", "IMG_IMG.jpg", "^IMG", "x", "regex", "new x_IMG.jpg");
        // The search must run on the whole part and not on a piece cut off behind an earlier
        // position, or the "b" before the second X would be out of sight.
        row("a lookbehind sees what went before", "aXbX.txt", "(?<=b)X", "Y", "regex",
            "new aXbY.txt");
        row("\\w knows letters of every script",
            "\xc3\x84rger-1.txt", // "Ärger-1.txt"
            "\\w+", "X", "regex", "new X-X.txt");
        row("no match of a regular expression keeps the name", "notes.txt", "\\d", "#", "regex",
            "same");
        // Empty matches go on as Perl's s///g does.
        row("an empty match between every two characters", "abc.txt", "x*", "-", "regex",
            "new -a-b-c-.txt");
        // The x is matched and gives the first dash. The empty match right behind it, before the
        // a, gives the second, and two more follow before the b and at the end.
        row("an empty match after a match", "xab.txt", "x*", "-", "regex", "new --a-b-.txt");
        row("an empty match, first only", "abc.txt", "x*", "-", "regex first", "new -abc.txt");
        // The letter is two bytes long. Stepping one byte after the empty match would put a dash
        // inside it and break the name.
        row("an empty match steps over a whole letter",
            "\xc3\xa4"
            "b",
            "x*", "-", "regex", "new -\xc3\xa4-b-");
        row("an empty match at the end only", "ab.txt", "$", "!", "regex", "new ab!.txt");
        // Names that are not valid UTF-8: the bytes around a match stay as they were.
        row("stray bytes around a plain match", "IMG\xff_\xc3IMG.jpg", "IMG", "Trip", "",
            "new Trip\xff_\xc3Trip.jpg");
        // The "." does not match the stray byte, so the first "_" finds no partner and stays. The
        // later "_c" is the match that becomes X.
        row("a stray byte ends a match of \".\"",
            "a_\xff"
            "b_c.txt",
            "_.", "X", "regex",
            "new a_\xff"
            "bX.txt");
        row("stray bytes and an umlaut, case ignored", "\xff\xc3\x84\xc3.txt", "\xc3\xa4", "ae",
            "ignore-case",
            "new \xff"
            "ae\xc3.txt");
        // The two bytes are the start of a three-byte letter without its end. Empty matches are
        // found before and after them, but none between.
        row("a cut sequence stays whole around an empty match", "a\xe6\x97z", "q*", "-", "regex",
            "new -a-\xe6\x97-z-");
        // The group matches empty text in front of the stray byte, so "<>" is put in, and the byte
        // and the 1 behind it are copied unchanged.
        row("a group stops at a stray byte",
            "IMG\xff"
            "1.jpg",
            "IMG(.*)", "<$1>", "regex",
            "new <>\xff"
            "1.jpg");
        // New names no file can have.
        row("an empty new name", "abc", "abc", "", "",
            "problem: The new name of abc would be empty. It keeps its name.");
        row("an empty new name, whole name", "abc.txt", ".+", "", "regex whole-name",
            "problem: The new name of abc.txt would be empty. It keeps its name.");
        row("a name left without its part before the extension", "ab.txt", "ab", "", "",
            "problem: The new name of ab.txt, .txt, would become a hidden file. It keeps its "
            "name.");
        // A regular expression can also add the dot: the empty match at the start turns "notes"
        // into ".notes", which is refused like a name that lost its front part.
        row("a leading dot put in", "notes", "^", ".", "regex",
            "problem: The new name of notes, .notes, would become a hidden file. It keeps its "
            "name.");
        // The refusal is for names that become hidden. This one began with a dot before, so its
        // new name is accepted.
        row("a hidden name stays hidden", ".abrc", "ab", "zsh", "", "new .zshrc");
        row("a hidden name made visible", ".abrc", "^\\.", "", "regex", "new abrc");
        // The limit counts the extension too: 252 letters and the four bytes of ".txt" make 256,
        // one too many.
        row("a new name over 255 bytes", "a.txt", "a", QByteArray(252, 'b'), "",
            "problem: The new name of a.txt would be longer than the 255 bytes a file name may "
            "have. It keeps its name.");
        // One letter fewer makes 251 + 4 = 255, the longest name accepted.
        row("a new name of 255 bytes", "a.txt", "a", QByteArray(251, 'b'), "",
            "new " + QByteArray(251, 'b') + ".txt");
    }
    void rule()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, find);
        QFETCH(QByteArray, with);
        QFETCH(QByteArray, boxes);
        QFETCH(QByteArray, expected);
        QCOMPARE(ruleOutcome(name, fieldsOf(find, with, boxes)), expected);
    }

    // A search PCRE2 gives up on fails for that name alone, with PCRE2's reason.
    void aSearchThatNeverEndsFailsForItsName()
    {
        // The "!" keeps "$" from matching after the letters, so the search tries every way to
        // divide 40 letters into groups, about 2 to the power of 39, until PCRE2 stops at its
        // match limit.
        const QByteArray name = QByteArray(40, 'a') + "!.txt";
        QCOMPARE(ruleOutcome(name, fieldsOf("(a+)+$", "x", "regex")),
                 QByteArray("failure: the search for Find gave up on this name (match limit "
                            "exceeded)"));
    }

    // An empty message and an empty focus mean that the fields pass. Otherwise focus names the
    // field to be corrected.
    void fieldsAreCheckedBeforeAnyFile_data()
    {
        QTest::addColumn<QByteArray>("find");
        QTest::addColumn<QByteArray>("with");
        QTest::addColumn<QByteArray>("boxes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const auto row = [](const char* tag, const QByteArray& find, const QByteArray& with,
                            const QByteArray& boxes, const char* message, const char* focus) {
            QTest::newRow(tag) << find << with << boxes << QString::fromUtf8(message)
                               << QString::fromLatin1(focus);
        };
        row("all well", "a", "b", "", "", "");
        // Covers each valid form at once: a number and a name, with and without braces for the
        // number, and "$$".
        row("all well, with groups", "(?<y>\\d{4})(\\d)", "$2${y}${2}$$", "regex", "", "");
        // The same signs would be refused for a regular expression. In plain text "$" has no
        // meaning, so nothing is checked.
        row("a \"$\" of every kind in plain text", "a", "$ $- ${ $9", "", "", "");
        row("empty find", "", "x", "", kFindEmpty.c_str(), "find");
        row("empty find, regular expression", "", "x", "regex", kFindEmpty.c_str(), "find");
        row("a pattern that does not compile", "a(", "x", "regex",
            "Find has an error at character 3: missing closing parenthesis.", "find");
        // The two umlauts take four bytes, so ")" is the fifth byte but the third character, which
        // is what a user can count.
        row("the fault counted in characters", "\xc3\xa4\xc3\xa4)", "x", "regex",
            "Find has an error at character 3: unmatched closing parenthesis.", "find");
        row("find is no UTF-8 text", "a\xff", "x", "",
            "Find has an error at character 2: UTF-8 error: illegal byte (0xfe or 0xff).", "find");
        // Both fields are wrong here, and one message is shown: Find comes first, as the groups in
        // the replacement depend on it.
        row("find before replace with", "a(", "$", "regex",
            "Find has an error at character 3: missing closing parenthesis.", "find");
        row("a slash in the replacement", "a", "x/y", "",
            "Replace with cannot hold a \"/\": no file name can have one.", "with");
        row("a slash in the replacement, regular expression", "(a)", "$1/", "regex",
            "Replace with cannot hold a \"/\": no file name can have one.", "with");
        row("a \"$\" at the end", "(a)", "x$", "regex",
            "Replace with has a \"$\" at character 2 that names no group. Type $$ for a \"$\" "
            "itself.",
            "with");
        // Positions in the replacement are counted in characters as well: the umlaut before the
        // "$" is two bytes but one character.
        row("a \"$\" before a sign", "(a)", "\xc3\xa4$-", "regex",
            "Replace with has a \"$\" at character 2 that names no group. Type $$ for a \"$\" "
            "itself.",
            "with");
        row("a brace left open", "(a)", "${1", "regex",
            "Replace with has a \"$\" at character 1 that names no group. Type $$ for a \"$\" "
            "itself.",
            "with");
        row("empty braces", "(a)", "${}", "regex",
            "Replace with has a \"$\" at character 1 that names no group. Type $$ for a \"$\" "
            "itself.",
            "with");
        // Group $1 exists, so the message must name $2, the first one that is missing.
        row("a group number too high", "(a)", "$1$2", "regex",
            "Replace with asks for the group $2, which the regular expression in Find does not "
            "have.",
            "with");
        // The number does not fit in 32 bits. It must be told as a missing group, quoted as typed,
        // and not wrap round to some group that exists.
        row("a group number far too high", "(a)", "${99999999999}", "regex",
            "Replace with asks for the group ${99999999999}, which the regular expression in Find "
            "does not have.",
            "with");
        row("a group name it lacks", "(?<year>\\d+)", "${month}", "regex",
            "Replace with asks for the group ${month}, which the regular expression in Find "
            "does not have.",
            "with");
        // Without braces, letters and digits both belong to the name, so this asks for a group
        // called "x1" and not for "x" followed by a 1.
        row("a group name it lacks, without braces", "(a)", "$x1", "regex",
            "Replace with asks for the group $x1, which the regular expression in Find does not "
            "have.",
            "with");
    }
    void fieldsAreCheckedBeforeAnyFile()
    {
        QFETCH(QByteArray, find);
        QFETCH(QByteArray, with);
        QFETCH(QByteArray, boxes);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        const auto mode = makeFindAndReplace(fieldsOf(find, with, boxes));
        const FieldCheck check = mode->checkFieldTexts(1);
        QCOMPARE(QString::fromStdString(check.message), message);
        QCOMPARE(QString::fromStdString(check.focus), focus);
        // The style has a meaning only when there is a message to show, so it is not compared for
        // fields that pass.
        if (!message.isEmpty())
            QCOMPARE(check.style, MessageStyle::Exclamation);
        // A plan made without the checks meets the same message at every name.
        FileFacts facts;
        const EntryPlan entry = mode->planEntry("a.txt", 0, facts);
        // Valid fields give NewName even where "a.txt" has no match, as with the pattern for five
        // digits. Failure is kept for fields that cannot be used.
        QCOMPARE(entry.kind,
                 message.isEmpty() ? EntryPlan::Kind::NewName : EntryPlan::Kind::Failure);
        if (!message.isEmpty())
            QCOMPARE(QString::fromStdString(entry.detail), message);
    }

    void thePreviewShowsAFieldProblemAndNoRows()
    {
        RunRequest request;
        // Two names are selected, so the empty rows are due to the field problem and not to an
        // empty selection.
        request.selectAll({"a.txt", "b.txt"});
        const auto mode = makeFindAndReplace(fieldsOf("[", "x", "regex"));
        const RunPlan plan = planRun(*mode, request, PlanFolders());
        QCOMPARE(plan.fieldProblem,
                 std::string("Find has an error at character 2: missing terminating ] for "
                             "character class."));
        QVERIFY(plan.rows.empty());
    }

    void aFieldProblemStopsTheRunBeforeAnyFile()
    {
        m_dir.writeSources({"a1.txt", "a2.txt"});
        // Source and target are the same folder here, and with deleteSource set the run renames in
        // place.
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        prompter.expect(kFindEmpty, MessageStyle::Exclamation);
        const auto mode = makeFindAndReplace(fieldsOf("", "b", ""));
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::EarlyStop);
        QVERIFY(prompter.satisfied());
        // The host is asked to bring the user to the faulty field, by the same name that
        // checkFieldTexts gives as focus.
        QVERIFY(host.called("focus:find"));
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"a1.txt", "a2.txt"}));
    }

    // x.txt takes the name of xx.txt, which moves on to xxxx.txt first; y.txt has no match.
    void aChainInPlaceEndsWithEveryContentUnderItsNewName()
    {
        m_dir.writeSources({"x.txt", "xx.txt", "y.txt"});
        FakeRunHost host(m_dir.src(), m_dir.src());
        // The order is set by hand, so x.txt comes up while the name it wants is still held by
        // xx.txt.
        host.setEntries({"x.txt", "xx.txt", "y.txt"});
        host.deleteSource = true;
        ScriptedPrompter prompter;
        // Text put in is not searched again: the single x becomes xx and stops there, and the two
        // in xx.txt become four.
        const auto mode = makeFindAndReplace(fieldsOf("x", "xx", ""));
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"xx.txt", "xxxx.txt", "y.txt"}));
        // The names alone would look right even if x.txt had overwritten its neighbour. The
        // contents show that both files survived the chain.
        QCOMPARE(m_dir.read("src/xx.txt"), std::string("content of x.txt"));
        QCOMPARE(m_dir.read("src/xxxx.txt"), std::string("content of xx.txt"));
        QCOMPARE(m_dir.read("src/y.txt"), std::string("content of y.txt"));
    }

    void aNewNameNoFileCanHaveIsToldAndTheRunGoesOn()
    {
        m_dir.writeSources({"abc", "abcd.txt", "xabc.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        ScriptedPrompter prompter;
        prompter.expect("The new name of abc would be empty. It keeps its name.",
                        MessageStyle::Stop, kFileNameErrorTitle);
        // Taking out "abc" leaves nothing of the first name, "d.txt" of the second and "x.txt" of
        // the third, so one problem comes before two good files.
        const auto mode = makeFindAndReplace(fieldsOf("abc", "", ""));
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"d.txt", "x.txt"}));
        // The file that was refused counts as a step too, so progress reaches the end.
        QCOMPARE(host.count("tick"), 3);
    }

    // Taking away all before the extension would hide the file: told, and the file stays.
    void aNewNameThatWouldHideTheFileIsToldAndTheRunGoesOn()
    {
        m_dir.writeSources({"ab.txt", "abc.txt", ".ab.txt"});
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.setEntries({"ab.txt", "abc.txt", ".ab.txt"});
        host.deleteSource = true;
        ScriptedPrompter prompter;
        prompter.expect("The new name of ab.txt, .txt, would become a hidden file. It keeps its "
                        "name.",
                        MessageStyle::Stop, kFileNameErrorTitle);
        const auto mode = makeFindAndReplace(fieldsOf("ab", "", ""));
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        // The file .ab.txt becomes "..txt" without a message, since it was hidden before. Only
        // ab.txt, whose new name would be ".txt", stays.
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"..txt", "ab.txt", "c.txt"}));
    }

    void aFailedTransferIsToldAndTheRunGoesOn()
    {
        m_dir.writeSources({"a1.txt", "a2.txt", "a3.txt"});
        // A directory under the target name makes the second transfer fail, between two that can
        // succeed.
        m_dir.mkdir("dst/n2.txt");
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        // The wording comes from the system, so the expected text is built from the same error
        // code instead of being written out.
        const std::string isDirectory = std::error_code(EISDIR, std::generic_category()).message();
        prompter.expect(
            notRenamed("a2.txt", isDirectory + ": " + (m_dir.dst() / "n2.txt").string()),
            MessageStyle::Stop, kFileNameErrorTitle);
        const auto mode = makeFindAndReplace(fieldsOf("a", "n", ""));
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"n1.txt", "n2.txt", "n3.txt"}));
        // The source whose transfer failed must still be there, while the other two have moved.
        // The n2.txt seen in the target is the directory made above.
        QCOMPARE(m_dir.names("src"), std::vector<std::string>{"a2.txt"});
        QCOMPARE(m_dir.read("dst/n3.txt"), std::string("content of a3.txt"));
    }

    // "b.txt" would become "..", which no file can be called: the failure comes before any
    // transfer, and is told under the file's own name, not under the name of the file before.
    void aFailureBeforeTheTransferNamesItsOwnFile()
    {
        m_dir.writeSources({"a.txt", "b.txt", "c.txt"});
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.setEntries({"a.txt", "b.txt", "c.txt"});
        host.deleteSource = true;
        ScriptedPrompter prompter;
        // Both names match the pattern and become "..", so two failures are expected in a row. The
        // a.txt before them has no match and goes through without a message.
        for (const char* name : {"b.txt", "c.txt"})
            prompter.expect(
                notRenamed(name, FileError(varnholt::messages::kInvalidFileName, "..").fullText()),
                MessageStyle::Stop, kFileNameErrorTitle);
        const auto mode = makeFindAndReplace(fieldsOf("^[bc]\\.txt$", "..", "regex whole-name"));
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        // satisfied() is false when an expected message is missing and also when another one came,
        // so the text tells the two cases apart.
        QVERIFY2(prompter.satisfied(), prompter.surprises().empty()
                                           ? "a message did not come"
                                           : prompter.surprises().front().c_str());
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    }

    void namesThatAreNotUtf8AreRenamedWithTheirBytesKept()
    {
        // The stray bytes stand after a match, before a match, and in a name that has no match at
        // all.
        const std::vector<std::string> names{"IMG\xff_1.jpg", "\xc3IMG.jpg", "other\xe6.jpg"};
        m_dir.writeSources(names);
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.setEntries(names);
        host.deleteSource = true;
        ScriptedPrompter prompter;
        const auto mode = makeFindAndReplace(fieldsOf("img", "Trip", "ignore-case"));
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        // The expected names are in byte order with bytes taken as unsigned, which puts the one
        // that begins with 0xc3 last.
        QCOMPARE(m_dir.names("src"),
                 (std::vector<std::string>{"Trip\xff_1.jpg", "other\xe6.jpg", "\xc3Trip.jpg"}));
        QCOMPARE(m_dir.read("src/Trip\xff_1.jpg"), "content of " + names[0]);
        QCOMPARE(m_dir.read("src/\xc3Trip.jpg"), "content of " + names[1]);
    }

    // A chain in place that also replaces a file outside the run (kept in the trash), taken
    // back as after a restart.
    void anUndoBringsEveryNameBack()
    {
        UndoFolders folders;
        const std::vector<std::string> names{"x.txt", "xx.txt", "y.txt"};
        for (const auto& name : names)
            writeFile(folders.src() / name, "content of " + name);
        // This file is not among the entries, but xx.txt is about to become xxxx.txt and so takes
        // its place.
        writeFile(folders.src() / "xxxx.txt", "not part of the run");
        const Snapshot before = snapshot(folders.src());

        FakeRunHost host(folders.src(), folders.src());
        host.setEntries(names);
        host.deleteSource = true;
        host.overwrite = true;
        // The group holds the whole run of x, and writing it twice doubles it: x becomes xx, and
        // xx becomes xxxx.
        const auto mode = makeFindAndReplace(fieldsOf("(x+)", "$1$1", "regex"));
        QCOMPARE(folders.run(*mode, host), RunOutcome::Completed);
        QCOMPARE(snapshot(folders.src()), (Snapshot{{"xx.txt", "content of x.txt"},
                                                    {"xxxx.txt", "content of xx.txt"},
                                                    {"y.txt", "content of y.txt"}}));
        // Just the outside file goes to the trash. The old xx.txt is also in the way of x.txt, but
        // it moves on to its own new name and is not thrown away.
        QCOMPARE(folders.trashNames("files").size(), std::size_t(1));

        const UndoResult result = folders.undo();
        QVERIFY2(result.skipped.empty(), joined(result.skipped).constData());
        QCOMPARE(snapshot(folders.src()), before);
        // The undo has to take the replaced file out of the trash and put it back, not leave a
        // copy behind.
        QVERIFY(folders.trashNames("files").empty());
    }
};

QTEST_APPLESS_MAIN(TestFindAndReplace)
#include "test_find_and_replace.moc"
