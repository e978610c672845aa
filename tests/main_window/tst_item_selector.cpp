// The item selector: its captions, its fill and the reselection after a fill.
#include "app/startup.h"
#include "core/current_item.h"
#include "lookups/rules/item_caption.h"
#include "main_window/item_selector.h"
#include "lookups/main_window_harness.h"
#include "platform/db/recordset.h"
#include "main_window/description_page.h"
#include "support/description_controls.h"
#include "support/shell_controls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using lookupstest::MainWindowHarness;

// Checks how item captions are built and how the main window's selector list is filled from the
// Firearm table. Qt Test runs the private slots as tests and feeds a slot from the one of the same
// name ending in _data, row by row. The two caption tests work on a bare recordset over a
// collection fixture; the others drive a whole main window through the harness. Each test builds
// its own fixture, so rows inserted or deleted in one don't reach the next. The fill tests pass
// loadComboItemSelect a position that serves both as fallback going in and as the chosen entry
// coming out.
class TestItemSelector : public QObject {
    Q_OBJECT
private slots:
    void captions_data();
    void captions();
    void captionMovesOffTheEnds();
    void fillListsEveryItemSortedWithoutCase();
    void fillReselectsTheCurrentRow_data();
    void fillReselectsTheCurrentRow();
    void newItemTakesTheFallbackPosition();
    void fallbackOutsideTheList();
    void maxSeqKey_data();
    void maxSeqKey();
    void emptyTable();
    void changedCaptionKeepsTheItem();
};

// Each of the six columns gives its text plus one space, even when it is empty, and the key
// follows in brackets. So a row with every column Null or empty starts with six spaces, and one
// lacking only SerialNo and Importer has three spaces after ".45 Colt".
void TestItemSelector::captions_data()
{
    QTest::addColumn<QVariantList>("row");   // Manufacturer, Model, Type, CalOrGauge, SerialNo, Importer
    QTest::addColumn<QString>("expected");   // %1 is the key
    QTest::newRow("every part") << QVariantList{"Colt", "SAA", "Revolver", ".45 Colt", "S1", "Century"}
                                << "Colt SAA Revolver .45 Colt S1 Century (Bar Code = %1)";
    QTest::newRow("no importer, no serial")
        << QVariantList{"Colt", "SAA", "Revolver", ".45 Colt", QVariant(), QVariant()}
        << "Colt SAA Revolver .45 Colt   (Bar Code = %1)";
    QTest::newRow("all Null") << QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}
                              << "      (Bar Code = %1)";
    QTest::newRow("empty texts") << QVariantList{"", "", "", "", "", ""} << "      (Bar Code = %1)";
    // Stored blanks and letter case are kept: " colt " followed by its separator gives two spaces
    // before "saa".
    QTest::newRow("taken as stored") << QVariantList{" colt ", "saa", "Revolver", ".45", "s1", "x"}
                                     << " colt  saa Revolver .45 s1 x (Bar Code = %1)";
}

