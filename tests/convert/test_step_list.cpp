// Step lists: names through several modes in order, the counters through the steps, steps
// switched off, problems, failures and field checks told with their step, a list of one
// step that is its mode alone for every mode of the catalog, and whole runs on real
// directories, in place and taken back by one undo.
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTest>

#include "convert/batch_run.h"
#include "convert/messages.h"
#include "convert/mode_catalog.h"
#include "convert/naming_mode.h"
#include "convert/step_list.h"
#include "support/fake_run_host.h"
#include "support/run_dirs.h"
#include "support/scripted_prompter.h"
#include "support/step_text.h"
#include "support/undo_folders.h"

using namespace varnholt;
using namespace varnholt::test;

// The check rows carry a MessageStyle through QTest::addColumn and QFETCH, which store it in a
// QVariant. That needs this declaration, and it has to stand at global scope, outside every
// namespace.
Q_DECLARE_METATYPE(varnholt::MessageStyle)

namespace {

// Takes the text byte for byte, so UTF-8 names stay as they are. QCOMPARE prints a QByteArray
// readably when two texts differ.
QByteArray bytes(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

// "same" when the name stays, "new NAME", "problem: TEXT" (told or asked), "passed over:
// TEXT" or "failure: TEXT", as a plan takes the rule.
QByteArray outcome(NamingMode& mode, const std::string& name, int ordinal)
{
    // A fresh set of facts for every call, so no answer about one file can reach the next.
    FileFacts facts;
    const EntryPlan plan = mode.planEntry(name, ordinal, facts);
    switch (plan.kind) {
    case EntryPlan::Kind::NewName:
        // The comparison is with the name passed in, so a list whose later step restores the first
        // name also counts as "same".
        return plan.newName == name ? QByteArray("same") : "new " + bytes(plan.newName);
    case EntryPlan::Kind::NameProblemAsk:
        return "problem: " + bytes(plan.detail);
    case EntryPlan::Kind::NameProblemPass:
        return "passed over: " + bytes(plan.detail);
    // Leaves the switch for the return below it. Without a default label, a compiler that checks
    // switches can point here when a new Kind is added.
    case EntryPlan::Kind::Failure:
        break;
    }
    return "failure: " + bytes(plan.detail);
}

// Records every message and question with its style and title, answering questions as set.
class RecordingPrompter : public Prompter {
public:
    // Set by the caller before a question is shown, and read at the time of the question.
    Answer answer = Answer::Yes;
    QByteArray record;
    Answer show(const std::string& text, MessageStyle style, const std::string& title) override
    {
        // Appended and never cleared, so the record keeps the order of the messages. The style
        // goes in as its number because two messages with equal text but different styles must not
        // look alike.
        record += "[" + bytes(text) + "|" + QByteArray::number(static_cast<int>(style)) + "|" +
                  bytes(title) + "]";
        // Only the two styles that put a question get the chosen answer. Other messages return Ok,
        // whatever answer is set.
        return style == MessageStyle::Question || style == MessageStyle::ExclamationYesNo
                   ? answer
                   : Answer::Ok;
    }
};

// Everything the run frame and the plan can see of a mode, as one text: its field checks
// (as the plan and as the run make them), its policies, its rule over names of every kind,
// its question about a problem answered both ways and its trap.
QByteArray behaviour(NamingMode& mode)
{
    // The names differ in what a rule may trip over: one dot, two dots, none, a leading dot, a
    // single character, an upper case extension and a first letter of two UTF-8 bytes. The escape
    // \x84 ends where it should because "r" is not a hex digit.
    const std::vector<std::string> names{
        "a.txt", "abc.def.txt",  "readme",          ".hidden",
        "x",     "IMG_0001.JPG", "\xc3\x84rger.txt" /* "Ärger.txt" */};
    const int listSize = static_cast<int>(names.size());
    QByteArray out;
    // A check that throws is written down rather than let through, so two modes that throw the
    // same text still compare equal.
    try {
        const FieldCheck check = mode.checkFieldTexts(listSize);
        // A check that passes begins with "check: |", because its message is empty.
        // aListOfOneStepIsItsModeAlone looks for just that beginning, so the two must change
        // together.
        out += "check: " + bytes(check.message) + "|" +
               QByteArray::number(static_cast<int>(check.style)) +
               "\ncheck focus: " + bytes(check.focus);
    } catch (const std::exception& failure) {
        out += "check fails: " + QByteArray(failure.what());
    }
    out += mode.asksAboutProblems() ? "\nasks" : "\ntells";
    out += mode.trapsFailures() ? "\ntraps" : "\nends the run";
    // The position serves as the ordinal, 0 to 6, so a mode that counts gives a different number
    // for each name.
    for (std::size_t i = 0; i < names.size(); ++i)
        out += "\n" + bytes(names[i]) + ": " + outcome(mode, names[i], static_cast<int>(i));

    // One host and one prompter serve all the calls below, so their records hold the questions,
    // the failures and the field check in the order they were made.
    FakeRunHost host;
    RecordingPrompter prompter;
    ModeContext context{host, prompter};
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        prompter.answer = answer;
        out += mode.askAboutProblem("The problem.", context) ? "\ngoes on" : "\nstops";
    }
    // Both values of the flag are reported, each under its own file name, so the record shows
    // which report came from which.
    mode.reportFailure({"It failed.", true}, "a.txt", context);
    mode.reportFailure({"It failed.", false}, "b.txt", context);
    // The check as the run makes it, through the context: unlike checkFieldTexts it can show a
    // message and set a focus, and both end up in the records added below.
    try {
        out += mode.checkFields(context, listSize) ? "\nfields pass" : "\nfields stop";
    } catch (const std::exception& failure) {
        out += "\nfields fail: " + QByteArray(failure.what());
    }
    // Added after the last call that can show something, or the later messages would be missing.
    out += "\nshown: " + prompter.record;
    // The host's calls must stay the last part of the text. aListOfOneStepIsItsModeAlone appends
    // an expected "host:" line at the end and relies on that.
    for (const auto& call : host.calls)
        out += "\nhost: " + bytes(call);
    return out;
}

// Builds the lead that a list puts before a step's own words: step 2, "Change case" and "x" give
// "Step 2 (Change case): x". Steps count from 1, and those switched off count too.
std::string ofStep(int step, const char* caption, const std::string& text)
{
    return "Step " + std::to_string(step) + " (" + caption + "): " + text;
}

// The whole message of a failure that does not end the run. The file is named as it stands on
// disk, while the failure text may name what an earlier step made of it.
std::string notRenamed(const std::string& name, const std::string& failure)
{
    return name + " was not renamed: " + failure + "\r\nThe run goes on with the next file.";
}

// Compared byte for byte as part of longer texts. The line after it, such as "ab.txt is < 5", is
// added by each test because the name and the size vary.
const std::string kRemovalTooLarge = "Removal prefix cannot be larger then file length.";

} // namespace

