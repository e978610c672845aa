// Loading an item onto the Description tab, the go-to by bar code and the
// keyboard guard of the item selector, on the real main window.
#include "support/pictures_controls.h"
#include "app/startup.h"
#include "core/current_item.h"
#include "platform/widgets/grid_format.h"
#include "lookups/rules/item_caption.h"
#include "main_window/item_load.h"
#include "core/rules/field_writes.h"
#include "main_window/item_selector.h"
#include "main_window/ado_data_control.h"
#include "core/options.h"
#include "lookups/main_window_harness.h"
#include "platform/db/recordset.h"
#include "platform/widgets/nullable_date_picker.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "transactions/party_page.h"
#include "support/description_controls.h"
#include "support/shell_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using lookupstest::MainWindowHarness;
using lookupstest::databaseData;
using lookupstest::totalChanges;

namespace {

const QString kInvalidBarCode = QStringLiteral("Invalid bar code entered.  Please try again.");
const QString kNoTyping =
    QStringLiteral("Please do not type in this field.  It is automatically updated by changing the fields below.");

// The columns an item row is written with, in the order of the load.
const QStringList kColumns = {"Manufacturer", "Nationality", "MetalFinish", "StockOrGripType", "StorageLocation",
                              "Importer", "Model", "SerialNo", "Type", "CalOrGauge", "ConditionCode",
                              "CondComments", "Comments", "curValue", "InsuredValue", "HeadSpace", "CustomTag",
                              "AppraisedBy", "CandR", "Accessory", "dateCurValue", "DateManufactured"};

// Selects the selector's entry of the item with the key (the item load runs).
bool selectItem(frmCollection* f, qint64 key)
{
    // Entries are matched by the key in their caption, so the place of an item in the sorted list
    // does not matter. False means that no entry has the key, which the callers turn into a
    // failure.
    for (int i = 0; i < arqtest::shellControl<QComboBox>(f, "comboItemSelect")->count(); ++i) {
        if (arq::keyOfItemCaption(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->itemText(i)) == key) {
            f->setItemSelectListIndex(i);
            return true;
        }
    }
    return false;
}

// The eighteen shown texts of the Description tab, in the order of kColumns.
QStringList shownTexts(const frmCollection* f)
{
    // The order must follow the first eighteen names in kColumns, because the lists are compared
    // by position. A new text control needs its place here, in rememberedTexts and in the expected
    // texts.
    return {arqtest::descriptionControl<QComboBox>(f, "ComboManufacturer")->currentText(), arqtest::descriptionControl<QComboBox>(f, "ComboNationality")->currentText(),
            arqtest::descriptionControl<QComboBox>(f, "ComboMetalFinish")->currentText(), arqtest::descriptionControl<QComboBox>(f, "ComboStockOrGripType")->currentText(),
            arqtest::descriptionControl<QComboBox>(f, "ComboStorageLocation")->currentText(), arqtest::descriptionControl<QComboBox>(f, "ComboImporter")->currentText(),
            arqtest::descriptionControl<QComboBox>(f, "ComboModel")->currentText(), arqtest::descriptionControl<QLineEdit>(f, "txtSerialNumber")->text(), arqtest::descriptionControl<QComboBox>(f, "ComboType")->currentText(),
            arqtest::descriptionControl<QComboBox>(f, "ComboCalOrGauge")->currentText(), arqtest::descriptionControl<QComboBox>(f, "comboCondition")->currentText(),
            arqtest::descriptionControl<QPlainTextEdit>(f, "txtConditionComments")->toPlainText(), arqtest::descriptionControl<QPlainTextEdit>(f, "txtComments")->toPlainText(), arqtest::descriptionControl<QLineEdit>(f, "txtAppraisedValue")->text(),
            arqtest::descriptionControl<QLineEdit>(f, "txtInsuredValue")->text(), arqtest::descriptionControl<QLineEdit>(f, "txtHeadSpace")->text(), arqtest::descriptionControl<QLineEdit>(f, "txtCustomTag")->text(),
            arqtest::descriptionControl<QComboBox>(f, "comboAppraisedBy")->currentText()};
}

// Gives the same eighteen places as shownTexts, so one expected list can be held against both what
// the controls show and what the page remembers.
QStringList rememberedTexts(const frmCollection* f)
{
    return {f->tabDescription->remembered().manufacturer, f->tabDescription->remembered().nationality, f->tabDescription->remembered().metalFinish, f->tabDescription->remembered().stockOrGripType,
            f->tabDescription->remembered().storageLocation, f->tabDescription->remembered().importer, f->tabDescription->remembered().model, f->tabDescription->remembered().serialNo, f->tabDescription->remembered().type,
            f->tabDescription->remembered().calOrGauge, f->tabDescription->remembered().condition, f->tabDescription->remembered().condComments, f->tabDescription->remembered().comments,
            f->tabDescription->remembered().appraisedValue, f->tabDescription->remembered().insuredValue, f->tabDescription->remembered().headSpace, f->tabDescription->remembered().customTag,
            f->tabDescription->remembered().appraisedBy};
}

// An invalid QVariant is bound as a Null. Starting from this row, a test sets just the columns it
// is about, by their index in kColumns.
QVariantList nullRow()
{
    QVariantList row;
    for (int i = 0; i < kColumns.size(); ++i)
        row << QVariant();
    return row;
}

} // namespace

