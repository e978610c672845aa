// The lookup combo fillers, the condition list with its tool tip, and the
// behaviour of the editable lookup combo boxes.
#include "lookups/combo_lists.h"
#include "support/party_controls.h"
#include "lookups/lookup_fillers.h"
#include "lookups/lookup_lists.h"
#include "platform/session.h"
#include "main_window_harness.h"
#include "main_window/description_page.h"
#include "transactions/party_page.h"
#include "platform/db/recordset.h"
#include "support/description_controls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <functional>

using lookupstest::MainWindowHarness;

namespace {

// A party tab filling its own box of a list, or a filler of the Description
// page run on the window's page.
struct Filler {
    // page points to the window member that holds the tab, and ->* resolves it when run is called.
    // The table below can therefore be built before a window exists.
    Filler(arq::PartyPage* frmCollection::*page, arq::PartyList list)
        : run([page, list](frmCollection* w) { return (w->*page)->fillList(list); }) {}
    // Not explicit, so that a table row can write just LL::Model; the party rows give a braced
    // pair such as {&F::tabReceipt, L::City} and reach the other constructor.
    Filler(arq::LookupList list) : run([list](frmCollection* w) { return w->tabDescription->fillList(list); }) {}
    std::function<bool(frmCollection*)> run;
};

// One row of the table: the filler, the box it should fill, the list whose recordset it reads, and
// the table and column where the test puts its rows. combo is a plain function pointer, so the
// lambdas in the rows cannot capture.
struct FillerCase {
    const char* name;
    Filler filler;
    QComboBox* (*combo)(frmCollection*);
    // Given apart from the filler because the party tabs use another enum: L::Id goes with
    // LL::Identification. The two must mean the same list, or the test would requery one recordset
    // and fill from another.
    arq::LookupList list;
    const char* table;
    const char* column;
};

using LL = arq::LookupList;
using F = frmCollection;
using L = arq::PartyList;
// City, State and Zip come twice with one LookupList, since each party tab fills its own box from
// the same recordset. The condition list is left out because it keeps the table's order, which the
// order check in fillers() would reject.
const FillerCase kFillers[] = {
    {"manufacturer", LL::Manufacturer, [](F* w) { return arqtest::descriptionControl<QComboBox>(w, "ComboManufacturer"); }, LL::Manufacturer, "Manufacturer", "MFGCode"},
    {"importer", LL::Importer, [](F* w) { return arqtest::descriptionControl<QComboBox>(w, "ComboImporter"); }, LL::Importer, "Importer", "IMPCode"},
    {"model", LL::Model, [](F* w) { return arqtest::descriptionControl<QComboBox>(w, "ComboModel"); }, LL::Model, "Model", "Model"},
    {"type", LL::Type, [](F* w) { return arqtest::descriptionControl<QComboBox>(w, "ComboType"); }, LL::Type, "Type", "Type"},
    {"calibre", LL::CalOrGauge, [](F* w) { return arqtest::descriptionControl<QComboBox>(w, "ComboCalOrGauge"); }, LL::CalOrGauge, "CalOrGauge", "CalOrGauge"},
    {"nationality", LL::Country, [](F* w) { return arqtest::descriptionControl<QComboBox>(w, "ComboNationality"); }, LL::Country, "Country", "LongName"},
    {"metal finish", LL::MetalFinish, [](F* w) { return arqtest::descriptionControl<QComboBox>(w, "ComboMetalFinish"); }, LL::MetalFinish, "MetalFinish", "Finish"},
    {"stock or grip", LL::StockOrGripType, [](F* w) { return arqtest::descriptionControl<QComboBox>(w, "ComboStockOrGripType"); }, LL::StockOrGripType,
     "StockOrGripType", "Type"},
    {"storage", LL::StorageLocation, [](F* w) { return arqtest::descriptionControl<QComboBox>(w, "ComboStorageLocation"); }, LL::StorageLocation, "StorageLocation",
     "Location"},
    {"appraiser", LL::Appraiser, [](F* w) { return arqtest::descriptionControl<QComboBox>(w, "comboAppraisedBy"); }, LL::Appraiser, "Appraiser", "appraiser"},
    {"receipt city", {&F::tabReceipt, L::City}, [](F* w) { return arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecCity"); }, LL::City, "City", "City"},
    {"disposition city", {&F::tabDisposition, L::City}, [](F* w) { return arqtest::partyControl<QComboBox>(w->tabDisposition, "ComboDispCity"); }, LL::City, "City", "City"},
    {"receipt state", {&F::tabReceipt, L::State}, [](F* w) { return arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecState"); }, LL::State, "State", "State"},
    {"disposition state", {&F::tabDisposition, L::State}, [](F* w) { return arqtest::partyControl<QComboBox>(w->tabDisposition, "ComboDispState"); }, LL::State, "State", "State"},
    {"receipt zip", {&F::tabReceipt, L::Zip}, [](F* w) { return arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecZip"); }, LL::Zip, "Zip", "Zip"},
    {"disposition zip", {&F::tabDisposition, L::Zip}, [](F* w) { return arqtest::partyControl<QComboBox>(w->tabDisposition, "ComboDispZip"); }, LL::Zip, "Zip", "Zip"},
    {"identification", {&F::tabDisposition, L::Id}, [](F* w) { return arqtest::partyControl<QComboBox>(w->tabDisposition, "ComboDispID"); }, LL::Identification, "DispID", "DispID"},
    {"residency document", {&F::tabDisposition, L::AlienRes}, [](F* w) { return arqtest::partyControl<QComboBox>(w->tabDisposition, "ComboDispAlienRes"); }, LL::ResidenceDocument, "Alien", "ResDOC"},
};

// Texts drawn from letters whose case folding is not plain ASCII, so that
// a sort of a long list meets them in every pairing.
QStringList mixedTexts(int count)
{
    // Several pieces fold together, such as K with the Kelvin sign U+212A and the three sigmas
    // with each other. The lone surrogates 0xD801 and 0xDC28 form U+10428 when drawn in that order
    // and stay unpaired otherwise.
    const QStringList pieces = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("z"),
                                QStringLiteral("ß"), QStringLiteral("ss"), QStringLiteral("SS"),
                                QStringLiteral("Σ"), QStringLiteral("σ"), QStringLiteral("ς"),
                                QStringLiteral("K"), QStringLiteral("\u212A"), QStringLiteral("İ"),
                                QStringLiteral("ı"), QStringLiteral("É"), QStringLiteral("é"),
                                QStringLiteral("\U00010400"), QStringLiteral("\U00010428"),
                                QString(QChar(0xD801)), QString(QChar(0xDC28)), QStringLiteral(" "),
                                QStringLiteral("1"), QStringLiteral("_"), QStringLiteral("ǅ"),
                                QStringLiteral("ǆ"), QStringLiteral("\uFF21"), QStringLiteral("\uFF41"),
                                QStringLiteral("["), QStringLiteral("`"), QStringLiteral("Q"), QStringLiteral("q")};
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    quint32 seed = 12345;
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QString s;
        seed = seed * 1103515245u + 12345u;
        const int length = int(seed >> 28);
        for (int j = 0; j < length; ++j) {
            seed = seed * 1103515245u + 12345u;
            // Bits 16 and up are used because the low bits of this kind of generator repeat after
            // a short cycle. The unsigned modulo keeps the index between 0 and 29 for the 30
            // pieces.
            s += pieces[int((seed >> 16) % quint32(pieces.size()))];
        }
        out << s;
    }
    return out;
}

QStringList entries(const QComboBox* combo)
{
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

} // namespace

// The tests that add rows write them straight to the table and requery the list's recordset, which
// does not see them before that; then they run the code under test. The sort test works on plain
// string lists and needs no window.
class TestLookupFillers : public QObject {
    Q_OBJECT
private slots:
    void fillers_data();
    void fillers();
    void fillerOnAClosedRecordset();
    void conditionListAndToolTip();
    void conditionToolTipKeptWithoutMatch();
    void conditionDescription_data();
    void conditionDescription();
    void editableCombosInsertAndCompleteNothing();
    void sortWithoutLetterCase_data();
    void sortWithoutLetterCase();
};

void TestLookupFillers::fillers_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kFillers)); ++i)
        QTest::newRow(kFillers[i].name) << i;
}

// Every sorted filler lists each row once (duplicates twice, Null as " "),
// in alphabetical order without letter case, keeps the shown text and
// leaves its recordset after the last row.
void TestLookupFillers::fillers()
{
    QFETCH(int, index);
    const FillerCase& c = kFillers[index];
    MainWindowHarness h;
    QVERIFY(h.open());
    const QString insert = QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)")
                               .arg(QLatin1String(c.table), QLatin1String(c.column));
    // Yankee twice and yankee once show that neither equal texts nor texts differing in letter
    // case are merged; the invalid QVariant is bound as Null. zulu goes in first, so that the
    // order of entry is not the sorted order.
    for (const QVariant& v : {QVariant(QStringLiteral("zulu")), QVariant(QStringLiteral("Yankee")),
                              QVariant(QStringLiteral("yankee")), QVariant(QStringLiteral("Yankee")), QVariant()})
        QVERIFY2(h.exec(insert, {v}), qPrintable(h.conn().lastError().description));
    arq::db::Recordset& rs = *h.w()->lookupLists().recordset(c.list);
    // Without the requery the recordset would still hold the rows read when the window opened, and
    // the five new ones would be missing from both the count and the box.
    QVERIFY(!rs.requery().failed());
    const qint64 rows = rs.recordCount();

