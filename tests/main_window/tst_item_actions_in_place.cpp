// Add, Duplicate, Delete and a write of a caption column keep the items and
// the selector up to date in place, without reading every item again: after
// each, the selector lists what a new read lists, in the same order, the
// items stand in the order a new read gives, and the window shows the item
// it showed when everything was read again.
#include "app/startup.h"
#include "core/current_item.h"
#include "editing_harness.h"
#include "lookups/combo_lists.h"
#include "main_window/description_page.h"
#include "main_window/item_selector.h"
#include "main_window/item_records.h"
#include "support/description_controls.h"
#include "support/shell_controls.h"

#include <QPushButton>

using editingtest::EditingHarness;
using editingtest::leave;
using editingtest::typeInto;

namespace {

// The order names Manufacturer alone, so SQL leaves the order among equal makers open. The
// expectations about place all read with this one text, so the expected order comes from the same
// statement throughout and not from a second, slightly different one.
const QString kItemsSql = QStringLiteral("Select * From Firearm Order by Manufacturer");

// Rows are read by index through valueAt, which needs no current row, so the window's own
// recordset can be passed in as const and stays where it stands. An empty recordset gives an empty
// list.
QList<qint64> keysInOrder(const arq::db::Recordset& rs)
{
    QList<qint64> keys;
    const int f = rs.fieldIndex(QStringLiteral("seqKey"));
    for (qint64 i = 0; i < rs.recordCount(); ++i)
        keys << rs.valueAt(i, f).toLongLong();
    return keys;
}

// The items' keys in the order of a new read.
QList<qint64> itemsByMaker(EditingHarness& h)
{
    // A failed open gives a list holding the single key -1 instead of an empty list, so first()
    // and last() on the result stay defined for the callers.
    arq::db::Recordset fresh;
    if (fresh.open(h.conn(), kItemsSql).failed())
        return {-1};
    return keysInOrder(fresh);
}

// The selector and txtMaxSeqKey as a new read of every item makes them;
// the items recordset holds the shown item's row, as stored.
void compareWithNewRead(EditingHarness& h)
{
    // A failed check in this helper returns from the helper alone. The failure is recorded, but
    // the calling test goes on with its next line, so one fault can show up as several messages.
    arq::db::Recordset fresh;
    QVERIFY(!fresh.open(h.conn(), kItemsSql).failed());
    const arq::db::Recordset& shown = arq::loadedMainWindow()->currentItem().row();
    QCOMPARE(shown.recordCount(), qint64(1));
    QCOMPARE(keysInOrder(shown), QList<qint64>{h.currentKey()});
    // The captions come out in the order of the read and are then sorted as the selector sorts
    // them. The combo is compared as a whole list, so a missing, doubled or misplaced entry fails
    // here alike.
    arq::ItemSelectorEntries entries = arq::buildItemSelectorEntries(fresh);
    arq::sortWithoutLetterCase(entries.captions);
    QCOMPARE(arq::comboEntries(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")), entries.captions);
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(h.w(), "txtMaxSeqKey")->text(), QString::number(entries.maxSeqKey));
    // The shown entry is the shown item's.
    QCOMPARE(arq::keyOfItemCaption(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText()), h.currentKey());
    QCOMPARE(arq::loadedMainWindow()->currentItem().row().value(QStringLiteral("seqKey")).toLongLong(), h.currentKey());
}

// The key of the first item of a new read: the one a deletion shows.
qint64 firstItemOfNewRead(EditingHarness& h)
{
    // Reads anew at the moment of the call, so it has to be called after the deletion has run. A
    // failed read gives -1, which then differs from the key of a shown item.
    arq::db::Recordset fresh;
    if (fresh.open(h.conn(), kItemsSql).failed())
        return -1;
    fresh.moveFirst();
    return fresh.value(QStringLiteral("seqKey")).toLongLong();
}

// Doubles as the key of the item just added, because the tests take it that a new row gets a key
// above the stored ones. It must be read after the add and before the next one.
qint64 maxKey(EditingHarness& h) { return h.count(QStringLiteral("SELECT max(seqKey) FROM Firearm")); }

// Typing alone is not the whole edit: the field is left afterwards, and the callers count on the
// maker being stored and the selector updated by the time this returns.
void setManufacturer(EditingHarness& h, const QString& maker)
{
    typeInto(arqtest::descriptionControl<QComboBox>(h.w(), "ComboManufacturer"), maker);
    leave(h.w());
}

// Items whose makers sort first, last and among equals, in mixed letter case.
void addMakers(EditingHarness& h, const QStringList& makers)
{
    // The click on cmdNew shows the new item, so the maker typed next goes to that item and not to
    // the one shown before. After the loop the item of the last maker is the one shown.
    for (const QString& maker : makers) {
        QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "cmdNew"), Qt::LeftButton);
        setManufacturer(h, maker);
    }
}

} // namespace

