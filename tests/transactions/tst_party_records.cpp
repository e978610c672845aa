// The Receipt and Disposition tabs on the main window: loading the item's
// records with their party, adding and removing records, price and date.
#include "lookups/main_window_harness.h"
#include "support/party_controls.h"
#include "transactions/party_page.h"
#include "transactions/person_lists.h"
#include "platform/widgets/nullable_date_picker.h"
#include "support/outside_sqlite.h"
#include "support/shell_controls.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include "transactions/party_page.h"

using lookupstest::MainWindowHarness;

namespace {

// Level "3" may edit and is what nearly all tests use; the read-only test passes "1".
bool openWindow(MainWindowHarness& h, const QString& level = QStringLiteral("3"))
{
    return h.open(level);
}

// Makes the item with this key the current item, as the selector does.
bool selectItem(MainWindowHarness& h, qint64 key)
{
    // The label and the opening parenthesis are part of the match, so key 2 looks for "(Bar Code =
    // 2)" and does not match an entry ending in "(Bar Code = 12)".
    const QString tail = QStringLiteral("(Bar Code = %1)").arg(key);
    QComboBox* selector = arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect");
    for (int i = 0; i < selector->count(); ++i)
        if (selector->itemText(i).endsWith(tail)) {
            // The first match ends the search. If no entry carries the key, the current item stays
            // as it is and false is returned, which is why callers wrap the call in QVERIFY.
            h.w()->setItemSelectListIndex(i);
            return true;
        }
    return false;
}

QString comboText(QComboBox* c) { return c->currentText(); }

// The statement must hold exactly one placeholder, which receives the key. A NULL column comes
// back as a null variant, so callers can tell "no value" from 0 or an empty text.
QVariant stored(MainWindowHarness& h, const QString& sql, qint64 key)
{
    return h.conn().scalar(sql, {key}).value();
}

} // namespace