    QComboBox* combo = c.combo(h.w());
    // No row has this text, so a filler that selected an entry or cleared the edit field would be
    // noticed below.
    combo->setEditText(QStringLiteral("not in the list"));
    QVERIFY(c.filler.run(h.w()));

    const QStringList list = entries(combo);
    QCOMPARE(qint64(list.size()), rows);
    QCOMPARE(list.count(QStringLiteral("Yankee")), 2);
    QCOMPARE(list.count(QStringLiteral("yankee")), 1);
    QVERIFY(list.contains(QStringLiteral(" ")));
    // Neighbours may compare equal, as Yankee and yankee do, so the order within such a group is
    // left open.
    for (int i = 1; i < list.size(); ++i)
        QVERIFY2(QString::compare(list[i - 1], list[i], Qt::CaseInsensitive) <= 0,
                 qPrintable(list[i - 1] + QStringLiteral(" / ") + list[i]));
    QVERIFY(list.indexOf(QStringLiteral("Yankee")) < list.indexOf(QStringLiteral("zulu")));
    QCOMPARE(combo->currentText(), QStringLiteral("not in the list"));
    QVERIFY(rs.eof());

    // Called again on the recordset it left after its last row.
    QVERIFY(c.filler.run(h.w()));
    // The second run has to go back to the first row and clear the box. Without the first step the
    // box would end up empty, without the second each entry would stand twice.
    QCOMPARE(entries(combo), list);
}

