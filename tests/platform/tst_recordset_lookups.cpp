// The recordset's look-ups by key and its in-place placing of one row: a
// find by a whole number answers as the walk over the rows does, also after
// rows were added, deleted, filtered, sorted or read again; a row placed in
// the order stands where a new read of the SELECT puts it; the sort with its
// folded keys orders as the full comparison does.
#include "platform/db/value_compare.h"
#include "tst_recordset_fixture.h"

#include <QRandomGenerator>
#include <QtTest>

using arq::db::Recordset;
using arqtest::RecordsetDb;

namespace {

// The keys of the rows in the recordset's order.
QList<qint64> keysInOrder(const Recordset& rs, const QString& field = QStringLiteral("seqKey"))
{
    // Positions run from 0 here, as valueAt() takes them, while absolutePosition() counts from 1.
    QList<qint64> keys;
    const int f = rs.fieldIndex(field);
    for (qint64 i = 0; i < rs.recordCount(); ++i)
        keys << rs.valueAt(i, f).toLongLong();
    return keys;
}

// Where the walk over the rows finds value, from the current row on.
qint64 walkFind(Recordset& rs, const QString& field, const QVariant& value, bool skipCurrent)
{
    // The yardstick for indexFind(): the condition is tried on row after row with the general "="
    // comparison, so no look-up table can sway the answer. A miss gives -2, a number that is no
    // position.
    const bool found = rs.findIf(
        [&](const Recordset& r) { return arq::db::matchesOp(r.value(field), QStringLiteral("="), value); },
        skipCurrent);
    return found ? rs.absolutePosition() : -2;
}

// Same arguments and same -2 for a miss as walkFind(), so the two results can be compared
// directly.
qint64 indexFind(Recordset& rs, const QString& field, const QVariant& value, bool skipCurrent)
{
    const bool found = rs.find(field, QStringLiteral("="), value, skipCurrent);
    return found ? rs.absolutePosition() : -2;
}

} // namespace

// Each test makes its own RecordsetDb, so none sees rows another has written and one can be run
// alone.
class TestRecordsetLookups : public QObject {
    Q_OBJECT
private slots:
    void findByKeyAnswersAsTheWalk();
    void findByKeyAfterChanges();
    void findInFieldOfMixedValuesWalks();
    void lookupsAfterReadingAgain();
    void placedRowStandsWhereANewReadPutsIt_data();
    void placedRowStandsWhereANewReadPutsIt();
    void sortWithFoldedKeysOrdersAsTheComparison();
    void rowsVersionFollowsTheRows();
};

void TestRecordsetLookups::findByKeyAnswersAsTheWalk()
{
    RecordsetDb db({"a", "b", "c", "d", "e"});
    // Person numbers repeat: several rows hold each.
    for (int i = 0; i < 12; ++i)
        QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey) VALUES (?, ?)"),
                                {i, i % 4}));
    // Two recordsets over the same SELECT, so that moving the current row of one leaves the other
    // where it was.
    Recordset walk, index;
    QVERIFY(!walk.open(db.conn, QStringLiteral("SELECT * FROM Receipt ORDER BY ItemSeqKey DESC")).failed());
    QVERIFY(!index.open(db.conn, QStringLiteral("SELECT * FROM Receipt ORDER BY ItemSeqKey DESC")).failed());
    // Every starting row is tried with a key held as a 64-bit number, one as a plain int, one as
    // text and one no row has. The keys 0 to 3 stand in three rows each, so the start and the
    // skipping decide which of them is the answer.
    for (qint64 start = 1; start <= walk.recordCount(); ++start)
        for (const QVariant& v : {QVariant(qint64(0)), QVariant(3), QVariant(QStringLiteral("2")), QVariant(qint64(9))})
            for (bool skip : {false, true}) {
                // Both are put back before each search, since a find moves the current row and a
                // miss ends at eof.
                walk.setAbsolutePosition(start);
                index.setAbsolutePosition(start);
                QCOMPARE(indexFind(index, QStringLiteral("PersonSeqKey"), v, skip),
                         walkFind(walk, QStringLiteral("PersonSeqKey"), v, skip));
                QCOMPARE(index.eof(), walk.eof());
            }
    // The position of a key, without moving.
    index.setAbsolutePosition(2);
    // positionOf() counts from 0. The rows run down from ItemSeqKey 11, with person numbers 3, 2,
    // 1, so person 1 is first met at position 2.
    QCOMPARE(index.positionOf(QStringLiteral("PersonSeqKey"), 1), qint64(2));   // ItemSeqKey 9
    QCOMPARE(index.positionOf(QStringLiteral("PersonSeqKey"), 7), qint64(-1));
    // This 2 counts from 1 and is the row set above: asking for a position has not moved it.
    QCOMPARE(index.absolutePosition(), qint64(2));
}