// Each test opens its own window on fresh fixture data, so records added or removed in one test
// are not seen by the next. The tests call the tab's methods directly where they need one step
// alone, and click the buttons where the wiring matters.
class TestPartyRecords : public QObject {
    Q_OBJECT
private slots:
    void receiptWithItsParty()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.colt));
        frmCollection* f = h.w();
        QCOMPARE(comboText(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")), QString("Smith, , John, A, "));
        QCOMPARE(comboText(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecBusName")), QString());
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtPurchPrice")->text(), QString("1800"));
        QCOMPARE(arqtest::partyControl<arq::NullableDatePicker>(f->tabReceipt, "DTPickerRecDate")->value()->date(), QDate(2010, 5, 1));
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtRecStreet1")->text(), QString("1 Main St"));
        QCOMPARE(comboText(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecCity")), QString("Springfield"));
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtRecLic")->text(), QString("1-23-456-01-2A-12345"));
        // The memory is checked beside the boxes because the two are kept separately: the boxes
        // show the record, while the remembered values are what the tab holds of it.
        const arq::PartyMemory& m = h.w()->tabReceipt->remembered();
        QCOMPARE(m.name, QString("Smith, , John, A,"));   // left trimmed by the row resolution
        QCOMPARE(m.price, QString("1800"));
        QCOMPARE(m.personKey, d.johnSmith1);
        QCOMPARE(m.date.date(), QDate(2010, 5, 1));
        // The row number points at the shown person in the tab's cache.
        const qint64 row = h.w()->tabReceipt->remembered().personRow;
        // The row is checked first because the next line uses it as an index into the cached
        // persons.
        QVERIFY(row >= 1);
        QCOMPARE(h.w()->tabReceipt->remembered().persons[row][arq::CacheStreet1], QString("1 Main St"));
        // The casts give the braced list one common element type, which the loop needs for its mix
        // of widget classes. The object name in QVERIFY2 tells which of them failed.
        for (QWidget* w : {(QWidget*)arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName"), (QWidget*)arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtPurchPrice"), (QWidget*)arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtRecStreet1"),
                           (QWidget*)arqtest::partyControl<QPushButton>(f->tabReceipt, "cmdRecNewPerson")})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    }

    void partyShownByBusinessOrNotAtAll()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        frmCollection* f = h.w();

        QVERIFY(selectItem(h, d.winchester));
        // This party has a business name and no personal name, so the name box must be empty while
        // the business box identifies the person.
        QCOMPARE(comboText(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")), QString());
        QCOMPARE(comboText(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecBusName")), QString("Frontier Arms LLC"));
        const qint64 row = h.w()->tabReceipt->remembered().personRow;
        QVERIFY(row >= 1);
        QCOMPARE(h.w()->tabReceipt->remembered().persons[row][arq::CacheBusName], QString("Frontier Arms LLC"));
        // The disposition has no price and no date.
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabDisposition, "txtSalesPrice")->text(), QString("0"));
        QVERIFY(arqtest::partyControl<arq::NullableDatePicker>(f->tabDisposition, "DTPickerDispDate")->isNull());
        // A missing date is remembered as a special value, so it has to be compared with
        // noDateRemembered() and not with an empty date.
        QCOMPARE(h.w()->tabDisposition->remembered().date, arq::noDateRemembered());
        QCOMPARE(comboText(arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispID")), QString("Driver License"));
        QCOMPARE(arqtest::partyControl<arq::NullableDatePicker>(f->tabDisposition, "DTPickerDispDOB")->value()->date(), QDate(1970, 2, 3));

        // A receipt without a party: empty party fields, price "0".
        QVERIFY(selectItem(h, d.remington));
        // The item shown before had a business as its party, so these checks also prove that the
        // previous party's fields are cleared and not left standing.
        QCOMPARE(comboText(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")), QString());
        QCOMPARE(comboText(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecBusName")), QString());
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtRecStreet1")->text(), QString());
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtPurchPrice")->text(), QString("0"));
        // Key 0 in the memory stands for "no party".
        QCOMPARE(h.w()->tabReceipt->remembered().personKey, qint64(0));
    }

    void itemWithoutRecords()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        frmCollection* f = h.w();
        // An item with a full receipt is shown first, so that the empty fields checked below must
        // have been cleared and were not just never filled.
        QVERIFY(selectItem(h, d.colt));
        QVERIFY(selectItem(h, d.scope));
        // Without a record there is nothing to attach a value to, so the party fields, the price,
        // the date and the New Person button must all be off, on both tabs.
        for (QWidget* w : {(QWidget*)arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName"), (QWidget*)arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtPurchPrice"), (QWidget*)arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtRecStreet1"),
                           (QWidget*)arqtest::partyControl<QPushButton>(f->tabReceipt, "cmdRecNewPerson"), (QWidget*)arqtest::partyControl<arq::NullableDatePicker>(f->tabReceipt, "DTPickerRecDate"), (QWidget*)arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispName")})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtPurchPrice")->text(), QString());
        QCOMPARE(comboText(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")), QString());
        QVERIFY(arqtest::partyControl<arq::NullableDatePicker>(f->tabReceipt, "DTPickerRecDate")->isNull());
        // The remembered values still hold those of the last receipt shown.
        QCOMPARE(h.w()->tabReceipt->remembered().price, QString("1800"));
    }

    void loadingWritesNothing()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        // The snapshot is taken once the window is open, so it covers selecting items and
        // reloading lists, not the opening itself.
        const QString before = lookupstest::databaseData(h.conn());
        for (qint64 key : h.fx->data.items)
            QVERIFY(selectItem(h, key));
        // Selecting items need not read the person lists again, so the reload is called explicitly
        // for both tabs to be covered as well.
        h.w()->tabReceipt->loadPersonLists();
        h.w()->tabDisposition->loadPersonLists();
        QCOMPARE(lookupstest::databaseData(h.conn()), before);
    }

    void addRefusesASecondRecord()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        QVERIFY(selectItem(h, h.fx->data.colt));
        const QString before = lookupstest::databaseData(h.conn());
        // Prompts recorded while the window opened are dropped, so the comparison below sees only
        // what the two addRecord() calls tell.
        h.prompts.clear();
        h.w()->tabReceipt->addRecord();
        h.w()->tabDisposition->addRecord();   // the Colt has no disposition: this one is added
        // The list has exactly one text, so the refused receipt is told and the added disposition
        // is silent.
        QCOMPARE(h.prompts.texts(), QStringList{"Database error.  There is already a Receipt record for this item."});
        QCOMPARE(h.prompts.last().title, arq::applicationTitle());
        // The data must differ, which proves that the second call really added its record and that
        // the refusal on one tab does not block the other.
        QVERIFY(lookupstest::databaseData(h.conn()) != before);
    }

    void addAndRemove()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const qint64 scope = h.fx->data.scope;
        QVERIFY(selectItem(h, scope));
        frmCollection* f = h.w();
        h.prompts.clear();
        h.w()->tabReceipt->addRecord();
        QVERIFY(h.prompts.shown().isEmpty());
        QCOMPARE(stored(h, "SELECT count(*) FROM Receipt WHERE ItemSeqKey = ?", scope).toInt(), 1);
        // A new receipt has NULL as its party and not key 0, although the tab's memory uses 0 for
        // the same state.
        QVERIFY(stored(h, "SELECT PersonSeqKey FROM Receipt WHERE ItemSeqKey = ?", scope).isNull());
        // The date is stored as text that may go on after the day, so the first ten characters, as
        // in "2015-01-02", are cut out before parsing.
        QCOMPARE(QDateTime::fromString(stored(h, "SELECT \"Date\" FROM Receipt WHERE ItemSeqKey = ?", scope)
                                           .toString().left(10), "yyyy-MM-dd").date(),
                 QDate::currentDate());
        // The buttons mirror the record: New is on only while there is none, and Remove and the
        // custom receipt only while there is one. This keeps the user from adding a second record
        // for the item.
        QVERIFY(!arqtest::partyControl<QPushButton>(f->tabReceipt, "cmdNewRec")->isEnabled());
        QVERIFY(arqtest::partyControl<QPushButton>(f->tabReceipt, "cmdRemoveRec")->isEnabled());
        QVERIFY(arqtest::partyControl<QPushButton>(f->tabReceipt, "cmdCustomReceipt")->isEnabled());
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtPurchPrice")->text(), QString("0"));
        // No party yet: only the name boxes and New Person are switched on.
        QVERIFY(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->isEnabled());
        QVERIFY(arqtest::partyControl<QPushButton>(f->tabReceipt, "cmdRecNewPerson")->isEnabled());
        // The price stays off until a party is chosen, even though the record exists and already
        // shows "0".
        QVERIFY(!arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtPurchPrice")->isEnabled());

        h.w()->tabReceipt->removeRecord();
        QVERIFY(h.prompts.shown().isEmpty());
        QCOMPARE(stored(h, "SELECT count(*) FROM Receipt WHERE ItemSeqKey = ?", scope).toInt(), 0);
        QVERIFY(arqtest::partyControl<QPushButton>(f->tabReceipt, "cmdNewRec")->isEnabled());
        QVERIFY(!arqtest::partyControl<QPushButton>(f->tabReceipt, "cmdRemoveRec")->isEnabled());
        QVERIFY(!arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->isEnabled());

        // Removing again finds no row: the delete error box, buttons unchanged.
        h.w()->tabReceipt->removeRecord();
        // The prompts were not cleared since the start, and none had been shown up to here, so a
        // size of 1 means this single failed removal told exactly one message.
        QCOMPARE(h.prompts.shown().size(), 1);
        QCOMPARE(h.prompts.last().title, QString("ARQB Delete Error"));
        // What was not done, why, what stays; no error number first.
        QVERIFY(h.prompts.last().text.startsWith("The receipt was not removed.\n"));
        QVERIFY(h.prompts.last().text.endsWith("\nThe receipt is kept."));
        QVERIFY(!h.prompts.last().text.front().isDigit());
        QVERIFY(arqtest::partyControl<QPushButton>(f->tabReceipt, "cmdNewRec")->isEnabled());
    }

    void addAndRemoveWaitForAHold_data()
    {
        // The expected count also steers the setup of the test: 0 marks the Remove row, which
        // needs a receipt to exist before the button can be clicked.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("receipts");   // the item's receipts after the click
        QTest::newRow("Add") << "cmdNewRec" << 1;
        QTest::newRow("Remove") << "cmdRemoveRec" << 0;
    }

    // Add and Remove clicked while another program holds the collection
    // for two seconds: the save waits for it, as every save of the owner's
    // does, and is done, nothing told.
    void addAndRemoveWaitForAHold()
    {
        QFETCH(QString, button);
        QFETCH(int, receipts);
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const qint64 scope = h.fx->data.scope;
        QVERIFY(selectItem(h, scope));
        frmCollection* f = h.w();
        f->show();
        // The receipt is added before the other program takes hold, so that the click is the only
        // save that has to wait.
        if (receipts == 0)
            f->tabReceipt->addRecord();
        h.prompts.clear();
        arqtest::OutsideHolder other(h.fx->collectionPath(), 2000, arqtest::OutsideHolder::Work::Nothing);
        // The hold must be in place before the click. Otherwise the save would find the collection
        // free and the test would pass without any waiting.
        QVERIFY(other.holding());
        // The byte array made by toLatin1() lives until the end of the full expression, so the
        // pointer stays valid for the duration of the call, but must not be kept longer.
        auto* clicked = arqtest::partyControl<QPushButton>(f->tabReceipt, button.toLatin1().constData());
        QVERIFY(clicked->isEnabled());
        // click() does nothing on a disabled button, hence the check before it. It runs the
        // connected slots before returning, so the outcome can be checked straight away.
        clicked->click();
        QCOMPARE(h.prompts.texts(), QStringList());
        QVERIFY(other.committed());
        QCOMPARE(stored(h, "SELECT count(*) FROM Receipt WHERE ItemSeqKey = ?", scope).toInt(), receipts);
    }

    // The fixture's amounts are 300 for the purchase and 450 for the sale. A refused entry
    // therefore expects that same amount again, and an accepted one expects the typed number.
    void priceWriters_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("expected");   // stored amount afterwards
        QTest::addColumn<QString>("message");     // "" for none
        QTest::newRow("purchase unchanged") << false << "300" << QVariant(300.0) << "";
        QTest::newRow("purchase set to 0") << false << "0" << QVariant(0.0) << "";
        // Spaces around the number are allowed: " 1250.5 " is stored as 1250.5.
        QTest::newRow("purchase with decimals") << false << " 1250.5 " << QVariant(1250.5) << "";
        QTest::newRow("purchase not a number") << false << "12x" << QVariant(300.0) << arq::invalidPriceText();
        QTest::newRow("purchase emptied") << false << "" << QVariant(300.0) << arq::invalidPriceText();
        QTest::newRow("sale set back to 0") << true << "0" << QVariant(0.0) << "";
        QTest::newRow("sale changed") << true << "475.25" << QVariant(475.25) << "";
        QTest::newRow("sale not a number") << true << "lots" << QVariant(450.0) << arq::invalidPriceText();
        // This text is a valid floating-point number, so checking that it parses is not enough;
        // the range has to be checked as well.
        QTest::newRow("purchase beyond a Currency amount") << false << "1e308" << QVariant(300.0)
                                                           << arq::invalidPriceText();
        // A Currency amount goes down to -922337203685477.5808, so this value lies just below the
        // limit and tests the negative end of the range.
        QTest::newRow("sale beyond a Currency amount") << true << "-922337203685478" << QVariant(450.0)
                                                       << arq::invalidPriceText();
    }

    void priceWriters()
    {
        QFETCH(bool, sale);
        QFETCH(QString, typed);
        QFETCH(QVariant, expected);
        QFETCH(QString, message);
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const qint64 item = h.fx->data.smithWesson;   // receipt 300, disposition 450
        QVERIFY(selectItem(h, item));
        frmCollection* f = h.w();
        QLineEdit* box = sale ? arqtest::partyControl<QLineEdit>(f->tabDisposition, "txtSalesPrice") : arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtPurchPrice");
        const QString column = sale ? "SELECT salePrice FROM Disposition WHERE ItemSeqKey = ?"
                                    : "SELECT purchPrice FROM Receipt WHERE ItemSeqKey = ?";
        // The connection's change count is kept because it also reveals a write that stores the
        // same amount again, which comparing the stored value cannot show.
        const qint64 changesBefore = lookupstest::totalChanges(h.conn());
        h.prompts.clear();
        box->setText(typed);
        // setText() does not count as a finished edit, so the writer is called by hand. Its result
        // goes to tellRefusedValue(), which shows the message for a refused value and stays silent
        // for an accepted one.
        arq::tellRefusedValue(sale ? h.w()->tabDisposition->writePrice() : h.w()->tabReceipt->writePrice());
        QCOMPARE(stored(h, column, item).toDouble(), expected.toDouble());
        if (message.isEmpty()) {
            QVERIFY(h.prompts.shown().isEmpty());
        } else {
            // A refusal has three effects to check: one message, the typed text left in the box so
            // that it can be corrected, and no write at all.
            QCOMPARE(h.prompts.texts(), QStringList{message});
            QCOMPARE(box->text(), typed);   // the typed text stays
            QCOMPARE(lookupstest::totalChanges(h.conn()), changesBefore);
        }
        // Typing the amount already stored is accepted without a message, but must not cause a
        // write either.
        if (typed == "300")
            QCOMPARE(lookupstest::totalChanges(h.conn()), changesBefore);
    }

    void dateWriter()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const qint64 item = h.fx->data.smithWesson;
        QVERIFY(selectItem(h, item));
        frmCollection* f = h.w();
        const qint64 before = lookupstest::totalChanges(h.conn());
        arq::tellRefusedValue(h.w()->tabReceipt->writeDate());   // unchanged: nothing written
        QCOMPARE(lookupstest::totalChanges(h.conn()), before);
        // Setting the picker only changes what is shown; the record is written by the writeDate()
        // call that follows. The same order applies to the emptied date below.
        arqtest::partyControl<arq::NullableDatePicker>(f->tabReceipt, "DTPickerRecDate")->setValue(QDateTime(QDate(2015, 1, 2), QTime(0, 0)));
        arq::tellRefusedValue(h.w()->tabReceipt->writeDate());
        QCOMPARE(stored(h, "SELECT \"Date\" FROM Receipt WHERE ItemSeqKey = ?", item).toString().left(10),
                 QString("2015-01-02"));
        arqtest::partyControl<arq::NullableDatePicker>(f->tabReceipt, "DTPickerRecDate")->setValue(std::nullopt);
        arq::tellRefusedValue(h.w()->tabReceipt->writeDate());
        // An emptied picker must store NULL and not an empty text or a placeholder date.
        QVERIFY(stored(h, "SELECT \"Date\" FROM Receipt WHERE ItemSeqKey = ?", item).isNull());
    }

    void readOnlyUserChangesNothing()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h, "1"));
        QVERIFY(selectItem(h, h.fx->data.smithWesson));
        frmCollection* f = h.w();
        // The item has a receipt, so the controls are off because of the user's level and not
        // because a record is missing.
        QVERIFY(!arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtPurchPrice")->isEnabled());
        QVERIFY(!arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->isEnabled());
        const QString before = lookupstest::databaseData(h.conn());
        // setText() works on a disabled box too. Together with the direct calls below it goes
        // around the disabled controls, so the test shows that the methods themselves refuse to
        // write for this level.
        arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtPurchPrice")->setText("1");
        arq::tellRefusedValue(h.w()->tabReceipt->writePrice());
        // This item has both a receipt and a disposition, so each removal would find a row to
        // delete if the level were not checked.
        h.w()->tabReceipt->removeRecord();
        h.w()->tabDisposition->removeRecord();
        // Adding is tried on an item without records. On the previous item it would be refused as
        // a second record, which would prove nothing about the user's level.
        QVERIFY(selectItem(h, h.fx->data.scope));
        h.w()->tabReceipt->addRecord();
        QCOMPARE(lookupstest::databaseData(h.conn()), before);
    }
};

QTEST_MAIN(TestPartyRecords)
#include "tst_party_records.moc"