// RunDirsTest supplies m_dir and m_files, which the whole runs below use. QTest runs each private
// slot as a test, and a slot ending in _data fills the rows for the slot of the same name without
// that ending.
class TestStepList : public RunDirsTest {
    Q_OBJECT

private slots:
    // In the step texts ";" parts the steps, a leading "-" switches a step off, and the mode's
    // name is followed by its fields as key=value. The ordinal counts files from 0.
    void namesGoThroughTheStepsInOrder_data()
    {
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<QByteArray>("expected");
        // Fixes the argument types, so that literals become QByteArray before they are streamed.
        // QTest wants the values in the order and the exact types of the columns above.
        const auto row = [](const char* tag, const QByteArray& steps, const QByteArray& name,
                            int ordinal, const QByteArray& expected) {
            QTest::newRow(tag) << steps << name << ordinal << expected;
        };
        // IMG_1.jpg becomes trip_1.jpg and then TRIP_1.jpg. Without a part field the case step
        // leaves the extension alone.
        row("replace, then case", "replace find=IMG with=trip;case to=upper", "IMG_1.jpg", 0,
            "new TRIP_1.jpg");
        // The first step already gives img_1.jpg, and the search for IMG minds the case, so the
        // second step finds nothing.
        row("case, then replace: the order matters", "case to=lower;replace find=IMG with=trip",
            "IMG_1.jpg", 0, "new img_1.jpg");
        // The names run a.jpg, A.JPG and 005-A.JPG. Ordinal 4 gives 1 + 4 * 1 = 5, padded to three
        // digits.
        row("replace, case, then a template's {n}",
            "replace find=IMG_ with=;case to=upper part=both;"
            "template template={n:3}-{name}{ext} start=1 step=1",
            "IMG_a.jpg", 4, "new 005-A.JPG");
        // For ordinal 2 the template counts 5 + 2 = 7 and gives x7.a.txt. Numbering counts 10 + 2
        // = 12 and replaces what stands before the first dot, which leaves s12_.a.txt.
        row("a template's {n}, then Sequential Numbering: both count the same file",
            "template template=x{n}.{name}{ext} start=5 step=1;sequence prefix=s start=10 suffix=_",
            "a.txt", 2, "new s12_.a.txt");
        // The names run a.b.jpg, A.B.jpg, 2-A.B.jpg and s11_.B.jpg. Numbering keeps everything
        // from the first dot on, so the template's number and the A are lost.
        row("replace, case, template {n}, then Sequential Numbering",
            "replace find=IMG_ with=;case to=upper;template template={n}-{name}{ext} start=1;"
            "sequence prefix=s start=10 suffix=_",
            "IMG_a.b.jpg", 1, "new s11_.B.jpg");
        // Ordinal 3 gives 1 + 3 = 4 for the numbering and 0 + 3 * 10 = 30 for the template, each
        // with its own start and step.
        row("Sequential Numbering, then a template's {n}",
            "sequence prefix=p start=1;template template={name}-{n:2}{ext} start=0 step=10",
            "a.txt", 3, "new p4-30.txt");
        // Ordinal 0 gives the start values themselves: 7 for the numbering and, with no start
        // field, 1 for the template.
        row("the first file of the run", "sequence start=7;template template={n}_{name}{ext}",
            "a.txt", 0, "new 1_7.txt");
        row("steps switched off are left out",
            "replace find=a with=b;-case to=upper;-template template=x", "a.txt", 0, "new b.txt");
        row("steps that keep the name", "replace find=zzz with=y;case to=lower", "a.txt", 0,
            "same");
        // The name passes through AB.txt, but only the result is compared with the first name, so
        // the plan is no change at all.
        row("a step undoes what one before did", "case to=upper;case to=lower", "ab.txt", 0,
            "same");
        // The size is held against the name without its extension: "ab" has 2 characters, fewer
        // than 5, although ab.txt has 6.
        row("a problem in step 1 is told with its step",
            "prefix size=5 replacement=x;case to=upper", "ab.txt", 0,
            "problem: " + bytes(ofStep(1, "Fixed length prefix", kRemovalTooLarge)) +
                "\r\nab.txt is < 5");
        row("a problem the step passes over stays passed over",
            "prefix size=5 replacement=x ignore=1;case to=upper", "ab.txt", 0,
            "passed over: " + bytes(ofStep(1, "Fixed length prefix", kRemovalTooLarge)) +
                "\r\nab.txt is < 5");
        // Step 1 gives ABC.txt and step 2 BC.txt. The detail names that one, because the step
        // knows no other name.
        row("a problem in step 3 names the name step 3 was given",
            "case to=upper;replace find=A with=;prefix size=5 replacement=x", "abc.txt", 0,
            "problem: " + bytes(ofStep(3, "Fixed length prefix", kRemovalTooLarge)) +
                "\r\nBC.txt is < 5");
        // The text expected is the bare statement of the problem, since a list of several steps
        // has nothing to ask.
        row("a question of a step is told with its step, without the question",
            "case to=upper;fill-add length=1 fill=0", "ab.txt", 0,
            "problem: " +
                bytes(ofStep(2, "Character fill addition", messages::tooLongProblem("AB.txt"))));
        // Numbering needs a dot in the name. It was given README by step 1, so the failure names
        // README and not readme.
        row("a failure of a step is told with its step", "case to=upper;sequence start=1", "readme",
            0,
            "failure: " + bytes(ofStep(2, "Sequential Numbering", messages::kInvalidArgument)) +
                ": README");
        // A.txt loses its A to a dot and becomes ..txt. This check is on the result of the whole
        // list, so no step is named and the file appears under its first name.
        row("the name after the last step may not hide the file",
            "case to=upper;prefix size=1 replacement=.", "a.txt", 0,
            "problem: The new name of a.txt, ..txt, would become a hidden file. It keeps its "
            "name.");
        // The name would be 300 characters of prefix, then 1.txt, 305 bytes in all and over the
        // limit of 255.
        row("the name after the last step may not be too long",
            "case to=upper;sequence start=1 prefix=" + QByteArray(300, 'x'), "a.txt", 0,
            "problem: The new name of a.txt would be longer than the 255 bytes a file name may "
            "have. It keeps its name.");
    }
    void namesGoThroughTheStepsInOrder()
    {
        QFETCH(QByteArray, steps);
        QFETCH(QByteArray, name);
        QFETCH(int, ordinal);
        QFETCH(QByteArray, expected);
        const auto list = makeStepList(stepsFromText(steps.toStdString()));
        // A row with a wrong field stops here and shows the message, rather than failing later
        // with a puzzling name.
        const FieldCheck check = list->checkFieldTexts(10);
        QVERIFY2(check.message.empty(), check.message.c_str());
        QCOMPARE(outcome(*list, name.toStdString(), ordinal), expected);
        // Several steps tell their problems and report their failures, never ask.
        QVERIFY(!list->asksAboutProblems());
        QVERIFY(list->trapsFailures());
    }

