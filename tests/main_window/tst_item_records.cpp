// Adding, duplicating and deleting items through the main window's buttons
// and frmCollectionAddNew.
#include "core/current_item.h"
#include "core/rules/access_levels.h"
#include "editing_harness.h"
#include "main_window/ado_data_control.h"
#include "main_window/item_records.h"
#include "platform/widgets/nullable_date_picker.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"

#include <QCheckBox>
#include <QPushButton>

using editingtest::EditingHarness;
using editingtest::leave;
using editingtest::typeInto;

namespace {

// The columns the duplicate copies.
const QStringList kCopied = {"Manufacturer", "Nationality", "MetalFinish", "StockOrGripType", "StorageLocation",
                             "Importer", "Model", "SerialNo", "Type", "CalOrGauge", "ConditionCode",
                             "CondComments", "Comments", "CandR", "Accessory", "curValue", "InsuredValue",
                             "HeadSpace", "CustomTag", "AppraisedBy", "dateCurValue", "DateManufactured"};

// The columns of an item; with shownForm, a Null text reads as the empty
// text the Description tab shows for it (the dates keep telling Null apart).
QStringList itemColumns(EditingHarness& h, qint64 key, bool shownForm = false)
{
    QStringList values;
    for (const QString& c : kCopied) {
        const QVariant v = h.value(QStringLiteral("SELECT %1 FROM Firearm WHERE seqKey = ?").arg(c), {key});
        const bool date = c == QLatin1String("dateCurValue") || c == QLatin1String("DateManufactured");
        values << (!v.isNull() ? v.toString() : (shownForm && !date) ? QString() : QStringLiteral("<NULL>"));
    }
    return values;
}

qint64 itemCount(EditingHarness& h) { return h.count(QStringLiteral("SELECT count(*) FROM Firearm")); }
qint64 maxKey(EditingHarness& h) { return h.count(QStringLiteral("SELECT max(seqKey) FROM Firearm")); }

const QString kUnfinished =
    QStringLiteral("Please complete the last added item before adding another (at least change the manufacturer :).");
const QString kDeleteQuestion = QStringLiteral("Preparing to delete the current item.  Do you want to continue?");

} // namespace

class TestItemRecords : public QObject {
    Q_OBJECT
private slots:
    void addItem();
    void addWhileUnfinished();
    void addFromWishList_data();
    void addFromWishList();
    void readOnlyAddsNothing_data();
    void readOnlyAddsNothing();
    void duplicate_data();
    void duplicate();
    void deleteLastItem();
    void deleteAnsweredNo();
    void deleteThenAddShowsNothingOld();
};

void TestItemRecords::addItem()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    h.w()->SSTab1->setCurrentIndex(0);
    const qint64 before = maxKey(h);
    QTest::mouseClick(h.w()->cmdNew, Qt::LeftButton);

    const qint64 key = maxKey(h);
    QVERIFY(key > before);
    QCOMPARE(h.currentKey(), key);
    QCOMPARE(h.w()->SSTab1->currentIndex(), 1);
    QCOMPARE(h.w()->comboItemSelect->currentText(), QStringLiteral("New Item      (Bar Code = %1)").arg(key));
    QStringList expected(kCopied.size(), QStringLiteral("<NULL>"));
    expected[0] = QStringLiteral("New Item");
    QCOMPARE(itemColumns(h, key), expected);
    QVERIFY(h.w()->CommandDeleteRecord->isEnabled());
    QVERIFY(h.prompts.shown().isEmpty());
}

void TestItemRecords::addWhileUnfinished()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    QTest::mouseClick(h.w()->cmdNew, Qt::LeftButton);
    const qint64 items = itemCount(h);

    for (QPushButton* b : {h.w()->cmdNew, h.w()->cmdDuplicate}) {
        h.prompts.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(h.prompts.texts(), QStringList{kUnfinished});
        QCOMPARE(h.prompts.last().title, QStringLiteral("ARQB Notice"));
        QCOMPARE(itemCount(h), items);
    }

    // Once its manufacturer is changed, a further item can be added.
    h.prompts.clear();
    typeInto(h.w()->tabDescription->ComboManufacturer, QStringLiteral("Ruger"));
    QTest::mouseClick(h.w()->cmdNew, Qt::LeftButton);
    QVERIFY(h.prompts.shown().isEmpty());
    QCOMPARE(itemCount(h), items + 1);
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Firearm WHERE Manufacturer = 'Ruger'")), qint64(1));
    QVERIFY(h.w()->comboItemSelect->currentText().startsWith(QStringLiteral("New Item")));
}

