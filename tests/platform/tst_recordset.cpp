// The recordset over real SQLite files: navigation, Find, Sort, Filter,
// writes through tables, joins and views, refused writes, value forms.
#include "tst_recordset_fixture.h"
#include "platform/widgets/recordset_model.h"
#include "support/outside_sqlite.h"
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace arq::db;
using arqtest::RecordsetDb;

// Checks a recordset from both sides: what it reports about position, fields, edit state and last
// error, and what really ended up in the SQLite file. A test typically builds its own database
// through RecordsetDb, opens a recordset on it, acts, and then reads the file back with a scalar
// query, so no rows carry over from one test to the next. Setting a value only starts a pending
// edit; update() or a move writes it, so refusals are looked for there and not at setValue. The
// later tests cover when a requery has to read again and what a read reports while another program
// holds the file. The metatype declaration lets a FieldType travel through a QTest data table.
Q_DECLARE_METATYPE(arq::db::FieldType)

class TstRecordset : public QObject {
    Q_OBJECT
private slots:
    // Grids show the user's short date; these tests read it in the US form.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // QTest links a test to its data by name alone: the slot with the suffix _data runs first and
    // the test then runs once per row it added. Rename both together, and keep the column names
    // equal to the QFETCH names.
    void navigation_data();
    void navigation();
    void findFromCurrentRow();
    void sortIsStableWithoutCaseNullFirst();
    void sortOfManyRowsKeepsEqualRowsInOrder();
    void cancelledValueIsNeverWritten();
    void moneyTypedWithSeparatorsOrOutOfRange_data();
    void moneyTypedWithSeparatorsOrOutOfRange();
    void filterAndRequeryKeepOrder();
    void addNewGivesNewKey();
    void refusedUpdateStaysPending_data();
    void refusedUpdateStaysPending();
    void joinEditsLandInTheirBaseTables();
    void viewWritesGoToBaseTable();
    void computedColumnsTypedFromWhatTheyCompute_data();
    void computedColumnsTypedFromWhatTheyCompute();
    void duplicateFieldNames();
    void nullDistinctFromEmpty();
    void storedForms_data();
    void storedForms();
    void deleteKeepsAdoPosition();
    void deleteWithoutDeclaredKey();
    void openRefusesMissingAndForeignFiles();
    void nestedTransactions();
    void requeryReadsEveryChange_data();
    void requeryReadsEveryChange();
    void requeryOfUnchangedRowsStartsOver();
    void requeryKeepsRowsWhenOtherTablesChange();
    void takenRowsKeepTheHolder();
    void readsRefusedWhereTheyStart();
};

// No rows, one row and several rows take the same walk. With a single row the first and the last
// row coincide, which is where an off-by-one step would show.
void TstRecordset::navigation_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty") << QStringList();
    QTest::newRow("one row") << QStringList{QStringLiteral("Adams")};
    QTest::newRow("three rows") << QStringList{QStringLiteral("Adams"), QStringLiteral("Baker"), QStringLiteral("Cole")};
}

// Every expectation is worked out from n, so one walk serves each size: open, first, last, past
// the end, back before the start, then n rows on. For n = 3 the position goes 1, 3, past the end,
// 1, before the start, 3.
void TstRecordset::navigation()
{
    QFETCH(QStringList, names);
    RecordsetDb db(names);
    Recordset rs;
    QVERIFY(rs.openTable(db.conn, QStringLiteral("Person")));
    const qint64 n = names.size();
    QCOMPARE(rs.recordCount(), n);
    // An empty set is at BOF and EOF at once. With rows, opening stands on the first row, so
    // neither holds.
    QCOMPARE(rs.bof(), n == 0);
    QCOMPARE(rs.eof(), n == 0);
    rs.moveFirst();   // harmless on an empty set
    QCOMPARE(rs.bof(), n == 0);
    // Positions count from 1. The value -1 stands for a set without any rows, so it can't be
    // confused with a place before or after existing rows.
    QCOMPARE(rs.absolutePosition(), n == 0 ? -1 : 1);
    rs.moveLast();
    if (n > 0)
        QCOMPARE(rs.text(QStringLiteral("LastName")), names.last());
    rs.moveNext();
    QVERIFY(rs.eof());
    // Past the end of rows that exist the position is -2, while the empty set keeps its -1.
    QCOMPARE(rs.absolutePosition(), n == 0 ? -1 : -2);
    // Reading with no current row yields Null instead of a value left from the last row, and the
    // reason is found in lastError.
    QVERIFY(isNullValue(rs.value(QStringLiteral("LastName"))));
    QCOMPARE(rs.lastError().number, qint64(ErrBofEof));
    rs.moveFirst();
    rs.movePrevious();
    QVERIFY(rs.bof());
    // BOF counts as position 0, so move(3) lands on row 3. For the empty set this is move(0),
    // which must leave EOF set.
    rs.move(n);   // from BOF, n rows on is the last row
    QCOMPARE(rs.eof(), n == 0);
    // The rest needs a row to stand on, and names.last() may not be called on an empty list.
    if (n > 0) {
        QCOMPARE(rs.absolutePosition(), n);
        const auto mark = rs.bookmark();
        // Moving away first makes the bookmark do the work; otherwise the row would be right even
        // if setBookmark did nothing. With one row the two places are the same.
        rs.moveFirst();
        rs.setBookmark(mark);
        // The field is asked for as "lastname" although the column is LastName: field names are
        // looked up without regard to case.
        QCOMPARE(rs.text(QStringLiteral("lastname")), names.last());
    }
}

// A find runs forward from the current row and counts that row as a candidate, unless the fourth
// argument is true, which makes it start one row later. The rows are ash 1, Birch 2, cedar 3,
// birch 4, so the two birches tell a repeated hit on row 2 from a real step on to row 4.
void TstRecordset::findFromCurrentRow()
{
    RecordsetDb db({QStringLiteral("ash"), QStringLiteral("Birch"), QStringLiteral("cedar"), QStringLiteral("birch")});
    Recordset rs;
    QVERIFY(!rs.open(db.conn, QStringLiteral("SELECT * FROM Person ORDER BY seqKey")).failed());
    QVERIFY(rs.find(QStringLiteral("LastName"), QStringLiteral("="), QStringLiteral("BIRCH")));
    QCOMPARE(rs.absolutePosition(), 2);
    QVERIFY(rs.find(QStringLiteral("LastName"), QStringLiteral("="), QStringLiteral("birch")));   // the current row matches
    QCOMPARE(rs.absolutePosition(), 2);
    // Skipping row 2 starts the search at cedar, so the next match is row 4. Without the flag a
    // "find next" would stay on row 2 for good.
    QVERIFY(rs.find(QStringLiteral("LastName"), QStringLiteral("="), QStringLiteral("birch"), true));
    QCOMPARE(rs.absolutePosition(), 4);
    // The search starts beyond row 4, the last one. Cedar on row 3 lies behind it and is not
    // reached, because a find does not wrap round; a find without a match ends at EOF.
    QVERIFY(!rs.find(QStringLiteral("LastName"), QStringLiteral("LIKE"), QStringLiteral("c*"), true));
    QVERIFY(rs.eof());
    // The failed find left the recordset at EOF, so it has to return to the first row before a
    // forward search can reach cedar again.
    rs.moveFirst();
    QVERIFY(rs.find(QStringLiteral("LastName"), QStringLiteral("LIKE"), QStringLiteral("C%")));
    QCOMPARE(rs.text(QStringLiteral("LastName")), QStringLiteral("cedar"));
    // The current row is cedar with key 3. It is tested first, 3 > 3 fails, and the search goes on
    // to key 4.
    QVERIFY(rs.find(QStringLiteral("seqKey"), QStringLiteral(">"), 3));
    QCOMPARE(rs.absolutePosition(), 4);
}