    // A later step reads the dates of the file itself, not of the name a step before gave.
    void aLaterStepReadsTheDatesOfTheFileItself()
    {
        // Writes down every name it is asked about, whichever date is wanted, so the test can see
        // what the steps passed on.
        struct Facts : FileFacts {
            std::vector<std::string> asked;
            std::optional<std::int64_t> modified(const std::string& name) override
            {
                asked.push_back(name);
                return std::nullopt;
            }
            std::optional<LocalTime> taken(const std::string& name) override
            {
                asked.push_back(name);
                // Only the file's first name has a date. A step that asked about trip_1.jpg would
                // get nothing, and the name expected below could not come out.
                if (name != "IMG_1.jpg")
                    return std::nullopt;
                return LocalTime{2021, 3, 4, 5, 6, 7};
            }
        } facts;
        const auto list = makeStepList(stepsFromText(
            "replace find=IMG with=trip;template template={name}_{taken:%Y-%m}{ext}"));
        QVERIFY(list->checkFieldTexts(1).message.empty());
        const EntryPlan plan = list->planEntry("IMG_1.jpg", 0, facts);
        // Compared before the name, so that a plan that went wrong shows its reason.
        QCOMPARE(bytes(plan.detail), QByteArray());
        QCOMPARE(bytes(plan.newName), QByteArray("trip_1_2021-03.jpg"));
        // The same facts object is used again, so the loop below covers the names asked for on
        // this path as well as by planEntry.
        const auto names = list->namesAfterEachStep("IMG_1.jpg", 0, facts);
        QCOMPARE(bytes(names.back().plan.newName), QByteArray("trip_1_2021-03.jpg"));
        // This loop would pass over an empty list, but the 2021-03 in the names above can only
        // come from a date that was asked for.
        for (const std::string& name : facts.asked)
            QCOMPARE(bytes(name), QByteArray("IMG_1.jpg"));
    }