void TestRecordsetLookups::findByKeyAfterChanges()
{
    RecordsetDb db({"Smith", "Jones", "Brown", "Adams"});
    Recordset rs;
    QVERIFY(!rs.open(db.conn, QStringLiteral("SELECT * FROM Person")).failed());
    // Taken once, before anything changes: keys[0] to keys[3] stand for Smith, Jones, Brown and
    // Adams for the rest of the test, wherever their rows move.
    const QList<qint64> keys = keysInOrder(rs);
    rs.moveFirst();
    // Searching before the changes matters: with no look-up made yet, the later finds could build
    // one from the new rows and would not show that an existing one is kept in step.
    QVERIFY(rs.find(QStringLiteral("seqKey"), QStringLiteral("="), keys[2]));   // the table is made
    QCOMPARE(rs.absolutePosition(), qint64(3));

    // A row added is found at once.
    rs.addNew();
    rs.setValue(QStringLiteral("LastName"), QStringLiteral("Young"));
    QVERIFY(rs.update());
    const qint64 added = rs.lastInsertKey();
    rs.moveFirst();
    QVERIFY(rs.find(QStringLiteral("seqKey"), QStringLiteral("="), added));
    QCOMPARE(rs.text(QStringLiteral("LastName")), QStringLiteral("Young"));

    // A row deleted is not, and the rows after it are found at their new places.
    rs.moveFirst();
    QVERIFY(rs.find(QStringLiteral("seqKey"), QStringLiteral("="), keys[1]));
    QVERIFY(rs.deleteCurrent());
    rs.moveFirst();
    QVERIFY(!rs.find(QStringLiteral("seqKey"), QStringLiteral("="), keys[1]));
    QVERIFY(rs.eof());
    rs.moveFirst();
    QVERIFY(rs.find(QStringLiteral("seqKey"), QStringLiteral("="), keys[3]));
    // With Jones gone the rows are Smith, Brown, Adams, Young, so Adams has moved up from fourth
    // to third.
    QCOMPARE(rs.absolutePosition(), qint64(3));

    // Sorted and filtered: positions in the order shown, hidden rows not found.
    rs.setSort(QStringLiteral("LastName"));
    // The order is now Adams, Brown, Smith, Young. The find must give the place in this order, not
    // the place the row was read at.
    rs.moveFirst();
    QVERIFY(rs.find(QStringLiteral("seqKey"), QStringLiteral("="), keys[3]));   // Adams
    QCOMPARE(rs.absolutePosition(), qint64(1));
    // The filter is handed a row's raw number, so it reads through rawRowValue() and not through
    // the current row.
    rs.setFilter([](const Recordset& r, qint64 raw) {
        return r.rawRowValue(raw, r.fieldIndex(QStringLiteral("LastName"))).toString() != QLatin1String("Adams");
    });
    rs.moveFirst();
    QVERIFY(!rs.find(QStringLiteral("seqKey"), QStringLiteral("="), keys[3]));
    rs.moveFirst();
    QVERIFY(rs.find(QStringLiteral("seqKey"), QStringLiteral("="), keys[0]));   // Smith, after Brown
    QCOMPARE(rs.text(QStringLiteral("LastName")), QStringLiteral("Smith"));
    // Going to the current row's own bookmark must end on the same row, also while a sort and a
    // filter are on.
    rs.setBookmark(rs.bookmark());
    QCOMPARE(rs.text(QStringLiteral("LastName")), QStringLiteral("Smith"));

    // A number written anew is found by its new value.
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey) VALUES (1, 3), (2, 4)")));
    Recordset receipts;
    QVERIFY(!receipts.open(db.conn, QStringLiteral("SELECT * FROM Receipt")).failed());
    receipts.moveFirst();
    // This find also readies the look-up on PersonSeqKey before the value changes from 3 to 8.
    // Afterwards 3 must be gone from it and 8 must lead to the same receipt, known by its
    // ItemSeqKey 1.
    QVERIFY(receipts.find(QStringLiteral("PersonSeqKey"), QStringLiteral("="), 3));
    receipts.setValue(QStringLiteral("PersonSeqKey"), 8);
    QVERIFY(receipts.update());
    receipts.moveFirst();
    QVERIFY(!receipts.find(QStringLiteral("PersonSeqKey"), QStringLiteral("="), 3));
    receipts.moveFirst();
    QVERIFY(receipts.find(QStringLiteral("PersonSeqKey"), QStringLiteral("="), 8));
    QCOMPARE(receipts.value(QStringLiteral("ItemSeqKey")).toLongLong(), qint64(1));
}

