// Due dates and rounds fired since a maintenance: the rules alone, on a
// collection built for each case.
#include "app/run_session.h"
#include "histories/rules/maintenance.h"
#include "support/fixtures.h"

#include "platform/databases.h"
#include "platform/db/connection.h"

#include <QtTest>

using namespace arq;

// Checks the maintenance calculations against real database rows. Around each test function, and
// around each row of a data-driven one, a new collection is built, its connections opened and its
// two usage tables emptied, then dropped again. The database cases insert trips, item links and
// rounds through small helpers, run the rule under test on the same connection, and compare its
// answer or the stored columns. The date cases call the calculation directly with plain values.
class TestMaintenanceRules : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Qt Test pairs a slot ending in _data with the slot of the same name without it, so the two
    // must be renamed together.
    void dueDateIsOperationDatePlusInterval_data();
    void dueDateIsOperationDatePlusInterval();
    void roundsSinceADate_data();
    void roundsSinceADate();
    void updateWritesOnlyWhatChanged();

private:
    qint64 trip(const QString& date);
    void link(qint64 tripID, qint64 item);
    void usage(const char* table, qint64 item, qint64 tripID, const QVariant& rounds);
    // Usable only between init() and cleanup(), as it goes through the fixture.
    db::Connection& conn() { return *m_fx->databases().adoMainConn; }
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
};

void TestMaintenanceRules::init()
{
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    QVERIFY(m_fx->openConnections());
    // Start from no usage at all.
    QVERIFY(conn().execute(QStringLiteral("DELETE FROM ammoHistory")));
    QVERIFY(conn().execute(QStringLiteral("DELETE FROM loadHistory")));
}

void TestMaintenanceRules::cleanup() { m_fx.reset(); }

// The date text is stored as given, so a case can choose the time of day too. The key must be read
// before any other insert on this connection replaces it.
qint64 TestMaintenanceRules::trip(const QString& date)
{
    conn().execute(QStringLiteral("INSERT INTO fieldTrip (FieldTripDate, Location) VALUES (?, 'Range')"), {date});
    return conn().lastInsertId();
}

void TestMaintenanceRules::link(qint64 tripID, qint64 item)
{
    conn().execute(QStringLiteral("INSERT INTO fieldItem (fieldTripID, itemID) VALUES (?, ?)"), {tripID, item});
}

// Rounds come as a QVariant so that a case can store Null. A failed QVERIFY in here records the
// failure but returns only from this helper, not from the test that called it.
void TestMaintenanceRules::usage(const char* table, qint64 item, qint64 tripID, const QVariant& rounds)
{
    // Table and column names cannot be bound as parameters, so they are put into the text; the
    // values are bound.
    const QString key = QLatin1String(table) == QLatin1String("ammoHistory") ? QStringLiteral("ammoID")
                                                                              : QStringLiteral("loadID");
    QVERIFY(conn().execute(QStringLiteral("INSERT INTO %1 (%2, itemID, fieldTripID, RoundsFired) VALUES (1, ?, ?, ?)")
                               .arg(QLatin1String(table), key),
                           {item, tripID, rounds}));
}

void TestMaintenanceRules::dueDateIsOperationDatePlusInterval_data()
{
    QTest::addColumn<QDate>("done");
    QTest::addColumn<QVariant>("interval");
    QTest::addColumn<QDate>("due");   // invalid: left as it was
    // 16 days to the end of January, 28 in February, 31 in March and 15 in April make 90.
    QTest::newRow("90 days after 1/15/2007") << QDate(2007, 1, 15) << QVariant(90) << QDate(2007, 4, 15);
    QTest::newRow("interval as text") << QDate(2007, 1, 15) << QVariant(QStringLiteral("30")) << QDate(2007, 2, 14);
    QTest::newRow("empty interval") << QDate(2007, 1, 15) << QVariant() << QDate();
    QTest::newRow("interval no number") << QDate(2007, 1, 15) << QVariant(QStringLiteral("often")) << QDate();
    // 40000 held in a signed 16-bit number would wrap to -25536 and give a date before the
    // operation.
    QTest::newRow("beyond 16 bits") << QDate(2000, 1, 1) << QVariant(40000) << QDate(2000, 1, 1).addDays(40000);
}

void TestMaintenanceRules::dueDateIsOperationDatePlusInterval()
{
    QFETCH(QDate, done);
    QFETCH(QVariant, interval);
    QFETCH(QDate, due);
    const auto result = dueDate(done, interval);
    // Must come before the dereference below: on a mismatch QCOMPARE leaves the function, so an
    // empty result is never read.
    QCOMPARE(result.has_value(), due.isValid());
    if (due.isValid())
        QCOMPARE(*result, due);
}

void TestMaintenanceRules::roundsSinceADate_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("trip on the same day counts") << "sameDay" << qint64(50);
    QTest::newRow("trip the day before does not") << "dayBefore" << qint64(0);
    QTest::newRow("Null rounds add nothing") << "nullRounds" << qint64(30);
    QTest::newRow("two items on one trip: only the item's own rows") << "twoItems" << qint64(0);
    QTest::newRow("item linked twice to the trip: each row once") << "linkedTwice" << qint64(50);
    QTest::newRow("ammunition and loads add up") << "ammoAndLoads" << qint64(70);
}

