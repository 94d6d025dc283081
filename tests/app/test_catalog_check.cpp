// The check that the mode catalog fits the window's layout table: the program's own catalog
// passes, and each way a catalog can go wrong (a field without a place, two fields that
// would be one control, a shared control that two modes describe differently, a place no
// field has) is reported with the mode and the field it concerns.
#include <functional>
#include <string>
#include <vector>

#include <QTest>

#include "app/catalog_check.h"
#include "app/mode_layout.h"
#include "convert/mode_catalog.h"

using namespace varnholt;

namespace {

using Kind = ModeField::Kind;
using Problems = std::vector<std::string>;

// The two tables that catalogLayoutProblems compares, held by value so that a test row can spoil
// its own copy without touching another row's.
struct Case {
    std::vector<ModeRow> catalog;
    std::vector<ControlPlace> places;
};

// Two modes that fit: each with a text box and a tick box, and one character field that
// both share, as the fill modes do.
Case fittingCase()
{
    // One description, copied into both modes, so that they agree on everything about the control.
    // Rows below change Beta's copy alone to make the two disagree.
    const ModeField shared{.key = "fill",
                           .kind = Kind::Character,
                           .caption = "Fill:",
                           .controlName = "txtFill",
                           .labelName = "lblFill",
                           .maxLength = 2,
                           .shared = true};
    Case fitting;
    // The rows below reach into this by position: catalog[0].fields holds size, fill and ignore in
    // that order, and catalog[1].fields[0] is Beta's copy of fill. Reordering them would make the
    // rows spoil other fields than their expected texts name.
    fitting.catalog = {
        {.caption = "Alpha",
         .optionName = "optAlpha",
         .startName = "cmdAlpha",
         .helpItemName = "mnuHelpAlpha",
         .fields = {{.key = "size",
                     .kind = Kind::Digits,
                     .caption = "Size:",
                     .controlName = "txtSize",
                     .labelName = "lblSize"},
                    shared,
                    {.key = "ignore",
                     .kind = Kind::Tick,
                     .caption = "Ignore",
                     .controlName = "chkIgnore"}}},
        {.caption = "Beta",
         .optionName = "optBeta",
         .startName = "cmdBeta",
         .helpItemName = "mnuHelpBeta",
         .fields = {shared}},
    };
    // The last rectangle is the label's. It is empty for chkIgnore, which is fine because that
    // field names no label; the text boxes need theirs. The shared txtFill has one place for both
    // modes.
    fitting.places = {{"txtSize", {8520, 3480, 375, 360}, 0, {6600, 3480, 1815, 255}},
                      {"txtFill", {8520, 3960, 375, 345}, 0, {6600, 3960, 1815, 255}},
                      {"chkIgnore", {6600, 5280, 3375, 375}, 0, {}}};
    return fitting;
}

} // namespace

// Qt Test keeps a row's values as QVariants, which take these types only once they are declared.
Q_DECLARE_METATYPE(std::function<void(Case&)>)
Q_DECLARE_METATYPE(Problems)

class TestCatalogCheck : public QObject {
    Q_OBJECT

private slots:
    // Checks the tables the program really uses, where the other test works on a small made-up
    // pair.
    void programsCatalogFitsItsLayout()
    {
        const Problems problems = catalogLayoutProblems(modeCatalog(), modeControlPlaces());
        // All problems go into the failure message, one per line, so that a single run shows
        // everything that has to be mended in the tables.
        std::string text;
        for (const std::string& problem : problems)
            text += problem + "\n";
        QVERIFY2(problems.empty(), text.c_str());
    }

