// The New Person buttons of the Receipt and Disposition tabs: the dialog's
// refusals, the stored person, the new person chosen as the record's party
// by its key, and both tabs listing it.
#include "app/startup.h"
#include "app/run_session.h"
#include "support/party_controls.h"
#include "party_window.h"
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include "lookups/combo_lists.h"
#include "transactions/party_page.h"
#include "transactions/frmNewName.h"
#include "support/close_while_modal.h"
#include <QPointer>

using namespace partytest;

namespace {

// The order is a contract: each value list in this class is matched to these boxes by position, so
// index 1 is the first name, 5 the business name, 6 the street and 7 the licence. Reordering the
// names silently shifts every test entry.
const QStringList kBoxes{"txtPrefix", "txtFirstName", "txtMI", "txtLastName", "txtSuffix",
                         "txtBusName", "txtStreet1", "txtLicNo"};

// Types the values into the dialog and presses OK; a dialog still open
// after OK (a refusal) is then cancelled.
void typeAndPressOk(arq::ScriptedPrompts& prompts, const QStringList& values)
{
    // The values are captured by copy because the handler runs later, when newPerson() opens the
    // dialog and this function has already returned. It must therefore be queued before
    // newPerson() is called.
    prompts.queueDialog([values](QDialog* d) {
        for (int i = 0; i < kBoxes.size(); ++i)
            d->findChild<QLineEdit*>(kBoxes[i])->setText(values.value(i));
        // The click is delivered synchronously, so result() on the next line already tells whether
        // the dialog accepted the entry.
        QTest::mouseClick(d->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        if (d->result() != QDialog::Accepted)
            d->reject();
        return d->result();
    });
}

QStringList messages(const arq::ScriptedPrompts& prompts)
{
    QStringList out;
    // The opened dialog leaves a record of its own in shown(), so the records are filtered by
    // kind. What remains are the message texts alone, in the order they were shown.
    for (const arq::PromptRecord& r : prompts.shown())
        if (r.kind == QLatin1String("message"))
            out << r.text;
    return out;
}

} // namespace

// Each test builds its own harness and so starts from fresh fixture data. The fixed keys and
// counts expected below rely on that and not on the order in which the tests run.
class TestPartyNewPerson : public QObject {
    Q_OBJECT
private slots:
    void refusedEntriesStoreNothing_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("message");
        // A street is given here, so the missing last name is the one thing left to refuse.
        QTest::newRow("first name alone") << QStringList{"", "Ann", "", "", "", "", "1 Road", ""}
                                          << "First and last name or business name are required.";
        // The street holds a single space, which has to count as empty. With both names present,
        // only the address or licence rule can fail.
        QTest::newRow("names without street or licence") << QStringList{"", "Ann", "", "Lee", "", "", " ", ""}
                                                         << "You must enter either the first line of the address or a license number.";
        // The licence is typed with a leading space, so it matches the stored number only if the
        // comparison is made on the trimmed text.
        QTest::newRow("a stored licence number") << QStringList{"", "Ann", "", "Lee", "", "", "", " 1-23-456-01-2A-12345"}
                                                 << "System detected that this person has already been entered.";
        // No licence is typed, so the duplicate must be found by name and street, ignoring case:
        // "john", "a", "SMITH", "1 main st" against the stored John A Smith at "1 Main St".
        QTest::newRow("a stored person, other letter case")
            << QStringList{"", "john", "a", "SMITH", "", "", "1 main st", ""}
            << "System detected that this person has already been entered.";
    }