    void theNamesAfterEachStep_data()
    {
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("every step")
            << QByteArray("replace find=IMG_ with=;case to=upper part=both;"
                          "template template={n:2}_{name}{ext}")
            << QByteArray("IMG_a.jpg") << 1
            << QByteArray("1 Find and replace: new a.jpg\n2 Change case: new A.JPG\n"
                          "3 Name template: new 02_A.JPG");
        // The numbering step is shown as 3, its place in the list, although it is the second to
        // run.
        QTest::newRow("a step switched off is left out")
            << QByteArray("replace find=a with=b;-case to=upper;sequence start=1")
            << QByteArray("a.txt") << 0
            << QByteArray("1 Find and replace: new b.txt\n3 Sequential Numbering: new 1.txt");
        // Here "same" is measured against the name before the step, not against the file's first
        // name as in outcome.
        QTest::newRow("a step that keeps the name")
            << QByteArray("replace find=z with=b;case to=upper") << QByteArray("a.txt") << 0
            << QByteArray("1 Find and replace: same\n2 Change case: new A.txt");
        // The step after the problem does not appear, and the text has no "Step 2 (...)" lead, as
        // the number and caption already stand beside it.
        QTest::newRow("a problem ends the names at its step, in its own words")
            << QByteArray("case to=upper;prefix size=5 replacement=x;case to=lower")
            << QByteArray("ab.txt") << 0
            << bytes("1 Change case: new AB.txt\n2 Fixed length prefix: problem: " +
                     kRemovalTooLarge + "\r\nAB.txt is < 5");
        QTest::newRow("a failure ends the names at its step")
            << QByteArray("case to=upper;sequence start=1;case to=lower") << QByteArray("readme")
            << 0
            << bytes("1 Change case: new README\n2 Sequential Numbering: failure: " +
                     std::string(messages::kInvalidArgument) + ": README");
    }
    void theNamesAfterEachStep()
    {
        QFETCH(QByteArray, steps);
        QFETCH(QByteArray, name);
        QFETCH(int, ordinal);
        QFETCH(QByteArray, expected);
        const auto list = makeStepList(stepsFromText(steps.toStdString()));
        // Every row must pass its checks and have a step switched on: names.back() below needs at
        // least one entry.
        QVERIFY(list->checkFieldTexts(5).message.empty());
        FileFacts facts;
        const auto names = list->namesAfterEachStep(name.toStdString(), ordinal, facts);
        QByteArray described;
        // The name the next step is given, moved on at the end of each turn, so that "same" can be
        // told step by step.
        std::string before = name.toStdString();
        for (const StepName& step : names) {
            if (!described.isEmpty())
                described += "\n";
            described += QByteArray::number(step.step) + " " + bytes(step.caption) + ": ";
            if (step.plan.kind == EntryPlan::Kind::NewName)
                described += step.plan.newName == before ? QByteArray("same")
                                                         : "new " + bytes(step.plan.newName);
            else if (step.plan.kind == EntryPlan::Kind::Failure)
                described += "failure: " + bytes(step.plan.detail);
            else
                described += "problem: " + bytes(step.plan.detail);
            before = step.plan.newName;
        }
        QCOMPARE(described, expected);
        // The last name shown is the name the run gives.
        const QByteArray ruled = outcome(*list, name.toStdString(), ordinal);
        // A row whose last step restores the first name would not fit this comparison, because
        // outcome then says "same" instead of "new NAME".
        if (names.back().plan.kind == EntryPlan::Kind::NewName)
            QCOMPARE(ruled, "new " + bytes(names.back().plan.newName));
        else
            QVERIFY(!ruled.startsWith("new "));
    }

