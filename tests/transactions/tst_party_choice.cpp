// Choosing the party of a receipt or disposition in the name and
// business-name boxes: namesakes, the keyboard (no typing; moving through
// the list chooses nothing until confirmed), and the read-only user.
#include "platform/refused_value.h"
#include "party_window.h"
#include "core/current_item.h"
#include "support/party_controls.h"
#include "core/rules/access_levels.h"
#include "core/options.h"
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include "transactions/party_page.h"

using namespace partytest;
using lookupstest::totalChanges;

namespace {

// Compared character for character with what the prompts record, so the two spaces after the first
// sentence belong to the expected text.
const QString kInvalid =
    QStringLiteral("Invalid name selection.  Must select existing name or use New Person button to add a new name.");

// A third person who shares John A. Smith's name, at another address.
qint64 addNamesake(MainWindowHarness& h)
{
    // Key 5 is fixed here and handed back, so a test can tell this person from the first John A.
    // Smith by key. A failed insert gives -1 instead, which is no person's key.
    if (!h.exec("INSERT INTO Person (seqKey, prefix, firstName, mi, lastName, suffix, busName, Street1, Known) "
                "VALUES (5, '', 'John', 'A', 'Smith', '', '', '77 New St', 0)"))
        return -1;
    // The insert went straight to the database, around the window, so the lists are loaded again
    // before the namesake can be offered.
    reloadPersonLists(h);
    return 5;
}

} // namespace

// Each test builds its own harness, opens the window on an item and drives the party boxes through
// edit text, real key events or direct calls to the page's choose methods. It then compares three
// things: the messages told, the party stored in the record, and the party the page remembers and
// shows. A slot ending in _data supplies the rows for the slot of the same name, which Qt Test
// runs once for each row.
class TestPartyChoice : public QObject {
    Q_OBJECT
private slots:
    void namesakeChoiceStoresTheChosenKey_data()
    {
        QTest::addColumn<int>("pick");   // row of the namesake list, -1 for Cancel
        QTest::newRow("the second namesake") << 1;
        QTest::newRow("the first namesake") << 0;
        QTest::newRow("closed without a choice") << -1;
    }

    // The text fits two persons, so the name alone cannot settle the key and a dialog has to ask.
    // With the list standing as John A. Smith, then the namesake, pick 1 must store key 5, pick 0
    // the key of johnSmith1, and -1 must leave the receipt with John Smith Jr.
    void namesakeChoiceStoresTheChosenKey()
    {
        QFETCH(int, pick);
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        // Without this row only one person would carry the name and there would be nothing to ask.
        const qint64 namesake = addNamesake(h);
        QVERIFY(selectItem(h, d.smithWesson));   // received from John Smith Jr.
        frmCollection* f = h.w();
        // Taken after the namesake is inserted, so a difference later can only come from the
        // choice itself.
        const QString before = lookupstest::databaseData(h.conn());
        // The answer is queued before chooseByName() is called, because the dialog opens and must
        // be answered inside that call.
        h.prompts.queueDialog([pick](QDialog* dlg) {
            if (pick < 0) {
                // A QDialog turns a close into a rejection only while it is visible, so it is
                // shown first.
                dlg->show();
                dlg->close();   // the close box
            } else {
                // The row has to be current before OK is clicked, since the click ends the dialog
                // with whatever row stands then.
                dlg->findChild<QListWidget*>("ComboPerson")->setCurrentRow(pick);
                QTest::mouseClick(dlg->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            }
            return dlg->result();
        });
        // The parts run last name, prefix, first name, middle initial, suffix. Prefix and suffix
        // are empty here, which leaves the blank between the first two commas and the comma at the
        // end. Setting the edit text chooses nothing by itself; the next call does.
        arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->setEditText("Smith, , John, A, ");
        arq::tellRefusedValue(h.w()->tabReceipt->chooseByName());
        if (pick < 0) {
            QCOMPARE(h.prompts.texts().last(), kInvalid);
            QCOMPARE(lookupstest::databaseData(h.conn()), before);
            // After the cancelled choice the box may still hold the entered text. Leaving it must
            // bring back the stored party, John Smith Jr., whose key the page never gave up.
            h.w()->tabReceipt->leaveNameBox();
            QCOMPARE(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->currentText(), QString("Smith, , John, , Jr."));
            QCOMPARE(h.w()->tabReceipt->remembered().personKey, d.johnSmith2);
            return;
        }
        // The namesake list stands in the order of the person recordset.
        const qint64 chosen = pick == 1 ? namesake : d.johnSmith1;
        // The record in the database and the page's own memory are checked separately, as one
        // could be updated without the other.
        QCOMPARE(partyOf(h, "Receipt", d.smithWesson).toLongLong(), chosen);
        QCOMPARE(h.w()->tabReceipt->remembered().personKey, chosen);
        // The names are equal, so only the street shows whose data was loaded: 77 New St for the
        // namesake, 1 Main St for the first.
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtRecStreet1")->text(), pick == 1 ? QString("77 New St") : QString("1 Main St"));
        QVERIFY(!f->tabReceipt->personChanged);   // a choice alone sets no flag
    }

    // An unknown business is told and the box emptied, while a box of blanks counts as no choice:
    // no message, and the three blanks stay as they are.
    void businessChoice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<qint64>("party");   // -1: unchanged
        QTest::newRow("a listed business") << "Frontier Arms LLC" << QStringList() << "Frontier Arms LLC" << qint64(3);
        QTest::newRow("a business nobody has") << "Gone Guns" << QStringList{kInvalid} << "" << qint64(-1);
        QTest::newRow("blank") << "   " << QStringList() << "   " << qint64(-1);
    }

