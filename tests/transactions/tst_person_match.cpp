// Person matching and name parts: extractNames and findPerson.
#include "app/run_session.h"
#include "person_fixture.h"
#include "transactions/rules/person_match.h"
#include "platform/update_log.h"
#include "platform/db/lock_wait.h"
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace arqtest;

namespace {

// The row found, -1 when none matches, -2 when the persons could not be read.
qint64 rowOf(const arq::db::ReadResult<qint64>& found)
{
    // failed() is asked first, so that an unreadable table gives -2 and cannot be mistaken for the
    // -1 of an absent person.
    return found.failed() ? -2 : found.found() ? found.value() : -1;
}

} // namespace

// Two rules are tested here: cutting a shown name into its five parts, and finding the row whose
// values match given parts. The findPerson tests also cover what the recordset is left standing on
// and when its rows must be read again.
class TestPersonMatch : public QObject {
    Q_OBJECT
private:
    // Returns the non-empty lines of the log. A file that cannot be opened counts as having no
    // lines, so a log not yet written gives a count of zero.
    static QStringList logLines(const QString& logFile)
    {
        QFile f(logFile);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        // The file is read as raw bytes, so a carriage return can remain at the end of a line.
        // Splitting also yields an empty piece after the final line feed, which is skipped below.
        for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            QString line = l;
            line.remove(QLatin1Char('\r'));
            if (!line.isEmpty())
                lines << line;
        }
        return lines;
    }