// A filler that finds its recordset closed returns false and leaves the number of entries as it
// was, instead of emptying the box.
void TestLookupFillers::fillerOnAClosedRecordset()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    h.w()->lookupLists().recordset(LL::Manufacturer)->close();
    const int before = arqtest::descriptionControl<QComboBox>(h.w(), "ComboManufacturer")->count();
    QVERIFY(!h.w()->tabDescription->fillList(LL::Manufacturer));
    QCOMPARE(arqtest::descriptionControl<QComboBox>(h.w(), "ComboManufacturer")->count(), before);
}

// Filling the condition list also sets the tool tip to the description of the shown code. Antique
// has a row with a Null description and then one with Old, so the search has to pass the first and
// go on to the second.
void TestLookupFillers::conditionListAndToolTip()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    QVERIFY(h.exec(QStringLiteral("INSERT INTO NRAConditions (ConditionCode, Description) VALUES ('Antique', NULL)")));
    QVERIFY(h.exec(QStringLiteral("INSERT INTO NRAConditions (ConditionCode, Description) VALUES ('Antique', 'Old')")));
    QVERIFY(h.exec(QStringLiteral("INSERT INTO NRAConditions (ConditionCode, Description) VALUES ('antique', 'Other case')")));
    QVERIFY(h.exec(QStringLiteral("INSERT INTO NRAConditions (ConditionCode, Description) VALUES (NULL, NULL)")));
    QVERIFY(!h.w()->lookupLists().recordset(LL::Condition)->requery().failed());
    QComboBox* combo = arqtest::descriptionControl<QComboBox>(h.w(), "comboCondition");
    combo->setEditText(QStringLiteral("Antique"));
    combo->setToolTip(QStringLiteral("before"));
    QVERIFY(h.w()->tabDescription->fillList(LL::Condition));
    // Unsorted: the order of the table's keys.
    QCOMPARE(entries(combo), (QStringList{"Excellent", "Very Good", "Good", "Fair", "Poor", "Antique", "Antique",
                                          "antique", " "}));
    QCOMPARE(combo->toolTip(), QStringLiteral("Old"));
    QCOMPARE(combo->currentText(), QStringLiteral("Antique"));
}

// No row matches Mint, so the old tool tip stays. The second half shows Fair and gets Worn, which
// proves that the filler does set the tool tip once a code matches.
void TestLookupFillers::conditionToolTipKeptWithoutMatch()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    QComboBox* combo = arqtest::descriptionControl<QComboBox>(h.w(), "comboCondition");
    combo->setEditText(QStringLiteral("Mint"));
    combo->setToolTip(QStringLiteral("kept"));
    QVERIFY(h.w()->tabDescription->fillList(LL::Condition));
    QCOMPARE(combo->toolTip(), QStringLiteral("kept"));
    combo->setEditText(QStringLiteral("Fair"));
    QVERIFY(h.w()->tabDescription->fillList(LL::Condition));
    QCOMPARE(combo->toolTip(), QStringLiteral("Worn"));
}

void TestLookupFillers::conditionDescription_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::newRow("known") << "Good" << "Normal wear";
    QTest::newRow("letter case counts") << "good" << "";
    QTest::newRow("not in the table") << "Mint" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("Null description skipped") << "Blank" << "Second";
}