// The tests drive the real window through its selector, its go-to field and key presses. Those
// that check keys or focus must first show the window and wait until it is active, because focus
// does not settle in an inactive window.
class TestItemLoad : public QObject {
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void loadShowsKeyPicturesAndPartyRows();
    void moneyAndDateTexts_data();
    void moneyAndDateTexts();
    void goTo_data();
    void goTo();
    void goToByEnter();
    void keyboardGuard_data();
    void keyboardGuard();
    void enterInTheSelector_data();
    void enterInTheSelector();
    void focusOfTheCurrentTab_data();
    void focusOfTheCurrentTab();
    void showReadsTheShownRowAlone();
};

void TestItemLoad::load_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QVariantList>("row");          // values of kColumns
    QTest::addColumn<QStringList>("texts");         // the eighteen texts shown and remembered
    QTest::addColumn<bool>("candr");
    QTest::addColumn<bool>("accessory");
    QTest::addColumn<QDate>("appraised");           // null: no date
    QTest::addColumn<QDate>("manufactured");

    // Eighteen empty texts, one for each text control. A Null column is expected to show as an
    // empty text and to be remembered as one.
    const QStringList empty(18, QString());
    // The same empty row is loaded under each of the three access levels used here, since what a
    // level allows must not change what the load shows.
    for (const char* level : {"1", "2", "3"})
        QTest::newRow(qPrintable(QStringLiteral("all Null, level ") + QLatin1String(level)))
            << QString::fromLatin1(level) << nullRow() << empty << false << false << QDate() << QDate();

    QVariantList wish = nullRow();
    // Index 18 is CandR and index 19 is Accessory. The row expects -1 to leave the C and R box
    // unchecked, while 1 in Accessory checks its box.
    wish[18] = -1;
    wish[19] = 1;
    QTest::newRow("C and R -1 (wish list)") << "3" << wish << empty << false << true << QDate() << QDate();

    // The values stand in the order of kColumns. The two amounts are bound as numbers and come
    // back as texts without needless decimals: 1500.5 shows as "1500.5" and 2000.0 as "2000".
    QVariantList full = {"Colt", "United States", "Blued", "Walnut", "Safe 1", "Century", "SAA", "S-1",
                         "Revolver", ".45 Colt", "Very Good", "Minor wear", "Nice", 1500.5, 2000.0, "1.63",
                         "T-9", "Bob Appraiser", 1, 0, "2021-03-04", "1943-06-01"};
    QStringList fullTexts = {"Colt", "United States", "Blued", "Walnut", "Safe 1", "Century", "SAA", "S-1",
                             "Revolver", ".45 Colt", "Very Good", "Minor wear", "Nice", "1500.5", "2000", "1.63",
                             "T-9", "Bob Appraiser"};
    // The 1 and 0 at places 18 and 19 give the true and false here, and the two ISO texts at the
    // end give the two dates.
    QTest::newRow("every column, read only") << "1" << full << fullTexts << true << false << QDate(2021, 3, 4)
                                             << QDate(1943, 6, 1);
    QTest::newRow("every column, read/write") << "2" << full << fullTexts << true << false << QDate(2021, 3, 4)
                                              << QDate(1943, 6, 1);

    QVariantList oddDate = nullRow();
    // Index 21 is DateManufactured. The column accepts free text, and a text that is no date must
    // leave the picker empty instead of showing a wrong day.
    oddDate[21] = QStringLiteral("circa 1900");
    QTest::newRow("manufacture date that is no date") << "3" << oddDate << empty << false << false << QDate()
                                                      << QDate();
}