private slots:
    void extractNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("trimmed");
        QTest::addColumn<QStringList>("parts");   // last, prefix, first, mi, suffix
        QTest::addColumn<int>("logged");

        // The values the five output variables hold before the call. Finding them again shows that
        // a refused text leaves the outputs alone.
        const QStringList untouched{"L0", "P0", "F0", "M0", "S0"};
        QTest::newRow("empty") << "" << false << "" << untouched << 0;
        QTest::newRow("blanks only") << "    " << false << "" << untouched << 0;
        // Trimming comes before the length counts: two blanks and an X become one character, which
        // is refused. The caller's text is trimmed even then.
        QTest::newRow("one character") << "  X " << false << "X" << untouched << 0;
        QTest::newRow("all five parts") << "Smith, Dr., John, Q, Jr." << true << "Smith, Dr., John, Q, Jr."
                                        << QStringList{"Smith", "Dr.", "John", "Q", "Jr."} << 0;
        // Trimming removes the blank of the last separator, so the text ends in a bare comma. The
        // missing suffix must still come out empty and without a log line.
        QTest::newRow("last and first only") << "Smith, , John, , " << true << "Smith, , John, ,"
                                             << QStringList{"Smith", "", "John", "", ""} << 0;
        QTest::newRow("one-letter mi, empty suffix") << "Smith, , John, Q, " << true << "Smith, , John, Q,"
                                                     << QStringList{"Smith", "", "John", "Q", ""} << 0;
        QTest::newRow("one-letter suffix, empty mi") << "Smith, , John, , V" << true << "Smith, , John, , V"
                                                     << QStringList{"Smith", "", "John", "", "V"} << 0;
        // This is the text shown for a person with only a business name. It is accepted and sets
        // all five parts to empty, unlike an empty text, which is refused.
        QTest::newRow("business only person") << ", , , , " << true << ", , , ,"
                                              << QStringList{"", "", "", "", ""} << 0;
        QTest::newRow("case kept") << "van DYKE, mr, pete, , " << true << "van DYKE, mr, pete, ,"
                                   << QStringList{"van DYKE", "mr", "pete", "", ""} << 0;
        // A part ends at its comma, and one blank after the comma belongs to the separator. Blanks
        // in front of the comma are part of the value, so "Smith ," gives "Smith ".
        QTest::newRow("blanks before a comma stay") << "Smith , Dr , John , Q , Jr" << true
                                                    << "Smith , Dr , John , Q , Jr"
                                                    << QStringList{"Smith ", "Dr ", "John ", "Q ", "Jr"} << 0;
        // Tabs are not trimmed. The tab at the front stays in the last name, and the one at the
        // end becomes the suffix.
        QTest::newRow("only blanks are trimmed") << "\tSmith, , John, , \t" << true << "\tSmith, , John, , \t"
                                                 << QStringList{"\tSmith", "", "John", "", "\t"} << 0;
        // The cuts are made from left to right, so the extra comma moves each later part one place
        // on. The suffix takes all that is left after the fourth cut, here "Q,".
        QTest::newRow("comma inside a part shifts") << "Smith, Jr, , John, Q, " << true << "Smith, Jr, , John, Q,"
                                                    << QStringList{"Smith", "Jr", "", "John", "Q,"} << 0;
        // None of the four parts that end at a comma can be cut out: each logs one line and keeps
        // its earlier value. The suffix receives the last character, and the call still returns
        // true.
        QTest::newRow("no comma at all") << "Smith" << true << "Smith"
                                         << QStringList{"L0", "P0", "F0", "M0", "h"} << 4;
        // The one comma ends the last name and nothing follows it. The other four parts become
        // empty, with one line logged.
        QTest::newRow("comma at the end") << "ab," << true << "ab,"
                                          << QStringList{"ab", "", "", "", ""} << 1;
    }

    void extractNames()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, trimmed);
        QFETCH(QStringList, parts);
        QFETCH(int, logged);
        TempDataFolder folder;
        // The log is started before the call, in a folder of this test's own, so that its lines
        // can be counted.
        arq::startUpdateLog(folder.session().logFile());
        // Only lines added after this point count, whatever starting the log has written itself.
        const int before = logLines(folder.session().logFile()).size();

        // The same starting values as in the untouched list of the data table; the two must be
        // changed together.
        QString last = "L0", prefix = "P0", first = "F0", mi = "M0", suffix = "S0";
        QCOMPARE(arq::extractNames(text, last, prefix, first, mi, suffix), ok);
        // extractNames trims its first argument in place, so the text is checked as an output too.
        QCOMPARE(text, trimmed);
        QCOMPARE((QStringList{last, prefix, first, mi, suffix}), parts);

        const QStringList added = logLines(folder.session().logFile()).mid(before);
        QCOMPARE(added.size(), logged);
        for (const QString& line : added) {
            QVERIFY2(line.startsWith("Error, extractNames; Err.Number = "), qPrintable(line));
            QVERIFY2(line.contains(" Err.Description = "), qPrintable(line));
        }
    }

    void findPerson_data()
    {
        // last, first, business, street 1, licence, prefix, mi, suffix
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("expected");   // a person of the fixture, or "" for none

        // The row has Null in prefix, suffix and business name, and empty strings are given for
        // them. The two must count as equal.
        QTest::newRow("name parts with Null prefix, suffix, business")
            << QStringList{"Smith", "John", "", "10 Oak Rd", "", "", "Q", ""} << "smith";
        QTest::newRow("letter case and outer blanks ignored")
            << QStringList{" SMITH ", "john", " ", "10 oak rd  ", "", " ", "q", ""} << "smith";
        // Smith is also stored as "smith  " with another street. The name fits both rows, and the
        // street leaves one.
        QTest::newRow("namesake told apart by its street")
            << QStringList{"Smith", "John", "", "22 Elm St", "", "", "Q", ""} << "smith2";
        // A street that was given has to match. The right name alone does not lead to the nearest
        // namesake.
        QTest::newRow("another street matches nobody")
            << QStringList{"Smith", "John", "", "99 Nowhere", "", "", "Q", ""} << "";
        // A value given where the row has none is a mismatch, not something to pass over.
        QTest::newRow("a middle initial the row lacks")
            << QStringList{"Jones", "Mary", "", "", "", "", "A", ""} << "";
        QTest::newRow("all Null parts match empty values")
            << QStringList{"Jones", "Mary", "", "", "", "", "", ""} << "jones";
        // A licence that is found decides alone: neither the name nor the empty street given here
        // fits the row.
        QTest::newRow("licence finds the row whatever the name")
            << QStringList{"Nobody", "X", "", "", "1-23-456", "", "", ""} << "smith2";
        // All other values are Zeller's, but Brown has the same licence and comes earlier in the
        // list. The blanks around the given licence are ignored.
        QTest::newRow("shared licence: first in list order wins")
            << QStringList{"Zeller", "Bob", "", "4 Pine", " 5-55-555-01 ", "", "", "Jr."} << "brown";
        // When no row has the licence, the search goes on by the other values. The licence is not
        // compared again there, or Zeller's own different one would prevent the match.
        QTest::newRow("unknown licence does not prevent a name match")
            << QStringList{"Zeller", "Bob", "", "4 Pine", "0-00", "", "", "Jr."} << "zeller";
        // Blanks are ignored only at the ends of a value. The stored name has two blanks inside,
        // so one blank does not match.
        QTest::newRow("inner blanks count")
            << QStringList{"Van Dyke", "Pete", "", "8 Dock", "", "", "", ""} << "";
        QTest::newRow("inner blanks as stored")
            << QStringList{"Van  Dyke", "Pete", "", "8 Dock", "", "", "", ""} << "vandyke";
        QTest::newRow("business without a personal name")
            << QStringList{"", "", "acme arms", "1 MAIN ST", "", "", "", ""} << "acme";
        // Acme comes earlier and has no personal name either, but its business name is not empty.
        // The row of blanks is the first whose values are all empty once trimmed.
        QTest::newRow("empty values find the blank-name row")
            << QStringList{"", "", "", "", "", "", "", ""} << "blank";
    }

    void findPerson()
    {
        QFETCH(QStringList, given);
        QFETCH(QString, expected);
        PersonDb db;
        const People p = addPeople(db);
        db.openPersons();
        const QHash<QString, qint64> keys = p.byName();

        const qint64 row = rowOf(arq::findPerson(db.persons(), given[0], given[1], given[2], given[3], given[4], given[5],
                                           given[6], given[7]));
        if (expected.isEmpty()) {
            QCOMPARE(row, qint64(-1));
            // A search without a match leaves the recordset at its end, not on the person it stood
            // on before.
            QVERIFY(db.persons().eof());
        } else {
            QCOMPARE(row, db.rowOfKey(keys.value(expected)));
            // On a match the recordset stands on the row returned, so callers can read the
            // person's columns at once.
            QCOMPARE(db.persons().value("seqKey").toLongLong(), keys.value(expected));
        }
    }

    // On the fixture these empty values find the blank-name row. Without persons the answer is
    // "none", which is not a failed read.
    void findPersonOnEmptyTable()
    {
        PersonDb db;
        db.openPersons();
        QCOMPARE(rowOf(arq::findPerson(db.persons(), "", "", "", "", "", "", "", "")), qint64(-1));
    }

    // A read of the persons that fails (another program holds the file as
    // the rows are read again) is handed back with its cause, never taken
    // for "no such person".
    void findPersonRefusedWhenNotRead()
    {
        PersonDb db;
        addPeople(db);
        db.openPersons();
        // The insert makes the rows read at opening out of date, so the next match has to read the
        // table again. Without it the match could be answered from rows already held and would not
        // meet the lock.
        db.add({"Late", "Comer", "", "", "", "", "1 Road", ""});   // read again at the next match
        arq::db::Connection other;
        QVERIFY(other.open(db.path, false));
        QVERIFY(other.execute(QStringLiteral("BEGIN EXCLUSIVE")));
        {
            arq::db::NoLockWait noWait(db.conn());
            // The person asked for is in the table, so an answer of "no such person" would be
            // plainly false.
            const arq::db::ReadResult<qint64> found =
                arq::findPerson(db.persons(), "Late", "Comer", "", "1 Road", "", "", "", "");
            QVERIFY(found.failed());
            QCOMPARE(found.error().number, arq::db::ErrInUse);
        }
        // The lock is held from BEGIN EXCLUSIVE up to here, so it covers the whole match above.
        QVERIFY(other.execute(QStringLiteral("COMMIT")));
    }

    void findPersonSeesRowsAddedSinceOpening()
    {
        // The recordset is opened on an empty table. Row 1 can only come from a new read, as the
        // rows held from opening contain nobody.
        PersonDb db;
        db.openPersons();
        const qint64 key = db.add({"Late", "Comer", "", "", "", "", "1 Road", ""});
        QCOMPARE(rowOf(arq::findPerson(db.persons(), "Late", "Comer", "", "1 Road", "", "", "", "")), qint64(1));
        QCOMPARE(db.persons().value("seqKey").toLongLong(), key);
    }

    // The matching tables are kept while the person rows stay as they are,
    // also across writes to other tables; a person added, edited or removed
    // by any path is seen by the next match.
    void findPersonSeesEveryPersonChange_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("inserted through the connection") << "insert";
        QTest::newRow("inserted through a Qt SQL query") << "query";
        QTest::newRow("renamed through another recordset") << "recordset";
        QTest::newRow("renamed by a trigger on another table") << "trigger";
        QTest::newRow("inserted by another connection") << "other connection";
        QTest::newRow("every person deleted at once") << "delete all";
    }

    void findPersonSeesEveryPersonChange()
    {
        QFETCH(QString, path);
        PersonDb db;
        const People p = addPeople(db);
        QVERIFY(db.conn().execute("CREATE TABLE Item (seqKey INTEGER PRIMARY KEY, name TEXT)"));
        // The trigger changes a person through a write whose statement names only Item. The key is
        // put into the text because SQLite allows no bound parameters inside a trigger.
        QVERIFY(db.conn().execute("CREATE TRIGGER renameJones AFTER INSERT ON Item WHEN NEW.name = 'rename' "
                                  "BEGIN UPDATE Person SET lastName = 'Late' WHERE seqKey = "
                                  + QString::number(p.jones) + "; END"));
        db.openPersons();
        // Both matches run before any change, one with a hit and one without, so that tables for
        // matching exist that a later change can make stale.
        QCOMPARE(rowOf(arq::findPerson(db.persons(), "Jones", "Mary", "", "", "", "", "", "")), db.rowOfKey(p.jones));
        QCOMPARE(rowOf(arq::findPerson(db.persons(), "Late", "Comer", "", "1 Road", "", "", "", "")), qint64(-1));
        // A write to another table leaves the persons' snapshot and tables as they are.
        const quint64 version = db.persons().rowsVersion();
        QVERIFY(db.conn().execute("INSERT INTO Item (name) VALUES ('other')"));
        QCOMPARE(rowOf(arq::findPerson(db.persons(), "Jones", "Mary", "", "", "", "", "", "")), db.rowOfKey(p.jones));
        // An unchanged version shows that the write to Item did not cause the persons to be read
        // again. The row number alone could not tell.
        QCOMPARE(db.persons().rowsVersion(), version);

        qint64 late = 0;   // the key the new or renamed person has
        if (path == "insert") {
            late = db.add({"Late", "Comer", "", "", "", "", "1 Road", ""});
        } else if (path == "query") {
            // The query works on the Qt database underneath, so the insert does not pass through
            // the connection's own execute.
            QSqlQuery q(db.conn().database());
            QVERIFY(q.exec("INSERT INTO Person (lastName, firstName, Street1) VALUES ('Late', 'Comer', '1 Road')"));
            late = q.lastInsertId().toLongLong();
        } else if (path == "recordset" || path == "trigger") {
            late = p.jones;
            // First name and street are set beforehand, so that the last name is the only thing
            // still missing for the final match.
            QVERIFY(db.conn().execute("UPDATE Person SET firstName = 'Comer', Street1 = '1 Road' WHERE seqKey = ?",
                                      {late}));
            // This match takes in the preparing update. The rename that follows is then the only
            // change not yet seen, and the final match depends on noticing it.
            QCOMPARE(rowOf(arq::findPerson(db.persons(), "Jones", "Comer", "", "1 Road", "", "", "", "")), db.rowOfKey(late));
            if (path == "recordset") {
                // A second recordset, on this one row, makes the change; the persons' recordset
                // itself is not told of it.
                arq::db::Recordset editor;
                QVERIFY(!editor.open(db.conn(), "SELECT * FROM Person WHERE seqKey = ?", {late}).failed());
                editor.setValue("lastName", "Late");
                QVERIFY(editor.update());
            } else {
                QVERIFY(db.conn().execute("INSERT INTO Item (name) VALUES ('rename')"));
            }
        } else if (path == "other connection") {
            arq::db::Connection other;
            QVERIFY(other.open(db.path));
            QVERIFY(other.execute("INSERT INTO Person (lastName, firstName, Street1) VALUES ('Late', 'Comer', '1 Road')"));
            // The key is taken from the connection that made the insert, since SQLite keeps the
            // last inserted id per connection.
            late = other.lastInsertId();
        } else if (path == "delete all") {
            // SQLite can clear a table without visiting its rows when DELETE has no WHERE, and
            // then its update hook is not called per row. The change must be noticed all the same.
            QVERIFY(db.conn().execute("DELETE FROM Person"));
            QCOMPARE(rowOf(arq::findPerson(db.persons(), "Jones", "Mary", "", "", "", "", "", "")), qint64(-1));
            QCOMPARE(rowOf(arq::findPerson(db.persons(), "Late", "Comer", "", "1 Road", "", "", "", "")), qint64(-1));
            return;
        }
        // Stops the test when no branch has supplied a key, for instance after a path name that
        // none of them handles.
        QVERIFY(late > 0);
        const qint64 row = rowOf(arq::findPerson(db.persons(), "Late", "Comer", "", "1 Road", "", "", "", ""));
        // The row number is asked for after the change, as a new or renamed person can move to
        // another place in the list order.
        QCOMPARE(row, db.rowOfKey(late));
        QCOMPARE(db.persons().value("seqKey").toLongLong(), late);
    }

    void matchingWritesNothing()
    {
        PersonDb db;
        addPeople(db);
        db.openPersons();
        const QString before = db.dump();
        // The dump must show Null apart from an empty string. Otherwise a match that stored empty
        // strings in Null columns would go unnoticed.
        QVERIFY(before.contains("<null>"));
        rowOf(arq::findPerson(db.persons(), "", "", "", "", "", "", "", ""));          // scans every row
        rowOf(arq::findPerson(db.persons(), "Jones", "Mary", "", "", "", "", "", ""));
        QCOMPARE(db.dump(), before);
    }
};

QTEST_MAIN(TestPersonMatch)
#include "tst_person_match.moc"