// Qt Test runs a slot once per row of the table that its namesake ending in _data fills. Each test
// builds a harness of its own and so takes no keys or items over from the test before it.
class TestItemActionsInPlace : public QObject {
    Q_OBJECT
private slots:
    void addAtEveryPlace();
    void duplicateFirstAndLast();
    void deleteFirstLastAndBetween_data();
    void deleteFirstLastAndBetween();
    void captionWritesMoveTheEntry_data();
    void captionWritesMoveTheEntry();
    void goToAndSwitchAfterChanges();
};

void TestItemActionsInPlace::addAtEveryPlace()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    compareWithNewRead(h);
    // The makers cover the start and the end of the list, three spellings that are equal without
    // letter case, a letter outside ASCII, and a name that differs from the caption of a fresh
    // item in letter case alone.
    const QStringList makers = {"aaa first", "zzz last", "colt", "COLT", "Colt", "Ölbrenner", "new item"};
    for (const QString& maker : makers) {
        QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "cmdNew"), Qt::LeftButton);
        // The new item is checked twice: here while it still has its placeholder caption, and
        // again below once the maker has moved its entry to another place.
        QCOMPARE(h.currentKey(), maxKey(h));
        QCOMPARE(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText(),
                 QStringLiteral("New Item      (Bar Code = %1)").arg(maxKey(h)));
        compareWithNewRead(h);
        setManufacturer(h, maker);
        QCOMPARE(h.currentKey(), maxKey(h));
        // The space after the maker makes the whole name count, and the comparison heeds letter
        // case: an entry starting with "Colt " does not pass for "COLT".
        QVERIFY(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText().startsWith(maker + QLatin1Char(' ')));
        compareWithNewRead(h);
    }
    // From the wish list: the new item is found by its first columns.
    h.w()->addItemFromWishList(QStringLiteral("Colt"), QStringLiteral("Python"), QStringLiteral("Revolver"),
                             QStringLiteral(".357 Magnum"), QStringLiteral("Good"), false);
    // The wish-list path takes no click on cmdNew, so this shows that the added item, and not
    // another Colt, has become the shown one.
    QCOMPARE(h.currentKey(), maxKey(h));
    compareWithNewRead(h);
    QVERIFY(h.prompts.shown().isEmpty());
}

void TestItemActionsInPlace::duplicateFirstAndLast()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    addMakers(h, {"aaa first", "zzz last", "Colt"});
    const QList<qint64> order = itemsByMaker(h);
    // The three originals are fixed before the first copy is made. The copies lengthen the list,
    // but they do not change which items count as first and last here.
    for (qint64 original : {order.first(), order.last(), h.fx->data.colt}) {
        QVERIFY(h.selectItem(original));
        QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "cmdDuplicate"), Qt::LeftButton);
        // Read after the click, so it is the key of the copy. Comparing it with the shown key
        // proves that the window moved from the original to the copy.
        const qint64 copy = maxKey(h);
        QCOMPARE(h.currentKey(), copy);
        QCOMPARE(h.value(QStringLiteral("SELECT Manufacturer FROM Firearm WHERE seqKey = ?"), {copy}),
                 h.value(QStringLiteral("SELECT Manufacturer FROM Firearm WHERE seqKey = ?"), {original}));
        compareWithNewRead(h);
    }
    QVERIFY(h.prompts.shown().isEmpty());
}

void TestItemActionsInPlace::deleteFirstLastAndBetween_data()
{
    QTest::addColumn<int>("which");   // 0 first, 1 last, 2 between, 3 first of several equal makers
    QTest::newRow("first") << 0;
    QTest::newRow("last") << 1;
    QTest::newRow("between") << 2;
    QTest::newRow("first of equal makers") << 3;
}

