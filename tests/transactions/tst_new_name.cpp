// New Person: frmNewName's refusals, the stored row, and the key the
// database gives it.
#include "app/run_session.h"
#include "person_fixture.h"
#include "transactions/frmNewName.h"
#include "platform/prompt.h"
#include "support/outside_sqlite.h"
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <optional>

using namespace arqtest;

namespace {

// The eight boxes in the order prefix, first, mi, last, suffix, business, street 1, licence.
const QStringList kBoxes{"txtPrefix", "txtFirstName", "txtMI", "txtLastName", "txtSuffix",
                         "txtBusName", "txtStreet1", "txtLicNo"};

// Queues an answer to the dialog that types the values and presses OK;
// records the box that has the focus afterwards.
void typeAndPressOk(arq::ScriptedPrompts& prompts, const QStringList& values, QString* focus = nullptr)
{
    // The answer runs later, when enterNewPerson() opens the dialog, so the values are captured by
    // copy. The focus pointer is written at that moment, and the string behind it must live until
    // that call has returned.
    prompts.queueDialog([values, focus](QDialog* d) {
        // The values follow the order of kBoxes. A list that is too short leaves the remaining
        // boxes empty, since value(i) gives an empty string past the end.
        for (int i = 0; i < kBoxes.size(); ++i)
            d->findChild<QLineEdit*>(kBoxes[i])->setText(values.value(i));
        // mouseClick() delivers its events directly, so the OK handler, with any refusal it shows,
        // has finished before the focus and the result are read.
        QTest::mouseClick(d->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        // The dialog's own focusWidget() also answers when the window is not the active one, so
        // the test needs no window manager.
        if (focus)
            *focus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        // After a refused OK the result is still QDialog's initial one, Rejected, and the dialog
        // ends without an entry.
        return d->result();
    });
}

qint64 personCount(PersonDb& db)
{
    // Counts in the table itself, not in the persons' list, so the number does not depend on when
    // that list was last read.
    return db.conn().scalar("SELECT count(*) FROM Person").value().toLongLong();
}

// Two persons, the second added after the persons were read (OK reads
// them again), and the table the other program saves an item in as it
// holds the file.
void personsChangedSinceRead(PersonDb& db)
{
    db.add({"Lee", "Bo", null(), null(), null(), null(), "9 Lane", null()});
    db.openPersons();
    // qFatal() ends the whole run here; a QVERIFY in a helper would only return from the helper,
    // and the test would go on without the table.
    if (!db.conn().execute("CREATE TABLE Firearm (seqKey INTEGER PRIMARY KEY, Manufacturer TEXT, Model TEXT, "
                           "Type TEXT, CalOrGauge TEXT, SerialNo TEXT)"))
        qFatal("no Firearm table: %s", qPrintable(db.conn().lastError().description));
    // The table now has two rows, while the list was opened over one. The tests that use this
    // expect 2 persons after a refusal and 3 after a save.
    db.add({"Kay", "Al", null(), null(), null(), null(), "2 Road", null()});
}

} // namespace

// Each test builds its own PersonDb, queues what is to be done in the dialog, and only then calls
// enterNewPerson(), which runs the queued answer. The prompts record the dialog first and each
// message box after it, so a size of 1 means no message and 2 means one refusal or error.
class TestNewName : public QObject {
    Q_OBJECT
private slots:
    void okChecksTheEntry_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("message");   // "" when the person is added
        QTest::addColumn<QString>("focus");     // the box that takes the focus after a refusal ("" = unchanged)