    void fieldsAreCheckedStepByStep_data()
    {
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<int>("listSize");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<MessageStyle>("style");
        QTest::addColumn<QByteArray>("focus");
        const auto row = [](const char* tag, const QByteArray& steps, int listSize,
                            const std::string& message, MessageStyle style,
                            const QByteArray& focus) {
            QTest::newRow(tag) << steps << listSize << bytes(message) << style << focus;
        };
        row("every field right", "case to=upper;replace find=a with=b;sequence start=1", 3, "",
            MessageStyle::OkOnly, "");
        // Step 3 is wrong as well, but the first wrong step ends the checks. The focus "2:find"
        // joins the step's number and the field's key.
        row("a wrong field in step 2", "case to=upper;replace find= with=x;template template={", 3,
            ofStep(2, "Find and replace", messages::kFindEmpty), MessageStyle::Exclamation,
            "2:find");
        row("the first wrong step stops the checks", "fill-sub fill=;replace find=", 3,
            ofStep(1, "Character fill subtraction", messages::kFillCharNull),
            MessageStyle::Exclamation, "1:fill");
        row("a wrong field in step 3", "case;replace find=a;case to=sideways", 3,
            ofStep(3, "Change case", messages::kInvalidArgument), MessageStyle::Exclamation,
            "3:to");
        // The step's check names no field, so the focus is the number and the colon with nothing
        // after them.
        row("a step whose check names no field", "case;sequence start=", 3,
            ofStep(2, "Sequential Numbering", messages::kSequentialStartNull), MessageStyle::OkOnly,
            "2:");
        // 2147483000 with 1000 files runs past 2147483647, the largest 32-bit int. With a short
        // list the same start would pass.
        row("a counter checked with the list's size", "case;sequence start=2147483000", 1000,
            ofStep(2, "Sequential Numbering", messages::kSequenceTooLarge), MessageStyle::OkOnly,
            "2:");
        row("a step switched off is not checked", "-replace find=;case to=upper", 3, "",
            MessageStyle::OkOnly, "");
        // With a single step on, the message has no step lead, yet the focus still counts the step
        // switched off and says 2.
        row("the one step on among steps off speaks as its mode", "-case;fill-sub fill=", 3,
            messages::kFillCharNull, MessageStyle::Exclamation, "2:fill");
        row("no step switched on", "-case;-replace find=a", 3, messages::kNoStepEnabled,
            MessageStyle::Exclamation, "");
        row("no step at all", "", 3, messages::kNoStepEnabled, MessageStyle::Exclamation, "");
    }
    void fieldsAreCheckedStepByStep()
    {
        QFETCH(QByteArray, steps);
        QFETCH(int, listSize);
        QFETCH(QByteArray, message);
        QFETCH(MessageStyle, style);
        QFETCH(QByteArray, focus);
        const auto list = makeStepList(stepsFromText(steps.toStdString()));
        const FieldCheck check = list->checkFieldTexts(listSize);
        QCOMPARE(bytes(check.message), message);
        QCOMPARE(bytes(check.focus), focus);
        // The style is compared only when there is a message to show with it.
        if (!message.isEmpty())
            QCOMPARE(check.style, style);
    }