void TestRecordsetLookups::findInFieldOfMixedValuesWalks()
{
    RecordsetDb db;
    // A whole-number column holding a number as text and as a real.
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey) VALUES (7)")));
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey) VALUES (CAST('5 ' AS TEXT))")));
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey) VALUES (5.0)")));
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey) VALUES (5)")));
    Recordset rs;
    QVERIFY(!rs.open(db.conn, QStringLiteral("SELECT * FROM Receipt")).failed());
    // No position is written down here: the walk's general comparison settles which of the rows
    // counts as equal to 5, and the find has to agree. The walk is opened anew for each pass,
    // while rs keeps whatever it prepared in the first.
    for (bool skip : {false, true}) {
        rs.moveFirst();
        Recordset walk;
        QVERIFY(!walk.open(db.conn, QStringLiteral("SELECT * FROM Receipt")).failed());
        walk.moveFirst();
        QCOMPARE(indexFind(rs, QStringLiteral("ItemSeqKey"), qint64(5), skip),
                 walkFind(walk, QStringLiteral("ItemSeqKey"), qint64(5), skip));
    }
}

void TestRecordsetLookups::lookupsAfterReadingAgain()
{
    RecordsetDb db({"a", "b"});
    Recordset rs;
    QVERIFY(!rs.open(db.conn, QStringLiteral("SELECT * FROM Person ORDER BY seqKey DESC")).failed());
    // The rows are 2, 1, so key 1 is at position 1. Asking now makes sure a look-up was used
    // before the rows change underneath it.
    QCOMPARE(rs.positionOf(QStringLiteral("seqKey"), 1), qint64(1));
    // Changed elsewhere: the requery reads the rows, and the look-ups follow them.
    arq::db::Connection other;
    // A second connection to the same file, so the changes do not pass through the recordset or
    // its own connection.
    QVERIFY(other.open(db.dir.filePath(QStringLiteral("test.db")), false));
    QVERIFY(other.execute(QStringLiteral("INSERT INTO Person (seqKey, LastName) VALUES (90, 'c')")));
    QVERIFY(other.execute(QStringLiteral("DELETE FROM Person WHERE seqKey = 2")));
    QVERIFY(!rs.requery().failed());
    // Read again, the rows are 90, 1: the new key leads, 2 is gone, and 1 is still at position 1,
    // now behind another row.
    QCOMPARE(rs.positionOf(QStringLiteral("seqKey"), 90), qint64(0));
    QCOMPARE(rs.positionOf(QStringLiteral("seqKey"), 2), qint64(-1));
    QCOMPARE(rs.positionOf(QStringLiteral("seqKey"), 1), qint64(1));
    rs.moveFirst();
    QVERIFY(rs.find(QStringLiteral("seqKey"), QStringLiteral("="), 1));
    QCOMPARE(rs.text(QStringLiteral("LastName")), QStringLiteral("a"));
}

void TestRecordsetLookups::placedRowStandsWhereANewReadPutsIt_data()
{
    // Each ordering ends in seqKey, which leaves one right place for every row. Without it, rows
    // equal in the first field could stand either way round, and a placed row could differ from a
    // new read with neither being wrong.
    QTest::addColumn<QString>("orderBy");
    QTest::newRow("text without letter case") << "LastName, seqKey";
    QTest::newRow("descending, Nulls") << "FirstName DESC, seqKey";
    QTest::newRow("numbers") << "Balance, seqKey";
}