// The rowids 1 to 5 hold b, A, a, Null and B. Ignoring case there are two pairs of equal notes, 2
// with 3 and 1 with 5, and the order inside each pair shows whether the sort is stable.
void TstRecordset::sortIsStableWithoutCaseNullFirst()
{
    RecordsetDb db;
    const QVariantList notes{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"), QVariant(), QStringLiteral("B")};
    for (const auto& n : notes)
        QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Notes (note) VALUES (?)"), {n}));
    Recordset rs;
    QVERIFY(!rs.open(db.conn, QStringLiteral("SELECT rowid AS id, note FROM Notes")).failed());
    // Walks the rows in the current sort order and joins their ids. It leaves the recordset at
    // EOF, which does no harm here because each call begins with moveFirst.
    auto order = [&] {
        QStringList ids;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            ids << rs.text(QStringLiteral("id"));
        return ids.join(u',');
    };
    // Null comes first (4), then A and a in the order they were read (2,3), then b and B (1,5).
    rs.setSort(QStringLiteral("note"));
    QCOMPARE(order(), QStringLiteral("4,2,3,1,5"));
    // Descending turns the groups round but not the rows within them: 1 stays before 5 and 2
    // before 3. Reversing the ascending result would give 5,1,3,2,4 instead. The field name may
    // stand in brackets.
    rs.setSort(QStringLiteral("[note] DESC"));
    QCOMPARE(order(), QStringLiteral("1,5,2,3,4"));
    // With a second key the equal notes are no longer ties, so the higher id leads in each pair.
    rs.setSort(QStringLiteral("note DESC, id DESC"));
    QCOMPARE(order(), QStringLiteral("5,1,3,2,4"));
    // An unknown field is refused as a whole: the error is set and the sort in force before stays,
    // so a mistyped name does not lose the user's order.
    rs.setSort(QStringLiteral("nosuchfield"));
    QCOMPARE(rs.lastError().number, qint64(ErrItemNotFound));
    QCOMPARE(rs.sort(), QStringLiteral("note DESC, id DESC"));
}

void TstRecordset::sortOfManyRowsKeepsEqualRowsInOrder()
{
    // Enough rows that a sort which is not stable would move equal rows.
    RecordsetDb db;
    // One transaction round all 48 inserts spares a commit to disk for each row.
    QVERIFY(db.conn.beginTransaction());
    // Since 7 and 3 share no factor, the test is true just when i is a multiple of 3. That gives
    // 16 rows of beta at rowids 1, 4, 7 up to 46 and 32 rows of Alpha between them, so equal rows
    // start out scattered.
    for (int i = 0; i < 48; ++i)
        QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Notes (note) VALUES (?)"),
                                {(i * 7) % 3 == 0 ? QStringLiteral("beta") : QStringLiteral("Alpha")}));
    QVERIFY(db.conn.commit());
    Recordset rs;
    QVERIFY(!rs.open(db.conn, QStringLiteral("SELECT rowid AS id, note FROM Notes ORDER BY rowid")).failed());
    for (const QString& spec : {QStringLiteral("note"), QStringLiteral("note DESC")}) {
        rs.setSort(spec);
        QString lastNote;
        qint64 lastId = 0;
        int groups = 0;
        // A change of note opens a new group; inside a group each id must be higher than the one
        // before it. This holds for the descending sort too, since only the notes are turned round
        // there.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString note = rs.text(QStringLiteral("note"));
            const qint64 id = rs.value(QStringLiteral("id")).toLongLong();
            if (note != lastNote) {
                ++groups;
                lastNote = note;
            } else {
                QVERIFY2(id > lastId, qPrintable(spec + QStringLiteral(": row %1 after row %2").arg(id).arg(lastId)));
            }
            lastId = id;
        }
        // Two groups prove that equal notes were brought together. Unsorted rows would give 32
        // short groups, and the check on the ids would then say little about stability.
        QCOMPARE(groups, 2);
    }
}

// Guards against a cancelled value that lingers in the edit buffer and is written along with the
// next edit of another field. The second edit touches FirstName alone, so LastName in the file
// must still be Adams.
void TstRecordset::cancelledValueIsNeverWritten()
{
    RecordsetDb db({QStringLiteral("Adams")});
    Recordset rs;
    QVERIFY(rs.openTable(db.conn, QStringLiteral("Person")));
    rs.setValue(QStringLiteral("LastName"), QStringLiteral("Cancelled"));
    rs.cancelUpdate();
    QCOMPARE(rs.text(QStringLiteral("LastName")), QStringLiteral("Adams"));
    rs.setValue(QStringLiteral("FirstName"), QStringLiteral("John"));
    QVERIFY(rs.update());
    // In SQL, joining text with Null gives Null, so this comparison also fails if FirstName was
    // not written.
    QCOMPARE(db.conn.scalar(QStringLiteral("SELECT LastName || '/' || FirstName FROM Person")).value().toString(),
             QStringLiteral("Adams/John"));
    // Reading the rows again shows that the name on screen agrees with the file and is not just
    // the value restored by the cancel.
    QVERIFY(!rs.requery().failed());
    QCOMPARE(rs.text(QStringLiteral("LastName")), QStringLiteral("Adams"));
}

// The column "stored" counts only for accepted input; refused rows carry 0.0 there and the test
// expects the earlier balance instead. The limit is probed from both sides: 922337203685477 is
// taken, one more is refused. Both are far below 2^53, so a double holds them exactly.
void TstRecordset::moneyTypedWithSeparatorsOrOutOfRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("stored");
    QTest::newRow("thousands separator") << "1,250.50" << true << 1250.5;
    QTest::newRow("dollar sign") << "$2,000" << true << 2000.0;
    // The fifth decimal decides: 0.123456 lies nearer to 0.1235 than to 0.1234.
    QTest::newRow("rounded to 4 places") << "0.123456" << true << 0.1235;
    QTest::newRow("largest amount") << "922337203685477" << true << 922337203685477.0;
    QTest::newRow("largest negative amount") << "-922337203685477" << true << -922337203685477.0;
    QTest::newRow("1e308") << "1e308" << false << 0.0;
    QTest::newRow("just beyond") << "922337203685478" << false << 0.0;
    QTest::newRow("far below") << "-1e20" << false << 0.0;
    QTest::newRow("not a number") << "lots" << false << 0.0;
}

void TstRecordset::moneyTypedWithSeparatorsOrOutOfRange()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, stored);
    RecordsetDb db({QStringLiteral("Adams")});
    // A balance of 10 occurs in no data row, so after a refusal it proves that the old amount
    // survived, and was not replaced by zero or Null.
    QVERIFY(db.conn.execute(QStringLiteral("UPDATE Person SET Balance = 10")));
    Recordset rs;
    QVERIFY(rs.openTable(db.conn, QStringLiteral("Person")));
    rs.setValue(QStringLiteral("Balance"), typed);
    // The text is handed over as typed, and whether it can be an amount is seen when update()
    // returns.
    QCOMPARE(rs.update(), accepted);
    if (!accepted) {
        QCOMPARE(rs.lastError().number, qint64(ErrTypeMismatch));
        // A refused edit stays pending, so it is dropped before the file is looked at.
        rs.cancelUpdate();
    }
    const double value = db.conn.scalar(QStringLiteral("SELECT Balance FROM Person")).value().toDouble();
    QCOMPARE(value, accepted ? stored : 10.0);
}