    void aStepFocusKeyNamesItsStepAndField_data()
    {
        QTest::addColumn<QByteArray>("focus");
        QTest::addColumn<int>("step");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("a field of step 2") << QByteArray("2:case") << 2 << QByteArray("case");
        QTest::newRow("a step past nine") << QByteArray("12:fill") << 12 << QByteArray("fill");
        // An empty key is a valid result here, unlike in the rows below, where nothing is parsed
        // at all.
        QTest::newRow("the step itself") << QByteArray("3:") << 3 << QByteArray();
        // Not a step's: step 0 stands for none.
        QTest::newRow("a mode's own key") << QByteArray("case") << 0 << QByteArray();
        QTest::newRow("no focus") << QByteArray() << 0 << QByteArray();
        QTest::newRow("step 0") << QByteArray("0:case") << 0 << QByteArray();
        QTest::newRow("no number") << QByteArray(":case") << 0 << QByteArray();
        QTest::newRow("a negative step") << QByteArray("-1:case") << 0 << QByteArray();
        QTest::newRow("not a number") << QByteArray("2x:case") << 0 << QByteArray();
        // 99999999999 does not fit a 32-bit int. It must be turned down, not cut to some other
        // number.
        QTest::newRow("a step beyond any count")
            << QByteArray("99999999999:case") << 0 << QByteArray();
    }
    void aStepFocusKeyNamesItsStepAndField()
    {
        QFETCH(QByteArray, focus);
        QFETCH(int, step);
        QFETCH(QByteArray, key);
        const auto parsed = parseStepFocusKey(focus.toStdString());
        // Step 0 in a row means that parsing must give nothing. For those rows the test ends
        // below, since there is no value to look into.
        QCOMPARE(parsed.has_value(), step > 0);
        if (!parsed)
            return;
        QCOMPARE(parsed->step, step);
        QCOMPARE(bytes(parsed->key), key);
        // The way back: putting the parsed parts together must give the very text the row began
        // with.
        QCOMPARE(bytes(stepFocusKey(step, key.toStdString())), focus);
    }