// getConditionDescription also moves the recordset: it rests on the row whose description was
// returned, or after the last row when there was none. For Blank the first row has a Null
// description, so the answer is Second from the next one.
void TestLookupFillers::conditionDescription()
{
    QFETCH(QString, code);
    QFETCH(QString, description);
    MainWindowHarness h;
    QVERIFY(h.open());
    QVERIFY(h.exec(QStringLiteral("INSERT INTO NRAConditions (ConditionCode, Description) VALUES ('Blank', NULL)")));
    QVERIFY(h.exec(QStringLiteral("INSERT INTO NRAConditions (ConditionCode, Description) VALUES ('Blank', 'Second')")));
    QVERIFY(h.exec(QStringLiteral("INSERT INTO NRAConditions (ConditionCode, Description) VALUES (NULL, 'No code')")));
    arq::db::Recordset& rs = *h.w()->lookupLists().recordset(LL::Condition);
    QVERIFY(!rs.requery().failed());
    QCOMPARE(arq::getConditionDescription(rs, code), description);
    if (description.isEmpty())
        QVERIFY(rs.eof());
    else
        QCOMPARE(rs.text(QStringLiteral("ConditionCode")), code);
}

// An editable QComboBox by default completes typed text inline and adds it to the list on Return.
// The test types as a user would to show that neither happens, then checks the two settings behind
// it.
void TestLookupFillers::editableCombosInsertAndCompleteNothing()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* f = h.w();
    f->show();
    // The box must be on the current tab, or it could not take the focus and the typed keys.
    f->SSTab1->setCurrentIndex(1);
    QComboBox* combo = arqtest::descriptionControl<QComboBox>(f, "ComboManufacturer");
    QVERIFY(QTest::qWaitForWindowExposed(f));
    const QStringList before = entries(combo);
    combo->setFocus();
    combo->lineEdit()->clear();
    QTest::keyClicks(combo, QStringLiteral("Co"));
    QCOMPARE(combo->lineEdit()->text(), QStringLiteral("Co"));   // nothing completed
    QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(entries(combo), before);                           // nothing inserted
    QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
    QVERIFY(!combo->completer());
}


void TestLookupFillers::sortWithoutLetterCase_data()
{
    QTest::addColumn<QStringList>("list");
    // Yankee, yankee and YANKEE compare equal and must come out in that order at the end, after A,
    // a and b.
    QTest::newRow("ties keep their order")
        << QStringList{QStringLiteral("b"), QStringLiteral("Yankee"), QStringLiteral("A"), QStringLiteral("yankee"),
                       QStringLiteral("a"), QStringLiteral("YANKEE"), QStringLiteral(""), QStringLiteral(" ")};
    // A text sorts before its extensions: colt and Colt, then Colt 1. The entry with the zero
    // character belongs between Colt 191 and Colt 1911; a sort that stopped at the zero would take
    // it for equal to Colt 191 and leave it in front, as in the input.
    QTest::newRow("prefixes first")
        << QStringList{QStringLiteral("Colt 1"), QStringLiteral("colt"), QStringLiteral("COLT "), QStringLiteral("Colt"),
                       QStringLiteral("Colt 1911 A"), QStringLiteral("colt 1911"), QStringLiteral("COLT 1911 a"),
                       QStringLiteral("Colt 191") + QChar(0) + QStringLiteral("1"), QStringLiteral("Colt 191"),
                       QStringLiteral("Colt 1911 ") + QChar(0x00C4), QStringLiteral("Colt 19") + QChar(0x00E4)};
    // The codes of [, ^, _ and ` lie between Z (0x5A) and a (0x61), so their place depends on the
    // direction of folding. Qt folds to lower case, which puts _ (0x5F) before a; folding to upper
    // case would put it after A (0x41).
    QTest::newRow("signs between the cases")
        << QStringList{QStringLiteral("a"), QStringLiteral("_"), QStringLiteral("B"), QStringLiteral("["),
                       QStringLiteral("`"), QStringLiteral("{"), QStringLiteral("Z_"), QStringLiteral("z^"),
                       QStringLiteral("@"), QStringLiteral("Ä"), QStringLiteral("ä1"), QStringLiteral("A\u00e4")};
    QTest::newRow("beyond ASCII") << mixedTexts(3000);
}

// The sort gives the order of a stable sort by QString's comparison without
// letter case, whatever the letters.
void TestLookupFillers::sortWithoutLetterCase()
{
    QFETCH(QStringList, list);
    QStringList expected = list;
    // This must be the stable sort, because texts that differ in letter case alone count as equal
    // here, yet QCOMPARE tells them apart. The comparison uses < since the algorithm needs a
    // strict order.
    std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    arq::sortWithoutLetterCase(list);
    QCOMPARE(list, expected);
}

// The moc file follows the class because Q_OBJECT is used in a source file and not in a header.
QTEST_MAIN(TestLookupFillers)
#include "tst_lookup_fillers.moc"