// The load shows the row, remembers what it shows and writes nothing, for
// every access level; a Null never shows what the previous item showed.
void TestItemLoad::load()
{
    QFETCH(QString, level);
    QFETCH(QVariantList, row);
    QFETCH(QStringList, texts);
    QFETCH(bool, candr);
    QFETCH(bool, accessory);
    QFETCH(QDate, appraised);
    QFETCH(QDate, manufactured);

    MainWindowHarness h;
    QVERIFY(h.fx->ok() && h.fx->openConnections());
    // One question mark per column, so the values are bound and not written into the statement.
    // Nulls stay Null this way, and numbers keep their type.
    QStringList marks;
    for (int i = 0; i < kColumns.size(); ++i)
        marks << QStringLiteral("?");
    QVERIFY(h.exec(QStringLiteral("INSERT INTO Firearm (%1) VALUES (%2)")
                       .arg(kColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                   row));
    // Has to be read right after the insert, before another one on this connection replaces it.
    const qint64 key = h.conn().lastInsertId();
    // The row is stored and the level is set before load() runs, so the selector lists the new
    // item and the window starts under the level being tested.
    h.fx->session().setAccessLevel(level);
    frmCollection* f = h.w();
    QVERIFY(f->load());
    // The Colt (C and R, Accessory off, an appraisal date) is shown first.
    QVERIFY(selectItem(f, h.fx->data.colt));
    // Makes sure that the box is checked beforehand. Without this, an unchecked box after the Null
    // row would not show whether the load had cleared it.
    QVERIFY(arqtest::descriptionControl<QCheckBox>(f, "ChkCandR")->isChecked());

    // Both snapshots are taken after the Colt is shown, so the one selection that follows is all
    // that lies between them and the comparisons at the end.
    const QString before = databaseData(h.conn());
    const qint64 changes = totalChanges(h.conn());
    QVERIFY(selectItem(f, key));

    QCOMPARE(arqtest::descriptionControl<QLineEdit>(f, "txtSeqKey")->text(), QString::number(key));
    QCOMPARE(shownTexts(f), texts);
    QCOMPARE(rememberedTexts(f), texts);
    QCOMPARE(arqtest::descriptionControl<QCheckBox>(f, "ChkCandR")->isChecked(), candr);
    // The page remembers the check boxes as 1 or 0, not as the stored value: the row with -1 in
    // CandR must be remembered as 0.
    QCOMPARE(f->tabDescription->remembered().candR, candr ? 1 : 0);
    QCOMPARE(arqtest::descriptionControl<QCheckBox>(f, "ChkAccessory")->isChecked(), accessory);
    QCOMPARE(f->tabDescription->remembered().accessory, accessory ? 1 : 0);
    // Whether there is a date is compared before the date itself. The value of an empty picker
    // must not be dereferenced, so the comparisons of the days stand inside the two conditions.
    QCOMPARE(arqtest::descriptionControl<arq::NullableDatePicker>(f, "dtAppraised")->isNull(), appraised.isNull());
    QCOMPARE(f->tabDescription->remembered().appraisedNull, appraised.isNull());
    QCOMPARE(arqtest::descriptionControl<arq::NullableDatePicker>(f, "dtManufactured")->isNull(), manufactured.isNull());
    QCOMPARE(f->tabDescription->remembered().manufacturedNull, manufactured.isNull());
    if (!appraised.isNull()) {
        QCOMPARE(arqtest::descriptionControl<arq::NullableDatePicker>(f, "dtAppraised")->value()->date(), appraised);
        QCOMPARE(f->tabDescription->remembered().appraised.date(), appraised);
    }
    if (!manufactured.isNull()) {
        QCOMPARE(arqtest::descriptionControl<arq::NullableDatePicker>(f, "dtManufactured")->value()->date(), manufactured);
        QCOMPARE(f->tabDescription->remembered().manufactured.date(), manufactured);
    }
    QCOMPARE(f->currentItem().caption(), arqtest::shellControl<QComboBox>(f, "comboItemSelect")->currentText());

    // The counter and the contents are both compared, since a load that wrote a value back
    // unchanged would leave the contents equal.
    QCOMPARE(totalChanges(h.conn()), changes);
    QCOMPARE(databaseData(h.conn()), before);
}

void TestItemLoad::loadShowsKeyPicturesAndPartyRows()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* f = h.w();
    // Leaves traces of an earlier edit: a half-typed bar code and both person flags set. The load
    // of an item must clear all three.
    arqtest::descriptionControl<QLineEdit>(f, "txtGoTo")->setText(QStringLiteral("123"));
    f->tabReceipt->personChanged = true;
    f->tabDisposition->personChanged = true;
    const qint64 colt = h.fx->data.colt;
    // Another item is shown in between, so that selecting the Colt is a real change of item
    // whichever item the window opened with.
    QVERIFY(selectItem(f, h.fx->data.winchester));
    QVERIFY(selectItem(f, colt));
    const QString key = QString::number(colt);
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(f, "txtSeqKey")->text(), key);
    // The key is an optional and is compared with a filled one, so having no current item does not
    // pass for key 0.
    QCOMPARE(f->currentItem().key(), std::optional<qint64>(colt));
    QCOMPARE(arqtest::descriptionControl<QLabel>(f, "lblBarCode")->text(), QLatin1Char('(') + key + QLatin1Char(')'));
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(f, "txtBarCode")->text(), arq::barCodeText(colt));
    QVERIFY(!arqtest::descriptionControl<QLabel>(f, "picBarCode")->pixmap().isNull());
    QVERIFY(arqtest::descriptionControl<QLineEdit>(f, "txtGoTo")->text().isEmpty());
    QVERIFY(!f->tabReceipt->personChanged);
    QVERIFY(!f->tabDisposition->personChanged);
    QCOMPARE(arqtest::picturesData(f)->recordCount(), qint64(2));
    QVERIFY(f->tabReceipt->records()->isOpen());
    QCOMPARE(f->tabReceipt->records()->recordCount(), qint64(1));
    QCOMPARE(f->tabReceipt->records()->value(QStringLiteral("ItemSeqKey")).toLongLong(), colt);
    QVERIFY(f->tabDisposition->records()->isOpen());
    // An item without a disposition still gets an open recordset, just one with no rows. Open and
    // empty are checked separately because they are different states.
    QCOMPARE(f->tabDisposition->records()->recordCount(), qint64(0));
    QCOMPARE(arq::loadedMainWindow()->currentItem().row().value(QStringLiteral("seqKey")).toLongLong(), colt);
}