    void aListOfOneStepIsItsModeAlone_data()
    {
        QTest::addColumn<QByteArray>("step");
        // One row for each mode in the catalog, so a mode added there is tested without a change
        // here. A bare mode name leaves its fields at their start values.
        for (const ModeRow& row : modeCatalog())
            QTest::newRow(("the start fields of " + row.terminalName).c_str())
                << bytes(row.terminalName);
        const auto row = [](const char* tag, const QByteArray& step) {
            QTest::newRow(tag) << step;
        };
        row("prefix", "prefix size=2 replacement=x");
        row("prefix passing over", "prefix size=4 replacement=x ignore=1");
        // The size of 4 is more than the single character of "x", one of the names in behaviour,
        // so the problem does arise.
        row("prefix asking", "prefix size=4 replacement=x");
        row("prefix, a size that is no number", "prefix size=abc");
        row("fill-add", "fill-add length=6 fill=0");
        row("fill-add asking", "fill-add length=1 fill=0");
        row("fill-add passing over", "fill-add length=1 fill=0 ignore=1");
        row("fill-add, a wrong length", "fill-add length=0 fill=0");
        row("fill-sub", "fill-sub fill=a");
        row("fill-sub, no fill character", "fill-sub fill=");
        row("sequence", "sequence prefix=a start=3 suffix=b");
        row("sequence, no start", "sequence start=");
        // The check is made for the 7 names of behaviour: 2147483645 + 6 is past 2147483647.
        row("sequence, too large", "sequence start=2147483645");
        row("replace", "replace find=a with=b");
        row("replace, a regular expression", "replace find=(\\w)(\\w) with=$2$1 regex=1");
        row("replace, no find", "replace find= with=b");
        row("replace, a wrong expression", "replace find=[ regex=1");
        row("case", "case to=upper part=both");
        row("case, a wrong choice", "case to=sideways");
        row("template", "template template={n:2}-{name}{ext} start=3 step=2");
        row("template, a wrong field", "template template={nope}");
        row("template, a wrong counter", "template template={n} start=x");
    }
    void aListOfOneStepIsItsModeAlone()
    {
        QFETCH(QByteArray, step);
        const Step only = stepFromText(step.toStdString());
        // Points into the catalog and is used after the loop, so modeCatalog must return a list
        // that outlives the loop, not a temporary copy.
        const ModeRow* row = nullptr;
        for (const ModeRow& candidate : modeCatalog()) {
            if (candidate.terminalName == only.mode)
                row = &candidate;
        }
        QVERIFY(row);
        // Made from the same values as the list's step, so a difference between the two texts can
        // only come from the list around it.
        const auto alone = row->make(only.values);
        const auto list = makeStepList({only});
        const QByteArray expected = behaviour(*alone);
        QCOMPARE(behaviour(*list), expected);
        // Steps switched off around it change nothing but the focus of a check that
        // fails, which names the step, even where the mode names no field.
        Step off = only;
        off.enabled = false;
        // The step switched on is now the second, hence the 2 in the focus texts below.
        const auto among = makeStepList({off, only, off});
        QByteArray shifted = expected;
        // True only for a check that gave a message. A passed check begins with "check: |" and a
        // thrown one with "check fails: ", and neither has a focus to shift.
        if (shifted.startsWith("check: ") && !shifted.startsWith("check: |")) {
            // For example, "check focus: fill" becomes "check focus: 2:fill", and a focus that was
            // empty becomes "2:".
            shifted.replace("\ncheck focus: ", "\ncheck focus: 2:");
            // A mode that named a field has already set a focus, which only gains the step's
            // number. A mode that named none set no focus, while the list still points to its
            // step, so a line is added.
            if (shifted.contains("\nhost: focus:"))
                shifted.replace("\nhost: focus:", "\nhost: focus:2:");
            else
                shifted += "\nhost: focus:2:";
        }
        QCOMPARE(behaviour(*among), shifted);
    }

