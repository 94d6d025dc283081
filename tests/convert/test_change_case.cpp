// Change case: its rule as one table (each case on ASCII and other letters, each part,
// names that are not UTF-8, names that grow too long), the shortcut for ASCII held to ICU's
// own answers, the check of its choices, and whole runs on real folders that report a
// problem with one file and go on, with the undo that brings every name back.
#include <string>
#include <vector>

#include <QTest>

#include "convert/batch_run.h"
#include "convert/letter_case.h"
#include "convert/messages.h"
#include "convert/naming_modes.h"
#include "convert/run_plan.h"
#include "support/agreeing_prompter.h"
#include "support/fake_run_host.h"
#include "support/private_user_folders.h"
#include "support/run_dirs.h"
#include "support/scripted_prompter.h"
#include "support/test_dir.h"
#include "system/run_services.h"
#include "system/run_undo.h"

using namespace varnholt;
using namespace varnholt::test;

namespace {

// "new NAME", "unchanged", "too long", or "problem: TEXT" for any other name problem.
QByteArray ruleOutcome(const QByteArray& name, const QByteArray& to, const QByteArray& part)
{
    // describedOrFailure runs the lambda and turns a thrown error into text, so one string column
    // can hold each kind of outcome. The return type is written out because the branches return
    // both literals and QByteArray, which a deduced type would not allow.
    return describedOrFailure([&]() -> QByteArray {
        const auto mode = makeChangeCase(to.toStdString(), part.toStdString());
        FileFacts facts;
        const EntryPlan plan = mode->rule(name.toStdString(), 0, facts);
        if (plan.kind != EntryPlan::Kind::NewName) {
            // The expected message is built from the old name, so "too long" appears only when the
            // rule complains about the name the user knows and not about the longer one it worked
            // out.
            if (plan.detail == messages::newNameTooLong(name.toStdString()))
                return "too long";
            return "problem: " + QByteArray::fromStdString(plan.detail);
        }
        // An unchanged name still comes back as kind NewName. Only the comparison with the old
        // name tells it apart from a real change.
        if (plan.newName == name.toStdString())
            return "unchanged";
        return "new " + QByteArray::fromStdString(plan.newName);
    });
}

// The text in the case, through the mapper's shortcut or through ICU alone.
QByteArray inCase(const QByteArray& text, LetterCase to, bool throughIcu)
{
    // A fresh mapper for each call, so nothing kept from an earlier text can influence the answer
    // being compared.
    CaseMapper mapper;
    std::string out;
    if (throughIcu)
        mapper.appendThroughIcu(text.toStdString(), to, out);
    else
        mapper.append(text.toStdString(), to, out);
    // The result travels as bytes and not as QString, because a conversion to QString would
    // replace bytes that are not valid UTF-8 and hide a difference.
    return QByteArray::fromStdString(out);
}

// The count is of copies, not bytes: "\xc8\xbf" repeated 85 times is 170 bytes. The length limits
// in the table depend on that difference.
QByteArray repeated(const char* text, int count)
{
    return QByteArray(text).repeated(count);
}

} // namespace