void TestItemLoad::moneyAndDateTexts_data()
{
    // Each value goes through both moneyText and dateOfValue, so a row also states what the
    // function it is not meant for does with it: a number is no date, and a date text passes
    // through moneyText unchanged.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QDate>("date");
    QTest::newRow("Null") << QVariant() << "" << QDate();
    QTest::newRow("whole") << QVariant(2500.0) << "2500" << QDate();
    // Amounts appear with the digits they need: four decimals stay, and the million below has
    // neither an exponent nor separators between the thousands.
    QTest::newRow("fraction") << QVariant(0.1234) << "0.1234" << QDate();
    QTest::newRow("million") << QVariant(1000000.0) << "1000000" << QDate();
    // A stored zero shows as "0", while a Null shows as an empty text, so the two can be told
    // apart on the page.
    QTest::newRow("zero") << QVariant(0.0) << "0" << QDate();
    QTest::newRow("iso date") << QVariant(QStringLiteral("2019-04-01")) << "2019-04-01" << QDate(2019, 4, 1);
    QTest::newRow("date value") << QVariant(QDate(2001, 2, 3)) << "2001-02-03" << QDate(2001, 2, 3);
    QTest::newRow("free text") << QVariant(QStringLiteral("WWII")) << "WWII" << QDate();
}

