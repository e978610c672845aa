// Choosing among namesakes: selectPersonByName, selectPersonByBusName and
// the frmSelectPerson dialog, answered through the prompt seam.
#include "app/run_session.h"
#include "person_fixture.h"
#include "transactions/select_person.h"
#include "transactions/frmSelectPerson.h"
#include "platform/prompt.h"
#include "support/outside_sqlite.h"
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace arqtest;

namespace {

// Reads the candidates a dialog offers, in list order. A dialog without the list gives an empty
// result, which then fails the caller's comparison.
QStringList entriesOf(QDialog* d)
{
    QStringList out;
    // The list is found by its object name, so renaming it in the dialog breaks these tests at run
    // time and not when compiling.
    auto* list = d->findChild<QListWidget*>("ComboPerson");
    for (int i = 0; list && i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

// The dialog runs inside the select calls, so a test queues its answer first. The queued function
// receives the dialog, works its widgets and returns the dialog's result. Each call gives back a
// row number, -1 for nobody or kPersonsUnread, and a choice also moves the recordset to that
// person.
class TestSelectPerson : public QObject {
    Q_OBJECT
private slots:
    // Another program's write lock (BEGIN EXCLUSIVE) makes the persons'
    // read fail: the look-up says so, with the read's cause, never
    // "nobody"; once that program lets go, the same recordset reads again.
    void aFailedReadIsNoAbsence()
    {
        PersonDb db;
        const People p = addPeople(db);
        QVERIFY(db.conn().execute(QStringLiteral("CREATE TABLE Firearm (seqKey INTEGER PRIMARY KEY, Manufacturer "
                                                 "TEXT, Model TEXT, Type TEXT, CalOrGauge TEXT, SerialNo TEXT)")));
        db.openPersons();
        arq::ScriptedPrompts prompts;
        {
            arqtest::OutsideHolder writer(db.path, 60000);
            QVERIFY(writer.holding());
            // Jones is in the table and matches once, so -1 would be a false answer here. The
            // separate result keeps "could not look" apart from "not there".
            QCOMPARE(arq::selectPersonByName(db.persons(), "Jones", "Mary", "", "", ""), arq::kPersonsUnread);
            QCOMPARE(db.persons().lastError().number, arq::db::ErrInUse);
            // The lock must be gone before the second look-up, which uses the same recordset
            // without opening it again.
            QVERIFY(writer.end());
        }
        const qint64 row = arq::selectPersonByName(db.persons(), " JONES ", "mary", "", "", "");
        QCOMPARE(row, db.rowOfKey(p.jones));
        QVERIFY(row > 0);
        QCOMPARE(db.persons().value("seqKey").toLongLong(), p.jones);
        // Covers both look-ups: the failed read is reported through the result and lastError, not
        // through a prompt.
        QVERIFY(prompts.shown().isEmpty());
    }

    void singleMatchIsTakenWithoutDialog()
    {
        PersonDb db;
        const People p = addPeople(db);
        db.openPersons();
        arq::ScriptedPrompts prompts;
        // Outer blanks and letter case are ignored, as in findPerson. One match leaves nothing to
        // choose, so no dialog is shown.
        const qint64 row = arq::selectPersonByName(db.persons(), " JONES ", "mary", "", "", "");
        QCOMPARE(row, db.rowOfKey(p.jones));
        QCOMPARE(db.persons().value("seqKey").toLongLong(), p.jones);
        QVERIFY(prompts.shown().isEmpty());
    }

    void namesakesAreListedAndTheChosenRowComesBack()
    {
        PersonDb db;
        const People p = addPeople(db);
        db.openPersons();
        arq::ScriptedPrompts prompts;
        QStringList listed;
        // Starts as true so that the check below fails if the dialog never opens.
        bool okEnabledBefore = true;
        // The function captures local variables by reference. That holds because it is called
        // during selectPersonByName, while they still exist.
        prompts.queueDialog([&](QDialog* d) {
            listed = entriesOf(d);
            auto* ok = d->findChild<QPushButton*>("cmdOK");
            // Read before an entry is selected: OK has to stay disabled until there is something
            // to accept.
            okEnabledBefore = ok->isEnabled();
            d->findChild<QListWidget*>("ComboPerson")->setCurrentRow(1);
            // A disabled button ignores mouse clicks, so this also shows that selecting an entry
            // has enabled OK.
            QTest::mouseClick(ok, Qt::LeftButton);
            return d->result();
        });
        const qint64 row = arq::selectPersonByName(db.persons(), "Smith", "John", "", "Q", "");
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown().first().title, QString(" Arquebel - Select Person"));
        QVERIFY(!okEnabledBefore);
        // Both rows, in list order, each showing what tells them apart.
        QCOMPARE(listed, (QStringList{"6,  John Q Smith,  , , 10 Oak Rd",
                                      "7,  John Q smith  ,  , 1-23-456, 22 Elm St"}));
        // The result is the row in the recordset and not the place in the list: the second entry
        // stands for row 7.
        QCOMPARE(row, qint64(7));
        QCOMPARE(db.persons().value("seqKey").toLongLong(), p.smith2);
    }

    void closingWithoutOkChoosesNobody_data()
    {
        QTest::addColumn<bool>("selectFirst");
        QTest::newRow("nothing selected") << false;
        // A selected entry is not yet a choice; only OK makes it one.
        QTest::newRow("an entry selected") << true;
    }

    void closingWithoutOkChoosesNobody()
    {
        QFETCH(bool, selectFirst);
        PersonDb db;
        addPeople(db);
        db.openPersons();
        arq::ScriptedPrompts prompts;
        prompts.queueDialog([&](QDialog* d) {
            if (selectFirst)
                d->findChild<QListWidget*>("ComboPerson")->setCurrentRow(0);
            // QDialog turns a close into a rejection only while it is visible, so the dialog is
            // shown first.
            d->show();
            d->close();
            return d->result();
        });
        QCOMPARE(arq::selectPersonByName(db.persons(), "Smith", "John", "", "Q", ""), qint64(-1));
        // After a refusal the recordset stands at its end, so no namesake's columns can be read by
        // mistake.
        QVERIFY(db.persons().eof());
    }

    void businessNamesakes()
    {
        PersonDb db;
        const People p = addPeople(db);
        db.openPersons();
        arq::ScriptedPrompts prompts;
        QStringList listed;
        prompts.queueDialog([&](QDialog* d) {
            listed = entriesOf(d);
            d->findChild<QListWidget*>("ComboPerson")->setCurrentRow(1);
            QTest::mouseClick(d->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            return d->result();
        });
        // The stored names are "Acme Arms" and "ACME ARMS ", and both match. The entries show
        // business name, licence and street, which tell apart a shop without a personal name and
        // one with an owner.
        const qint64 row = arq::selectPersonByBusName(db.persons(), "acme ARMS");
        QCOMPARE(listed, (QStringList{"1,    ,  Acme Arms, , 1 Main St",
                                      "3,  Zed  Adams,  ACME ARMS , 7-77, 99 Side St"}));
        QCOMPARE(row, qint64(3));
        // Adams is entry 2 of the list but row 3 of the recordset, and the recordset has moved to
        // that row.
        QCOMPARE(db.persons().value("seqKey").toLongLong(), p.adams);
    }

    void emptyBusinessNameMatchesEveryRowWithoutOne()
    {
        PersonDb db;
        addPeople(db);
        db.openPersons();
        arq::ScriptedPrompts prompts;
        // Zero until the dialog has been seen, so the count below also proves that it opened.
        int listed = 0;
        prompts.queueDialog([&](QDialog* d) {
            listed = entriesOf(d).size();
            // The conversion makes the function return an int like the other queued answers, not
            // the enumeration type.
            return int(QDialog::Rejected);
        });
        QCOMPARE(arq::selectPersonByBusName(db.persons(), ""), qint64(-1));
        QCOMPARE(listed, 7);   // all but the two businesses
    }

    void noMatchOrNoPersons_data()
    {
        QTest::addColumn<bool>("withPeople");
        QTest::newRow("no matching row") << true;
        // Without any rows the answer must be the same as for an unknown name: nobody, and no
        // failure.
        QTest::newRow("empty Person table") << false;
    }

    void noMatchOrNoPersons()
    {
        QFETCH(bool, withPeople);
        PersonDb db;
        if (withPeople)
            addPeople(db);
        db.openPersons();
        arq::ScriptedPrompts prompts;
        QCOMPARE(arq::selectPersonByName(db.persons(), "Nobody", "Here", "", "", ""), qint64(-1));
        QCOMPARE(arq::selectPersonByBusName(db.persons(), "No Such Shop"), qint64(-1));
        // A dialog with an empty list would offer nothing to choose, so neither look-up may open
        // one.
        QVERIFY(prompts.shown().isEmpty());
    }

    void lookUpsWriteNothing()
    {
        PersonDb db;
        addPeople(db);
        db.openPersons();
        const QString before = db.dump();
        arq::ScriptedPrompts prompts;
        // The results are ignored here. This call has seven candidates and the next has one, so
        // both ways through the look-up run before the dumps are compared.
        arq::selectPersonByBusName(db.persons(), "");
        arq::selectPersonByName(db.persons(), "Jones", "Mary", "", "", "");
        QCOMPARE(db.dump(), before);
    }

    void commaInsideAPartKeepsTheRowNumber()
    {
        PersonDb db;
        // Both rows have the same name and differ only in the street, so the dialog has to open.
        // List entries separate their fields by commas and begin with the row number; the comma in
        // the prefix must not change which row is taken.
        db.add({"Doe", "Jane", "Dr., Prof.", "", "", "", "1 A St", ""});
        db.add({"Doe", "Jane", "Dr., Prof.", "", "", "", "2 B St", ""});
        db.openPersons();
        arq::ScriptedPrompts prompts;
        prompts.queueDialog([&](QDialog* d) {
            d->findChild<QListWidget*>("ComboPerson")->setCurrentRow(1);
            QTest::mouseClick(d->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            return d->result();
        });
        QCOMPARE(arq::selectPersonByName(db.persons(), "Doe", "Jane", "Dr., Prof.", "", ""), qint64(2));
        // The key is asked for by row and not taken from the order of insertion, since the two
        // rows are equal in last, first and business name, the columns that order the list.
        QCOMPARE(db.persons().value("seqKey").toLongLong(), db.keyAtRow(2));
    }
};

// The dialog, its list and its buttons are widgets, so the tests need the QApplication that
// QTEST_MAIN creates.
QTEST_MAIN(TestSelectPerson)
#include "tst_select_person.moc"
