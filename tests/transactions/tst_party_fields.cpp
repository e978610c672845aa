// The party's data fields on the Receipt and Disposition tabs: writing a
// changed value into the record's person, growing the lookup lists, the
// refused write, and copying a changed licence number or street to the
// other tab when both show the same person.
#include "platform/refused_value.h"
#include "party_window.h"
#include "core/current_item.h"
#include "support/party_controls.h"
#include "support/outside_sqlite.h"
#include "main_window/tab_switch.h"
#include "core/rules/access_levels.h"
#include "transactions/person_lists.h"
#include "platform/widgets/nullable_date_picker.h"
#include <QLineEdit>
#include <QPushButton>
#include "transactions/party_page.h"

using namespace partytest;
using lookupstest::totalChanges;

namespace {

using Writer = std::pair<bool, arq::PartyField>;   // receipt side, field
// Lets a test name a control and reach the page and field that write it. A control must be entered
// here before leave() is used with it: an unknown name yields a default pair, which means the
// disposition side and the enum's zero value. The birth date is not in the table because it has
// its own method, writeDateOfBirth().
const QHash<QString, Writer>& writers()
{
    using F = arq::PartyField;
    // Built on the first call and kept, so later calls share one table. Identification and
    // residence document stand on the disposition side only.
    static const QHash<QString, Writer> w = {
        {"txtRecLic", {true, F::Licence}},         {"txtRecStreet1", {true, F::Street1}},
        {"txtRecStreet2", {true, F::Street2}},     {"txtDispLic", {false, F::Licence}},
        {"txtDispStreet1", {false, F::Street1}},   {"txtDispStreet2", {false, F::Street2}},
        {"ComboRecCity", {true, F::City}},         {"ComboRecState", {true, F::State}},
        {"ComboRecZip", {true, F::Zip}},           {"ComboDispCity", {false, F::City}},
        {"ComboDispState", {false, F::State}},     {"ComboDispZip", {false, F::Zip}},
        {"ComboDispID", {false, F::Id}},           {"ComboDispAlienRes", {false, F::AlienRes}},
    };
    return w;
}

// Looks for a combo box of that name first and takes a line edit otherwise, searching the whole
// window, so a test can name a control of either tab. The control must exist, as the second lookup
// is used directly.
QString shown(frmCollection* f, const QString& control)
{
    if (auto* c = f->findChild<QComboBox*>(control))
        return c->currentText();
    return f->findChild<QLineEdit*>(control)->text();
}

// Puts the text in without leaving the field, so nothing is stored until leave() follows. A line
// edit's length limit applies to text set this way too.
void type(frmCollection* f, const QString& control, const QString& text)
{
    if (auto* c = f->findChild<QComboBox*>(control))
        c->setEditText(text);
    else
        f->findChild<QLineEdit*>(control)->setText(text);
}

// Stands for the user leaving the field: it calls the page's writeField() directly, so the tests
// need neither focus nor an active window.
void leave(MainWindowHarness& h, const QString& control)
{
    const Writer w = writers().value(control);
    (w.first ? h.w()->tabReceipt : h.w()->tabDisposition)->writeField(w.second);
}

// Counts rows instead of asking whether one exists, so a zip added twice shows as 2.
qint64 zipRows(MainWindowHarness& h, const QString& zip)
{
    return h.conn().scalar("SELECT count(*) FROM Zip WHERE Zip = ?", {zip}).value().toLongLong();
}

} // namespace