void TestItemLoad::moneyAndDateTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, money);
    QFETCH(QDate, date);
    QCOMPARE(arq::moneyText(value), money);
    const auto d = arq::dateOfValue(value);
    // A null QDate in the table stands for no date. The comparison comes first, and the day is
    // looked at just when a date was found.
    QCOMPARE(d.has_value(), !date.isNull());
    if (d)
        QCOMPARE(d->date(), date);
}

void TestItemLoad::goTo_data()
{
    QTest::addColumn<QString>("typed");      // %1: Winchester, %2: the item with a key above 32767, %3: deleted
    QTest::addColumn<QString>("shownKey");   // empty: the invalid-bar-code message
    QTest::newRow("existing item") << "%1" << "%1";
    // Blanks around the number are ignored, whereas letters after it, as in "12abc" below, make
    // the whole entry invalid. A conversion that stops at the first letter would accept 12.
    QTest::newRow("blanks around") << " %1 " << "%1";
    QTest::newRow("key above 32767") << "%2" << "%2";
    // The key 5000000000 lies above 2147483647, the largest 32-bit number, so a key squeezed into
    // an int anywhere on the way would miss the item.
    QTest::newRow("64-bit key") << "5000000000" << "5000000000";
    QTest::newRow("letters") << "abc" << "";
    QTest::newRow("digits and letters") << "12abc" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("negative") << "-1" << "";
    QTest::newRow("deleted item") << "%3" << "";
    // The largest signed 64-bit number is 9223372036854775807. This text is longer, so it must be
    // refused as it stands and not be cut down to some other key.
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << "";
}

void TestItemLoad::goTo()
{
    QFETCH(QString, typed);
    QFETCH(QString, shownKey);
    MainWindowHarness h;
    QVERIFY(h.fx->ok() && h.fx->openConnections());
    QVERIFY(h.exec(QStringLiteral("INSERT INTO Firearm (seqKey, Manufacturer, Model) VALUES (40000, 'Mauser', 'K98')")));
    QVERIFY(h.exec(QStringLiteral("INSERT INTO Firearm (seqKey, Manufacturer, Model) VALUES (5000000000, 'Luger', 'P08')")));
    // The item is stored and deleted again before the window loads, so 777 is a well-formed key
    // that no row has.
    QVERIFY(h.exec(QStringLiteral("INSERT INTO Firearm (seqKey, Manufacturer) VALUES (777, 'Gone')")));
    QVERIFY(h.exec(QStringLiteral("DELETE FROM Firearm WHERE seqKey = 777")));
    h.fx->session().setAccessLevel(QStringLiteral("3"));
    frmCollection* f = h.w();
    QVERIFY(f->load());
    // The test starts from a known item that is not the target of any row, so both a jump and a
    // refusal can be read from the shown key.
    QVERIFY(selectItem(f, h.fx->data.remington));
    h.prompts.clear();

    const QString winchester = QString::number(h.fx->data.winchester);
    // Takes the text by value because replace changes it in place. With 2 as the Winchester's key,
    // " %1 " becomes " 2 ", blanks kept, and a text without a marker comes back as it was.
    auto fill = [&](QString s) { return s.replace("%1", winchester).replace("%2", "40000").replace("%3", "777"); };
    arqtest::descriptionControl<QLineEdit>(f, "txtGoTo")->setText(fill(typed));
    const QString before = databaseData(h.conn());
    QTest::mouseClick(arqtest::descriptionControl<QPushButton>(f, "cmdBarCodeScan"), Qt::LeftButton);

    // A refused entry gives one message, empties the field and leaves the shown item alone, both
    // in the key field and in the row behind it.
    if (shownKey.isEmpty()) {
        QCOMPARE(h.prompts.texts(), QStringList{kInvalidBarCode});
        QCOMPARE(h.prompts.last().title, QStringLiteral("Arquebel Software"));
        QVERIFY(arqtest::descriptionControl<QLineEdit>(f, "txtGoTo")->text().isEmpty());
        QCOMPARE(arqtest::descriptionControl<QLineEdit>(f, "txtSeqKey")->text(), QString::number(h.fx->data.remington));
        QCOMPARE(arq::loadedMainWindow()->currentItem().row().value(QStringLiteral("seqKey")).toLongLong(), h.fx->data.remington);
    } else {
        QVERIFY(h.prompts.texts().isEmpty());
        QCOMPARE(arqtest::descriptionControl<QLineEdit>(f, "txtSeqKey")->text(), fill(shownKey));
        QCOMPARE(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->currentText(), f->currentItem().caption());
        // The caption is checked through its key as well. A caption without a key yields -1, which
        // none of the accepted rows expects.
        QCOMPARE(arq::keyOfItemCaption(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->currentText()).value_or(-1),
                 fill(shownKey).toLongLong());
        // The bar code text is the key between two asterisks, so key 40000 reads "*40000*".
        QCOMPARE(arqtest::descriptionControl<QLineEdit>(f, "txtBarCode")->text(), QLatin1Char('*') + fill(shownKey) + QLatin1Char('*'));
        QVERIFY(arqtest::descriptionControl<QLineEdit>(f, "txtGoTo")->text().isEmpty());
    }
    QCOMPARE(databaseData(h.conn()), before);
}