    void aFieldProblemOfAStepStopsTheRunBeforeAnyFile()
    {
        m_dir.writeSources({"a1.txt", "a2.txt"});
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.listSource();
        host.deleteSource = true;
        ScriptedPrompter prompter;
        prompter.expect(ofStep(2, "Find and replace", messages::kFindEmpty),
                        MessageStyle::Exclamation);
        // Step 1 is right and step 2 has no text to find, so the whole list is refused although
        // its first step could run.
        const auto list = makeStepList(stepsFromText("case to=upper;replace find=;sequence"));
        QCOMPARE(runBatch(*list, host.request(), host, m_files, prompter), RunOutcome::EarlyStop);
        QVERIFY(prompter.satisfied());
        QVERIFY(host.called("focus:2:find"));
        // Both files are there under their old names, so the check came before any renaming.
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"a1.txt", "a2.txt"}));
    }

    // 1.txt takes 2.txt's name, which takes 3.txt's, which takes 4.txt: each file goes
    // through three steps, the middle one numbering it.
    void threeStepsInPlaceOverAChainLoseNothing()
    {
        m_dir.writeSources({"1.txt", "2.txt", "3.txt"});
        FakeRunHost host(m_dir.src(), m_dir.src());
        // The order of the entries is the order of counting: 1.txt has ordinal 0 and gets 2.
        host.setEntries({"1.txt", "2.txt", "3.txt"});
        host.deleteSource = true;
        ScriptedPrompter prompter;
        // 1.txt passes through 1.TXT and 2.TXT to 2.txt. The middle names exist only in the plan;
        // just the last one is given to the file.
        const auto list = makeStepList(stepsFromText(
            "case to=upper part=extension;sequence start=2;case to=lower part=extension"));
        QCOMPARE(runBatch(*list, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"2.txt", "3.txt", "4.txt"}));
        // The names alone would not show a file overwritten by its neighbour. The contents prove
        // that each file moved on by one.
        QCOMPARE(m_dir.read("src/2.txt"), std::string("content of 1.txt"));
        QCOMPARE(m_dir.read("src/3.txt"), std::string("content of 2.txt"));
        QCOMPARE(m_dir.read("src/4.txt"), std::string("content of 3.txt"));
    }

    // Fixed length prefix alone would ask; among several steps the problem is told, with
    // its step, and the run goes on.
    void aProblemOfAStepIsToldAndTheRunGoesOn()
    {
        m_dir.writeSources({"ab.txt", "abcd.txt"});
        FakeRunHost host(m_dir.src(), m_dir.src());
        host.setEntries({"ab.txt", "abcd.txt"});
        host.deleteSource = true;
        ScriptedPrompter prompter;
        // Step 1 made ab.txt into AB.txt, and its 2 characters are fewer than 3. The text is told
        // in the Stop style, which needs no answer.
        prompter.expect(ofStep(2, "Fixed length prefix", kRemovalTooLarge) + "\r\nAB.txt is < 3",
                        MessageStyle::Stop, kFileNameErrorTitle);
        const auto list = makeStepList(stepsFromText("case to=upper;prefix size=3 replacement=x"));
        QCOMPARE(runBatch(*list, host.request(), host, m_files, prompter), RunOutcome::Completed);
        QVERIFY(prompter.satisfied());
        // ab.txt keeps its lower case: when one step has a problem, the work of the steps before
        // it is dropped too. abcd.txt becomes ABCD.txt, loses three characters and gets the x.
        QCOMPARE(m_dir.names("src"), (std::vector<std::string>{"ab.txt", "xD.txt"}));
    }

    // Sequential Numbering alone ends the run at a name without "."; among several steps
    // the failure is reported under the file's name and the run goes on.
    void aFailureOfAStepIsReportedAndTheRunGoesOn()
    {
        m_dir.writeSources({"a.txt", "readme", "b.txt"});
        FakeRunHost host(m_dir.src(), m_dir.dst());
        // The file that fails stands in the middle, so the test shows that the run goes on after
        // it.
        host.setEntries({"a.txt", "readme", "b.txt"});
        host.deleteSource = true;
        ScriptedPrompter prompter;
        prompter.expect(
            notRenamed("readme",
                       ofStep(2, "Sequential Numbering", messages::kInvalidArgument) + ": README"),
            MessageStyle::Stop, kFileNameErrorTitle);
        const auto list = makeStepList(stepsFromText("case to=upper;sequence start=1"));
        QCOMPARE(runBatch(*list, host.request(), host, m_files, prompter), RunOutcome::Completed);
        // On failure it shows the first unexpected message, or says that an expected one never
        // came.
        QVERIFY2(prompter.satisfied(), prompter.surprises().empty()
                                           ? "a message did not come"
                                           : prompter.surprises().front().c_str());
        // The number 2 is skipped, because readme still takes up ordinal 1 and b.txt gets 1 + 2 =
        // 3.
        QCOMPARE(m_dir.names("dst"), (std::vector<std::string>{"1.txt", "3.txt"}));
        QCOMPARE(m_dir.names("src"), std::vector<std::string>{"readme"});
        QCOMPARE(m_dir.read("dst/3.txt"), std::string("content of b.txt"));
    }

    // One run through several steps is one journal: one undo takes every name back.
    void oneUndoTakesBackEveryStep()
    {
        UndoFolders folders;
        const std::vector<std::string> names{"1.txt", "2.txt", "3.txt"};
        for (const auto& name : names)
            writeFile(folders.src() / name, "content of " + name);
        // Taken before the run, as this is the state the undo must bring back, names and contents
        // alike.
        const Snapshot before = snapshot(folders.src());

        FakeRunHost host(folders.src(), folders.src());
        host.setEntries(names);
        host.deleteSource = true;
        // 1.txt becomes 2.txt, 2.md and 2.MD. The whole-name field lets the replacement reach the
        // extension, and the new names overlap the old ones until step 2 changes it.
        const auto list = makeStepList(stepsFromText("sequence start=2;replace find=.txt with=.md "
                                                     "whole-name=1;case to=upper part=extension"));
        QCOMPARE(folders.run(*list, host), RunOutcome::Completed);
        QCOMPARE(snapshot(folders.src()), (Snapshot{{"2.MD", "content of 1.txt"},
                                                    {"3.MD", "content of 2.txt"},
                                                    {"4.MD", "content of 3.txt"}}));

        const UndoResult result = folders.undo();
        // Checked before the folder is compared, so that an entry the undo skipped is named in the
        // failure.
        QVERIFY2(result.skipped.empty(), joined(result.skipped).constData());
        QCOMPARE(snapshot(folders.src()), before);
    }
};

// Makes a main function without an application object, so the tests here cannot count on an event
// loop. The moc include below is needed because the class with Q_OBJECT is defined in a .cpp and
// not in a header.
QTEST_APPLESS_MAIN(TestStepList)
#include "test_step_list.moc"