void TestItemRecords::addFromWishList_data()
{
    QTest::addColumn<bool>("candr");
    QTest::addColumn<QString>("stored");
    QTest::newRow("C and R") << true << "1";
    QTest::newRow("not C and R") << false << "0";
}

void TestItemRecords::addFromWishList()
{
    QFETCH(bool, candr);
    QFETCH(QString, stored);
    EditingHarness h;
    QVERIFY(h.openShown());
    arq::frmCollectionAddNew(*h.w(), true, QStringLiteral("Colt"), QStringLiteral("Python"), QStringLiteral("Revolver"),
                             QStringLiteral(".357 Magnum"), QStringLiteral("Good"), candr);

    const qint64 key = maxKey(h);
    QCOMPARE(h.currentKey(), key);
    const QStringList row = itemColumns(h, key);
    QCOMPARE(row.mid(0, 1), QStringList{"Colt"});
    QCOMPARE(row[kCopied.indexOf("Model")], QStringLiteral("Python"));
    QCOMPARE(row[kCopied.indexOf("Type")], QStringLiteral("Revolver"));
    QCOMPARE(row[kCopied.indexOf("CalOrGauge")], QStringLiteral(".357 Magnum"));
    QCOMPARE(row[kCopied.indexOf("ConditionCode")], QStringLiteral("Good"));
    QCOMPARE(row[kCopied.indexOf("CandR")], stored);
    QCOMPARE(h.w()->tabDescription->ChkCandR->isChecked(), candr);
    QVERIFY(h.w()->comboItemSelect->currentText().startsWith(QStringLiteral("Colt Python Revolver .357 Magnum ")));
    QVERIFY(h.prompts.shown().isEmpty());
}

void TestItemRecords::readOnlyAddsNothing_data()
{
    QTest::addColumn<int>("action");   // 0 wish list, 1 duplicate, 2 delete
    QTest::newRow("wish list") << 0;
    QTest::newRow("duplicate") << 1;
    QTest::newRow("delete") << 2;
}

void TestItemRecords::readOnlyAddsNothing()
{
    QFETCH(int, action);
    EditingHarness h;
    QVERIFY(h.openShown(QStringLiteral("1")));
    const QString data = arqtest::dataSnapshot(h.conn());
    if (action == 0)
        arq::frmCollectionAddNew(*h.w(), true, QStringLiteral("Colt"), QStringLiteral("Python"), QStringLiteral("Revolver"),
                                 QStringLiteral(".357 Magnum"), QStringLiteral("Good"), true);
    else if (action == 1)
        arq::cmdDuplicate_Click(*h.w());
    else
        arq::CommandDeleteRecord_Click(*h.w());
    QCOMPARE(h.prompts.texts(), QStringList{arq::readOnlyRefusalText()});
    QCOMPARE(arqtest::dataSnapshot(h.conn()), data);
}

void TestItemRecords::duplicate_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("with appraisal date") << "colt";
    QTest::newRow("without appraisal date") << "smithWesson";
}

void TestItemRecords::duplicate()
{
    QFETCH(QString, item);
    EditingHarness h;
    QVERIFY(h.openShown());
    const qint64 source = item == QLatin1String("colt") ? h.fx->data.colt : h.fx->data.smithWesson;
    // Every described column holds a value where the item gives one.
    QVERIFY(h.conn().execute(
        QStringLiteral("UPDATE Firearm SET StockOrGripType = 'Walnut', StorageLocation = 'Safe 1', "
                       "CondComments = 'Worn bluing', Comments = 'Family piece', HeadSpace = '1.630', "
                       "CustomTag = 'T-1', DateManufactured = '1950-06-01' WHERE seqKey = ?"),
        {source}));
    frmCollection::instance()->currentItem().row().requery();
    QVERIFY(h.selectItem(source));
    const QStringList original = itemColumns(h, source, true);

    QTest::mouseClick(h.w()->cmdDuplicate, Qt::LeftButton);

    const qint64 copy = maxKey(h);
    QVERIFY(copy > source);
    QCOMPARE(itemColumns(h, copy, true), original);
    QCOMPARE(h.currentKey(), copy);
    QCOMPARE(h.w()->SSTab1->currentIndex(), 1);
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Receipt WHERE ItemSeqKey = ?"), {copy}), qint64(0));
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Disposition WHERE ItemSeqKey = ?"), {copy}), qint64(0));
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Picture WHERE ItemSeqKey = ?"), {copy}), qint64(0));
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM auxFirearm WHERE seqKey = ?"), {copy}), qint64(0));
    QCOMPARE(h.w()->tabDescription->dtAppraised->isNull(), original[kCopied.indexOf("dateCurValue")] == QLatin1String("<NULL>"));
    QVERIFY(h.prompts.shown().isEmpty());
}