void TestItemLoad::goToByEnter()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* f = h.w();
    f->show();
    // The go-to field is on the tab with index 1, which has to be in front before the field can
    // take the focus.
    f->SSTab1->setCurrentIndex(1);
    QVERIFY(QTest::qWaitForWindowActive(f));
    arqtest::descriptionControl<QLineEdit>(f, "txtGoTo")->setFocus();
    QTRY_VERIFY(arqtest::descriptionControl<QLineEdit>(f, "txtGoTo")->hasFocus());
    // The button is the default button while the go-to field has the focus, and that is how Return
    // in the field reaches it. The end of the test checks that it gives this up when the selector
    // takes the focus.
    QVERIFY(arqtest::descriptionControl<QPushButton>(f, "cmdBarCodeScan")->isDefault());
    QTest::keyClicks(arqtest::descriptionControl<QLineEdit>(f, "txtGoTo"), QString::number(h.fx->data.scope));
    QTest::keyClick(arqtest::descriptionControl<QLineEdit>(f, "txtGoTo"), Qt::Key_Return);
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(f, "txtSeqKey")->text(), QString::number(h.fx->data.scope));
    QVERIFY(h.prompts.texts().isEmpty());
    arqtest::shellControl<QComboBox>(f, "comboItemSelect")->setFocus();
    QTRY_VERIFY(!arqtest::descriptionControl<QPushButton>(f, "cmdBarCodeScan")->isDefault());
}

void TestItemLoad::keyboardGuard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("refused");
    // Keys that type or erase are refused, and so is Shift, even when pressed alone. The keys that
    // move the cursor or the selection pass, as do Tab and Caps Lock.
    QTest::newRow("letter") << int(Qt::Key_A) << true;
    QTest::newRow("digit") << int(Qt::Key_5) << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << true;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << true;
    QTest::newRow("Shift") << int(Qt::Key_Shift) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << true;
    QTest::newRow("Left") << int(Qt::Key_Left) << false;
    QTest::newRow("Right") << int(Qt::Key_Right) << false;
    QTest::newRow("Home") << int(Qt::Key_Home) << false;
    QTest::newRow("End") << int(Qt::Key_End) << false;
    QTest::newRow("Down") << int(Qt::Key_Down) << false;
    QTest::newRow("Up") << int(Qt::Key_Up) << false;
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << false;
    QTest::newRow("Caps Lock") << int(Qt::Key_CapsLock) << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << false;
}

