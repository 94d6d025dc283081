// The naming modes' controls made from a catalog of the test's own: one control per field
// (a field two modes share is one control), each kind of field with its limits, only the
// chosen mode's controls shown, and the field texts reaching the mode that START makes.
#include <memory>
#include <optional>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "app/mode_controls.h"
#include "convert/mode_catalog.h"
#include "convert/naming_mode.h"

using namespace varnholt;

namespace {

using Kind = ModeField::Kind;

// The field values the last mode was made from.
std::optional<FieldValues> g_madeFrom;

std::unique_ptr<NamingMode> recordValues(const FieldValues& values)
{
    g_madeFrom = values;
    return nullptr;
}

// Two modes whose fields stand where the program's own stand; both have the size field,
// and the second has a field the layout has no place for.
std::vector<ModeRow> twoModes()
{
    const ModeField size{"size", Kind::Digits, "Size:", "txtPrefixSize", "lblPrefixSize", "3",
                         2,      "N",          "a size"};
    return {{"First",
             "optFirst",
             "cmdFirst",
             "mnuHelpFirst",
             "first.htm",
             "first",
             "the first",
             {size,
              {"to",
               Kind::Choice,
               "To:",
               "txtReplacementPrefix",
               "lblReplacementPrefix",
               "upper",
               0,
               "",
               "the case",
               {"lower", "upper", "title"},
               {"lower case", "UPPER CASE", "Title Case"}},
              {"quiet", Kind::Tick, "Quietly", "chkFixedPrefix", "", "", 0, "", "quietly"}},
             recordValues},
            {"Second",
             "optSecond",
             "cmdSecond",
             "mnuHelpSecond",
             "second.htm",
             "second",
             "the second",
             {size,
              {"fill", Kind::Character, "Fill:", "txtFillChar", "lblFillChar", "", 2, "CHAR",
               "a character"},
              {"nowhere", Kind::Text, "Nowhere:", "txtNowhere", "lblNowhere", "", 0, "TEXT",
               "a field without a place"}},
             recordValues}};
}

class Fixture {
public:
    Fixture() : catalog(twoModes()), search(new QLineEdit(&window))
    {
        search->setGeometry(568, 200, 89, 24); // where the window's search pattern stands
        controls = new ModeControls(&window, search, catalog);
    }

    template <typename Control> Control* find(const char* name) const
    {
        auto* found = window.findChild<Control*>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    std::vector<ModeRow> catalog;
    QWidget window;
    QLineEdit* search;
    ModeControls* controls;
};

} // namespace

class TestModeControls : public QObject {
    Q_OBJECT

private slots:
    void oneControlPerFieldWithItsKindAndLimits()
    {
        Fixture f;
        QCOMPARE(f.window.findChildren<QLineEdit*>(QStringLiteral("txtPrefixSize")).size(), 1);
        auto* size = f.find<QLineEdit>("txtPrefixSize");
        QCOMPARE(size->text(), QStringLiteral("3"));
        QCOMPARE(size->maxLength(), 2);
        QCOMPARE(size->accessibleName(), QStringLiteral("Size"));
        QCOMPARE(f.find<QLabel>("lblPrefixSize")->buddy(), size);
        auto* to = f.find<QComboBox>("txtReplacementPrefix");
        QCOMPARE(to->count(), 3);
        // Listed by their captions, the value the mode takes behind each.
        QCOMPARE(to->itemText(2), QStringLiteral("Title Case"));
        QCOMPARE(to->currentText(), QStringLiteral("UPPER CASE"));
        QVERIFY(!to->isEditable());
        QCOMPARE(f.find<QCheckBox>("chkFixedPrefix")->text(), QStringLiteral("Quietly"));
        QVERIFY(f.find<QLineEdit>("txtFillChar")->validator() != nullptr);
        QCOMPARE(f.find<QRadioButton>("optSecond")->text(), QStringLiteral("Second"));
        QCOMPARE(f.find<QPushButton>("cmdSecond")->text(), QStringLiteral("&START"));
    }