        const QString noName = "First and last name or business name are required.";
        const QString noAddress = "You must enter either the first line of the address or a license number.";
        const QString known = "System detected that this person has already been entered.";
        // The street is filled in the rows about names, so a missing address cannot be the reason
        // for the refusal.
        QTest::newRow("first name alone") << QStringList{"", "Ann", "", "", "", "", "1 Road", ""}
                                          << noName << "txtFirstName";
        QTest::newRow("last name alone") << QStringList{"", "", "", "Lee", "", "", "1 Road", ""}
                                         << noName << "txtFirstName";
        // Boxes that hold only blanks count as empty, for the names here and for street and
        // licence in the next row.
        QTest::newRow("nothing but blanks") << QStringList{" ", "  ", "", "   ", "", "  ", "1 Road", ""}
                                            << noName << "txtFirstName";
        QTest::newRow("names without street or licence") << QStringList{"", "Ann", "", "Lee", "", "", "  ", " "}
                                                         << noAddress << "txtStreet1";
        // A business name stands in for first and last name. Neither this business nor the licence
        // 3-33 of the next row is among the people of addPeople(), so both are stored.
        QTest::newRow("business alone with a street") << QStringList{"", "", "", "", "", "Gun Shop", "5 Road", ""}
                                                      << "" << "";
        QTest::newRow("names with a licence only") << QStringList{"", "Ann", "", "Lee", "", "", "", "3-33"}
                                                   << "" << "";
        // Without its outer blanks the licence is that of smith2. No name or street agrees with
        // that row, so the licence alone makes the person known.
        QTest::newRow("known licence, other name") << QStringList{"", "Ann", "", "Lee", "", "", "", " 1-23-456 "}
                                                   << known << "";
        // Trimmed and compared without regard to case, this is smith: John Q Smith, 10 Oak Rd. The
        // licence box is empty, so the match rests on names and street.
        QTest::newRow("known name and street, other case")
            << QStringList{"", " JOHN ", "q", "smith", "", "", "10 OAK RD ", ""} << known << "";
        // The names are those of smith, but 77 New St is neither his street, 10 Oak Rd, nor that
        // of smith2, 22 Elm St, so this is a new person.
        QTest::newRow("namesake at another street") << QStringList{"", "John", "Q", "Smith", "", "", "77 New St", ""}
                                                    << "" << "";
    }

    void okChecksTheEntry()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        PersonDb db;
        addPeople(db);
        db.openPersons();
        const qint64 before = personCount(db);
        arq::ScriptedPrompts prompts;
        // A marker that no box is named by: if the answer never ran, the comparison with the
        // expected box fails.
        QString focused = "<none>";
        typeAndPressOk(prompts, values, &focused);

