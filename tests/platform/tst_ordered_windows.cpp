// Reading the rows of a SELECT in windows: which SELECTs can be read so,
// their order, and the connection's page cache sized once.
#include "platform/db/connection.h"
#include "platform/db/ordered_windows.h"

#include <QTemporaryDir>
#include <QtTest>

using arq::db::Connection;
using arq::db::OrderedWindows;

class TestOrderedWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void whichSelectsOpen_data();
    void whichSelectsOpen();
    void tiesInTheOrderOfEveryTable();
    void cacheSizedOncePerConnection();

private:
    bool openConnection();
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_conn;
};

bool TestOrderedWindows::openConnection()
{
    m_conn = std::make_unique<Connection>();
    return m_conn->open(m_dir.filePath(QStringLiteral("w.db")), false);
}

void TestOrderedWindows::init()
{
    QVERIFY(openConnection());
    for (const char* sql : {"DROP TABLE IF EXISTS Item", "DROP TABLE IF EXISTS Buy", "DROP VIEW IF EXISTS Shown",
                            "CREATE TABLE Item (id INTEGER PRIMARY KEY, Maker TEXT)",
                            "CREATE TABLE Buy (ItemId INTEGER, Price REAL)",
                            "CREATE VIEW Shown AS SELECT * FROM Item",
                            "INSERT INTO Item (id, Maker) VALUES (1, 'b'), (2, 'A'), (3, NULL), (4, 'a')",
                            "INSERT INTO Buy (ItemId, Price) VALUES (4, 1.5), (2, 2), (4, 3)"})
        QVERIFY2(m_conn->execute(QLatin1String(sql)), sql);
}

void TestOrderedWindows::cleanup()
{
    m_conn.reset();
}

void TestOrderedWindows::whichSelectsOpen_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("opens");
    QTest::newRow("one table") << "SELECT Maker FROM Item" << true;
    QTest::newRow("joined, aliases") << "SELECT i.Maker, b.Price FROM Item AS i LEFT JOIN Buy b ON b.ItemId = i.id"
                                     << true;
    QTest::newRow("schema named") << "SELECT Maker FROM main.Item WHERE id > 1" << true;
    QTest::newRow("joins in parentheses") << "SELECT Maker FROM ((Item LEFT OUTER JOIN Buy ON Buy.ItemId = Item.id) "
                                             "LEFT OUTER JOIN Buy AS b2 ON b2.ItemId = Item.id)"
                                          << true;
    QTest::newRow("view") << "SELECT Maker FROM Shown" << false;
    QTest::newRow("sub-query") << "SELECT Maker FROM (SELECT * FROM Item)" << false;
    QTest::newRow("sub-query in WHERE") << "SELECT Maker FROM Item WHERE id IN (SELECT ItemId FROM Buy)" << false;
    QTest::newRow("comma join") << "SELECT Maker FROM Item, Buy WHERE Buy.ItemId = Item.id" << false;
    QTest::newRow("own order") << "SELECT Maker FROM Item ORDER BY Maker" << false;
    QTest::newRow("distinct") << "SELECT DISTINCT Maker FROM Item" << false;
    QTest::newRow("grouped") << "SELECT Maker, count(*) FROM Item GROUP BY Maker" << false;
    QTest::newRow("table-valued function") << "SELECT value FROM json_each('[1,2]')" << false;
}

void TestOrderedWindows::whichSelectsOpen()
{
    QFETCH(QString, sql);
    QFETCH(bool, opens);
    OrderedWindows w;
    QCOMPARE(w.open(*m_conn, sql, {}, QString()), opens);
    QCOMPARE(w.isOpen(), opens);
}

// Rows ordered by the sort (text without letter case, Null first), ties by
// the rowids of the tables in the order the FROM clause names them.
void TestOrderedWindows::tiesInTheOrderOfEveryTable()
{
    OrderedWindows w;
    QVERIFY2(w.open(*m_conn, QStringLiteral("SELECT i.id, i.Maker, b.Price FROM Item i LEFT JOIN Buy AS b "
                                            "ON b.ItemId = i.id"),
                    {}, QStringLiteral("Maker")),
             qPrintable(w.lastError().description));
    QVector<OrderedWindows::Row> rows;
    QVERIFY(w.read(OrderedWindows::From::Start, {}, 10, &rows));
    QStringList shown;
    for (const OrderedWindows::Row& r : rows)
        shown << r.value(0).toString() + u':' + r.value(2).toString();
    QCOMPARE(shown, QStringList({"3:", "2:2", "4:1.5", "4:3", "1:"}));
    // Read on from the second row.
    QVERIFY(w.read(OrderedWindows::From::After, w.keyOf(rows.at(1)), 2, &rows));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(2).toDouble(), 1.5);
    QCOMPARE(rows.at(1).value(2).toDouble(), 3.0);
}

// The windows read every row again and again: the connection keeps the
// file's pages in its cache, sized at the first windows it opens, and later
// windows on it leave the cache as it is.
void TestOrderedWindows::cacheSizedOncePerConnection()
{
    const QString sql = QStringLiteral("SELECT Maker FROM Item");
    OrderedWindows w;
    QVERIFY(w.open(*m_conn, sql, {}, QString()));
    const qint64 sized = m_conn->scalar(QStringLiteral("PRAGMA cache_size")).value().toLongLong();
    QVERIFY2(sized <= -1024, qPrintable(QString::number(sized)));   // at least 1 MiB, in KiB
    QVERIFY(m_conn->execute(QStringLiteral("PRAGMA cache_size = -100")));
    QVERIFY(w.open(*m_conn, sql, {}, QStringLiteral("Maker")));
    QCOMPARE(m_conn->scalar(QStringLiteral("PRAGMA cache_size")).value().toLongLong(), qint64(-100));
    // A connection opened again is sized again.
    QVERIFY(openConnection());
    QVERIFY(m_conn->execute(QStringLiteral("PRAGMA cache_size = -100")));
    QVERIFY(w.open(*m_conn, sql, {}, QString()));
    QVERIFY(m_conn->scalar(QStringLiteral("PRAGMA cache_size")).value().toLongLong() <= -1024);
}

QTEST_GUILESS_MAIN(TestOrderedWindows)
#include "tst_ordered_windows.moc"