    void onlyTheChosenModesControlsShow()
    {
        Fixture f;
        f.window.show();
        const auto shown = [&](const char* name) { return f.find<QWidget>(name)->isVisible(); };
        QVERIFY(f.find<QRadioButton>("optFirst")->isChecked());
        QVERIFY(shown("txtPrefixSize") && shown("txtReplacementPrefix") && shown("cmdFirst"));
        QVERIFY(shown("chkFixedPrefix") && shown("lblReplacementPrefix"));
        QVERIFY(!shown("txtFillChar") && !shown("lblFillChar") && !shown("cmdSecond"));

        f.find<QRadioButton>("optSecond")->setChecked(true);
        QCOMPARE(f.controls->shownMode(), 1);
        QVERIFY(shown("txtPrefixSize") && shown("txtFillChar") && shown("cmdSecond"));
        QVERIFY(!shown("txtReplacementPrefix") && !shown("chkFixedPrefix") && !shown("cmdFirst"));
        // A field the layout has no place for is never shown.
        QVERIFY(!shown("txtNowhere") && !shown("lblNowhere"));
    }

    void theModeIsMadeFromTheFieldsAsTheyAre()
    {
        Fixture f;
        QSignalSpy changed(f.controls, &ModeControls::changed);
        f.find<QLineEdit>("txtPrefixSize")->setText(QStringLiteral("12"));
        f.find<QComboBox>("txtReplacementPrefix")->setCurrentIndex(2);
        f.find<QCheckBox>("chkFixedPrefix")->setChecked(true);
        QCOMPARE(changed.count(), 3);

        g_madeFrom.reset();
        f.controls->makeMode(0);
        QVERIFY(g_madeFrom.has_value());
        QCOMPARE(g_madeFrom->text("size"), std::string("12"));
        QCOMPARE(g_madeFrom->text("to"), std::string("title"));
        QVERIFY(g_madeFrom->ticked("quiet"));

        // The shared field holds one text for both modes.
        f.controls->makeMode(1);
        QCOMPARE(g_madeFrom->text("size"), std::string("12"));
        QCOMPARE(g_madeFrom->text("fill"), std::string());
    }

    // What the window keeps of a step: the values read from a mode's controls come back
    // into them as they were, for every kind of field, with one change told for the load.
    void valuesGoOutAndComeBackForEveryKindOfField()
    {
        Fixture f;
        FieldValues first;
        first.set("size", "7");
        first.set("to", "lower");
        first.tick("quiet", true);
        FieldValues second;
        second.set("size", "4");
        second.set("fill", "-");
        second.set("nowhere", "hidden text");

        QSignalSpy changed(f.controls, &ModeControls::changed);
        f.controls->load(1, second);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.controls->shownMode(), 1);
        QVERIFY(f.find<QRadioButton>("optSecond")->isChecked());
        QCOMPARE(f.find<QLineEdit>("txtFillChar")->text(), QStringLiteral("-"));
        QCOMPARE(f.controls->values(1).text("nowhere"), std::string("hidden text"));

        f.controls->load(0, first);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(f.controls->shownMode(), 0);
        const FieldValues read = f.controls->values(0);
        QCOMPARE(read.text("size"), std::string("7"));
        QCOMPARE(read.text("to"), std::string("lower"));
        QCOMPARE(f.find<QComboBox>("txtReplacementPrefix")->currentText(),
                 QStringLiteral("lower case"));
        QVERIFY(read.ticked("quiet"));
        // The shared field now holds the first mode's size for the second as well.
        QCOMPARE(f.controls->values(1).text("size"), std::string("7"));

        // Values not given empty a field and untick a box; a choice list keeps to its
        // choices, falling back to its initial one.
        FieldValues unknownChoice;
        unknownChoice.set("to", "shouting");
        f.controls->load(0, unknownChoice);
        QCOMPARE(f.controls->values(0).text("size"), std::string());
        QCOMPARE(f.controls->values(0).text("to"), std::string("upper"));
        QVERIFY(!f.controls->values(0).ticked("quiet"));
    }

    void modesAreFoundByTheirNameOnTheCommandLine()
    {
        Fixture f;
        QCOMPARE(f.controls->modeNamed("first"), 0);
        QCOMPARE(f.controls->modeNamed("second"), 1);
        QCOMPARE(f.controls->modeNamed("Second"), -1);
        QCOMPARE(f.controls->modeNamed(""), -1);
    }

    void startAndFocusFollowTheShownMode()
    {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QSignalSpy started(f.controls, &ModeControls::startClicked);
        f.find<QRadioButton>("optSecond")->setChecked(true);
        f.find<QPushButton>("cmdSecond")->click();
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.front().front().toInt(), 1);

        f.window.activateWindow();
        f.controls->focusField("fill");
        QTRY_COMPARE(QApplication::focusWidget(), f.find<QWidget>("txtFillChar"));
        // A key the shown mode does not have moves nothing.
        f.controls->focusField("to");
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("txtFillChar"));
    }
};

QTEST_MAIN(TestModeControls)
#include "test_mode_controls.moc"