void TestRecordsetLookups::placedRowStandsWhereANewReadPutsIt()
{
    QFETCH(QString, orderBy);
    RecordsetDb db;
    // The three lists are read side by side, one person per index. They hold names that differ
    // only in letter case, Null beside empty first names, and the balance 2 three times, so that
    // ties and Nulls occur.
    const QStringList last = {"smith", "Smith", "adams", "Zed", "b", "B", "Ärger", "mcKay", "McKay", "a b"};
    const QVariantList first = {"x", QVariant(), "Y", "y", "", "A", QVariant(), "z", "Z", " "};
    const QVariantList balance = {10.5, 2, QVariant(), -1, 2, 7, 3.25, 0, 100, 2};
    for (int i = 0; i < last.size(); ++i)
        QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Person (LastName, FirstName, Balance) VALUES (?, ?, ?)"),
                                {last[i], first[i], balance[i]}));
    const QString sql = QStringLiteral("SELECT * FROM Person ORDER BY ") + orderBy;
    Recordset rs;
    QVERIFY(!rs.open(db.conn, sql).failed());
    // Reads the SELECT with a recordset of its own each time. If it cannot be opened the result is
    // a lone -1, which matches no real list of keys, so the comparison fails instead of passing
    // unnoticed.
    auto freshOrder = [&] {
        Recordset fresh;
        if (fresh.open(db.conn, sql).failed())
            return QList<qint64>{-1};
        return keysInOrder(fresh);
    };
    // Both must agree before any row is placed, or the later comparisons would say nothing about
    // the placing.
    QCOMPARE(keysInOrder(rs), freshOrder());

    // Rows added at the ends and among equals.
    const QList<QVariantList> added = {{"aaa", "zz", -5}, {"zzz", QVariant(), 1000}, {"SMITH", "x", 2},
                                       {"B", QVariant(), 2}, {"", "", QVariant()}};
    // Four of these rows are stored and placed; the fifth, with its empty last name, takes the
    // refusal path.
    for (const QVariantList& row : added) {
        rs.addNew();
        rs.setValue(QStringLiteral("LastName"), row[0]);
        rs.setValue(QStringLiteral("FirstName"), row[1]);
        rs.setValue(QStringLiteral("Balance"), row[2]);
        if (!rs.update()) {
            rs.cancelUpdate();   // an empty last name is refused
            continue;
        }
        QVERIFY(rs.placeCurrentInOrder(orderBy));
        // The current row has to travel with the row that was placed; callers go on working with
        // it.
        QCOMPARE(rs.value(QStringLiteral("seqKey")).toLongLong(), rs.lastInsertKey());
        QCOMPARE(keysInOrder(rs), freshOrder());
    }
    // Rows written to take other places.
    const QList<QPair<int, QVariantList>> written = {{0, {"zzzz", "a", 9999}}, {5, {"A", QVariant(), -100}},
                                                     {3, {"smith", "X", 2}}};
    for (const auto& [row, values] : written) {
        rs.setAbsolutePosition(row + 1);
        // The key is kept before writing, since the position no longer tells the row once it has
        // been placed.
        const qint64 key = rs.value(QStringLiteral("seqKey")).toLongLong();
        rs.setValue(QStringLiteral("LastName"), values[0]);
        rs.setValue(QStringLiteral("FirstName"), values[1]);
        rs.setValue(QStringLiteral("Balance"), values[2]);
        QVERIFY(rs.update());
        QVERIFY(rs.placeCurrentInOrder(orderBy));
        QCOMPARE(rs.value(QStringLiteral("seqKey")).toLongLong(), key);
        QCOMPARE(keysInOrder(rs), freshOrder());
        // The look-up by key must follow the move as well; the 1 taken off turns the count from 1
        // into the count from 0.
        QCOMPARE(rs.positionOf(QStringLiteral("seqKey"), key), rs.absolutePosition() - 1);
    }
    // An ordering by a field the recordset does not have is answered with false, so callers must
    // look at the result.
    QVERIFY(!rs.placeCurrentInOrder(QStringLiteral("NoSuchField")));
}