        const auto entry = arq::enterNewPerson(&db.conn(), &db.persons());
        if (message.isEmpty()) {
            QVERIFY(entry.has_value());
            QCOMPARE(personCount(db), before + 1);
            QCOMPARE(prompts.shown().size(), 1);   // the dialog only
        } else {
            QVERIFY(!entry.has_value());
            QCOMPARE(personCount(db), before);
            QCOMPARE(prompts.shown().size(), 2);
            QCOMPARE(prompts.last().text, message);
            QCOMPARE(prompts.last().title, QString("ARQB Error"));
            // The focus is compared only in rows that name a box; the rows for known persons leave
            // it unchecked.
            if (!focus.isEmpty())
                QCOMPARE(focused, focus);
        }
    }

    void storesTrimmedTextsAndKeepsTheTypedDisplayText()
    {
        PersonDb db;
        db.openPersons();
        arq::ScriptedPrompts prompts;
        typeAndPressOk(prompts, {" Dr. ", "  Ann", "B ", " Lee ", " III ", "  Lee Arms ", " 9 Elm St ", "\t4-44 "});
        const auto entry = arq::enterNewPerson(&db.conn(), &db.persons());
        QVERIFY(entry.has_value());
        // The display text joins last name, prefix, first name, middle initial and suffix with a
        // comma and a blank, each with the blanks as typed. The stored columns checked below are
        // trimmed.
        QCOMPARE(entry->displayText(), QString(" Lee ,  Dr. ,   Ann, B ,  III "));

        QSqlQuery q(db.conn().database());
        // The eight columns after seqKey stand in the order of kBoxes, so values 1 to 8 line up
        // with what was typed. Street2 and City follow as 9 and 10.
        QVERIFY(q.exec("SELECT seqKey, prefix, firstName, mi, lastName, suffix, BusName, Street1, LicenseNo, "
                       "Street2, City FROM Person"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), entry->seqKey);
        QStringList stored;
        for (int i = 1; i <= 8; ++i)
            stored << q.value(i).toString();
        // Only blanks are removed; the tab before the licence stays.
        QCOMPARE(stored, (QStringList{"Dr.", "Ann", "B", "Lee", "III", "Lee Arms", "9 Elm St", "\t4-44"}));
        // Columns the dialog has no box for are left Null, not set to empty text.
        QVERIFY(q.value(9).isNull());
        QVERIFY(q.value(10).isNull());
    }

    void keyComesFromTheDatabaseAndIsNeverReused()
    {
        PersonDb db;
        db.openPersons();
        arq::ScriptedPrompts prompts;
        // The three persons differ in first name and street, so none of them is refused as already
        // entered.
        typeAndPressOk(prompts, {"", "Ann", "", "Lee", "", "", "1 Road", ""});
        const auto first = arq::enterNewPerson(&db.conn(), &db.persons());
        QVERIFY(first.has_value());
        QCOMPARE(first->seqKey, qint64(1));

        typeAndPressOk(prompts, {"", "Bob", "", "Lee", "", "", "2 Road", ""});
        const auto second = arq::enterNewPerson(&db.conn(), &db.persons());
        QVERIFY(second.has_value());
        QCOMPARE(second->seqKey, qint64(2));

        // The largest key is deleted: the next person still gets a new key.
        QVERIFY(db.conn().execute("DELETE FROM Person WHERE seqKey = ?", {second->seqKey}));
        // Only key 1 is left in the table. A key taken as the largest present plus one would be 2
        // again; AUTOINCREMENT remembers the largest key ever given, so 3 is expected.
        typeAndPressOk(prompts, {"", "Cy", "", "Lee", "", "", "3 Road", ""});
        const auto third = arq::enterNewPerson(&db.conn(), &db.persons());
        QVERIFY(third.has_value());
        QCOMPARE(third->seqKey, qint64(3));
    }

    void keysBeyond32Bits()
    {
        PersonDb db;
        // 5000000000 does not fit in 32 bits: cut down to them it would be 705032704. The next key
        // must come back whole, as 5000000001.
        db.add({"Big", "Key", "", "", "", "", "1 Far St", ""}, 5000000000LL);
        db.openPersons();
        arq::ScriptedPrompts prompts;
        typeAndPressOk(prompts, {"", "Next", "", "Key", "", "", "2 Far St", ""});
        const auto entry = arq::enterNewPerson(&db.conn(), &db.persons());
        QVERIFY(entry.has_value());
        QCOMPARE(entry->seqKey, 5000000001LL);
    }

    void cancelStoresNothing_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }

    void cancelStoresNothing()
    {
        QFETCH(bool, closeBox);
        PersonDb db;
        db.openPersons();
        arq::ScriptedPrompts prompts;
        bool canceled = false;
        prompts.queueDialog([&](QDialog* d) {
            // A complete entry that OK would have stored, so the empty table at the end is due to
            // the cancelling alone.
            d->findChild<QLineEdit*>("txtFirstName")->setText("Ann");
            d->findChild<QLineEdit*>("txtLastName")->setText("Lee");
            d->findChild<QLineEdit*>("txtStreet1")->setText("1 Road");
            // QDialog turns a close into a reject only while it is visible, so the dialog is shown
            // before it is closed.
            if (closeBox) {
                d->show();
                d->close();
            }
            else
                QTest::mouseClick(d->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
            // The flag is read inside the answer, where the dialog is at hand; enterNewPerson()
            // gives back only the entry.
            canceled = static_cast<frmNewName*>(d)->blnCanceled;
            return d->result();
        });
        QVERIFY(!arq::enterNewPerson(&db.conn(), &db.persons()).has_value());
        QVERIFY(canceled);
        QCOMPARE(personCount(db), qint64(0));
    }

    void failedInsertIsReportedAndKeepsTheEntries()
    {
        PersonDb db;
        db.openPersons();
        // The trigger stops inserts but not reads, so the entry passes the checks of OK and fails
        // only when the row is stored. Its text becomes the database's error message.
        QVERIFY(db.conn().execute("CREATE TRIGGER refuse BEFORE INSERT ON Person "
                                  "BEGIN SELECT RAISE(ABORT, 'person table is locked'); END"));
        arq::ScriptedPrompts prompts;
        bool stillOpen = false;
        QString typed;
        prompts.queueDialog([&](QDialog* d) {
            d->findChild<QLineEdit*>("txtFirstName")->setText("Ann");
            d->findChild<QLineEdit*>("txtLastName")->setText("Lee");
            d->findChild<QLineEdit*>("txtStreet1")->setText("1 Road");
            QTest::mouseClick(d->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
            // Read right after the click: an OK that had accepted the dialog despite the failed
            // insert would show here.
            stillOpen = d->result() != QDialog::Accepted;
            typed = d->findChild<QLineEdit*>("txtFirstName")->text();
            return d->result();
        });
        QVERIFY(!arq::enterNewPerson(&db.conn(), &db.persons()).has_value());
        QVERIFY(stillOpen);
        QCOMPARE(typed, QString("Ann"));
        QCOMPARE(prompts.shown().size(), 2);
        QVERIFY2(prompts.last().text.contains("person table is locked"), qPrintable(prompts.last().text));
        QCOMPARE(prompts.last().title, QString("ARQB Error"));
    }

    // OK while another program holds the collection (BEGIN EXCLUSIVE): its
    // read of the persons and its save wait once, within one bound (5 s),
    // not a bound each; then the notice names what was not saved and the
    // hold in the program's words, and the dialog keeps the entries.
    void okUnderAHoldWaitsOnceAndSaysWhatWasNotSaved()
    {
        PersonDb db;
        personsChangedSinceRead(db);
        arqtest::OutsideHold hold(db.path, QStringLiteral("writer"), 30);
        // Without the hold in place OK would simply store the person, so the test stops here if
        // the other program did not get it.
        QVERIFY(hold.holding());
        arq::ScriptedPrompts prompts;
        QString typed;
        qint64 okTook = -1;
        prompts.queueDialog([&](QDialog* d) {
            d->findChild<QLineEdit*>("txtFirstName")->setText("Ann");
            d->findChild<QLineEdit*>("txtLastName")->setText("Lee");
            d->findChild<QLineEdit*>("txtStreet1")->setText("1 Road");
            QElapsedTimer clock;
            // The clock covers the click alone, not the filling of the boxes or the opening of the
            // dialog.
            clock.start();
            QTest::mouseClick(d->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
            okTook = clock.elapsed();
            typed = d->findChild<QLineEdit*>("txtFirstName")->text();
            return d->result();
        });
        QVERIFY(!arq::enterNewPerson(&db.conn(), &db.persons()).has_value());
        // The hold ends before personCount() below reads the same file.
        QVERIFY(hold.end());
        QCOMPARE(prompts.shown().size(), 2);
        QCOMPARE(prompts.last().text, QString("The new person was not saved.\nThe collection is in use by another "
                                              "program.  Try again when that program has finished with it.\nNo person "
                                              "was added; the window keeps what you entered."));
        QCOMPARE(prompts.last().title, QString("ARQB Error"));
        QCOMPARE(typed, QString("Ann"));
        // One wait of 5 s falls between the limits. Two waits in a row, about 10 s, would go over
        // the upper one, and a refusal without waiting would fall under the lower one.
        QVERIFY2(okTook >= 4500 && okTook < 8000, qPrintable(QString::number(okTook)));
        // Lee and Kay only; Ann Lee was not added.
        QCOMPARE(personCount(db), qint64(2));
    }

    void okAfterAHoldReadsAfresh_data()
    {
        QTest::addColumn<bool>("newWindow");   // the second OK in a new New Person window
        QTest::newRow("the same window") << false;
        QTest::newRow("a new window") << true;
    }

    // OK under another program's write lock, the persons changed since they
    // were read: the read of the persons fails and OK is refused within one
    // wait. Once that program is done, the next OK (in the same window or a
    // new one) reads the persons afresh and stores the person: the failed
    // read is never kept as the answer.
    void okAfterAHoldReadsAfresh()
    {
        QFETCH(bool, newWindow);
        PersonDb db;
        personsChangedSinceRead(db);
        // Held by pointer so that the dialog's answer can end the hold with reset() between the
        // first OK and the second.
        auto hold = std::make_unique<arqtest::OutsideHold>(db.path, QStringLiteral("writer"), 30);
        QVERIFY(hold->holding());
        arq::ScriptedPrompts prompts;
        const QStringList typed{"", "Ann", "", "Lee", "", "", "1 Road", ""};
        const auto type = [&](QDialog* d) {
            for (int i = 0; i < kBoxes.size(); ++i)
                d->findChild<QLineEdit*>(kBoxes[i])->setText(typed.value(i));
        };
        const auto pressOk = [](QDialog* d) {
            QElapsedTimer clock;
            clock.start();
            QTest::mouseClick(d->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
            return clock.elapsed();
        };
        // -1 stands for an OK that was never pressed; the checks of the times below fail on it.
        qint64 refusedIn = -1;
        qint64 secondIn = -1;
        prompts.queueDialog([&](QDialog* d) {
            type(d);
            refusedIn = pressOk(d);
            // If the first OK was accepted there is no refusal to follow up, and the check of the
            // notice's text below fails.
            if (d->result() == QDialog::Accepted)
                return d->result();
            hold.reset();   // the other program is done
            // Closes the first window without an entry. The cast gives this return the same type
            // as result(), since the lambda's return type is deduced and all its returns must
            // agree.
            if (newWindow)
                return int(QDialog::Rejected);
            // The boxes are not filled again: the person stored by this OK comes from the entries
            // the window kept after the refusal.
            secondIn = pressOk(d);
            return d->result();
        });
        std::optional<arq::NewPersonEntry> entry = arq::enterNewPerson(&db.conn(), &db.persons());
        QVERIFY2(refusedIn >= 4500 && refusedIn < 8000, qPrintable(QString::number(refusedIn)));
        // Index 0 is the dialog and 1 the notice. value() gives an empty string when there was no
        // notice, so the comparison fails instead of reading past the end.
        QCOMPARE(prompts.texts().value(1), QString("The new person was not saved.\nThe collection is in use by another "
                                                   "program.  Try again when that program has finished with it.\nNo "
                                                   "person was added; the window keeps what you entered."));
        QCOMPARE(prompts.shown().value(1).title, QString("ARQB Error"));
        if (newWindow) {
            QVERIFY(!entry);
            prompts.queueDialog([&](QDialog* d) {
                type(d);
                secondIn = pressOk(d);
                return d->result();
            });
            // The same connection and the same persons' list as in the first call, so a failed
            // read left behind in either would show in the new window too.
            entry = arq::enterNewPerson(&db.conn(), &db.persons());
        }
        QVERIFY2(entry.has_value(), qPrintable(prompts.texts().join(u'|')));
        // In the same window: the dialog and the notice. With a new window: the first dialog, the
        // notice and the second dialog.
        QCOMPARE(prompts.shown().size(), newWindow ? 3 : 2);   // no box after the second OK
        // The second OK meets no lock, so it must end well below the 5 s wait; the lower limit
        // proves that it was pressed.
        QVERIFY2(secondIn >= 0 && secondIn < 2000, qPrintable(QString::number(secondIn)));
        QCOMPARE(personCount(db), qint64(3));
        // Looked up by the key in the entry, which shows that the key belongs to the row just
        // stored.
        QCOMPARE(db.conn().scalar("SELECT firstName || ' ' || lastName FROM Person WHERE seqKey = ?", {entry->seqKey})
                     .value()
                     .toString(),
                 QString("Ann Lee"));
    }

    void dialogLayout()
    {
        // Built on its own, without a database and without being shown; only its initial state is
        // looked at.
        frmNewName d;
        QCOMPARE(d.windowTitle(), QString(" Arquebel - Enter New Name"));
        QVERIFY(!d.blnCanceled);
        QVERIFY(d.OKButton->isDefault());
        // The other tests find the boxes by these object names and use the result unchecked, so a
        // renamed box is reported here by name.
        for (const QString& box : kBoxes)
            QVERIFY2(d.findChild<QLineEdit*>(box), qPrintable(box));
    }
};

QTEST_MAIN(TestNewName)
#include "tst_new_name.moc"