// Sort and filter belong to the recordset and must outlive a requery. The filter compares without
// case, so BAKER keeps keys 1 and 3; the row inserted behind the recordset's back gets key 4 and
// has to pass the same filter and fall into the same order.
void TstRecordset::filterAndRequeryKeepOrder()
{
    RecordsetDb db({QStringLiteral("Baker"), QStringLiteral("Adams"), QStringLiteral("baker")});
    Recordset rs;
    QVERIFY(rs.openTable(db.conn, QStringLiteral("Person")));
    rs.setSort(QStringLiteral("LastName DESC, seqKey"));
    rs.setFilter(QStringLiteral("LastName"), QStringLiteral("BAKER"));
    QCOMPARE(rs.recordCount(), 2);
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Person (LastName) VALUES ('Baker')")));
    QVERIFY(!rs.requery().failed());
    QCOMPARE(rs.sort(), QStringLiteral("LastName DESC, seqKey"));
    QCOMPARE(rs.recordCount(), 3);
    // There is no moveFirst before the loop on purpose: requery itself has to stand on the first
    // row, or key 1 would be missing from the list.
    QStringList keys;
    for (; !rs.eof(); rs.moveNext())
        keys << rs.text(QStringLiteral("seqKey"));
    QCOMPARE(keys, (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
    // The loop ended at EOF. Clearing the filter brings Adams back into the count and puts the
    // recordset on a row again, so text can be read without a move.
    rs.clearFilter();
    QCOMPARE(rs.recordCount(), 4);
    QCOMPARE(rs.text(QStringLiteral("LastName")), QStringLiteral("Baker"));
}

void TstRecordset::addNewGivesNewKey()
{
    // Adams takes key 1. After the delete a table that reused keys would hand out 1 again, so the
    // expected 2 tells the difference.
    RecordsetDb db({QStringLiteral("Adams")});
    QVERIFY(db.conn.execute(QStringLiteral("DELETE FROM Person")));   // keys are never reused
    Recordset rs;
    QVERIFY(rs.openTable(db.conn, QStringLiteral("Person")));
    QVERIFY(rs.eof());
    // An add needs no current row; the recordset is empty and at EOF here.
    rs.addNew();
    rs.setValue(QStringLiteral("LastName"), QStringLiteral("Cole"));
    QVERIFY2(rs.update(), qPrintable(rs.lastError().description));
    QCOMPARE(rs.lastInsertKey(), 2);
    // The new row becomes the current one and holds the key that SQLite gave it, so a caller can
    // go on editing it without a requery.
    QCOMPARE(rs.value(QStringLiteral("seqKey")).toLongLong(), 2);
    QCOMPARE(rs.value(QStringLiteral("Active")).toInt(), 0);   // the column default, read back
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT LastName FROM Person WHERE seqKey = 2")).value().toString(), QStringLiteral("Cole"));
    // An add that is cancelled writes nothing and leaves the position alone.
    rs.addNew();
    // The add is filled in before it is cancelled, so there is a value that could leak. Afterwards
    // the recordset is back on Cole and the table still has one row.
    rs.setValue(QStringLiteral("LastName"), QStringLiteral("Dunn"));
    rs.cancelUpdate();
    QCOMPARE(rs.text(QStringLiteral("LastName")), QStringLiteral("Cole"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Person")).value().toInt(), 1);
}

// Three bad values are each tried with and without the registry, six rows in all. The same error
// numbers are expected both ways, so callers can react to a number without knowing which side
// refused the value.
void TstRecordset::refusedUpdateStaysPending_data()
{
    QTest::addColumn<bool>("useRegistry");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("number");
    for (bool reg : {true, false}) {
        const char* via = reg ? "registry" : "sqlite";
        QTest::addRow("too long, %s", via) << reg << QVariant(QStringLiteral("Abcdefghijk")) << qint64(ErrTooLong);
        QTest::addRow("Null, %s", via) << reg << QVariant() << qint64(ErrRequired);
        // An empty string and an invalid QVariant are different inputs: the invalid one is Null
        // and breaks the rule that a value is required, the empty one is a value that fails
        // validation.
        QTest::addRow("zero length, %s", via) << reg << QVariant(QLatin1String("")) << qint64(ErrValidation);
    }
}

// A refusal must cost the user nothing: the edit stays in progress with the value as it was given,
// the message names the field, and the recordset does not leave the row. Cancelling is then what
// brings back the value read from the file.
void TstRecordset::refusedUpdateStaysPending()
{
    QFETCH(bool, useRegistry);
    QFETCH(QVariant, value);
    QFETCH(qint64, number);
    RecordsetDb db({QStringLiteral("Adams")}, useRegistry);
    Recordset rs;
    QVERIFY(rs.openTable(db.conn, QStringLiteral("Person")));
    rs.setValue(QStringLiteral("LastName"), value);
    QVERIFY(!rs.update());
    QCOMPARE(rs.lastError().number, number);
    QVERIFY2(rs.lastError().description.contains(QStringLiteral("LastName")), qPrintable(rs.lastError().description));
    QCOMPARE(rs.editMode(), EditMode::InProgress);
    // The refused value itself is returned, not the stored one, so a form can show what has to be
    // corrected.
    QCOMPARE(rs.value(QStringLiteral("LastName")), value);
    rs.moveNext();   // a move writes the edit first; refused, it stays put
    QCOMPARE(rs.absolutePosition(), 1);
    rs.cancelUpdate();
    QCOMPARE(rs.editMode(), EditMode::None);
    QCOMPARE(rs.text(QStringLiteral("LastName")), QStringLiteral("Adams"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT LastName FROM Person")).value().toString(), QStringLiteral("Adams"));
}

// Each field of a join remembers the table and column it came from, and update() sends every
// changed field to the matching row there. One update can therefore write several tables.
void TstRecordset::joinEditsLandInTheirBaseTables()
{
    RecordsetDb db({QStringLiteral("Adams"), QStringLiteral("Baker")});
    // The receipt belongs to person 2, not 1, so a write that picked the first person would change
    // Adams and be noticed.
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, purchPrice) VALUES (7, 2, 10)")));
    Recordset rs;
    // Neither key is selected: the rows are found by hidden rowids.
    QVERIFY(!rs.open(db.conn, QStringLiteral("SELECT r.purchPrice AS Price, p.LastName FROM Receipt AS r "
                                            "INNER JOIN Person p ON p.seqKey = r.PersonSeqKey")).failed());
    // The rowids fetched to find the base rows must not show up as fields, neither in the count
    // nor in the numbering.
    QCOMPARE(rs.fieldCount(), 2);
    // The alias Price changes only the name of the field. Its base table, column and money type
    // are still those of purchPrice.
    QCOMPARE(rs.fieldInfo(0).baseTable, QStringLiteral("Receipt"));
    QCOMPARE(rs.fieldInfo(0).baseColumn, QStringLiteral("purchPrice"));
    QCOMPARE(rs.fieldInfo(0).type, FieldType::Currency);
    rs.setValue(QStringLiteral("LastName"), QStringLiteral("Brown"));
    rs.setValue(QStringLiteral("Price"), 12.5);
    QVERIFY2(rs.update(), qPrintable(rs.lastError().description));
    // Brown has replaced Baker while Adams is untouched: only the person joined to the receipt was
    // written.
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(LastName) FROM Person")).value().toString(), QStringLiteral("Adams,Brown"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT purchPrice FROM Receipt")).value().toDouble(), 12.5);

    // The same table twice: each column writes the row of its own alias.
    Recordset self;
    // The condition leaves one row, with a on person 1 and b on person 2. Writing Other must reach
    // person 2; a mix-up of the two aliases would give Carter,Brown in place of Adams,Carter.
    QVERIFY(!self.open(db.conn, QStringLiteral("SELECT a.LastName, b.LastName AS Other FROM Person a, Person b "
                                              "WHERE b.seqKey = a.seqKey + 1")).failed());
    self.setValue(QStringLiteral("Other"), QStringLiteral("Carter"));
    QVERIFY(self.update());
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(LastName) FROM Person")).value().toString(), QStringLiteral("Adams,Carter"));
    // A computed column has no base table.
    Recordset calc;
    QVERIFY(!calc.open(db.conn, QStringLiteral("SELECT LastName || '!' AS Shout FROM Person")).failed());
    QVERIFY(!calc.isFieldUpdatable(0));
    // Setting a value on a computed column is not where it fails; the update refuses it. Code that
    // wants to know beforehand asks isFieldUpdatable.
    calc.setValue(0, QStringLiteral("x"));
    QVERIFY(!calc.update());
    QCOMPARE(calc.lastError().number, qint64(ErrNoBaseTable));
}

// Fields read through a view are traced to the table beneath it. Both receipts belong to the same
// person, so the untouched price of item 7 shows that the write found its row by the receipt and
// not by the person.
void TstRecordset::viewWritesGoToBaseTable()
{
    RecordsetDb db({QStringLiteral("Adams")});
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, purchPrice) VALUES (7, 1, 10)")));
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, purchPrice) VALUES (8, 1, 20)")));
    Recordset rs;
    QVERIFY(!rs.open(db.conn, QStringLiteral("SELECT * FROM qryReceipts WHERE ItemSeqKey = ?"), {8}).failed());
    QCOMPARE(rs.recordCount(), 1);
    QVERIFY(rs.isFieldUpdatable(rs.fieldIndex(QStringLiteral("purchPrice"))));
    QVERIFY(!rs.isFieldUpdatable(rs.fieldIndex(QStringLiteral("LastName"))));   // Person's key is not in the view
    rs.setValue(QStringLiteral("purchPrice"), 25);
    QVERIFY2(rs.update(), qPrintable(rs.lastError().description));
    QCOMPARE(db.scalar(QStringLiteral("SELECT purchPrice FROM Receipt WHERE ItemSeqKey = 8")).value().toDouble(), 25.0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT purchPrice FROM Receipt WHERE ItemSeqKey = 7")).value().toDouble(), 10.0);
}

// Two fields may share one name. A lookup by name gives the first of them, so the second is
// reached by its index, both for reading and for writing.
void TstRecordset::duplicateFieldNames()
{
    RecordsetDb db({QStringLiteral("Adams"), QStringLiteral("Baker")});
    Recordset rs;
    QVERIFY(!rs.open(db.conn, QStringLiteral("SELECT p.LastName, q.LastName FROM Person p JOIN Person q "
                                            "ON q.seqKey = p.seqKey + 1")).failed());
    QCOMPARE(rs.fieldCount(), 2);
    QCOMPARE(rs.fieldInfo(1).name, QStringLiteral("LastName"));
    QCOMPARE(rs.fieldIndex(QStringLiteral("LASTNAME")), 0);
    QCOMPARE(rs.value(0).toString(), QStringLiteral("Adams"));
    QCOMPARE(rs.value(1).toString(), QStringLiteral("Baker"));
    // Index 1 is the name of q, which is person 2. Going by name would have changed person 1.
    rs.setValue(1, QStringLiteral("Bell"));
    QVERIFY(rs.update());
    QCOMPARE(db.scalar(QStringLiteral("SELECT LastName FROM Person WHERE seqKey = 2")).value().toString(), QStringLiteral("Bell"));
    QVERIFY(isNullValue(rs.value(QStringLiteral("NoSuchField"))));
    QCOMPARE(rs.lastError().number, qint64(ErrItemNotFound));
}

// Starts with Null in row 1 and an empty string in row 2, then writes each form over the other, so
// both directions are tried.
void TstRecordset::nullDistinctFromEmpty()
{
    RecordsetDb db({QStringLiteral("Adams"), QStringLiteral("Baker")});
    QVERIFY(db.conn.execute(QStringLiteral("UPDATE Person SET FirstName = '' WHERE seqKey = 2")));
    Recordset rs;
    QVERIFY(!rs.open(db.conn, QStringLiteral("SELECT * FROM Person ORDER BY seqKey")).failed());
    QVERIFY(rs.isNull(QStringLiteral("FirstName")));
    // Qt treats a null QString and an empty one as equal, so text() cannot tell the two apart.
    // Code that cares about the difference has to ask isNull or look at the value.
    QCOMPARE(rs.text(QStringLiteral("FirstName")), QString());
    rs.moveNext();
    QVERIFY(!rs.isNull(QStringLiteral("FirstName")));
    QCOMPARE(rs.value(QStringLiteral("FirstName")), QVariant(QLatin1String("")));
    // Writing both forms keeps them apart in the file.
    rs.setValue(QStringLiteral("FirstName"), QVariant());
    QVERIFY(rs.update());
    rs.moveFirst();
    rs.setValue(QStringLiteral("FirstName"), QLatin1String(""));
    QVERIFY(rs.update());
    // group_concat leaves Null out, hence the ifnull that makes it visible. The result "|NULL"
    // reads as empty text for row 1, the separator, then Null for row 2.
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(ifnull(FirstName, 'NULL'), '|') FROM Person")).value().toString(),
             QStringLiteral("|NULL"));
}

