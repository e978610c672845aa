/*
 * Checks that pauseEvents turns a count into passes of the event loop, one for each ten begun and
 * none for zero or less, and that a pass delivers events already waiting.
 */
#include "platform/widgets/pause_events.h"

#include <QtTest>

class TstPauseEvents : public QObject {
    Q_OBJECT
private slots:
    void passes_data();
    void passes();
    void letsPendingEventsRun();
};

void TstPauseEvents::passes_data()
{
    QTest::addColumn<qlonglong>("count");
    QTest::addColumn<qlonglong>("passes");
    QTest::newRow("-5") << -5LL << 0LL;
    QTest::newRow("0") << 0LL << 0LL;
    QTest::newRow("1") << 1LL << 1LL;
    QTest::newRow("10") << 10LL << 1LL;
    QTest::newRow("11") << 11LL << 2LL;
    QTest::newRow("200") << 200LL << 20LL;
    QTest::newRow("beyond 16 bits") << 40000LL << 4000LL;
}

void TstPauseEvents::passes()
{
    QFETCH(qlonglong, count);
    QFETCH(qlonglong, passes);
    // The difference is compared, so passes run by earlier rows do not matter.
    const long long before = pauseEventsPassesRun();
    pauseEvents(count);
    QCOMPARE(pauseEventsPassesRun() - before, passes);
}

void TstPauseEvents::letsPendingEventsRun()
{
    int ran = 0;
    // A queued call waits for the event loop, so ran stays 0 until a pass runs.
    QMetaObject::invokeMethod(this, [&ran] { ++ran; }, Qt::QueuedConnection);
    pauseEvents(0);
    QCOMPARE(ran, 0);
    pauseEvents(1);
    QCOMPARE(ran, 1);
}

QTEST_MAIN(TstPauseEvents)
#include "tst_pause_events.moc"