// The tables ask the rule and the mapper directly, while the run tests work through m_dir and
// m_files from the base class. Those tests compare complete folder listings, so each must start
// with folders that hold no files of another test.
class TestChangeCase : public RunDirsTest {
    Q_OBJECT

private slots:
    // Qt calls this before caseRule and then runs caseRule once for each row. The shortcut test
    // takes its names from here too, so a row added here is checked in both.
    void caseRule_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QByteArray>("part");
        QTest::addColumn<QByteArray>("expected");
        const auto row = [](const char* tag, const QByteArray& name, const char* to,
                            const char* part, const QByteArray& expected) {
            // Values must be streamed in the order of the columns and with their exact type. A
            // bare literal would be stored as a QString and not fit a QByteArray column, hence the
            // conversions.
            QTest::newRow(tag) << name << QByteArray(to) << QByteArray(part) << expected;
        };
        // Plain ASCII, each case on each part.
        row("lower, name", "My File.TXT", "lower", "name", "new my file.TXT");
        row("upper, name", "my file.txt", "upper", "name", "new MY FILE.txt");
        // Title case lowers the rest of a word as well as raising its first letter: "FILE" becomes
        // "File", not "FILE".
        row("title, name", "my FILE name.txt", "title", "name", "new My File Name.txt");
        row("sentence, name", "MY FILE NAME.txt", "sentence", "name", "new My file name.txt");
        row("lower, extension", "Photo.JPG", "lower", "extension", "new Photo.jpg");
        row("upper, extension", "photo.jpg", "upper", "extension", "new photo.JPG");
        // With the extension as the only part, its own first letter is raised: "jPG" becomes
        // "Jpg". The sentence row below gives the same, but sentence case on both parts treats the
        // extension differently.
        row("title, extension", "photo.jPG", "title", "extension", "new photo.Jpg");
        row("sentence, extension", "photo.jPG", "sentence", "extension", "new photo.Jpg");
        row("lower, both", "IMG_0001.JPG", "lower", "both", "new img_0001.jpg");
        row("upper, both", "img_0001.jpg", "upper", "both", "new IMG_0001.JPG");
        // The name and the extension are texts of their own: a word ends at the ".".
        row("title, both", "my file.TXT", "title", "both", "new My File.Txt");
        row("sentence, both: the extension in lower case", "MY FILE.TXT", "sentence", "both",
            "new My file.txt");
        // "2024" has no letter to raise, and the capital is not handed on to the extension: "TXT"
        // still becomes "txt" and not "Txt".
        row("sentence, both, no letter before the extension", "2024.TXT", "sentence", "both",
            "new 2024.txt");
        // The split is at the last dot, "Archive.TAR" and "GZ", so the inner "TAR" belongs to the
        // name and keeps its capitals here.
        row("only the last extension", "Archive.TAR.GZ", "lower", "extension",
            "new Archive.TAR.gz");
        row("the name up to the last dot", "Archive.TAR.GZ", "lower", "name", "new archive.tar.GZ");
        row("name without extension", "README", "lower", "name", "new readme");
        // Without a dot there is no extension to work on, so asking for that part alone leaves the
        // whole name as it is.
        row("name without extension, extension part", "README", "lower", "extension", "unchanged");
        row("name without extension, both", "readme", "upper", "both", "new README");
        // The only dot is at position 0, so ".PROFILE" counts wholly as name. Were it split there,
        // the name would be empty and this row would change nothing.
        row("leading dot starts no extension", ".PROFILE", "lower", "name", "new .profile");
        row("leading dot, extension part", ".PROFILE", "lower", "extension", "unchanged");
        row("leading dot, title", ".PROFILE", "title", "name", "new .Profile");
        // The extension is empty here. It maps to nothing, and the dot itself must survive the
        // joining of the two parts.
        row("trailing dot", "notes.", "upper", "both", "new NOTES.");
        // Digits and punctuation have no case.
        row("digits and punctuation untouched", "2024-01-02 (copy) #3_x.txt", "upper", "name",
            "new 2024-01-02 (COPY) #3_X.txt");
        row("no letters at all", "2024_01 (3)!.7z", "upper", "both", "new 2024_01 (3)!.7Z");
        // The signs next to the letters in ASCII keep their place.
        row("signs beside the letters, upper", "@az[`AZ{.txt", "upper", "name", "new @AZ[`AZ{.txt");
        // In ASCII "@" and "[" stand directly before "A" and after "Z". A range one too wide would
        // add 0x20 to them as to a capital, turning "@" (0x40) into "`" (0x60) and "[" (0x5B) into
        // "{" (0x7B). The row above guards the way back.
        row("signs beside the letters, lower", "@az[`AZ{.txt", "lower", "name", "new @az[`az{.txt");
        row("no letters, nothing changes", "2024-01 (3)!", "upper", "both", "unchanged");
        // The word "3rd" starts at the digit, so its "r" is no longer at the beginning and stays
        // small. Sentence case differs: it looks past digits for the first letter.
        row("title: a digit begins the word", "3rd place.txt", "title", "name",
            "new 3rd Place.txt");
        row("title: an apostrophe stays inside the word", "DON'T stop.txt", "title", "name",
            "new Don't Stop.txt");
        // Only ".gz" is the extension here. The name part "archive.TAR" is a single word to the
        // title rule, so "TAR" is lowered and gets no capital.
        row("title: a dot between letters stays inside the word", "archive.TAR.gz", "title", "name",
            "new Archive.tar.gz");
        // A hyphen ends a word and an underscore does not, so "world" gets a capital while "bar"
        // stays small.
        row("title: hyphens and underscores", "hello-world foo_bar.txt", "title", "name",
            "new Hello-World Foo_bar.txt");
        row("sentence: the first letter after digits", "01 - my SONG.mp3", "sentence", "name",
            "new 01 - My song.mp3");
        // Digits are skipped until a letter is found: in "3RD PLACE" that is "R", which stays
        // large, and everything after it is lowered.
        row("sentence: the first letter even inside a word", "3RD PLACE.txt", "sentence", "name",
            "new 3Rd place.txt");
        // Already in that case: the name stays as it is.
        row("already lower", "img_0001.jpg", "lower", "both", "unchanged");
        row("already upper", "IMG_0001.JPG", "upper", "both", "unchanged");
        row("already title", "My File.txt", "title", "name", "unchanged");
        row("already sentence", "My file.txt", "sentence", "name", "unchanged");
        row("already lower, other letters", "\xc3\xa4pfel.txt", "lower", "name", "unchanged");
        // Letters beyond ASCII.
        row("a umlaut, lower", "\xc3\x84rger.TXT", "lower", "both", "new \xc3\xa4rger.txt");
        row("a umlaut, upper", "\xc3\xa4pfel.txt", "upper", "name", "new \xc3\x84PFEL.txt");
        row("a umlaut, title", "\xc3\xa4pfel und birnen.txt", "title", "name",
            "new \xc3\x84pfel Und Birnen.txt");
        row("a umlaut, sentence", "\xc3\x84PFEL UND BIRNEN.txt", "sentence", "name",
            "new \xc3\x84pfel und birnen.txt");
        // The name gains a letter but no byte: the sharp s takes two bytes and so does "SS". The
        // literal is split because a hex escape takes in every hex digit after it, and "e" is one.
        row("sharp s, upper: two letters",
            "stra\xc3\x9f"
            "e.txt",
            "upper", "name", "new STRASSE.txt");
        // One letter becomes two, and only the first of them is a capital: "Ss", not "SS" as in
        // upper case.
        row("sharp s, title",
            "\xc3\x9f"
            "a.txt",
            "title", "name", "new Ssa.txt");
        row("sharp s, lower",
            "stra\xc3\x9f"
            "e.txt",
            "lower", "name", "unchanged");
        // The first sigma becomes the ordinary small one (cf 83), the last the final form (cf 82).
        // The choice depends on neighbouring letters, so the text cannot be mapped one letter at a
        // time.
        row("capital sigma, lower: final sigma at the end of the name",
            "\xce\xa3\xce\x91\xce\xa3.txt", "lower", "name", "new \xcf\x83\xce\xb1\xcf\x82.txt");
        row("capital sigma, lower: final sigma at the end of each word",
            "\xce\x9f\xce\x94\xce\x9f\xce\xa3 \xce\xa3\xce\x91\xce\xa3", "lower", "name",
            "new \xce\xbf\xce\xb4\xce\xbf\xcf\x82 \xcf\x83\xce\xb1\xcf\x82");
        // The parts have to be mapped separately. Unicode looks past a dot when it decides on a
        // final sigma, so in one text the sigma before the dot would be followed by a letter and
        // take the ordinary form.
        row("capital sigma, lower, both: the name ends before the extension",
            "\xce\xa3\xce\x91\xce\xa3.\xce\xa3\xce\x91\xce\xa3", "lower", "both",
            "new \xcf\x83\xce\xb1\xcf\x82.\xcf\x83\xce\xb1\xcf\x82");
        // Both small forms of sigma have the same capital, so the distinction between cf 83 and cf
        // 82 is gone after this change.
        row("final sigma, upper", "\xcf\x83\xce\xb1\xcf\x82.txt", "upper", "name",
            "new \xce\xa3\xce\x91\xce\xa3.txt");
        row("final sigma, title", "\xce\xa3\xce\x91\xce\xa3.txt", "title", "name",
            "new \xce\xa3\xce\xb1\xcf\x82.txt");
        // The root locale, not Turkish: I with a dot keeps its dot as a combining mark, and
        // i becomes I.
        row("capital I with dot, lower", "\xc4\xb0stanbul.txt", "lower", "name",
            "new i\xcc\x87stanbul.txt");
        row("i, upper, not Turkish", "istanbul.txt", "upper", "name", "new ISTANBUL.txt");
        row("Cyrillic, upper",
            "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\xbc\xd0\xb8\xd1\x80.txt",
            "upper", "name",
            "new \xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2 \xd0\x9c\xd0\x98\xd0\xa0.txt");
        row("Cyrillic, lower", "\xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2.txt", "lower",
            "name", "new \xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt");
        row("Cyrillic, title",
            "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\xbc\xd0\xb8\xd1\x80.txt",
            "title", "name",
            "new \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\x9c\xd0\xb8\xd1\x80.txt");
        row("Cyrillic, sentence",
            "\xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2 \xd0\x9c\xd0\x98\xd0\xa0.txt",
            "sentence", "name",
            "new \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\xbc\xd0\xb8\xd1\x80.txt");
        // dz as one letter: its title case is capital D with small z.
        row("dz digraph, title", "\xc7\x86ungla.txt", "title", "name", "new \xc7\x85ungla.txt");
        // Only the first digraph gets the title form (c7 85). The second is already small and
        // stays c7 86, since sentence case raises a single letter.
        row("dz digraph, sentence", "\xc7\x86ungla \xc7\x86.txt", "sentence", "name",
            "new \xc7\x85ungla \xc7\x86.txt");
        // Upper case has a form of its own, c7 84, so title case cannot be had by raising the
        // first letter to upper case.
        row("dz digraph, upper", "\xc7\x86ungla.txt", "upper", "name", "new \xc7\x84UNGLA.txt");
        row("dz digraph, lower", "\xc7\x85UNGLA.txt", "lower", "name", "new \xc7\x86ungla.txt");
        // Bytes outside valid UTF-8 stay as they are, the letters around them change.
        row("byte 0xFF between letters",
            "ab\xff"
            "cd.txt",
            "upper", "name",
            "new AB\xff"
            "CD.txt");
        row("byte 0xFF between other letters", "\xc3\xa4\xff\xc3\xb6.txt", "upper", "name",
            "new \xc3\x84\xff\xc3\x96.txt");
        // The stray byte splits "ab" from "cd", and "c" becomes a capital as at the start of a new
        // word. Upper and lower case show no such effect, because there the place in a word does
        // not matter.
        row("byte 0xFF ends a word",
            "ab\xff"
            "cd ef.txt",
            "title", "name",
            "new Ab\xff"
            "Cd Ef.txt");
        row("cut sequence at the end", "x\xc3.txt", "upper", "name", "new X\xc3.txt");
        // The byte c3 announces a two-byte letter, but "a" cannot continue it. Only c3 counts as
        // stray: "a" must not be swallowed with it.
        row("cut sequence before letters",
            "\xc3"
            "abc.TXT",
            "lower", "both",
            "new \xc3"
            "abc.txt");
        // Stray bytes do not start a new sentence: after the capital "A" the "c" stays small,
        // although the same kind of break starts a new word in title case.
        row("cut three-byte sequence", "ab\xe2\x82 cd.txt", "sentence", "name",
            "new Ab\xe2\x82 cd.txt");
        row("lone continuation bytes end a word",
            "a\x80\x80"
            "bc.txt",
            "title", "name",
            "new A\x80\x80"
            "Bc.txt");
        // These three bytes have the shape of UTF-8 but would stand for a surrogate, which UTF-8
        // does not allow. They are kept byte for byte and not replaced.
        row("surrogate bytes",
            "\xed\xa0\x80"
            "abc.txt",
            "upper", "name",
            "new \xed\xa0\x80"
            "ABC.txt");
        // The two bytes are an overlong spelling of "/". Decoding them leniently would put a path
        // separator into a file name, so they must pass through untouched.
        row("overlong slash",
            "\xc0\xaf"
            "AB.txt",
            "lower", "name",
            "new \xc0\xaf"
            "ab.txt");
        row("stray byte in the extension", "a.t\xffxt", "upper", "extension", "new a.T\xffXT");
        row("stray bytes alone, unchanged", "\xff\xfe.\x80", "upper", "both", "unchanged");
        // Upper case can make a name longer than a file name may be.
        row("upper case grows to 255 bytes", repeated("\xc8\xbf", 85), "upper", "name",
            "new " + repeated("\xe2\xb1\xbe", 85));
        // Each of these letters grows from two bytes to three. In the row above 85 times 3 is
        // exactly 255, which is allowed; the added "a" makes it 256.
        row("upper case grows beyond 255 bytes", repeated("\xc8\xbf", 85) + "a", "upper", "name",
            "too long");
        // This letter becomes a capital and two combining marks, six bytes in place of two. Fifty
        // of them and ".txt" grow from 104 bytes to 304.
        row("upper case triples a letter", repeated("\xce\x90", 50) + ".txt", "upper", "both",
            "too long");
        // Lower case can grow a name too: 100 letters of two bytes become three bytes each, 300 in
        // all. The length check therefore cannot be left to upper case alone.
        row("lower case grows beyond 255 bytes", repeated("\xc8\xba", 100), "lower", "both",
            "too long");
    }
    void caseRule()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, to);
        QFETCH(QByteArray, part);
        QFETCH(QByteArray, expected);
        QCOMPARE(ruleOutcome(name, to, part), expected);
    }

    // Lower and upper case take a shortcut for ASCII texts: on every name of the table, in
    // every case, it gives what ICU gives.
    void shortcutGivesIcusAnswer_data() { caseRule_data(); }
    // Only the name column is read, and the name goes in whole, with its extension and its stray
    // bytes. Each name is tried in all four cases, whichever case its row was written for.
    void shortcutGivesIcusAnswer()
    {
        QFETCH(QByteArray, name);
        for (const LetterCase to :
             {LetterCase::Lower, LetterCase::Upper, LetterCase::Title, LetterCase::Sentence})
            QCOMPARE(inCase(name, to, false), inCase(name, to, true));
    }

    void choicesAreChecked_data()
    {
        // These columns are QString, so the bare literals in the rows below fit without
        // conversion. Each failing row has just one wrong choice, which makes it plain which field
        // the focus has to name.
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("focus"); // empty: the fields pass
        QTest::newRow("every listed case and part") << "sentence"
                                                    << "both" << QString();
        QTest::newRow("a case not listed") << "shout"
                                           << "name"
                                           << "to";
        QTest::newRow("a caption is no choice") << "UPPER CASE"
                                                << "name"
                                                << "to";
        QTest::newRow("a part not listed") << "lower"
                                           << "stem"
                                           << "part";
        QTest::newRow("an empty part") << "lower" << QString() << "part";
    }
    void choicesAreChecked()
    {
        QFETCH(QString, to);
        QFETCH(QString, part);
        QFETCH(QString, focus);
        // Making the mode with a choice that is not listed already has to work: the problem comes
        // out later, through the field check or through the entry.
        const auto mode = makeChangeCase(to.toStdString(), part.toStdString());
        const FieldCheck check = mode->checkFieldTexts(3);
        QCOMPARE(QString::fromStdString(check.focus), focus);
        // A row that passes must have no message either. It returns here because everything below
        // expects a refusal.
        if (focus.isEmpty()) {
            QCOMPARE(check.message, std::string());
            return;
        }
        // Both fields share one message, so the focus is the only thing that tells the user which
        // choice is wrong.
        QCOMPARE(check.message, std::string(messages::kInvalidArgument));
        QCOMPARE(check.style, MessageStyle::Exclamation);
        // The preview asks the rule without the check: the entry fails with the same words.
        FileFacts facts;
        // "a.txt" is a harmless name, so a failure here can come only from the choice and not from
        // the file.
        const EntryPlan entry = mode->planEntry("a.txt", 0, facts);
        QCOMPARE(entry.kind, EntryPlan::Kind::Failure);
        QCOMPARE(entry.detail, std::string(messages::kInvalidArgument));
    }

    void aChoiceNotListedStopsTheRunBeforeAnyFile()
    {
        m_dir.writeSources({"A.txt", "B.txt"});
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        prompter.expect(messages::kInvalidArgument, MessageStyle::Exclamation);
        // The case is a listed one and only the part is wrong. Were the part ignored, the files
        // would become a.txt and b.txt, which the listing at the end would show.
        const auto mode = makeChangeCase("lower", "stem");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::EarlyStop);
        QVERIFY(prompter.satisfied());
        QVERIFY(host.called("focus:part"));
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"A.txt", "B.txt"}));
    }

    void aNameTooLongIsToldAndTheRunGoesOn()
    {
        // The old name takes 204 bytes, so it can exist on disk. In upper case the letters alone
        // need 300, and only the new name breaks the limit.
        const std::string growing = repeated("\xc8\xbf", 100).toStdString() + ".txt";
        m_dir.writeSources({"a.txt", growing, "c.txt"});
        // Source and target are the same folder. Together with deleteSource this makes the run a
        // rename in place, where the old name disappears once the new one exists.
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        prompter.expect(messages::newNameTooLong(growing), MessageStyle::Stop, kFileNameErrorTitle);
        const auto mode = makeChangeCase("upper", "both");
        // The refused name does not change the outcome of the run: it counts as completed, not as
        // stopped early.
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"A.TXT", "C.TXT", growing}));
        QCOMPARE(m_dir.read("src/C.TXT"), std::string("content of c.txt"));
        // The refused file ticks too. Without its tick the progress would end at two of three.
        QCOMPARE(host.count("tick"), 3);
    }

    void aFailedTransferIsToldAndTheRunGoesOn()
    {
        m_dir.writeSources({"a.txt", "b.txt", "c.txt"});
        // A folder already has the name b.txt is to get, and a file cannot replace a folder. This
        // makes the transfer fail while the new name itself is fine.
        m_dir.mkdir("dst/B.txt");
        FakeRunHost host(m_dir.src(), m_dir.dst());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        const std::string failure = FileError::isDirectory(m_dir.dst() / "B.txt").fullText();
        prompter.expect(messages::notRenamed("b.txt", failure), MessageStyle::Stop,
                        kFileNameErrorTitle);
        const auto mode = makeChangeCase("upper", "name");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        // "B.txt" in this list is the folder made above, not the moved file.
        QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"A.txt", "B.txt", "C.txt"}));
        // A source is removed only after its transfer has worked, so b.txt is still here while the
        // other two are gone.
        QCOMPARE(m_dir.names("src"), std::vector<std::string>{"b.txt"});
        QCOMPARE(m_dir.read("dst/C.txt"), std::string("content of c.txt"));
    }

    void namesThatAreNotUtf8KeepTheirStrayBytes()
    {
        // The first name is split after \xff because "c" and "d" are hex digits and would be read
        // as part of the escape.
        const std::vector<std::string> names{"ab\xff"
                                             "cd.txt",
                                             "x\xc3.txt", "\xc3\xa4\xfe.txt"};
        m_dir.writeSources(names);
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        // No question is expected: stray bytes are neither an error nor worth a warning.
        ScriptedPrompter prompter;
        const auto mode = makeChangeCase("upper", "both");
        QCOMPARE(runBatch(*mode, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"AB\xff"
                                                               "CD.TXT",
                                                               "X\xc3.TXT", "\xc3\x84\xfe.TXT"}));
        // The content still carries the old name, which shows that this is the same file under a
        // new name.
        QCOMPARE(m_dir.read("src/X\xc3.TXT"), "content of " + names[1]);
    }

    // A case change never chains (a name changed twice is changed once), but two names can
    // meet: A.txt becomes a.txt, the name a.txt keeps. The run asks before it replaces
    // a.txt, which goes to the trash; the undo, as after a restart, brings every name and
    // every content back exactly, bytes that are not UTF-8 included.
    void namesThatMeetAreAskedAboutAndTheUndoBringsEveryNameBack()
    {
        // Declared first and so destroyed last: it outlives both RunServices below, which use its
        // trash.
        const PrivateUserFolders user;
        // A.txt and a.txt are two files only where the file system tells case apart, so this test
        // needs such a folder.
        m_dir.writeSources({"A.txt", "a.txt", "B\xff.TXT", "\xc3\x84PFEL.txt"});
        const Snapshot before = snapshot(m_dir.src());
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        prompter.expect(messages::overwriteQuestion((m_dir.src() / "a.txt").string()),
                        MessageStyle::ExclamationYesNo, messages::kOverwriteTitle, Answer::Yes);
        const auto mode = makeChangeCase("lower", "both");
        {
            // The inner block destroys these services before the undo. What the second object
            // knows of the run must then come from what was stored outside the first.
            RunServices services;
            QCOMPARE(services.run(*mode, host.request(), host, prompter), RunOutcome::Completed);
        }
        QVERIFY(prompter.satisfied());
        // Four files have become three: a.txt now holds the content of A.txt, and its own former
        // content is the one file in the trash.
        QCOMPARE(snapshot(m_dir.src()),
                 (Snapshot{{"a.txt", "content of A.txt"},
                           {"b\xff.txt", "content of B\xff.TXT"},
                           {"\xc3\xa4pfel.txt", "content of \xc3\x84PFEL.txt"}}));
        QCOMPARE(user.inTrash("files").size(), std::size_t(1));

        RunServices afterRestart;
        FakeRunHost undoHost(m_dir.src(), m_dir.src());
        AgreeingPrompter agreeing;
        UndoOptions options;
        options.ask = false;
        const UndoResult undo = afterRestart.undo(undoHost, agreeing, options);
        QCOMPARE(undo.kind, UndoResult::Kind::Undone);
        QCOMPARE(undo.undone, 3);
        QCOMPARE(snapshot(m_dir.src()), before);
        // The replaced file has to be moved out of the trash. A copy would restore the folder just
        // as well but leave this list filled.
        QVERIFY(user.inTrash("files").empty());
    }

    // What the preview shows of the same folder: the plan asks the rule as the run does.
    void thePlanShowsTheNamesThatMeet()
    {
        m_dir.writeSources({"A.txt", "a.txt", "B.txt"});
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        const auto mode = makeChangeCase("lower", "name");
        RunServices services(m_files);
        const RunPlan plan = services.plan(*mode, host.request());
        QCOMPARE(plan.fieldProblem, std::string());
        QCOMPARE(plan.rows.size(), std::size_t(3));
        // The rows do not follow the order in which the files were written: A.txt and B.txt come
        // first and a.txt last, as capitals sort before small letters by byte.
        QCOMPARE(plan.rows[0].newName, std::string("a.txt"));
        // The clash is reported on the file that wants the name. The file that already has it
        // appears in the last row simply as unchanged.
        QCOMPARE(plan.rows[0].status, PlanStatus::SameNewNameAsk);
        QCOMPARE(plan.rows[1].newName, std::string("b.txt"));
        QCOMPARE(plan.rows[1].status, PlanStatus::Rename);
        QCOMPARE(plan.rows[2].status, PlanStatus::Unchanged);
    }
};

// No application object is created, so nothing tested here may depend on one or on its event loop.
// The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestChangeCase)
#include "test_change_case.moc"