// Follows one value through four stages: as given to setValue, as kept in the file, as read back,
// and as shown in a grid. An invalid "stored" marks input that has to be refused.
void TstRecordset::storedForms_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("readBack");
    QTest::addColumn<QString>("shown");
    QTest::newRow("currency rounds to 4 places") << "Balance" << QVariant(1234.56789) << QVariant(1234.5679)
                                                 << QVariant(1234.5679) << "$1,234.57";
    // The amount is given as text and stored as a number; the grid shows a negative amount in
    // parentheses with two decimals.
    QTest::newRow("currency negative") << "Balance" << QVariant(QStringLiteral("-2.5")) << QVariant(-2.5)
                                       << QVariant(-2.5) << "($2.50)";
    // Every date is stored in one form, a date without a time at midnight.
    QTest::newRow("date") << "Born" << QVariant(QDate(2024, 2, 29)) << QVariant(QStringLiteral("2024-02-29 00:00:00"))
                          << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0))) << "2/29/2024";
    // The time is kept in the file and read back, though the grid shows only the date.
    QTest::newRow("date and time") << "Born" << QVariant(QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5)))
                                   << QVariant(QStringLiteral("2024-01-02 13:04:05"))
                                   << QVariant(QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5))) << "1/2/2024";
    // The month comes first, so 3/4 is March 4 and not April 3. The ISO form in the next row must
    // end in the same stored text.
    QTest::newRow("date typed m/d/yyyy") << "Born" << QVariant(QStringLiteral("3/4/2021"))
                                         << QVariant(QStringLiteral("2021-03-04 00:00:00"))
                                         << QVariant(QDateTime(QDate(2021, 3, 4), QTime(0, 0))) << "3/4/2021";
    QTest::newRow("date typed iso") << "Born" << QVariant(QStringLiteral("2021-03-04"))
                                    << QVariant(QStringLiteral("2021-03-04 00:00:00"))
                                    << QVariant(QDateTime(QDate(2021, 3, 4), QTime(0, 0))) << "3/4/2021";
    // All four digits of the year are shown, so 1925 cannot be taken for 2025.
    QTest::newRow("old date shown with its century") << "Born" << QVariant(QDate(1925, 6, 1))
                                                     << QVariant(QStringLiteral("1925-06-01 00:00:00"))
                                                     << QVariant(QDateTime(QDate(1925, 6, 1), QTime(0, 0))) << "6/1/1925";
    // Yes is stored as -1, not 1. SQL that tests such a column for 1 would miss these rows.
    QTest::newRow("yes") << "Active" << QVariant(true) << QVariant(-1) << QVariant(-1) << "Yes";
    QTest::newRow("no") << "Active" << QVariant(QStringLiteral("No")) << QVariant(0) << QVariant(0) << "No";
    // There is no month 13 and no day 45, so no order of day and month makes this a date.
    QTest::newRow("date refused") << "Born" << QVariant(QStringLiteral("13/45/2020")) << QVariant() << QVariant() << "";
}