void TestItemLoad::keyboardGuard()
{
    QFETCH(int, key);
    QFETCH(bool, refused);
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* f = h.w();
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QVERIFY(selectItem(f, h.fx->data.remington));
    QComboBox* combo = arqtest::shellControl<QComboBox>(f, "comboItemSelect");
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    h.prompts.clear();
    // Taken after the item is selected and before the key is sent, so a refused key must leave
    // exactly this text in both the combo and its edit line.
    const QString before = combo->currentText();
    QTest::keyClick(combo, Qt::Key(key));
    if (refused) {
        // One key click is a press and a release, yet the list must hold a single message: the
        // guard may not speak up for both.
        QCOMPARE(h.prompts.texts(), QStringList{kNoTyping});
        QCOMPARE(h.prompts.last().title, QStringLiteral("Arquebel Software"));
        QCOMPARE(combo->currentText(), before);
        QCOMPARE(combo->lineEdit()->text(), before);
        // Nothing is left to undo: a change of the text that follows stands.
        combo->lineEdit()->setText(QStringLiteral("changed after the refusal"));
        QCOMPARE(combo->lineEdit()->text(), QStringLiteral("changed after the refusal"));
        combo->lineEdit()->setText(before);
    } else {
        // Keys such as Left or Home leave the selection as it is, while Down or Up may change it.
        // Comparing the key field with the current caption holds for both cases, also at the ends
        // of the list.
        QVERIFY(h.prompts.texts().isEmpty());
        // A move in the list loads the item it lands on.
        QCOMPARE(arqtest::descriptionControl<QLineEdit>(f, "txtSeqKey")->text(),
                 QString::number(arq::keyOfItemCaption(combo->currentText()).value_or(-1)));
    }
    // A later change by the program stands.
    arqtest::descriptionControl<QLineEdit>(f, "txtGoTo")->setText(QString::number(h.fx->data.scope));
    // Runs after refused and accepted keys alike, to show that the guard stops typing by the user
    // but not a change of item made through the go-to.
    arqtest::descriptionControl<QPushButton>(f, "cmdBarCodeScan")->click();
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(f, "txtSeqKey")->text(), QString::number(h.fx->data.scope));
    QVERIFY(combo->currentText().startsWith(QStringLiteral("Leupold ")));
}

void TestItemLoad::enterInTheSelector_data()
{
    QTest::addColumn<bool>("tabOnReturn");
    QTest::newRow("Tab On Return on") << true;
    QTest::newRow("Tab On Return off") << false;
}

void TestItemLoad::enterInTheSelector()
{
    QFETCH(bool, tabOnReturn);
    MainWindowHarness h;
    QVERIFY(h.open());
    // Set before the key is sent, because the option decides what Return does in the selector:
    // move the focus on, or count as typing.
    h.w()->options().tabOnReturn = tabOnReturn;
    frmCollection* f = h.w();
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QComboBox* combo = arqtest::shellControl<QComboBox>(f, "comboItemSelect");
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    h.prompts.clear();
    const QString before = combo->currentText();
    QTest::keyClick(combo, Qt::Key_Return);
    if (tabOnReturn) {
        QVERIFY(h.prompts.texts().isEmpty());
        // The focus may move a little later through the event loop, so this waits for it. In the
        // other case the prompt is already there when keyClick returns, and no wait is needed.
        QTRY_VERIFY(!combo->hasFocus());
    } else {
        QCOMPARE(h.prompts.texts(), QStringList{kNoTyping});
    }
    QCOMPARE(combo->currentText(), before);
    h.w()->options().tabOnReturn = false;
}

void TestItemLoad::focusOfTheCurrentTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("focused");   // objectName; empty: the load moves no focus
    // The name is the one control that should get the focus on that tab. The Description row is
    // left empty because the focus has to stay where it was.
    QTest::newRow("Pictures") << 0 << "txtPictureNote";
    QTest::newRow("Description") << 1 << "";
    QTest::newRow("List Edits") << 4 << "cmbSelectTable";
    QTest::newRow("Statistics") << 5 << "cmdCriteria";
}