// Inserts the row, reads it back by its new key and compares the caption, then parses the key out
// of that caption again.
void TestItemSelector::captions()
{
    QFETCH(QVariantList, row);
    QFETCH(QString, expected);
    arqtest::CollectionFixture fx;
    QVERIFY2(fx.ok() && fx.openConnections(), qPrintable(fx.error()));
    arq::db::Connection& conn = *fx.databases().adoMainConn;
    QVERIFY(conn.execute(QStringLiteral("INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo, Importer) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         row));
    const qint64 key = conn.lastInsertId();
    arq::db::Recordset rs;
    QVERIFY(!rs.open(conn, QStringLiteral("SELECT * FROM Firearm WHERE seqKey = ?"), {key}).failed());
    QCOMPARE(arq::itemSelectCaption(rs), expected.arg(key));
    // The round trip matters because the selector's entries are turned back into keys by their
    // text. The -1 makes a caption without a readable key fail the comparison.
    QCOMPARE(arq::keyOfItemCaption(expected.arg(key)).value_or(-1), key);
}

// Building a caption can move the recordset: standing past either end, it goes to the first row
// and stays there. Callers therefore can't count on the position being left alone at the ends.
void TestItemSelector::captionMovesOffTheEnds()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok() && fx.openConnections());
    arq::db::Connection& conn = *fx.databases().adoMainConn;
    arq::db::Recordset rs;
    QVERIFY(!rs.open(conn, QStringLiteral("SELECT * FROM Firearm ORDER BY Manufacturer")).failed());
    const QString first = arq::itemSelectCaption(rs);
    QVERIFY(first.startsWith(QStringLiteral("Colt ")));

    // moveLast stands on a real row; only the further moveNext reaches eof.
    rs.moveLast();
    rs.moveNext();
    QVERIFY(rs.eof());
    QCOMPARE(arq::itemSelectCaption(rs), first);
    // Positions count from 1, so this is the first row.
    QCOMPARE(rs.absolutePosition(), qint64(1));

    rs.moveFirst();
    rs.movePrevious();
    QVERIFY(rs.bof());
    QCOMPARE(arq::itemSelectCaption(rs), first);
    QCOMPARE(rs.absolutePosition(), qint64(1));

    // On a valid row that isn't the first, the caption comes from that row, with no jump to the
    // start.
    rs.moveLast();
    QVERIFY(arq::itemSelectCaption(rs).startsWith(QStringLiteral("Winchester ")));

    // With no rows there is nothing to move to, and the caption is empty.
    arq::db::Recordset none;
    QVERIFY(!none.open(conn, QStringLiteral("SELECT * FROM Firearm WHERE seqKey < 0")).failed());
    QCOMPARE(arq::itemSelectCaption(none), QString());
}

void TestItemSelector::fillListsEveryItemSortedWithoutCase()
{
    MainWindowHarness h;
    QVERIFY(h.fx->ok());
    QVERIFY(h.fx->openConnections());
    // The rows go in before load(), which does the fill checked below. Two of them start in lower
    // case: a sort by character code would put "armalite" and "beretta" after "Winchester".
    QVERIFY(h.exec(QStringLiteral("INSERT INTO Firearm (Manufacturer) VALUES ('beretta')")));
    QVERIFY(h.exec(QStringLiteral("INSERT INTO Firearm (Manufacturer) VALUES ('Browning')")));
    QVERIFY(h.exec(QStringLiteral("INSERT INTO Firearm (Manufacturer) VALUES ('armalite')")));
    h.fx->session().setAccessLevel(QStringLiteral("3"));
    QVERIFY(h.w()->load());
    QComboBox* combo = arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect");
    QCOMPARE(qint64(combo->count()), h.conn().scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toLongLong());
    // Just the first word of each caption is compared, so a maker of several words shows up as its
    // first one.
    QStringList manufacturers;
    for (int i = 0; i < combo->count(); ++i)
        manufacturers << combo->itemText(i).section(QLatin1Char(' '), 0, 0);
    QCOMPARE(manufacturers, (QStringList{"armalite", "beretta", "Browning", "Colt", "Leupold", "Remington", "Smith",
                                         "Winchester"}));
}

void TestItemSelector::fillReselectsTheCurrentRow_data()
{
    QTest::addColumn<int>("rowPosition");   // 1-based; 0: after the last row
    QTest::addColumn<QString>("manufacturer");
    QTest::newRow("first row") << 1 << "Colt";
    QTest::newRow("third row") << 3 << "Remington";
    QTest::newRow("after the last row") << 0 << "Colt";
}

// Puts the current item on a chosen row, or clears it, then refills and checks that the selector,
// the returned position, the current item and the description tab agree.
void TestItemSelector::fillReselectsTheCurrentRow()
{
    QFETCH(int, rowPosition);
    QFETCH(QString, manufacturer);
    MainWindowHarness h;
    QVERIFY(h.open());
    arq::db::Recordset& items = arq::loadedMainWindow()->currentItem().row();
    if (rowPosition > 0) {
        // The item at that place of the items by maker.
        arq::db::Recordset byMaker;
        // seqKey breaks ties between equal makers, so a position names one definite row.
        QVERIFY(!byMaker.open(h.conn(), QStringLiteral("Select seqKey From Firearm Order by Manufacturer, seqKey")).failed());
        byMaker.setAbsolutePosition(rowPosition);
        QVERIFY(h.w()->selectItemOfKey(byMaker.value(QStringLiteral("seqKey")).toLongLong()));
    } else {
        // No item shown: the fill falls back on the first item by maker.
        h.w()->currentItem().clear();
    }
    // 99 lies outside the list, so the comparison with currentIndex below passes only if the fill
    // wrote the position back.
    qint64 position = 99;
    QVERIFY(h.w()->loadComboItemSelect(position).value());
    frmCollection* f = h.w();
    QCOMPARE(position, qint64(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->currentIndex()));
    QVERIFY(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->currentText().startsWith(manufacturer + QLatin1Char(' ')));
    QCOMPARE(f->currentItem().caption(), arqtest::shellControl<QComboBox>(f, "comboItemSelect")->currentText());
    // The item load ran: the recordset stands on the item and the tab shows it.
    QCOMPARE(items.text(QStringLiteral("Manufacturer")), manufacturer);
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(f, "txtSeqKey")->text(), items.text(QStringLiteral("seqKey")));
}