void TstRecordset::storedForms()
{
    QFETCH(QString, column);
    QFETCH(QVariant, written);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, readBack);
    QFETCH(QString, shown);
    RecordsetDb db({QStringLiteral("Adams")});
    Recordset rs;
    QVERIFY(rs.openTable(db.conn, QStringLiteral("Person")));
    rs.setValue(column, written);
    if (!stored.isValid()) {
        QVERIFY(!rs.update());
        QCOMPARE(rs.lastError().number, qint64(ErrTypeMismatch));
        return;
    }
    QVERIFY2(rs.update(), qPrintable(rs.lastError().description));
    // The column name becomes part of the SQL text, where a parameter cannot stand in for it, so
    // it is quoted as an identifier.
    const QVariant inFile = db.scalar(QStringLiteral("SELECT %1 FROM Person").arg(quoteIdent(column))).value();
    // Compared as text, because the file's value and the expected one may be held in different
    // numeric types.
    QCOMPARE(inFile.toString(), stored.toString());
    // The rows are read anew, so the next checks see the form that came from the file and not the
    // one that was handed to setValue.
    QVERIFY(!rs.requery().failed());
    QCOMPARE(rs.value(column), readBack);
    const int f = rs.fieldIndex(column);
    QCOMPARE(RecordsetModel::displayText(rs.fieldInfo(f).type, rs.value(f)), shown);
}

// A delete leaves the recordset on the gap of the deleted row, as ADO does: not at either end,
// with the count already lower and no values to read. The usual loop of delete and moveNext
// therefore meets every row once.
void TstRecordset::deleteKeepsAdoPosition()
{
    RecordsetDb db({QStringLiteral("Adams"), QStringLiteral("Baker"), QStringLiteral("Cole")});
    Recordset rs;
    QVERIFY(rs.openTable(db.conn, QStringLiteral("Person")));
    rs.moveNext();
    QVERIFY(rs.deleteCurrent());
    QVERIFY(!rs.bof() && !rs.eof());
    QCOMPARE(rs.recordCount(), 2);
    QVERIFY(isNullValue(rs.value(QStringLiteral("LastName"))));   // the deleted row has no values
    // One step from the gap leads to Cole. Had the delete already moved on, this step would pass
    // over Cole and end at EOF.
    rs.moveNext();
    QCOMPARE(rs.text(QStringLiteral("LastName")), QStringLiteral("Cole"));
    QVERIFY(rs.deleteCurrent());
    rs.moveNext();
    QVERIFY(rs.eof());
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(LastName) FROM Person")).value().toString(), QStringLiteral("Adams"));
}

// Two rows hold the same text and the table declares no key, so a delete matched on values would
// remove both. The row is told apart by SQLite's own rowid.
void TstRecordset::deleteWithoutDeclaredKey()
{
    RecordsetDb db;
    for (const char* n : {"one", "two", "two"})
        QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Notes (note) VALUES (?)"), {QString::fromLatin1(n)}));
    Recordset rs;
    QVERIFY(rs.openTable(db.conn, QStringLiteral("Notes")));
    rs.moveLast();
    QVERIFY(rs.deleteCurrent());   // only the row itself, not its twin
    // Goes on to an update after the delete, which shows that the remaining rows still write to
    // their own place.
    rs.moveFirst();
    rs.setValue(QStringLiteral("note"), QStringLiteral("first"));
    QVERIFY(rs.update());
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(note) FROM Notes")).value().toString(), QStringLiteral("first,two"));
}