    // Each row holds one change to the fitting case and the complete list of problems it must
    // cause, word for word and in order. A change of wording in the check has to be followed here.
    void everyMisfitIsNamed_data()
    {
        QTest::addColumn<std::function<void(Case&)>>("breakIt");
        QTest::addColumn<Problems>("expected");

        // The baseline: the unchanged case gives no problem, so whatever another row reports comes
        // from that row's change.
        QTest::newRow("as made: nothing to say")
            << std::function<void(Case&)>([](Case&) {}) << Problems{};
        QTest::newRow("a field without a place")
            << std::function<void(Case&)>([](Case& c) {
                   // The field itself is complete, and its name is new; all it lacks is an entry
                   // in the places.
                   c.catalog[1].fields.push_back({.key = "reverse",
                                                  .kind = Kind::Tick,
                                                  .caption = "Reverse",
                                                  .controlName = "chkReverse"});
               })
            << Problems{"Mode \"Beta\", field \"reverse\": its control chkReverse has no place in "
                        "the window's layout table (app/mode_layout.cpp), so it would never be "
                        "shown"};
        QTest::newRow("a text box whose place has no room for its label")
            << std::function<void(Case&)>([](Case& c) { c.places[0].labelRect = {}; })
            << Problems{"Mode \"Alpha\", field \"size\": the place of txtSize in the window's "
                        "layout table has no room for its label lblSize"};
        QTest::newRow("two modes' fields with one objectName, not marked shared")
            << std::function<void(Case&)>([](Case& c) {
                   // Only the control's name is taken twice. The label has a name of its own,
                   // lblCount, so a single clash is expected.
                   c.catalog[1].fields.push_back({.key = "count",
                                                  .kind = Kind::Digits,
                                                  .caption = "Count:",
                                                  .controlName = "txtSize",
                                                  .labelName = "lblCount"});
               })
            << Problems{"Mode \"Beta\", field \"count\" (control) and mode \"Alpha\", field "
                        "\"size\" (control) share the objectName txtSize; one control may serve "
                        "the fields of several modes only where each of them is marked shared"};
        QTest::newRow("a shared field that one mode does not mark shared")
            << std::function<void(Case&)>([](Case& c) { c.catalog[1].fields[0].shared = false; })
            << Problems{"Mode \"Beta\", field \"fill\" (control) and mode \"Alpha\", field "
                        "\"fill\" (control) share the objectName txtFill; one control may serve "
                        "the fields of several modes only where each of them is marked shared",
                        "Mode \"Beta\", field \"fill\" (label) and mode \"Alpha\", field "
                        "\"fill\" (label) share the objectName lblFill; one control may serve "
                        "the fields of several modes only where each of them is marked shared"};
        QTest::newRow("a shared control that two modes describe differently")
            << std::function<void(Case&)>(
                   [](Case& c) { c.catalog[1].fields[0].caption = "Fill character:"; })
            << Problems{"Mode \"Beta\", field \"fill\": it shares the control txtFill with mode "
                        "\"Alpha\", but not its key, kind, caption, label, initial text, length "
                        "or choices; one control cannot show both"};
        QTest::newRow("two fields of one mode with one control")
            << std::function<void(Case&)>(
                   [](Case& c) { c.catalog[0].fields[2].controlName = "txtSize"; })
            << Problems{"Mode \"Alpha\", field \"ignore\": its control txtSize is another "
                        "field's of the same mode",
                        "The window's layout table places chkIgnore, which no mode's field has"};
        QTest::newRow("a field's label named as another mode's option button")
            << std::function<void(Case&)>(
                   [](Case& c) { c.catalog[0].fields[0].labelName = "optBeta"; })
            << Problems{"Mode \"Beta\", option button and mode \"Alpha\", field \"size\" (label) "
                        "share the objectName optBeta; one control may serve the fields of "
                        "several modes only where each of them is marked shared"};
        QTest::newRow("two modes with one START button")
            << std::function<void(Case&)>([](Case& c) { c.catalog[1].startName = "cmdAlpha"; })
            << Problems{"Mode \"Beta\", START button and mode \"Alpha\", START button share the "
                        "objectName cmdAlpha; one control may serve the fields of several modes "
                        "only where each of them is marked shared"};
        QTest::newRow("a field without an objectName")
            << std::function<void(Case&)>(
                   [](Case& c) { c.catalog[0].fields[2].controlName.clear(); })
            << Problems{"Mode \"Alpha\", field \"ignore\": it has no objectName for its control",
                        "The window's layout table places chkIgnore, which no mode's field has"};
        QTest::newRow("a place that no field has") << std::function<void(Case&)>([](Case& c) {
            // The opposite direction to the first misfit: here the table has an entry too many,
            // and the catalog is untouched.
            c.places.push_back({"txtGone", {8520, 5280, 1335, 345}, 0, {}});
        }) << Problems{"The window's layout table places txtGone, which no mode's field has"};
    }
    void everyMisfitIsNamed()
    {
        QFETCH(std::function<void(Case&)>, breakIt);
        QFETCH(Problems, expected);
        // Built anew for each row, so no change carries over into the next.
        Case broken = fittingCase();
        breakIt(broken);
        const Problems problems = catalogLayoutProblems(broken.catalog, broken.places);
        // The whole lists are compared, so a missing, extra or reordered problem fails the row. As
        // QLists, a mismatch is reported with the index at which they differ.
        QCOMPARE(QList<std::string>(problems.begin(), problems.end()),
                 QList<std::string>(expected.begin(), expected.end()));
    }
};

// No application object is made: the check works on plain tables and opens no window.
QTEST_APPLESS_MAIN(TestCatalogCheck)
#include "test_catalog_check.moc"