// While an added item is waiting, the fill takes the entry at the position passed in instead of
// looking for the current item. Position 3 counts from 0, so it is the fourth entry.
void TestItemSelector::newItemTakesTheFallbackPosition()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* f = h.w();
    f->setAddedItemWaiting(true);
    qint64 position = 3;
    QVERIFY(h.w()->loadComboItemSelect(position).value());
    QCOMPARE(position, qint64(3));
    QCOMPARE(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->currentIndex(), 3);
    QVERIFY(!f->addedItemWaiting());   // cleared by the load
    QCOMPARE(f->currentItem().caption(), arqtest::shellControl<QComboBox>(f, "comboItemSelect")->itemText(3));
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(f, "txtSeqKey")->text(), QString::number(*arq::keyOfItemCaption(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->itemText(3))));
}

// The fixture's five items have entries 0 to 4, so 40 selects nothing: the fill returns false and
// leaves the position as passed, but the list itself is still filled.
void TestItemSelector::fallbackOutsideTheList()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    h.w()->setAddedItemWaiting(true);
    qint64 position = 40;
    QVERIFY(!h.w()->loadComboItemSelect(position).value());
    QCOMPARE(position, qint64(40));
    QCOMPARE(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->count(), 5);
}

// The rows tell a numeric maximum from other ways of getting one: compared as text, "9" would beat
// "10"; 40000 doesn't fit a signed 16-bit integer, nor 5000000000 a 32-bit one.
void TestItemSelector::maxSeqKey_data()
{
    QTest::addColumn<QList<qint64>>("extraKeys");
    QTest::addColumn<QString>("expected");
    QTest::newRow("9 and 10") << QList<qint64>{9, 10} << "10";
    QTest::newRow("above 16 bits") << QList<qint64>{40000, 32767} << "40000";
    QTest::newRow("above 32 bits") << QList<qint64>{5000000000LL} << "5000000000";
}

void TestItemSelector::maxSeqKey()
{
    QFETCH(QList<qint64>, extraKeys);
    QFETCH(QString, expected);
    MainWindowHarness h;
    QVERIFY(h.fx->ok() && h.fx->openConnections());
    // The fixture's own items are removed first, so that the maximum and the entry count depend on
    // the extra keys alone.
    QVERIFY(h.exec(QStringLiteral("DELETE FROM Firearm")));
    for (qint64 k : extraKeys)
        QVERIFY(h.exec(QStringLiteral("INSERT INTO Firearm (seqKey, Manufacturer) VALUES (?, 'Colt')"), {k}));
    h.fx->session().setAccessLevel(QStringLiteral("3"));
    QVERIFY(h.w()->load());
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(h.w(), "txtMaxSeqKey")->text(), expected);
    QCOMPARE(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->count(), int(extraKeys.size()));
}

// With no items the fill returns false and empties the list, but doesn't touch the highest key
// shown.
void TestItemSelector::emptyTable()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* f = h.w();
    QVERIFY(h.exec(QStringLiteral("DELETE FROM Firearm")));
    // The rows were deleted by direct SQL, so the current item's open recordset is queried again
    // to notice that they are gone.
    QVERIFY(!arq::loadedMainWindow()->currentItem().row().requery().failed());
    // 77 is a marker: finding it afterwards shows that the fill did not write the field.
    arqtest::descriptionControl<QLineEdit>(f, "txtMaxSeqKey")->setText(QStringLiteral("77"));
    qint64 position = 0;
    QVERIFY(!h.w()->loadComboItemSelect(position).value());
    QCOMPARE(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->count(), 0);
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(f, "txtMaxSeqKey")->text(), QStringLiteral("77"));
}

// Renames the maker of the selected item behind the window's back. The old caption text no longer
// matches any entry, so the item has to be found again by its key, which the change leaves as it
// was.
void TestItemSelector::changedCaptionKeepsTheItem()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* f = h.w();
    const qint64 remington = h.fx->data.remington;
    QVERIFY(h.w()->selectItemOfKey(remington));
    QVERIFY(h.exec(QStringLiteral("UPDATE Firearm SET Manufacturer = 'Zastava' WHERE seqKey = ?"), {remington}));
    // Falling back on position 0 would select the Colt, so the checks below tell a reselection by
    // key from a fallback.
    qint64 position = 0;
    QVERIFY(h.w()->loadComboItemSelect(position).value());
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(f, "txtSeqKey")->text(), QString::number(remington));
    QVERIFY(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->currentText().startsWith(QStringLiteral("Zastava 870 ")));
    // The item moves from entry 2 to entry 4, as "Zastava" sorts after "Winchester".
    QCOMPARE(position, qint64(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->count() - 1));   // sorted last
    QCOMPARE(arqtest::descriptionControl<QComboBox>(f, "ComboManufacturer")->currentText(), QStringLiteral("Zastava"));
}

// Supplies main() with the application object that the widgets need. The moc output is included
// after it because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestItemSelector)
#include "tst_item_selector.moc"