// By default open() expects the file to exist. The same Connection is tried three times, so it
// also shows that a failed open leaves the object fit for another try.
void TstRecordset::openRefusesMissingAndForeignFiles()
{
    QTemporaryDir dir;
    Connection c;
    QVERIFY(!c.open(dir.filePath(QStringLiteral("missing.db"))));
    QCOMPARE(c.lastError().number, qint64(ErrFileNotFound));
    QVERIFY(c.lastError().description.contains(QStringLiteral("missing.db")));
    // SQLite creates a missing file unless told otherwise. A mistyped path must not leave an empty
    // database behind that a later open would accept.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing.db"))));
    QFile junk(dir.filePath(QStringLiteral("junk.db")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // A file full of one letter has no SQLite header. SQLite looks at the header only when it
    // first reads, so open() has to read something to notice.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    QVERIFY(!c.open(junk.fileName()));
    QVERIFY(c.lastError().isError());
    QVERIFY(!c.isOpen());
    // With false as the second argument a missing file is created instead of refused.
    QVERIFY(c.open(dir.filePath(QStringLiteral("new.db")), false));
    Recordset rs;
    // A query that fails names the missing table in its error and leaves the recordset closed, not
    // open with no rows.
    QVERIFY(rs.open(c, QStringLiteral("SELECT * FROM NoSuchTable")).failed());
    QVERIFY(rs.lastError().description.contains(QStringLiteral("NoSuchTable")));
    QCOMPARE(rs.state(), RecordsetState::Closed);
}

// A Transaction begun while another is open becomes a savepoint inside it. Undoing the inner one
// must take back its own work alone and leave the outer one open for its commit.
void TstRecordset::nestedTransactions()
{
    RecordsetDb db;
    QVERIFY(db.conn.beginTransaction());
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Notes VALUES ('kept')")));
    {
        // The enclosing braces matter: the rollback happens when inner is destroyed at their end,
        // which has to come before the outer commit.
        Transaction inner(db.conn);
        QVERIFY(inner.ok());
        QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Notes VALUES ('dropped')")));
    }   // not committed: rolled back to its savepoint
    QVERIFY(db.conn.commit());
    QVERIFY(!db.conn.inTransaction());
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(note) FROM Notes")).value().toString(), QStringLiteral("kept"));
}

namespace {

// Every value of every row, in the recordset's order.
QStringList rowsOf(Recordset& rs)
{
    // A row becomes one string such as "1|Adams". Null and empty text both turn into an empty
    // cell, so a change from one to the other would not show here.
    QStringList out;
    for (qint64 r = 0; r < rs.recordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < rs.fieldCount(); ++f)
            cells << rs.valueAt(r, f).toString();
        out << cells.join(u'|');
    }
    return out;
}

// Each value names a way in which the result can change between open and requery. It goes through
// the data table as an int and is cast back in the test; a new value needs a data row and a case
// in the switch there.
enum class Change {
    SameConnection, OtherConnection, RolledBack, ViewRedefined, RandomValue, RandomInView, EmptiedAtOnce,
    ByTrigger, ByQtQuery, ThroughView, CountOnly, InSubquery, WithoutRowid, ByRecordset
};

} // namespace

// Pairs every kind of change with a query whose result it alters, since the test insists that the
// rows differ afterwards. Keep that in mind when adding a pair.
void TstRecordset::requeryReadsEveryChange_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("sql");
    const QString persons = QStringLiteral("SELECT seqKey, LastName FROM Person ORDER BY seqKey");
    QTest::newRow("written through the same connection") << int(Change::SameConnection) << persons;
    QTest::newRow("committed by another connection") << int(Change::OtherConnection) << persons;
    QTest::newRow("read inside a transaction rolled back") << int(Change::RolledBack) << persons;
    QTest::newRow("view defined anew") << int(Change::ViewRedefined) << QStringLiteral("SELECT * FROM vNames");
    // Nothing is written for this row or for the random view, yet a new read gives other values.
    // Kept rows would be wrong here although no table changed.
    QTest::newRow("random value") << int(Change::RandomValue) << QStringLiteral("SELECT random() AS r, LastName FROM Person");
    QTest::newRow("random value in a view") << int(Change::RandomInView) << QStringLiteral("SELECT * FROM vRandom");
    // SQLite may clear a table at once without visiting its rows, and its update hook is then not
    // called. A recordset that learned of changes from that hook alone would keep the old rows.
    QTest::newRow("table emptied by a DELETE without WHERE") << int(Change::EmptiedAtOnce) << persons;
    QTest::newRow("changed by a trigger of another table") << int(Change::ByTrigger) << persons;
    QTest::newRow("written through a Qt SQL query") << int(Change::ByQtQuery) << persons;
    QTest::newRow("base table of a view written") << int(Change::ThroughView)
                                                  << QStringLiteral("SELECT * FROM qryReceipts");
    // The query names no column of Person, but still depends on how many rows it has.
    QTest::newRow("count of the rows only") << int(Change::CountOnly) << QStringLiteral("SELECT count(*) FROM Person");
    QTest::newRow("table of a subquery written")
        << int(Change::InSubquery)
        << QStringLiteral("SELECT LastName FROM Person WHERE seqKey IN (SELECT PersonSeqKey FROM Receipt)");
    // SQLite's update hook is not called for tables without a rowid either, so this change must be
    // noticed in some other way.
    QTest::newRow("table without rowid written") << int(Change::WithoutRowid) << QStringLiteral("SELECT tag FROM Tags");
    QTest::newRow("written through another recordset") << int(Change::ByRecordset) << persons;
}

// A requery gives what a new read gives, whatever changed since the rows
// were read and however it changed.
void TstRecordset::requeryReadsEveryChange()
{
    // The views, the table Tags and the trigger are made for every data row, needed or not, so
    // that all changes start from the same database. They are in place before the recordset opens.
    QFETCH(int, change);
    QFETCH(QString, sql);
    RecordsetDb db({QStringLiteral("Adams"), QStringLiteral("Baker")});
    QVERIFY(db.conn.execute(QStringLiteral("CREATE VIEW vNames AS SELECT LastName FROM Person WHERE seqKey = 1")));
    QVERIFY(db.conn.execute(QStringLiteral("CREATE VIEW vRandom AS SELECT random() AS r FROM Person")));
    QVERIFY(db.conn.execute(QStringLiteral("CREATE TABLE Tags (tag TEXT PRIMARY KEY) WITHOUT ROWID")));
    // An insert into Notes renames person 1, so a statement that names only Notes changes what a
    // query on Person returns.
    QVERIFY(db.conn.execute(QStringLiteral("CREATE TRIGGER renameFirst AFTER INSERT ON Notes "
                                           "BEGIN UPDATE Person SET LastName = NEW.note WHERE seqKey = 1; END")));
    // This receipt ties Adams to the view of receipts and to the subquery; without it both would
    // start out with no row for him.
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey) VALUES (7, 1)")));
    // The transaction has to begin before the open, so that the recordset reads Carter while he is
    // not yet committed. The rollback then takes away a row that it already holds.
    if (Change(change) == Change::RolledBack) {
        QVERIFY(db.conn.beginTransaction());
        QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Person (LastName) VALUES ('Carter')")));
    }
    Recordset rs;
    QVERIFY(!rs.open(db.conn, sql).failed());
    const QStringList before = rowsOf(rs);

    switch (Change(change)) {
    case Change::SameConnection:
        QVERIFY(db.conn.execute(QStringLiteral("UPDATE Person SET LastName = 'Allen' WHERE seqKey = 1")));
        break;
    // A second connection to the same path stands for another user. Its write does not pass
    // through the connection that the recordset reads from.
    case Change::OtherConnection: {
        Connection other;
        QVERIFY(other.open(db.conn.path()));
        QVERIFY(other.execute(QStringLiteral("INSERT INTO Person (LastName) VALUES ('Davis')")));
        break;
    }
    case Change::RolledBack:
        QVERIFY(db.conn.rollback());
        break;
    case Change::ViewRedefined:
        // The text of the query stays the same and so do the rows of Person; only the view's
        // meaning moves, from Adams to Baker.
        QVERIFY(db.conn.execute(QStringLiteral("DROP VIEW vNames")));
        QVERIFY(db.conn.execute(QStringLiteral("CREATE VIEW vNames AS SELECT LastName FROM Person WHERE seqKey = 2")));
        break;
    case Change::RandomValue:
    case Change::RandomInView:
        break;
    case Change::EmptiedAtOnce:
        QVERIFY(db.conn.execute(QStringLiteral("DELETE FROM Person")));
        break;
    case Change::ByTrigger:
        QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Notes (note) VALUES ('Allen')")));
        break;
    case Change::ByQtQuery: {
        // The query runs on the underlying QSqlDatabase and so goes round Connection::execute.
        QSqlQuery q(db.conn.database());
        QVERIFY(q.exec(QStringLiteral("UPDATE Person SET LastName = 'Allen' WHERE seqKey = 1")));
        break;
    }
    case Change::ThroughView:
    case Change::ByRecordset: {
        // For the view of receipts this writes Person, one of the tables beneath the view, and not
        // the view itself.
        Recordset writer;
        QVERIFY(!writer.open(db.conn, QStringLiteral("SELECT * FROM Person WHERE seqKey = 1")).failed());
        writer.setValue(QStringLiteral("LastName"), QStringLiteral("Allen"));
        QVERIFY(writer.update());
        break;
    }
    case Change::CountOnly:
        QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Person (LastName) VALUES ('Carter')")));
        break;
    case Change::InSubquery:
        // The receipt is for person 2, which brings Baker into the result although Person is not
        // written.
        QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey) VALUES (8, 2)")));
        break;
    case Change::WithoutRowid:
        QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Tags (tag) VALUES ('new')")));
        break;
    }
    QVERIFY(!rs.requery().failed());
    const QStringList after = rowsOf(rs);
    // Without this check the comparison below could pass for a change that had no effect on the
    // query.
    QVERIFY2(after != before, qPrintable(after.join(u',')));
    // Two reads of random() differ from each other, so there is no fresh result to compare with.
    if (Change(change) != Change::RandomValue && Change(change) != Change::RandomInView) {
        Recordset fresh;
        QVERIFY(!fresh.open(db.conn, sql).failed());
        QCOMPARE(after, rowsOf(fresh));
    }
}