void TestRecordsetLookups::sortWithFoldedKeysOrdersAsTheComparison()
{
    RecordsetDb db;
    // Texts of mixed letter case, some beyond ASCII, numbers kept as text, Nulls.
    const QStringList stems = {"abc", "ABC", "Abd", "ab", "a", "Zeta", "zeta", "Ölig", "oelig", "éclair", "Eclair",
                               "10", "9", "", "x y", "x_y", "X-Y", "straße", "STRASSE"};
    // The fixed seed gives the same 400 rows on every run, so a failure can be repeated.
    QRandomGenerator gen(11);
    // About a third of the last names join two stems, such as STRASSE twice, 14 letters cut to
    // ten. First names come from 19 stems or Null, so among 400 rows many are equal and the second
    // sort field gets its turn.
    for (int i = 0; i < 400; ++i) {
        // Person.LastName holds ten characters at most.
        const QString s = (stems[gen.bounded(int(stems.size()))]
                           + (gen.bounded(3) == 0 ? stems[gen.bounded(int(stems.size()))] : QString())).left(10);
        // Two empty stems can leave an empty last name, which the column does not allow, so "e"
        // stands in for it.
        QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Person (LastName, FirstName) VALUES (?, ?)"),
                                {s.isEmpty() ? QStringLiteral("e") : s,
                                 gen.bounded(5) == 0 ? QVariant() : QVariant(stems[gen.bounded(int(stems.size()))])}));
    }
    Recordset rs;
    QVERIFY(!rs.open(db.conn, QStringLiteral("SELECT * FROM Person")).failed());
    rs.setSort(QStringLiteral("FirstName DESC, LastName"));
    // Each neighbour pair in order by the full comparison; equal rows in key order (the sort is stable).
    const int fn = rs.fieldIndex(QStringLiteral("FirstName")), ln = rs.fieldIndex(QStringLiteral("LastName"));
    // Comparing neighbours is enough: if every pair is in order, so is the whole list. FirstName
    // runs downwards, hence c1 >= 0; LastName runs upwards within equal first names, hence c2 <=
    // 0.
    for (qint64 i = 1; i < rs.recordCount(); ++i) {
        const int c1 = arq::db::compareValues(rs.valueAt(i - 1, fn), rs.valueAt(i, fn));
        QVERIFY2(c1 >= 0, qPrintable(QStringLiteral("row %1").arg(i)));
        if (c1 == 0) {
            const int c2 = arq::db::compareValues(rs.valueAt(i - 1, ln), rs.valueAt(i, ln));
            QVERIFY2(c2 <= 0, qPrintable(QStringLiteral("row %1").arg(i)));
            // Column 0 is seqKey. Rows equal in both fields must keep the order they were read in,
            // the lower key first.
            if (c2 == 0)
                QVERIFY(rs.valueAt(i - 1, 0).toLongLong() < rs.valueAt(i, 0).toLongLong());
        }
    }
}

void TestRecordsetLookups::rowsVersionFollowsTheRows()
{
    RecordsetDb db({"a", "b", "c"});
    Recordset rs, other;
    QVERIFY(!rs.open(db.conn, QStringLiteral("SELECT * FROM Person")).failed());
    QVERIFY(!other.open(db.conn, QStringLiteral("SELECT * FROM Person")).failed());
    // Even the same rows from the same SELECT get different versions in two recordsets, so a
    // version seen in one cannot be mistaken for the other's.
    QVERIFY(rs.rowsVersion() != other.rowsVersion());
    quint64 v = rs.rowsVersion();
    QVERIFY(!rs.requery().failed());   // the same rows: the same version
    QCOMPARE(rs.rowsVersion(), v);
    rs.moveFirst();
    rs.setValue(QStringLiteral("LastName"), QStringLiteral("z"));
    QVERIFY(rs.update());
    QVERIFY(rs.rowsVersion() != v);
    // The version is taken anew after each change; measured against the first one, the later
    // checks would pass on the strength of the earlier change alone.
    v = rs.rowsVersion();
    // A new order counts as a change too, although no value was written.
    rs.setSort(QStringLiteral("LastName"));
    QVERIFY(rs.rowsVersion() != v);
    v = rs.rowsVersion();
    rs.moveFirst();
    QVERIFY(rs.deleteCurrent());
    QVERIFY(rs.rowsVersion() != v);
}

// No window is needed here, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestRecordsetLookups)
#include "tst_recordset_lookups.moc"