    void businessChoice()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        QFETCH(QString, shownAfter);
        QFETCH(qint64, party);
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.smithWesson));
        frmCollection* f = h.w();
        arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispBusName")->setEditText(text);
        arq::tellRefusedValue(h.w()->tabDisposition->chooseByBusName());
        // The whole list is compared, so an extra message fails the row as well as a missing one.
        QCOMPARE(h.prompts.texts(), messages);
        QCOMPARE(arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispBusName")->currentText(), shownAfter);
        // For -1 the record must still name Mary Jones, to whom the item was sold; for the listed
        // business it must name key 3.
        QCOMPARE(partyOf(h, "Disposition", d.smithWesson).toLongLong(), party < 0 ? d.maryJones : party);
    }

    // The receipt of the Remington names nobody yet. Its name list:
    // 0 "Jones, Mrs., Mary, B, ", 1 "Smith, , John, A, ", 2 "Smith, , John, , Jr.".
    void arrowKeysChooseOnlyWhenConfirmed_data()
    {
        QTest::addColumn<int>("confirm");   // the key that confirms
        QTest::addColumn<bool>("tabOnReturn");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("Enter moving on (Tab On Return)") << int(Qt::Key_Return) << true;
        QTest::newRow("Tab, leaving the box") << int(Qt::Key_Tab) << false;
    }

    // Moving through the list may change only the text shown. The test first moves and takes it
    // back with Escape, then moves again and confirms, and counts database changes throughout to
    // show that the single write belongs to the confirming key.
    void arrowKeysChooseOnlyWhenConfirmed()
    {
        QFETCH(int, confirm);
        QFETCH(bool, tabOnReturn);
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.remington));
        frmCollection* f = h.w();
        // A disabled box could take neither the focus nor the keys sent below.
        arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->setEnabled(true);
        // Widgets gain the keyboard focus only in an active window, so this comes before
        // setFocus().
        QVERIFY(activate(h));
        arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->setFocus();
        // Focus may arrive only after events have been handled, so the check is repeated until it
        // holds or times out.
        QTRY_VERIFY(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->hasFocus());
        const qint64 changes = totalChanges(h.conn());

        // With nothing chosen at the start, three Down keys go to entries 0, 1 and 2, and the Up
        // key returns to 1, John A. Smith.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName"), Qt::Key_Down);
        QTest::keyClick(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName"), Qt::Key_Up);
        QCOMPARE(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->currentText(), QString("Smith, , John, A, "));
        QCOMPARE(totalChanges(h.conn()), changes);
        // A receipt without a party reads as 0 here, so 0 means that still nobody is stored.
        QCOMPARE(partyOf(h, "Receipt", d.remington).toLongLong(), qint64(0));

        // Escape takes the entry back.
        QTest::keyClick(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName"), Qt::Key_Escape);
        // The receipt has no party, so taking the entry back leaves the box empty.
        QCOMPARE(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->currentText(), QString());
        QCOMPARE(totalChanges(h.conn()), changes);

        // Set only around the confirming key, so the moves before it run alike in each row.
        f->options().tabOnReturn = tabOnReturn;
        // End goes to entry 2, not the entry 1 that Escape took back, so a leftover of the first
        // move could not pass for the new choice.
        QTest::keyClick(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName"), Qt::Key_End);
        QTest::keyClick(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName"), Qt::Key(confirm));
        f->options().tabOnReturn = false;
        // Focus must have gone on for Tab and for Enter with the option set. For plain Enter the
        // test makes no claim about it.
        if (confirm == Qt::Key_Tab || tabOnReturn)
            QVERIFY(!arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->hasFocus());
        QCOMPARE(h.prompts.texts(), QStringList());
        QCOMPARE(partyOf(h, "Receipt", d.remington).toLongLong(), d.johnSmith2);
        QCOMPARE(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->currentText(), QString("Smith, , John, , Jr."));
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtRecStreet1")->text(), QString("9 Oak Ave"));
        // Tab both confirms and leaves the box, yet the choice may be written only once.
        QCOMPARE(totalChanges(h.conn()) - changes, qint64(1));
    }

    void aClickInTheListChoosesAtOnce()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.remington));
        QComboBox* box = arqtest::partyControl<QComboBox>(h.w()->tabReceipt, "ComboRecName");
        // Found by its text, so the test does not depend on where the entry stands in the list.
        const int index = entries(box).indexOf("Jones, Mrs., Mary, B, ");
        QVERIFY(index >= 0);
        // Qt sends activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the index is set first and the signal then sent by hand.
        box->setCurrentIndex(index);
        emit box->activated(index);   // what the open list sends for a click
        QCOMPARE(partyOf(h, "Receipt", d.remington).toLongLong(), d.maryJones);
        QCOMPARE(h.prompts.texts(), QStringList());
    }

    void keysInAPartyBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << true;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << true;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << true;
        // Shift carries a modifier but enters no text, so it must not be answered as typing.
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
    }

    void keysInAPartyBox()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, refused);
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.colt));
        frmCollection* f = h.w();
        const QString before = lookupstest::databaseData(h.conn());
        for (QComboBox* box : {arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName"), arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecBusName")}) {
            // Cleared for each box, so the one message expected is counted for that box alone.
            h.prompts.clear();
            // No listed person has this text. Enter must therefore not try to choose by it, or the
            // warning for an unknown name would appear.
            box->setEditText("Shown Text");
            QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(h.prompts.texts(), refused ? QStringList{arq::partyTypingRefusalText()} : QStringList());
            QCOMPARE(box->currentText(), QString("Shown Text"));
        }
        QCOMPARE(lookupstest::databaseData(h.conn()), before);
    }

    void shiftTabLeavesANameBoxWithoutAMessage()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.colt));
        frmCollection* f = h.w();
        QVERIFY(activate(h));
        arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecBusName")->setFocus();
        QTRY_VERIFY(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecBusName")->hasFocus());
        arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->setFocus();
        QTRY_VERIFY(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->hasFocus());
        const QString before = lookupstest::databaseData(h.conn());
        // A keyboard sends Shift as a key of its own before the Backtab, and neither may be taken
        // for typing.
        QTest::keyPress(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName"), Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyClick(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName"), Qt::Key_Backtab, Qt::ShiftModifier);
        // The Backtab has moved the focus, so the release goes to the widget that holds it now, as
        // it would from a keyboard.
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Shift);
        QVERIFY(!arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->hasFocus());
        QCOMPARE(h.prompts.texts(), QStringList());
        QCOMPARE(lookupstest::databaseData(h.conn()), before);
        // Leaving the name box shows the tab's party again.
        QCOMPARE(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->currentText(), h.w()->tabReceipt->remembered().name);
    }

    void itemWithoutRecordIsTold()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.scope));
        const QString before = lookupstest::databaseData(h.conn());
        // This business is a listed one that businessChoice() stores without trouble, so the
        // refusal can only come from the item having no disposition.
        arqtest::partyControl<QComboBox>(h.w()->tabDisposition, "ComboDispBusName")->setEditText("Frontier Arms LLC");
        arq::tellRefusedValue(h.w()->tabDisposition->chooseByBusName());
        // Refused, not told stored: the choice stays shown and pending.
        QCOMPARE(h.prompts.texts(),
                 QStringList{"Item \"" + arq::shortenedCaption(h.w()->currentItem().caption())
                             + "\":\nThe party of the disposition was not saved.\nThe item has no disposition.\nIt "
                               "stays shown: correct it or press Escape."});
        QCOMPARE(arqtest::partyControl<QComboBox>(h.w()->tabDisposition, "ComboDispBusName")->currentText(),
                 QString("Frontier Arms LLC"));
        // The entry stays pending because nothing took it: the user can still correct it or press
        // Escape.
        QVERIFY(h.w()->tabDisposition->partyPending());
        QCOMPARE(lookupstest::databaseData(h.conn()), before);
    }

    void readOnlyUserChoosesNothing()
    {
        MainWindowHarness h;
        // The "1" makes this window's user read-only; the tests that leave it out can write.
        QVERIFY(openWindow(h, "1"));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.colt));
        frmCollection* f = h.w();
        QVERIFY(!arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->isEnabled());
        QVERIFY(!arqtest::partyControl<QPushButton>(f->tabReceipt, "cmdRecNewPerson")->isEnabled());
        const QString before = lookupstest::databaseData(h.conn());
        // The boxes are disabled, so the methods are called directly: the refusal must hold in the
        // methods too, not only in the controls.
        arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->setEditText("Smith, , John, , Jr.");
        arq::tellRefusedValue(h.w()->tabReceipt->chooseByName());
        arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecBusName")->setEditText("Frontier Arms LLC");
        arq::tellRefusedValue(h.w()->tabReceipt->chooseByBusName());
        h.w()->tabReceipt->newPerson();
        // One refusal for each of the three calls: by name, by business name and for a new person.
        QCOMPARE(h.prompts.texts(), QStringList(3, arq::readOnlyRefusalText()));
        QCOMPARE(h.prompts.pending(), 0);
        QCOMPARE(lookupstest::databaseData(h.conn()), before);
        // The refused name does not stay in the box; the party of the record is shown again.
        QCOMPARE(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName")->currentText(), h.w()->tabReceipt->remembered().name);
    }
};

// The class is declared in this source file, so its moc output has to be included below it for the
// slots to be found.
QTEST_MAIN(TestPartyChoice)
#include "tst_party_choice.moc"