// Rows of tables a snapshot does not read may change without it being read
// again; a write to one of its own tables has it read again.
void TstRecordset::requeryKeepsRowsWhenOtherTablesChange()
{
    // Uses rowsVersion() as the witness: it stays the same as long as the rows are kept and
    // changes when they are read again. Comparing values could not show this, because the values
    // are the same either way.
    RecordsetDb db({QStringLiteral("Adams"), QStringLiteral("Baker")});
    Recordset rs;
    QVERIFY(!rs.open(db.conn, QStringLiteral("SELECT seqKey, LastName FROM Person ORDER BY seqKey")).failed());
    const quint64 version = rs.rowsVersion();
    // The other tables are written in two ways, by plain statements and through a recordset, and
    // neither may cost a new read of Person.
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Notes (note) VALUES ('n')")));
    QVERIFY(db.conn.execute(QStringLiteral("DELETE FROM Notes WHERE note = 'n'")));
    Recordset receipts;
    QVERIFY(receipts.openTable(db.conn, QStringLiteral("Receipt")));
    receipts.addNew();
    receipts.setValue(QStringLiteral("ItemSeqKey"), 3);
    QVERIFY(receipts.update());
    QVERIFY(!rs.requery().failed());
    QCOMPARE(rs.rowsVersion(), version);   // not read again
    // The statement sets the name to itself. A write to the table is enough to have the rows read
    // again; whether a value really changed is not looked at.
    QVERIFY(db.conn.execute(QStringLiteral("UPDATE Person SET LastName = LastName WHERE seqKey = 2")));
    QVERIFY(!rs.requery().failed());
    QVERIFY(rs.rowsVersion() != version);
    QCOMPARE(rowsOf(rs), QStringList({QStringLiteral("1|Adams"), QStringLiteral("2|Baker")}));
}

// A requery with nothing changed drops the pending edit and stands on the
// first row, in the order set.
void TstRecordset::requeryOfUnchangedRowsStartsOver()
{
    // The case where nothing has to be read again is the one in which leftovers could survive: the
    // pending edit, the position on the last row, or the sort.
    RecordsetDb db({QStringLiteral("Baker"), QStringLiteral("Adams"), QStringLiteral("Cole")});
    Recordset rs;
    QVERIFY(rs.openTable(db.conn, QStringLiteral("Person")));
    rs.setSort(QStringLiteral("LastName"));
    const QStringList before = rowsOf(rs);
    rs.moveLast();
    // The edit is on Cole, the last row by name. A move would write it first; a requery throws it
    // away, which the count of Zorn at the end confirms in the file.
    rs.setValue(QStringLiteral("LastName"), QStringLiteral("Zorn"));
    QCOMPARE(rs.editMode(), EditMode::InProgress);
    QVERIFY(!rs.requery().failed());
    QCOMPARE(rs.editMode(), EditMode::None);
    QCOMPARE(rs.absolutePosition(), 1);
    QCOMPARE(rs.text(QStringLiteral("LastName")), QStringLiteral("Adams"));
    QCOMPARE(rowsOf(rs), before);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Person WHERE LastName = 'Zorn'")).value().toInt(), 0);
}

// The type follows from the expression: arithmetic on a money column stays money, as do ifnull,
// CASE, sum and a column seen through a view. Whole-number arithmetic gives Long, a real operand
// without money gives Double, and joined text gives Text.
void TstRecordset::computedColumnsTypedFromWhatTheyCompute_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QStringList>("values");
    // Receipts of items 1 to 4 bought for 250, 200.05, 19.99 and 0.07: the
    // first value of each column is whole, the later ones are not.
    const QString from = QStringLiteral(" FROM Receipt r ORDER BY r.ItemSeqKey");
    // The values are the prices less 1, 2, 3 and 4: 250 - 1 = 249, then 198.05, 16.99 and -3.93.
    // Typing the column from 249 as a whole number would cut the decimals off the rest.
    QTest::newRow("money less a number") << "SELECT (purchPrice - ItemSeqKey) AS v" + from << FieldType::Currency
                                         << QStringList{"249", "198.05", "16.99", "-3.93"};
    // The test sets the balance to 0.5, so each price drops by that amount.
    QTest::newRow("money less money") << QStringLiteral("SELECT r.purchPrice - p.Balance AS v FROM Receipt r "
                                                        "JOIN Person p ON p.seqKey = r.PersonSeqKey ORDER BY r.ItemSeqKey")
                                      << FieldType::Currency << QStringList{"249.5", "199.55", "19.49", "-0.43"};
    QTest::newRow("money over a number") << "SELECT r.purchPrice / 2 AS v" + from << FieldType::Currency
                                         << QStringList{"125", "100.025", "9.995", "0.035"};
    QTest::newRow("money times a number") << "SELECT 2 * purchPrice v" + from << FieldType::Currency
                                          << QStringList{"500", "400.1", "39.98", "0.14"};
    QTest::newRow("ifnull") << "SELECT IFNULL(r.purchPrice, 0) AS v" + from << FieldType::Currency
                            << QStringList{"250", "200.05", "19.99", "0.07"};
    QTest::newRow("case") << "SELECT CASE WHEN ItemSeqKey > 0 THEN purchPrice ELSE NULL END AS v" + from
                          << FieldType::Currency << QStringList{"250", "200.05", "19.99", "0.07"};
    // Adding 0 leaves the amounts alone but makes the field an expression, whose money type has to
    // be found through the view.
    QTest::newRow("through a view") << QStringLiteral("SELECT q.purchPrice + 0 AS v FROM qryReceipts q "
                                                      "ORDER BY q.ItemSeqKey")
                                    << FieldType::Currency << QStringList{"250", "200.05", "19.99", "0.07"};
    // The comparison is 0 for item 1 and 1 for the others, so the groups are 250 and 200.05 +
    // 19.99 + 0.07 = 220.11.
    QTest::newRow("sum by group") << QStringLiteral("SELECT sum(purchPrice) AS v FROM Receipt "
                                                    "GROUP BY ItemSeqKey > 1 ORDER BY ItemSeqKey > 1")
                                  << FieldType::Currency << QStringList{"250", "220.11"};
    QTest::newRow("whole numbers") << "SELECT ItemSeqKey * 10 + 1 AS v" + from << FieldType::Long
                                   << QStringList{"11", "21", "31", "41"};
    QTest::newRow("whole over real") << "SELECT ItemSeqKey / 2.0 AS v" + from << FieldType::Double
                                     << QStringList{"0.5", "1", "1.5", "2"};
    QTest::newRow("count") << QStringLiteral("SELECT count(*) AS v FROM Receipt") << FieldType::Long
                           << QStringList{"4"};
    QTest::newRow("text") << "SELECT 'No ' || ItemSeqKey AS v" + from << FieldType::Text
                          << QStringList{"No 1", "No 2", "No 3", "No 4"};
    // Values alone: nothing to type them from, each read as SQLite gives it.
    QTest::newRow("values alone") << "SELECT CASE ItemSeqKey WHEN 1 THEN 250 ELSE 0.5 END AS v" + from
                                  << FieldType::Text << QStringList{"250", "0.5", "0.5", "0.5"};
}