    void refusedEntriesStoreNothing()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.smithWesson));
        frmCollection* f = h.w();
        // The snapshots are taken after the item is selected and before the dialog opens, so a
        // later difference can come only from the refused entry. They cover the database, the
        // names in the list and the remembered row.
        const QString before = lookupstest::databaseData(h.conn());
        const QStringList names = entries(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName"));
        const qint64 row = h.w()->tabReceipt->remembered().personRow;
        typeAndPressOk(h.prompts, values);
        h.w()->tabReceipt->newPerson();
        // Comparing with a one-element list also fails if a second message follows the first, for
        // example when two rules both report the same entry.
        QCOMPARE(messages(h.prompts), QStringList{message});
        QCOMPARE(h.prompts.shown().last().title, QString("ARQB Error"));
        QCOMPARE(lookupstest::databaseData(h.conn()), before);
        QCOMPARE(entries(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")), names);
        QCOMPARE(h.w()->tabReceipt->remembered().personRow, row);
        QCOMPARE(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->currentText(), QString("Smith, , John, , Jr."));
    }

    // A person sharing John A. Smith's name: made the party by key, no namesake question.
    void newPersonIsThePartyByKeyOnBothLists()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.smithWesson));
        frmCollection* f = h.w();
        // Spaces surround most of the values, and the prefix is nothing but a space, so the stored
        // fields checked below show whether trimming was done.
        typeAndPressOk(h.prompts, {" ", " John", "A ", " Smith ", "", "", "  55 New Rd ", ""});
        h.w()->tabReceipt->newPerson();
        QCOMPARE(h.prompts.shown().size(), 1);   // the dialog only
        // Nothing pending means the queued handler was used, so the dialog really opened.
        QCOMPARE(h.prompts.pending(), 0);
        // New persons get a key above the existing ones, so the largest key is that of the person
        // just stored.
        const qint64 key = h.conn().scalar("SELECT max(seqKey) FROM Person").value().toLongLong();
        QCOMPARE(key, qint64(5));
        // The party is checked in the stored record and in the tab's memory. If the two differed,
        // the tab would go on working with another person than the one saved.
        QCOMPARE(partyOf(h, "Receipt", d.smithWesson).toLongLong(), key);
        QCOMPARE(h.w()->tabReceipt->remembered().personKey, key);
        // Stored trimmed.
        QCOMPARE(personValue(h, key, "prefix").toString(), QString(""));
        QCOMPARE(personValue(h, key, "firstName").toString(), QString("John"));
        QCOMPARE(personValue(h, key, "mi").toString(), QString("A"));
        QCOMPARE(personValue(h, key, "lastName").toString(), QString("Smith"));
        QCOMPARE(personValue(h, key, "Street1").toString(), QString("55 New Rd"));
        // Empty name parts keep their commas. Last name "Smith", first name "John" and initial "A"
        // without a suffix give "Smith, , John, A, " with a trailing space, which the comparison
        // needs.
        QCOMPARE(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->currentText(), QString("Smith, , John, A, "));
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtRecStreet1")->text(), QString("55 New Rd"));
        // Both tabs list it (next to its namesake).
        QCOMPARE(entries(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")).count("Smith, , John, A, "), 2);
        // The count matters: the namesake gives an identical entry, so contains() would pass even
        // if the new person were missing from the list.
        QCOMPARE(entries(arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispName")).count("Smith, , John, A, "), 2);
        QVERIFY(!f->tabReceipt->personChanged);
    }

    // Both tabs show one read of the person lists. An item switch reads the
    // persons no more (their rows are still the ones read); a new person
    // is read once, for both tabs' lists.
    void personListsReadOnceForBothTabs()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        frmCollection* f = h.w();
        arq::PartyPage* receipt = f->tabReceipt;
        arq::PartyPage* disposition = f->tabDisposition;
        // The addresses are compared, not the contents: both tabs must use one and the same
        // object, which is why reads() on the receipt's side speaks for both.
        QCOMPARE(&receipt->personLists(), &disposition->personLists());
        QCOMPARE(receipt->personLists().reads(), 1);
        // Equal data pointers prove that the two boxes share one buffer, where comparing the texts
        // would also pass for two separate copies. constData() is used because it does not detach
        // a shared list.
        QCOMPARE(arq::comboEntries(arqtest::partyControl<QComboBox>(receipt, "ComboRecBusName")).constData(),
                 arq::comboEntries(arqtest::partyControl<QComboBox>(disposition, "ComboDispBusName")).constData());

        arq::db::Recordset& persons = *f->lookupLists().recordset(arq::LookupList::Person);
        int requeries = 0;
        // Only calls with the flag set are counted, so a reset counts once even if the listener is
        // called again after it. The lambda holds a reference to the local counter, so it must be
        // removed before the counter goes out of scope.
        const int listener = persons.addResetListener([&requeries](bool before) { requeries += before ? 1 : 0; });
        // One item comes twice, so the loop also covers returning to an item already seen, and it
        // ends on the item whose party is checked below.
        for (qint64 item : {d.colt, d.smithWesson, d.winchester, d.smithWesson})
            QVERIFY(selectItem(h, item));
        persons.removeResetListener(listener);
        QCOMPARE(requeries, 0);
        QCOMPARE(receipt->personLists().reads(), 1);
        QCOMPARE(arqtest::partyControl<QComboBox>(receipt, "ComboRecName")->currentText(), QString("Smith, , John, , Jr."));

        typeAndPressOk(h.prompts, {"", "Ann", "", "Lee", "", "", "1 Road", ""});
        h.w()->tabReceipt->newPerson();
        // The count goes from 1 to 2 and not to 3, although two tabs refill their lists.
        QCOMPARE(receipt->personLists().reads(), 2);
        QVERIFY(entries(arqtest::partyControl<QComboBox>(receipt, "ComboRecName")).contains("Lee, , Ann, , "));
        QVERIFY(entries(arqtest::partyControl<QComboBox>(disposition, "ComboDispName")).contains("Lee, , Ann, , "));
    }

    void businessOnTheDispositionTab()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.smithWesson));
        frmCollection* f = h.w();
        // A business name without personal names, and a licence without a street, is the smallest
        // entry that meets both requirements of the dialog.
        typeAndPressOk(h.prompts, {"", "", "", "", "", " Gun Shop ", "", "7-77"});
        h.w()->tabDisposition->newPerson();
        const qint64 key = h.conn().scalar("SELECT max(seqKey) FROM Person").value().toLongLong();
        QCOMPARE(partyOf(h, "Disposition", d.smithWesson).toLongLong(), key);
        QCOMPARE(arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispBusName")->currentText(), QString("Gun Shop"));
        QCOMPARE(arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispName")->currentText(), QString());
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabDisposition, "txtDispLic")->text(), QString("7-77"));
        // The person was entered on the Disposition tab, yet the Receipt tab's list must have it
        // too without being reloaded by the test.
        QVERIFY(entries(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecBusName")).contains("Gun Shop"));
        QVERIFY(entries(arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispBusName")).contains("Gun Shop"));
        // The receipt keeps its party.
        QCOMPARE(partyOf(h, "Receipt", d.smithWesson).toLongLong(), d.johnSmith2);
    }

    void cancelChangesNothing()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.smithWesson));
        frmCollection* f = h.w();
        const QString before = lookupstest::databaseData(h.conn());
        const qint64 row = h.w()->tabReceipt->remembered().personRow;
        // typeAndPressOk() would press OK, so this handler is written out. A last name is typed
        // first, to give Cancel something to discard.
        h.prompts.queueDialog([](QDialog* dlg) {
            dlg->findChild<QLineEdit*>("txtLastName")->setText("Lee");
            QTest::mouseClick(dlg->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
            return dlg->result();
        });
        h.w()->tabReceipt->newPerson();
        QCOMPARE(lookupstest::databaseData(h.conn()), before);
        QCOMPARE(h.w()->tabReceipt->remembered().personRow, row);
        QCOMPARE(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->currentText(), QString("Smith, , John, , Jr."));
    }

    void keyOfADeletedPersonIsNotReused_data()
    {
        QTest::addColumn<bool>("stillNamed");
        QTest::newRow("still named by a disposition") << true;
        QTest::newRow("named by no record") << false;
    }
    // The largest key is deleted, whether or not a record still names it: the
    // new person gets a new key and inherits nothing of the one deleted.
    void keyOfADeletedPersonIsNotReused()
    {
        QFETCH(bool, stillNamed);
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        // This is a precondition: the deleted person must hold the largest key, because only then
        // could a key derived from the remaining rows come out the same again.
        QCOMPARE(h.conn().scalar("SELECT max(seqKey) FROM Person").value().toLongLong(), d.maryJones);
        if (!stillNamed)
            QVERIFY(h.exec("DELETE FROM Disposition WHERE PersonSeqKey = ?", {d.maryJones}));
        QVERIFY(h.exec("DELETE FROM Person WHERE seqKey = ?", {d.maryJones}));
        // The row was deleted by plain SQL and not through the window, so the lists have to be
        // reloaded before the tab works with them.
        reloadPersonLists(h);
        // The new party goes to another item's receipt, so the disposition that may still name the
        // deleted person is left alone and can be compared at the end.
        QVERIFY(selectItem(h, d.colt));
        typeAndPressOk(h.prompts, {"", "Ann", "", "Lee", "", "", "1 Road", ""});
        h.w()->tabReceipt->newPerson();
        const qint64 key = partyOf(h, "Receipt", d.colt).toLongLong();
        // Taking the largest remaining key plus one could hand out the deleted key again, so the
        // new key must be strictly greater.
        QVERIFY2(key > d.maryJones, qPrintable(QString::number(key)));
        // The disposition still carries the old key, which now belongs to nobody. Had it been
        // reused, this record would suddenly show the new person as its party.
        if (stillNamed)
            QCOMPARE(partyOf(h, "Disposition", d.smithWesson).toLongLong(), d.maryJones);
    }

    void unloadingTheWindowWhileTheDialogIsOpenStoresNothing_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::newRow("Receipt") << true;
        QTest::newRow("Disposition") << false;
    }

    // The main window is unloaded (the session ending) while the New Person
    // dialog is open and filled in: the dialog goes with it, no person is
    // stored, the record keeps its party and nothing touches the windows
    // that are gone.
    void unloadingTheWindowWhileTheDialogIsOpenStoresNothing()
    {
        QFETCH(bool, receipt);
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.smithWesson));
        // The guarded pointer becomes null when the window is destroyed, which the test checks
        // later. A plain pointer would be left dangling.
        const QPointer<frmCollection> f = h.w();
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const QString persons = QStringLiteral("SELECT count(*) FROM Person");
        const qint64 before = h.conn().scalar(persons).value().toLongLong();
        // The party is read now because the window's connection will no longer be there to ask
        // after the unload.
        const QVariant party = partyOf(h, receipt ? "Receipt" : "Disposition", d.smithWesson);
        // The scripted prompts are taken out so that newPerson() opens a real modal dialog, which
        // is then still running when the window is unloaded.
        arq::setPrompts(nullptr);
        const arqtest::RealDialogs dialogs;
        // The callback fills in the dialog but presses no button. It returns false for any other
        // modal widget and true once the New Person dialog is ready, so the entry is valid and
        // only the unload keeps it from being stored.
        arqtest::CloseWhileModal closer(f, [](QWidget* modal) {
            auto* dialog = qobject_cast<frmNewName*>(modal);
            if (!dialog)
                return false;
            const QStringList values{"", "Ann", "", "Lee", "", "", "1 Road", ""};
            for (int i = 0; i < kBoxes.size(); ++i)
                dialog->findChild<QLineEdit*>(kBoxes[i])->setText(values.value(i));
            return true;
        });
        // The closing action has to be set before newPerson(), because that call does not return
        // until the dialog has ended.
        closer.closeBy([] { arq::unloadMainWindow(); });
        (receipt ? f->tabReceipt : f->tabDisposition)->newPerson();
        QVERIFY(closer.dialogWentWithWindow());
        QVERIFY(!f);
        arq::db::Connection file;   // the window's connection closed with it
        QVERIFY(file.open(h.fx->collectionPath()));
        QCOMPARE(file.scalar(persons).value().toLongLong(), before);
        QCOMPARE(file.scalar(QStringLiteral("SELECT count(*) FROM Person WHERE lastName = 'Lee'")).value().toLongLong(), qint64(0));
        // A table name cannot be bound as a parameter, so it is put into the text with arg(),
        // while the item key is bound.
        QCOMPARE(file.scalar(QStringLiteral("SELECT PersonSeqKey FROM \"%1\" WHERE ItemSeqKey = ?")
                                 .arg(receipt ? "Receipt" : "Disposition"), {d.smithWesson}).value(), party);
    }
};

// The generated main() runs the private slots as tests and feeds each one the rows of its _data()
// function. The .moc include is needed because the class is declared in a source file.
QTEST_MAIN(TestPartyNewPerson)
#include "tst_party_new_person.moc"