// Most tests here select the Smith & Wesson, change a field with type(), store it with leave() and
// then read the person's row back from the database. Besides the value they watch the
// personChanged flag of each page and the count of database changes, which shows a write too many
// even when the values come out right. Direct updates by SQL are made before the item or record is
// loaded, so the pages show them.
class TestPartyFields : public QObject {
    Q_OBJECT
private slots:
    // The Smith & Wesson: received from John Smith Jr. (2), sold to Mary Jones (4).
    void changedFieldWritesItsPerson_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<bool>("setsFlag");
        // The stored street is 9 Oak Ave, so this row passes only if the comparison for a change
        // heeds letter case.
        QTest::newRow("receipt street 1, letter case only") << "txtRecStreet1" << "Street1" << "9 OAK AVE" << true << true;
        QTest::newRow("receipt street 2") << "txtRecStreet2" << "Street2" << "Suite 4" << true << true;
        QTest::newRow("receipt licence") << "txtRecLic" << "LicenseNo" << "3-33-333" << true << true;
        QTest::newRow("receipt city, letter case only") << "ComboRecCity" << "City" << "DAYTON" << true << true;
        // The blanks around KY must reach the database as typed, without trimming.
        QTest::newRow("receipt state, blanks kept") << "ComboRecState" << "State" << " KY " << true << true;
        QTest::newRow("disposition street 1") << "txtDispStreet1" << "Street1" << "7 ELM ST" << false << true;
        // Emptying a field is a change like any other and must be written, not taken for a missing
        // entry.
        QTest::newRow("disposition zip emptied") << "ComboDispZip" << "Zip" << "" << false << true;
        // Identification and residence document are stored like the other fields but leave the
        // personChanged flag down, hence the false at the end of these two rows.
        QTest::newRow("disposition identification, letter case only")
            << "ComboDispID" << "nonLicenseID" << "DRIVER LICENSE" << false << false;
        QTest::newRow("disposition residence document") << "ComboDispAlienRes" << "AlienResidenceDoc" << "I-551"
                                                         << false << false;
    }

    // Three passes over one field: left unchanged, changed, and left once more. Only the middle
    // one may write, and only to the person on its own side of the item.
    void changedFieldWritesItsPerson()
    {
        QFETCH(QString, control);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, receipt);
        QFETCH(bool, setsFlag);
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.smithWesson));
        frmCollection* f = h.w();
        // The receipt names John Smith Jr. and the disposition Mary Jones, so a write that went to
        // the wrong side would show in the other person's row.
        const qint64 person = receipt ? d.johnSmith2 : d.maryJones;
        const qint64 otherPerson = receipt ? d.maryJones : d.johnSmith2;
        // Kept before anything is entered, to compare with after the write.
        const QVariant otherValue = personValue(h, otherPerson, column);

        // Leaving the field unchanged stores nothing and raises no flag.
        const qint64 changes = totalChanges(h.conn());
        // Comes before any text is set, so the field still holds what the load put there.
        leave(h, control);
        QCOMPARE(totalChanges(h.conn()), changes);
        QVERIFY(!f->tabReceipt->personChanged && !f->tabDisposition->personChanged);

        type(f, control, text);
        leave(h, control);
        QCOMPARE(h.prompts.texts(), QStringList());
        QCOMPARE(personValue(h, person, column).toString(), text);
        QCOMPARE(personValue(h, otherPerson, column), otherValue);
        QCOMPARE(shown(f, control), text);
        QCOMPARE(receipt ? f->tabReceipt->personChanged : f->tabDisposition->personChanged, setsFlag);
        // The flag belongs to a page, so the side that was not edited must keep its own down.
        QVERIFY(!(receipt ? f->tabDisposition->personChanged : f->tabReceipt->personChanged));

        // A second pass (Validate, then LostFocus) stores nothing more.
        const qint64 after = totalChanges(h.conn());
        leave(h, control);
        QCOMPARE(totalChanges(h.conn()), after);
    }

    void newZipJoinsTheListOnceOnBothTabs()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.smithWesson));
        frmCollection* f = h.w();
        // The zip must be absent at the start, or the count of 1 below would prove nothing.
        QCOMPARE(zipRows(h, "99999"), qint64(0));
        arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecZip")->setEditText("99999");
        // Left twice on purpose: the first pass adds the zip, and the second must find it there
        // and add no other row.
        leave(h, "ComboRecZip");
        leave(h, "ComboRecZip");
        QCOMPARE(zipRows(h, "99999"), qint64(1));
        QVERIFY(entries(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecZip")).contains("99999"));
        // The new zip was entered on the receipt, but both tabs offer the same list and both must
        // be refilled.
        QVERIFY(entries(arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispZip")).contains("99999"));
        QCOMPARE(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecZip")->currentText(), QString("99999"));
        // Refilling a combo box can easily disturb its edit text, so the disposition must still
        // show 45402, the zip of its own person.
        QCOMPARE(arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispZip")->currentText(), QString("45402"));

        // Picked from the list on the other tab: stored, the list unchanged.
        arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispZip")->setEditText("99999");
        leave(h, "ComboDispZip");
        // The zip now belongs to Mary Jones as well, since the disposition wrote it to its own
        // person.
        QCOMPARE(personValue(h, d.maryJones, "Zip").toString(), QString("99999"));
        QCOMPARE(zipRows(h, "99999"), qint64(1));
        QCOMPARE(h.prompts.texts(), QStringList());
    }

    // Pages built later (another pair on the same shell) neither take the
    // refill of a grown list nor keep the window's own pages from theirs.
    void grownListFillsTheWindowsOwnPages()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.smithWesson));
        frmCollection* f = h.w();
        // These two share the window and its lookup lists with the window's own pages. Declared
        // after the harness, they are destroyed before the window they refer to.
        arq::PartyPage otherReceipt(arq::PartyPage::Side::Receipt, *f, f->lookupLists());
        arq::PartyPage otherDisposition(arq::PartyPage::Side::Disposition, *f, f->lookupLists());
        arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispZip")->setEditText("99999");
        leave(h, "ComboDispZip");
        QCOMPARE(zipRows(h, "99999"), qint64(1));
        // The zip was entered on the disposition this time, so this checks the way across to the
        // receipt as well.
        QVERIFY(entries(arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecZip")).contains("99999"));
        QVERIFY(entries(arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispZip")).contains("99999"));
        // The extra boxes were never filled, so a count of 0 shows that the refill passed them by.
        QCOMPARE(arqtest::partyControl<QComboBox>(&otherReceipt, "ComboRecZip")->count(), 0);
        QCOMPARE(arqtest::partyControl<QComboBox>(&otherDisposition, "ComboDispZip")->count(), 0);
        QCOMPARE(h.prompts.texts(), QStringList());
    }

    // A text field takes no more characters than its column holds: one
    // more typed is not taken, and the rest is stored.
    void textTakesNoMoreThanItsColumn_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("length");
        // Each length is one more than the column takes, so the text expected afterwards is length
        // - 1: 255 characters from 256 here, 50 from 51 below.
        QTest::newRow("street 2 beyond 255") << "txtRecStreet2" << "Street2" << 256;
        QTest::newRow("licence beyond 50") << "txtRecLic" << "LicenseNo" << 51;
        QTest::newRow("city beyond 50") << "ComboRecCity" << "City" << 51;
    }

    void textTakesNoMoreThanItsColumn()
    {
        QFETCH(QString, control);
        QFETCH(QString, column);
        QFETCH(int, length);
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.smithWesson));
        frmCollection* f = h.w();
        // The limit cuts the text as it is set: of 256 characters the box keeps 255. That is why
        // the next line can check the box before anything is written.
        type(f, control, QString(length, QChar('x')));
        QCOMPARE(shown(f, control), QString(length - 1, QChar('x')));
        leave(h, control);
        // The text is already short enough when it is written, so there is nothing to refuse or
        // tell; a failure prints the messages that came.
        QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
        // Reads the person through the receipt's own key, so the value is looked for where the
        // record points. The column name is put in with arg() because SQL can bind values but not
        // names.
        QCOMPARE(h.conn()
                     .scalar(QStringLiteral("SELECT %1 FROM Person WHERE seqKey = (SELECT PersonSeqKey FROM Receipt "
                                            "WHERE ItemSeqKey = ?)").arg(column),
                             {d.smithWesson}).value()
                     .toString(),
                 QString(length - 1, QChar('x')));
    }

    void withoutPartyNothingIsWritten()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.remington));   // a receipt without a party
        frmCollection* f = h.w();
        const QString before = lookupstest::databaseData(h.conn());
        // With no person to write to, each of these must stop before it stores anything. The zip
        // is among them because a new one would otherwise also join the Zip table.
        for (const char* control : {"txtRecLic", "txtRecStreet1", "txtRecStreet2", "ComboRecCity", "ComboRecZip"}) {
            type(f, QLatin1String(control), "12 New Rd");
            leave(h, QLatin1String(control));
        }
        QCOMPARE(lookupstest::databaseData(h.conn()), before);
        QCOMPARE(h.prompts.texts(), QStringList());
        QVERIFY(!f->tabReceipt->personChanged);
    }

    // The birth date goes through its own method, so the rules of the other fields are checked for
    // it here: no write without a change, a write to the disposition's person only, and a told
    // refusal when that person cannot be found.
    void birthDateWrittenOnlyWhenChanged()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.smithWesson));
        frmCollection* f = h.w();
        const qint64 changes = totalChanges(h.conn());
        // The picker still holds the loaded date, so this call must not write.
        arq::tellRefusedValue(h.w()->tabDisposition->writeDateOfBirth());
        QCOMPARE(totalChanges(h.conn()), changes);
        arqtest::partyControl<arq::NullableDatePicker>(f->tabDisposition, "DTPickerDispDOB")->setValue(QDateTime(QDate(1981, 7, 8), QTime(0, 0)));
        arq::tellRefusedValue(h.w()->tabDisposition->writeDateOfBirth());
        // The stored value is turned back into a date before comparing, so the check rests on the
        // day and not on how it is written down.
        QCOMPARE(arq::db::fromStorage(arq::db::FieldType::Date, personValue(h, d.maryJones, "nonLicenseDOB")).toDate(),
                 QDate(1981, 7, 8));
        // The receipt's person has a birth date too, and it must not follow the disposition's.
        QCOMPARE(personValue(h, d.johnSmith2, "nonLicenseDOB").toString(), QString("1970-02-03"));
        // Like identification and residence document, the birth date does not raise the flag.
        QVERIFY(!f->tabDisposition->personChanged);

        // The record's person is gone: refused and told, nothing stored.
        QVERIFY(h.exec("UPDATE Disposition SET PersonSeqKey = 99 WHERE ItemSeqKey = ?", {d.smithWesson}));
        // The update went around the page, which would otherwise still hold Mary Jones; loading
        // again makes it take over key 99, which no person has.
        f->tabDisposition->load(d.smithWesson);
        // The date must differ from what the page holds, or the method would end as unchanged
        // before it came to the refusal.
        arqtest::partyControl<arq::NullableDatePicker>(f->tabDisposition, "DTPickerDispDOB")->setValue(QDateTime(QDate(1982, 1, 1), QTime(0, 0)));
        const QString before = lookupstest::databaseData(h.conn());
        arq::tellRefusedValue(h.w()->tabDisposition->writeDateOfBirth());
        // The message names the item, then the field, then the reason, and ends with what the user
        // can do.
        QCOMPARE(h.prompts.texts(),
                 QStringList{"Item \"" + arq::shortenedCaption(f->currentItem().caption())
                             + "\":\nD. O. B. was not saved.\nThe record's person is not in the collection.\nIt stays "
                               "shown: correct it or press Escape."});
        QCOMPARE(lookupstest::databaseData(h.conn()), before);
    }

    // Both tabs of the Smith & Wesson name John Smith Jr.
    void mirroredToTheOtherTabForOnePerson_data()
    {
        // Each row names the control edited, the one expected to follow it and the column both
        // stand for. Licence and street 1 are tried from both sides, since either tab can be the
        // source.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("mirror");
        QTest::addColumn<QString>("column");
        QTest::newRow("receipt licence") << "txtRecLic" << "txtDispLic" << "LicenseNo";
        QTest::newRow("receipt street 1") << "txtRecStreet1" << "txtDispStreet1" << "Street1";
        QTest::newRow("disposition licence") << "txtDispLic" << "txtRecLic" << "LicenseNo";
        QTest::newRow("disposition street 1") << "txtDispStreet1" << "txtRecStreet1" << "Street1";
    }

    void mirroredToTheOtherTabForOnePerson()
    {
        QFETCH(QString, control);
        QFETCH(QString, mirror);
        QFETCH(QString, column);
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        // Done before the item is selected, so that both pages load the same person.
        QVERIFY(h.exec("UPDATE Disposition SET PersonSeqKey = ? WHERE ItemSeqKey = ?", {d.johnSmith2, d.smithWesson}));
        QVERIFY(selectItem(h, d.smithWesson));
        frmCollection* f = h.w();
        // Both tabs show their record, so both can be edited.
        arqtest::partyControl<QPushButton>(f->tabReceipt, "cmdRemoveRec")->setEnabled(true);
        // The state of the remove buttons tells a page whether its record can be edited, which is
        // why the test sets them rather than the text boxes.
        arqtest::partyControl<QPushButton>(f->tabDisposition, "cmdRemoveDisp")->setEnabled(true);
        const qint64 changes = totalChanges(h.conn());
        type(f, control, "4-44 New");
        // The copy makes the other tab write as well, and that write could be copied back; the
        // call must come to an end with both tabs agreeing.
        leave(h, control);   // returns: the exchange between the tabs ends
        QCOMPARE(h.prompts.texts(), QStringList());
        QCOMPARE(personValue(h, d.johnSmith2, column).toString(), QString("4-44 New"));
        QCOMPARE(shown(f, mirror), QString("4-44 New"));
        QCOMPARE(shown(f, control), QString("4-44 New"));
        QVERIFY(f->tabReceipt->personChanged);
        // The copied value raises the flag on the receiving page too, although the user never
        // edited there.
        QVERIFY(f->tabDisposition->personChanged);
        // One write from each tab, nothing more.
        QCOMPARE(totalChanges(h.conn()) - changes, qint64(2));

        // The other tab's record cannot be edited: nothing is copied.
        arqtest::partyControl<QPushButton>(f->tabReceipt, "cmdRemoveRec")->setEnabled(false);
        arqtest::partyControl<QPushButton>(f->tabDisposition, "cmdRemoveDisp")->setEnabled(false);
        type(f, control, "5-55 Next");
        leave(h, control);
        // The mirror keeps the first value, 4-44 New, although the control beside it was left with
        // 5-55 Next.
        QCOMPARE(shown(f, mirror), QString("4-44 New"));
    }

    // Two persons sharing one licence number: neither gets the other's edits.
    void twoPersonsWithOneLicenceNumberStayApart()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        const auto& d = h.fx->data;
        // With equal licence numbers, pages that compared the number instead of the person's key
        // would take the two for one person and copy between them.
        QVERIFY(h.exec("UPDATE Person SET LicenseNo = '5-55' WHERE seqKey IN (?, ?)", {d.johnSmith2, d.maryJones}));
        reloadPersonLists(h);
        QVERIFY(selectItem(h, d.smithWesson));
        frmCollection* f = h.w();
        // Both records are made editable, so only the difference in person can keep the edits
        // apart; a disabled button would stop the copy by itself.
        arqtest::partyControl<QPushButton>(f->tabReceipt, "cmdRemoveRec")->setEnabled(true);
        arqtest::partyControl<QPushButton>(f->tabDisposition, "cmdRemoveDisp")->setEnabled(true);

        arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtRecStreet1")->setText("12 Receipt Rd");
        leave(h, "txtRecStreet1");
        QCOMPARE(personValue(h, d.johnSmith2, "Street1").toString(), QString("12 Receipt Rd"));
        QCOMPARE(personValue(h, d.maryJones, "Street1").toString(), QString("7 Elm St"));
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabDisposition, "txtDispStreet1")->text(), QString("7 Elm St"));
        QVERIFY(!f->tabDisposition->personChanged);

        // The same edit from the other side, which must leave the receipt person's new street
        // alone.
        arqtest::partyControl<QLineEdit>(f->tabDisposition, "txtDispStreet1")->setText("14 Disposition Rd");
        leave(h, "txtDispStreet1");
        QCOMPARE(personValue(h, d.maryJones, "Street1").toString(), QString("14 Disposition Rd"));
        QCOMPARE(personValue(h, d.johnSmith2, "Street1").toString(), QString("12 Receipt Rd"));

        // Now the shared number itself changes for one of the two: John Smith Jr. gets 6-66, and
        // Mary Jones keeps 5-55 in the database and on her tab.
        arqtest::partyControl<QLineEdit>(f->tabReceipt, "txtRecLic")->setText("6-66");
        leave(h, "txtRecLic");
        QCOMPARE(personValue(h, d.johnSmith2, "LicenseNo").toString(), QString("6-66"));
        QCOMPARE(personValue(h, d.maryJones, "LicenseNo").toString(), QString("5-55"));
        QCOMPARE(arqtest::partyControl<QLineEdit>(f->tabDisposition, "txtDispLic")->text(), QString("5-55"));
        QCOMPARE(h.prompts.texts(), QStringList());
    }

    // Each field is tried by calling its write method directly, so the refusal is tested in the
    // method whatever state the control is in.
    void readOnlyUserChangesNothing()
    {
        MainWindowHarness h;
        QVERIFY(openWindow(h, "1"));
        const auto& d = h.fx->data;
        QVERIFY(selectItem(h, d.smithWesson));
        frmCollection* f = h.w();
        const QString before = lookupstest::databaseData(h.conn());
        // Walks the whole table, so a control added to writers() is covered here without a change
        // to this test.
        for (const QString& control : writers().keys()) {
            const QString old = shown(f, control);
            type(f, control, "Changed");
            leave(h, control);
            // A refused edit must not stay in the box: the value of the record comes back.
            QCOMPARE(shown(f, control), old);
        }
        // The birth date is missing from writers(), so it is tried on its own.
        arqtest::partyControl<arq::NullableDatePicker>(f->tabDisposition, "DTPickerDispDOB")->setValue(QDateTime(QDate(1999, 9, 9), QTime(0, 0)));
        arq::tellRefusedValue(h.w()->tabDisposition->writeDateOfBirth());
        QCOMPARE(lookupstest::databaseData(h.conn()), before);
        // Checked first because the loop below would pass without a single message.
        QVERIFY(!h.prompts.texts().isEmpty());
        for (const QString& text : h.prompts.texts())
            QCOMPARE(text, arq::readOnlyRefusalText());
        QVERIFY(!f->tabReceipt->personChanged && !f->tabDisposition->personChanged);
    }

    // A party page chosen while another program holds the collection's
    // write lock (BEGIN EXCLUSIVE, where reads wait too) shows the values
    // the item's load read, telling nothing and writing nothing; the page
    // takes entries as before. (A load whose read fails keeps the item and
    // its pages shown: tst_pending_moves.)
    void pageChosenUnderAHold_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::newRow("Receipt") << true;
        QTest::newRow("Disposition") << false;
    }

    void pageChosenUnderAHold()
    {
        QFETCH(bool, receipt);
        MainWindowHarness h;
        QVERIFY(openWindow(h));
        QVERIFY(activate(h));
        QVERIFY(selectItem(h, h.fx->data.smithWesson));
        // Lets work still waiting from the selection finish before the hold begins, so it cannot
        // run into the lock later.
        QApplication::processEvents();
        frmCollection* f = h.w();
        arq::PartyPage* page = receipt ? f->tabReceipt : f->tabDisposition;
        const char* price = receipt ? "txtPurchPrice" : "txtSalesPrice";
        const char* name = receipt ? "ComboRecName" : "ComboDispName";
        const QString shownPrice = arqtest::partyControl<QLineEdit>(page, price)->text();
        const QString shownName = arqtest::partyControl<QComboBox>(page, name)->currentText();
        // Two empty boxes would compare equal later and hide a page that lost its values, so there
        // must be something to see.
        QVERIFY(!shownPrice.isEmpty());
        QVERIFY(!shownName.isEmpty());
        const qint64 changes = totalChanges(h.conn());
        // From here on the recorded texts are only those that choosing the page brings.
        h.prompts.clear();

        auto other = std::make_unique<arqtest::OutsideHold>(h.fx->collectionPath(), QStringLiteral("writer"), 120);
        // The lock must really be held before the tab is chosen, or the test would pass without
        // testing anything.
        QVERIFY(other->holding());
        f->SSTab1->setCurrentIndex(receipt ? arq::TabReceipt : arq::TabDisposition);
        // Handles events while the lock still stands, so anything the page put off until later
        // also meets it.
        QApplication::processEvents();
        QCOMPARE(h.prompts.texts(), QStringList());
        QCOMPARE(arqtest::partyControl<QLineEdit>(page, price)->text(), shownPrice);
        QCOMPARE(arqtest::partyControl<QComboBox>(page, name)->currentText(), shownName);
        // The page must not be locked against entries just because the collection could not be
        // read at that moment.
        QVERIFY(page->isEnabled());
        // The hold is ended and its object destroyed before the page is left, so the move away
        // runs with the collection free again.
        QVERIFY(other->end());
        other.reset();
        f->SSTab1->setCurrentIndex(arq::TabDescription);
        QApplication::processEvents();
        QCOMPARE(h.prompts.texts(), QStringList());
        // Covers both moves: neither choosing the page under the hold nor leaving it afterwards
        // may have written anything.
        QCOMPARE(totalChanges(h.conn()), changes);
    }
};

// Supplies the main function and the application object that the widgets need, so each test class
// in a file of its own becomes a separate program.
QTEST_MAIN(TestPartyFields)
#include "tst_party_fields.moc"