void TestItemRecords::deleteLastItem()
{
    EditingHarness h;
    QVERIFY(h.fx->ok());
    QVERIFY(h.fx->openConnections());
    QVERIFY(arq::app().adoMainConn->execute(QStringLiteral("DELETE FROM Firearm WHERE seqKey <> ?"),
                                            {h.fx->data.colt}));
    QVERIFY(h.openShown());
    QTest::mouseClick(h.w()->CommandDeleteRecord, Qt::LeftButton);
    QCOMPARE(h.prompts.texts(), QStringList{QStringLiteral("Can not delete last item!")});
    QCOMPARE(h.prompts.last().title, QStringLiteral("ARQB No Items to Delete"));
    QCOMPARE(itemCount(h), qint64(1));
}

void TestItemRecords::deleteAnsweredNo()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    QVERIFY(h.selectItem(h.fx->data.winchester));
    const QString data = arqtest::dataSnapshot(h.conn());
    h.prompts.queueAnswer(arq::Answer::No);
    QTest::mouseClick(h.w()->CommandDeleteRecord, Qt::LeftButton);

    QCOMPARE(h.prompts.texts(), QStringList{kDeleteQuestion});
    QCOMPARE(h.prompts.last().title, QStringLiteral("Delete Item?"));
    QCOMPARE(h.prompts.last().buttons, arq::Buttons::YesNo);
    QCOMPARE(arqtest::dataSnapshot(h.conn()), data);
    QCOMPARE(h.currentKey(), h.fx->data.colt);   // the first item by manufacturer
}

void TestItemRecords::deleteThenAddShowsNothingOld()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    // The item with the highest key gets a picture, a receipt, a disposition
    // and custom values; then it is deleted and a new item added.
    const qint64 old = h.fx->data.scope;
    QCOMPARE(maxKey(h), old);
    QVERIFY(h.conn().execute(QStringLiteral("INSERT INTO Picture (ItemSeqKey, ItemPicture, DateCaptured) "
                                            "VALUES (?, ?, '2020-01-02')"),
                             {old, h.fx->data.picturePaths.first()}));
    QVERIFY(h.conn().execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, \"Date\") "
                                            "VALUES (?, 1, '2020-01-02')"),
                             {old}));
    QVERIFY(h.conn().execute(QStringLiteral("INSERT INTO Disposition (ItemSeqKey, PersonSeqKey, \"Date\") "
                                            "VALUES (?, 4, '2021-01-02')"),
                             {old}));
    QVERIFY(h.conn().execute(
        QStringLiteral("INSERT INTO auxFirearm (seqKey, columnKey, columnData) VALUES (?, 'Column1', 'Old')"), {old}));
    QVERIFY(h.selectItem(old));
    QCOMPARE(h.w()->tabPictures->AdoPictures->recordset()->recordCount(), qint64(1));

    h.prompts.queueAnswer(arq::Answer::Yes);
    QTest::mouseClick(h.w()->CommandDeleteRecord, Qt::LeftButton);
    QCOMPARE(h.prompts.texts(), QStringList{kDeleteQuestion});
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Firearm WHERE seqKey = ?"), {old}), qint64(0));
    for (int i = 0; i < h.w()->comboItemSelect->count(); ++i)
        QVERIFY(arq::keyOfItemCaption(h.w()->comboItemSelect->itemText(i)) != old);
    QCOMPARE(h.currentKey(), h.fx->data.colt);

    h.prompts.clear();
    QTest::mouseClick(h.w()->cmdNew, Qt::LeftButton);
    const qint64 added = h.currentKey();
    QVERIFY(added > old);
    QCOMPARE(h.w()->tabPictures->AdoPictures->recordset()->recordCount(), qint64(0));
    QCOMPARE(arq::app().adoQryReceiptsRS->recordCount(), qint64(0));
    QCOMPARE(arq::app().adoQryDispositionsRS->recordCount(), qint64(0));
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM auxFirearm WHERE seqKey = ?"), {added}), qint64(0));
    QVERIFY(!h.w()->tabPictures->CommandDeletePicture->isEnabled());
    QVERIFY(h.prompts.shown().isEmpty());
}

QTEST_MAIN(TestItemRecords)
#include "tst_item_records.moc"