void TestMaintenanceRules::roundsSinceADate()
{
    QFETCH(QString, scenario);
    QFETCH(qint64, expected);
    const qint64 colt = m_fx->data.colt;
    const qint64 winchester = m_fx->data.winchester;
    const QDate since(2023, 3, 10);
    if (scenario == QLatin1String("sameDay")) {
        const qint64 t = trip(QStringLiteral("2023-03-10 00:00:00"));
        link(t, colt);
        usage("ammoHistory", colt, t, 50);
    } else if (scenario == QLatin1String("dayBefore")) {
        // One second before the day asked about, so the limit is tested at its closest.
        const qint64 t = trip(QStringLiteral("2023-03-09 23:59:59"));
        link(t, colt);
        usage("ammoHistory", colt, t, 50);
    } else if (scenario == QLatin1String("nullRounds")) {
        const qint64 t = trip(QStringLiteral("2023-04-01"));
        link(t, colt);
        usage("ammoHistory", colt, t, QVariant());
        // The Null row above must neither fail the sum nor turn it into Null: 30 is left.
        usage("ammoHistory", colt, t, 30);
    } else if (scenario == QLatin1String("twoItems")) {
        // 50 rounds recorded for the Winchester; the Colt was on the trip too.
        const qint64 t = trip(QStringLiteral("2023-04-01"));
        link(t, colt);
        link(t, winchester);
        usage("ammoHistory", winchester, t, 50);
        // Checked here because the shared check at the end asks only about the Colt, which must
        // get 0.
        QCOMPARE(roundsFiredSince(conn(), since, winchester).value(), qint64(50));
    } else if (scenario == QLatin1String("linkedTwice")) {
        const qint64 t = trip(QStringLiteral("2023-04-01"));
        link(t, colt);
        // A sum joined through both links would count the 50 rounds twice and give 100.
        link(t, colt);
        usage("ammoHistory", colt, t, 50);
    } else if (scenario == QLatin1String("ammoAndLoads")) {
        const qint64 t = trip(QStringLiteral("2023-04-01"));
        link(t, colt);
        usage("ammoHistory", colt, t, 50);
        usage("loadHistory", colt, t, 20);
    }
    const auto rounds = roundsFiredSince(conn(), since, colt);
    // Having no matching rounds is still an answer: the cases expecting 0 need a found result, not
    // "none".
    QVERIFY(rounds.found());
    QCOMPARE(rounds.value(), expected);
}

void TestMaintenanceRules::updateWritesOnlyWhatChanged()
{
    const qint64 colt = m_fx->data.colt;
    QVERIFY(conn().execute(QStringLiteral("UPDATE operation SET IntervalInDays = 90")));
    QVERIFY(conn().execute(QStringLiteral("INSERT INTO operationHistory (operationID, itemID, OperationDate) "
                                          "VALUES (?, ?, '2007-01-15 00:00:00')"),
                           {m_fx->data.operation, colt}));
    // Read before trip() below, whose insert would replace it.
    const qint64 entry = conn().lastInsertId();
    const qint64 t = trip(QStringLiteral("2007-02-01"));
    link(t, colt);
    usage("ammoHistory", colt, t, 40000);   // beyond 16 bits

    bool changed = false;
    arq::db::DbError error;
    QVERIFY(updateItemMaintenance(conn(), colt, true, error, &changed));
    QVERIFY(changed);
    QCOMPARE(storedDate(conn().scalar(QStringLiteral("SELECT OperationDueDate FROM operationHistory WHERE opHistoryID = ?"),
                                      {entry}).value()),
             std::optional<QDate>(QDate(2007, 4, 15)));
    QCOMPARE(conn().scalar(QStringLiteral("SELECT RoundsFiredSinceMaint FROM operationHistory WHERE opHistoryID = ?"),
                           {entry}).value()
                 .toLongLong(),
             qint64(40000));
    // Nothing differs the second time: nothing is written.
    const qint64 before = conn().scalar(QStringLiteral("SELECT total_changes()")).value().toLongLong();
    QVERIFY(updateItemMaintenance(conn(), colt, true, error, &changed));
    QVERIFY(!changed);
    QCOMPARE(conn().scalar(QStringLiteral("SELECT total_changes()")).value().toLongLong(), before);
    // An empty interval leaves the due date as it was.
    QVERIFY(conn().execute(QStringLiteral("UPDATE operation SET IntervalInDays = NULL")));
    // The moved date makes a wrong recalculation visible: with the former 90 days the due date
    // would become 2008-03-31.
    QVERIFY(conn().execute(QStringLiteral("UPDATE operationHistory SET OperationDate = '2008-01-01' WHERE opHistoryID = ?"),
                           {entry}));
    QVERIFY(updateOperationDue(conn(), entry, true, error, &changed));
    QCOMPARE(storedDate(conn().scalar(QStringLiteral("SELECT OperationDueDate FROM operationHistory WHERE opHistoryID = ?"),
                                      {entry}).value()),
             std::optional<QDate>(QDate(2007, 4, 15)));
}

QTEST_MAIN(TestMaintenanceRules)
#include "tst_maintenance_rules.moc"