void TestItemActionsInPlace::deleteFirstLastAndBetween()
{
    QFETCH(int, which);
    EditingHarness h;
    QVERIFY(h.openShown());
    addMakers(h, {"aaa", "AAA", "aaa", "zzz"});
    const QList<qint64> order = itemsByMaker(h);
    // The victim is chosen by its place in the read order, not by a known key. The middle is taken
    // by whole-number division: a list of 9 keys gives index 4.
    const qint64 victim = which == 0 ? order.first() : which == 1 ? order.last() : which == 2 ? order[order.size() / 2] : order[1];
    QVERIFY(h.selectItem(victim));
    // The answer is queued before the click because the question is asked while the click is being
    // handled, and mouseClick does not return until that is done.
    h.prompts.queueAnswer(arq::Answer::Yes);
    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "CommandDeleteRecord"), Qt::LeftButton);
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Firearm WHERE seqKey = ?"), {victim}), qint64(0));
    // The list in order dates from before the deletion and still holds the victim, so the expected
    // item comes from a new read.
    QCOMPARE(h.currentKey(), firstItemOfNewRead(h));
    compareWithNewRead(h);

    // Answered No: nothing goes, and the first item is shown as before.
    QVERIFY(h.selectItem(order.last() == victim ? order[2] : order.last()));
    // The item selected above is not the first one, so the jump to the first item after a No can
    // be seen. order[2] takes over when the last item was the victim, since that key has no entry
    // any more.
    h.prompts.queueAnswer(arq::Answer::No);
    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "CommandDeleteRecord"), Qt::LeftButton);
    QCOMPARE(h.currentKey(), firstItemOfNewRead(h));
    compareWithNewRead(h);

    // The deleted key is gone for the go-to too.
    h.prompts.clear();
    arqtest::descriptionControl<QLineEdit>(h.w(), "txtGoTo")->setText(QString::number(victim));
    QTest::mouseClick(arqtest::descriptionControl<QPushButton>(h.w(), "cmdBarCodeScan"), Qt::LeftButton);
    // The whole list of prompts is compared, so exactly one message may have come up. That is why
    // the prompts of the deletions are cleared first.
    QCOMPARE(h.prompts.texts(), QStringList{QStringLiteral("Invalid bar code entered.  Please try again.")});
}

void TestItemActionsInPlace::captionWritesMoveTheEntry_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("maker to the end") << "ComboManufacturer" << "zzzz";
    QTest::newRow("maker to the start") << "ComboManufacturer" << "aaaa";
    QTest::newRow("maker in other letter case") << "ComboManufacturer" << "WINCHESTER";
    // Model and serial number are part of the caption but not of the Order by in kItemsSql. These
    // rows can move the entry in the selector while the maker stays as it was.
    QTest::newRow("model") << "ComboModel" << "AAA model";
    QTest::newRow("serial") << "txtSerialNumber" << "000-first";
}

void TestItemActionsInPlace::captionWritesMoveTheEntry()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    EditingHarness h;
    QVERIFY(h.openShown());
    addMakers(h, {"Winchester", "bbb"});
    // The list of keys is built once, before the first write, so first and last mean the places
    // before any maker was changed.
    for (qint64 key : {itemsByMaker(h).first(), itemsByMaker(h).last(),
                       h.fx->data.winchester}) {
        QVERIFY(h.selectItem(key));
        // The key is added to the text to keep the three items apart: "zzzz" typed for an item
        // with key 7 becomes "zzzz7", and the caption must contain just that.
        typeInto(h.w()->findChild<QWidget*>(field), value + QString::number(key));
        leave(h.w());
        QCOMPARE(h.currentKey(), key);
        QVERIFY(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText().contains(value + QString::number(key)));
        compareWithNewRead(h);
    }
    QVERIFY(h.prompts.shown().isEmpty());
}

void TestItemActionsInPlace::goToAndSwitchAfterChanges()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    addMakers(h, {"mmm", "aaa"});
    // The item added last, "aaa", is still shown, so it is the one copied. Two items then differ
    // in little but their key, which the go-to and the selector must tell apart.
    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "cmdDuplicate"), Qt::LeftButton);
    const QList<qint64> order = itemsByMaker(h);
    for (qint64 key : order) {
        arqtest::descriptionControl<QLineEdit>(h.w(), "txtGoTo")->setText(QString::number(key));
        QTest::mouseClick(arqtest::descriptionControl<QPushButton>(h.w(), "cmdBarCodeScan"), Qt::LeftButton);
        QCOMPARE(h.currentKey(), key);
        QCOMPARE(arq::keyOfItemCaption(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText()), key);
    }
    // The same items are now reached by their index in the selector. An entry left at a wrong
    // index, or one whose item is gone, would show a key other than the one in its caption.
    for (int i = 0; i < arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->count(); ++i) {
        h.w()->setItemSelectListIndex(i);
        QCOMPARE(h.currentKey(), arq::keyOfItemCaption(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->itemText(i)));
    }
    QVERIFY(h.prompts.shown().isEmpty());
}

QTEST_MAIN(TestItemActionsInPlace)
#include "tst_item_actions_in_place.moc"
