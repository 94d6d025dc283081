// The tests' way to make a mode: from the catalog's row by the mode's name on the command
// line, as varnholt-batch does, and never some other mode for a name or a field the catalog
// does not know.
#include <optional>
#include <stdexcept>
#include <string>

#include <QTest>

#include "convert/file_facts.h"
#include "convert/naming_mode.h"
#include "support/catalog_mode.h"

using namespace varnholt;
using namespace varnholt::test;

class TestCatalogMode : public QObject {
    Q_OBJECT

private slots:
    void modeComesFromItsRowWithTheFieldsGiven()
    {
        // The field texts given, and the initial texts (no tick) for the others.
        FileFacts facts;
        const auto prefix = catalogMode("prefix", {{"size", "2"}, {"replacement", "x_"}});
        QCOMPARE(prefix->plannedName("abcd.txt", 0, facts), std::optional<std::string>("x_cd.txt"));
        const auto filled = catalogMode("fill-add", {{"fill", "0"}});
        QCOMPARE(filled->checkFieldTexts(1).message, std::string());
        QCOMPARE(filled->plannedName("7.txt", 0, facts), std::optional<std::string>("07.txt"));
    }

    void unknownNamesThrow_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("a mode the catalog does not have")
            << "reverse" << QString() << "the mode catalog has no mode named \"reverse\"";
        QTest::newRow("a mode's caption instead of its name")
            << "Sequential Numbering" << QString()
            << "the mode catalog has no mode named \"Sequential Numbering\"";
        QTest::newRow("a field the mode does not have")
            << "sequence"
            << "size"
            << "the mode \"sequence\" has no field \"size\"";
    }
    void unknownNamesThrow()
    {
        QFETCH(QString, mode);
        QFETCH(QString, field);
        QFETCH(QString, message);
        FieldTexts fields;
        if (!field.isEmpty())
            fields.emplace(field.toStdString(), std::string(1, '1'));
        try {
            catalogMode(mode.toStdString(), fields);
            QFAIL("no exception");
        } catch (const std::invalid_argument& error) {
            QCOMPARE(QString::fromStdString(error.what()), message);
        }
    }
};

QTEST_APPLESS_MAIN(TestCatalogMode)
#include "test_catalog_mode.moc"