void TestItemLoad::focusOfTheCurrentTab()
{
    QFETCH(int, tab);
    QFETCH(QString, focused);
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* f = h.w();
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->SSTab1->setCurrentIndex(tab);
    // The focus is put on one known field first. A tab that claims the focus must take it from
    // there, and the Description tab must leave it there.
    arqtest::descriptionControl<QLineEdit>(f, "txtGoTo")->setFocus();
    QTRY_VERIFY(arqtest::descriptionControl<QLineEdit>(f, "txtGoTo")->hasFocus());
    h.w()->focusCurrentTab();
    QWidget* now = QApplication::focusWidget();
    QVERIFY(now);
    QCOMPARE(now->objectName(), focused.isEmpty() ? QStringLiteral("txtGoTo") : focused);
}

// The items recordset holds the whole row of the shown item alone, read
// when the item is shown: a change made to the row elsewhere shows the next
// time the item is shown. Switching items and the go-to write nothing.
void TestItemLoad::showReadsTheShownRowAlone()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    frmCollection* f = h.w();
    // Taken once the window is open, so writes made while opening do not count against the
    // switches of item below.
    const qint64 before = totalChanges(h.conn());
    // Looks up the current item at the time of the call, so one function serves for the selector
    // and the go-to. A failed check returns from the lambda alone, and the test goes on.
    auto checkRow = [&] {
        const arq::db::Recordset& rs = arq::loadedMainWindow()->currentItem().row();
        QCOMPARE(rs.recordCount(), qint64(1));
        arq::db::Recordset stored;
        QVERIFY(!stored.open(h.conn(), QStringLiteral("SELECT * FROM Firearm WHERE seqKey = ?"),
                            {f->currentItem().keyOrZero()}).failed());
        QCOMPARE(stored.recordCount(), qint64(1));
        // The number of columns is compared before the loop, so that an index valid for the one
        // recordset is valid for the other. Both hold whole rows, and the columns are compared by
        // place.
        QCOMPARE(rs.fieldCount(), stored.fieldCount());
        for (int i = 0; i < rs.fieldCount(); ++i)
            QCOMPARE(rs.value(i), stored.value(i));
    };
    // Goes through the whole selector, so each item is loaded straight after its neighbour. A
    // column kept from the item before would differ from the stored row.
    for (int i = 0; i < arqtest::shellControl<QComboBox>(f, "comboItemSelect")->count(); ++i) {
        f->setItemSelectListIndex(i);
        QCOMPARE(f->currentItem().keyOrZero(), arq::keyOfItemCaption(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->itemText(i)).value_or(-1));
        checkRow();
    }
    const qint64 colt = h.fx->data.colt;
    arqtest::descriptionControl<QLineEdit>(f, "txtGoTo")->setText(QString::number(colt));
    QTest::mouseClick(arqtest::descriptionControl<QPushButton>(f, "cmdBarCodeScan"), Qt::LeftButton);
    QCOMPARE(f->currentItem().keyOrZero(), colt);
    checkRow();
    // Compared here and not at the end, because the update further down is a write by the test
    // itself and would raise the counter.
    QCOMPARE(totalChanges(h.conn()), before);

    // Changed elsewhere while another item is shown: shown as stored.
    QVERIFY(selectItem(f, h.fx->data.remington));
    // Writes straight to the database behind the window's back, while the Remington is shown.
    // Selecting the Colt again must then read its row anew, as a row kept from the earlier visit
    // would still hold the old comment.
    QVERIFY(h.exec(QStringLiteral("UPDATE Firearm SET Comments = 'Changed elsewhere' WHERE seqKey = ?"), {colt}));
    QVERIFY(selectItem(f, colt));
    QCOMPARE(arqtest::descriptionControl<QPlainTextEdit>(f, "txtComments")->toPlainText(), QStringLiteral("Changed elsewhere"));
    checkRow();
}

QTEST_MAIN(TestItemLoad)
#include "tst_item_load.moc"