// A computed column is typed from what it computes, never from its first
// value: a whole first amount does not make the later amounts whole.
void TstRecordset::computedColumnsTypedFromWhatTheyCompute()
{
    QFETCH(QString, sql);
    QFETCH(FieldType, type);
    QFETCH(QStringList, values);
    // Adams gets key 1, the person that all four receipts refer to; the join in one of the queries
    // depends on it.
    RecordsetDb db({QStringLiteral("Adams")});
    QVERIFY(db.conn.execute(QStringLiteral("UPDATE Person SET Balance = 0.5")));
    // Only the first pair is spelled out; the list takes its element type from it. The items are
    // numbered 1 to 4 because the expected values are computed from those numbers.
    for (const auto& [item, price] : {std::pair{1, 250.0}, {2, 200.05}, {3, 19.99}, {4, 0.07}})
        QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, purchPrice) "
                                               "VALUES (?, 1, ?)"), {item, price}));
    Recordset rs;
    QVERIFY2(!rs.open(db.conn, sql).failed(), qPrintable(rs.lastError().description));
    QCOMPARE(rs.fieldInfo(0).type, type);
    QStringList read;
    for (qint64 r = 0; r < rs.recordCount(); ++r)
        read << rs.valueAt(r, 0).toString();
    QCOMPARE(read, values);
}

// A holder's recordset takes another's read rows in place of its own: it
// stands on them, its listeners are told as at a requery and its life token
// stays; the other holds the rows it gave up.
void TstRecordset::takenRowsKeepTheHolder()
{
    // The two recordsets run the same SQL with different parameters, so the name in the current
    // row shows whose rows each one holds.
    RecordsetDb db({QStringLiteral("Adams"), QStringLiteral("Baker")});
    QStringList told;   // outlives the recordset, whose end is told too
    Recordset held;
    QVERIFY(!held.open(db.conn, QStringLiteral("SELECT * FROM Person WHERE LastName = ?"), {QStringLiteral("Adams")}).failed());
    held.addResetListener([&told](bool before) { told << (before ? QStringLiteral("before") : QStringLiteral("after")); });
    const std::weak_ptr<const void> token = held.lifeToken();
    const quint64 version = held.rowsVersion();

    Recordset read;
    QVERIFY(!read.open(db.conn, QStringLiteral("SELECT * FROM Person WHERE LastName = ?"), {QStringLiteral("Baker")}).failed());
    held.takeRowsOf(read);
    QCOMPARE(held.text(QStringLiteral("LastName")), QStringLiteral("Baker"));
    // The parameters move together with the rows. If they stayed behind, the next requery would
    // bring Adams back.
    QCOMPARE(held.parameters(), QVariantList{QStringLiteral("Baker")});
    QVERIFY(held.rowsVersion() != version);
    // A listener hears exactly one pair, before and after, so a view can let go of the old rows
    // before they are replaced.
    QCOMPARE(told, (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
    QVERIFY(!token.expired());
    // When neither pointer orders before the other, both share one owner: this is the same token
    // as before, not a new one put in its place.
    QVERIFY(!(token.owner_before(held.lifeToken()) || held.lifeToken().owner_before(token)));
    // The rows are exchanged and not copied, so the other recordset now stands on Adams.
    QCOMPARE(read.text(QStringLiteral("LastName")), QStringLiteral("Adams"));
    // A requery reads the rows taken again.
    QVERIFY(!held.requery().failed());
    QCOMPARE(held.text(QStringLiteral("LastName")), QStringLiteral("Baker"));
}

// Another program holding the file (BEGIN EXCLUSIVE) refuses each read
// where it starts: the open, the requery, the single value and the schema
// reads give the cause, never "none", an empty list or no value; once the
// hold is gone each reads again.
void TstRecordset::readsRefusedWhereTheyStart()
{
    // Two recordsets are used: one opened before the hold, to try a requery, and one that tries
    // its first open during it.
    RecordsetDb db({QStringLiteral("Adams")});
    // The other program saves an item while it holds the file.
    QVERIFY(db.conn.execute(QStringLiteral(
        "CREATE TABLE Firearm (Manufacturer TEXT, Model TEXT, Type TEXT, CalOrGauge TEXT, SerialNo TEXT)")));
    Recordset held;
    QVERIFY(!held.open(db.conn, QStringLiteral("SELECT * FROM Person")).failed());
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Person (LastName) VALUES ('Baker')")));   // to be read again

    // Kept in a unique_ptr so that the hold can be let go in the middle of the test.
    auto other = std::make_unique<arqtest::OutsideHold>(db.dir.filePath(QStringLiteral("test.db")),
                                                        QStringLiteral("writer"), 60);
    QVERIFY(other->holding());
    Recordset fresh;
    // All seven reads are made and their results kept before anything is compared, so a single
    // comparison can show every cause side by side.
    const ReadDone opened = fresh.open(db.conn, QStringLiteral("SELECT * FROM Person"));
    const ReadDone requeried = held.requery();
    const ReadResult<QVariant> count = db.conn.scalar(QStringLiteral("SELECT count(*) FROM Person"));
    const ReadDone table = db.conn.tableExists(QStringLiteral("Person"));
    const ReadDone view = db.conn.viewExists(QStringLiteral("qryReceipts"));
    // No index has this name. While the file is held the answer must still be a failure, since
    // "none" would be a statement about a schema that could not be read.
    const ReadDone index = db.conn.indexExists(QStringLiteral("Person_none"));
    const ReadResult<QStringList> columns = db.conn.columnNames(QStringLiteral("Person"));
    QVERIFY(other->end());
    other.reset();

    // Takes both ReadDone and ReadResult, which share failed() and error(). A read that went
    // through shows as "read" in the list, so a mismatch tells which one it was.
    auto causeOf = [](const auto& read) {
        return read.failed() ? QString::number(read.error().number) : QStringLiteral("read");
    };
    QCOMPARE((QStringList{causeOf(opened), causeOf(requeried), causeOf(count), causeOf(table), causeOf(view),
                          causeOf(index), causeOf(columns)}),
             QStringList(7, QString::number(ErrInUse)));
    QCOMPARE(fresh.lastError().number, qint64(ErrInUse));
    // A requery that fails closes the recordset instead of leaving old rows that look current.
    QVERIFY(!held.isOpen());

    // The closed recordset still knows its query, so another requery is enough to open it again;
    // Baker, inserted before the hold, is now among its rows.
    QVERIFY(!held.requery().failed());
    QCOMPARE(held.recordCount(), qint64(2));
    QCOMPARE(db.conn.scalar(QStringLiteral("SELECT count(*) FROM Person")).value().toInt(), 2);
    QVERIFY(db.conn.tableExists(QStringLiteral("Person")).found());
    QVERIFY(db.conn.viewExists(QStringLiteral("qryReceipts")).found());
    // The same question that failed above is now answered with "none". Found, none and failed are
    // three separate answers, and a caller must not treat the last two alike.
    QVERIFY(db.conn.indexExists(QStringLiteral("Person_none")).none());
    QCOMPARE(db.conn.columnNames(QStringLiteral("Person")).value(),
             (QStringList{"seqKey", "LastName", "FirstName", "Balance", "Born", "Active"}));
    // A table that does not exist has no columns to list, which is reported as "none" and not as a
    // failure.
    QVERIFY(db.conn.columnNames(QStringLiteral("Nothing")).none());
}

// Generates main(). The moc include after it is needed because the class with Q_OBJECT is declared
// in a source file and not in a header.
QTEST_MAIN(TstRecordset)
#include "tst_recordset.moc"
