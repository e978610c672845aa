// The runner of the owner's requests: one at a time, a request asked while
// another runs waiting its turn and running from the event loop as soon as
// the one before has returned.
#include "platform/request_runner.h"

#include "platform/db/connection.h"
#include "support/saves_in_requests.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QStringList>
#include <QtTest>

#include <memory>

using arq::RequestKind;
using arq::RequestRunner;

class TestRequestRunner : public QObject {
    Q_OBJECT
private slots:
    void oneAtATimeInTurn();
    void askerGoneOrTakenOver();
    void toldSinceTheMark();
    void savesOutsideRequestsFound();
};

// Asked while none runs, a request runs at once; asked while one runs (an
// event of its wait), it runs after it, never inside it, and in the first
// turn of the event loop after it returned (nothing is polled). The rest
// of the running request goes before those asked meanwhile.
void TestRequestRunner::oneAtATimeInTurn()
{
    RequestRunner runner;
    QStringList ran;
    bool ranAtOnce = runner.runOrQueue(RequestKind::Store, nullptr, [&] {
        ran << QStringLiteral("store");
        QVERIFY(runner.running(RequestKind::Store));
        // Asked during the store's wait.
        QVERIFY(!runner.runOrQueue(RequestKind::Move, nullptr, [&] { ran << QStringLiteral("move"); }));
        runner.queue(RequestKind::End, nullptr, [&] { ran << QStringLiteral("end"); });
        runner.continueWith(RequestKind::Store, nullptr, [&] { ran << QStringLiteral("rest of the store"); });
        QCoreApplication::processEvents();   // the wait lets the program's events run
        QCOMPARE(ran, QStringList{QStringLiteral("store")});
        QVERIFY(runner.queued(RequestKind::Move) && runner.queued(RequestKind::End));
    });
    QVERIFY(ranAtOnce);
    QVERIFY(!runner.running());
    QVERIFY(runner.busy());
    // One request a turn of the event loop.
    for (const char* next : {"rest of the store", "move", "end"}) {
        QCoreApplication::processEvents();
        QCOMPARE(ran.last(), QLatin1String(next));
    }
    QVERIFY(!runner.busy());

    // A utility is no store; a store it runs itself is.
    {
        const RequestRunner::Running utility(runner, RequestKind::Utility);
        QVERIFY(runner.running() && !runner.running(RequestKind::Store));
        const RequestRunner::Running store(runner, RequestKind::Store);
        QVERIFY(runner.running(RequestKind::Store));
    }
    QVERIFY(!runner.running());
}

// A request whose asker has gone is not run; one dropped (a later move
// in its place, the end in a move's) is not run either.
void TestRequestRunner::askerGoneOrTakenOver()
{
    RequestRunner runner;
    QStringList ran;
    auto window = std::make_unique<QObject>();
    {
        const RequestRunner::Running running(runner, RequestKind::Close);
        runner.queue(RequestKind::Close, window.get(), [&] { ran << QStringLiteral("close of a window gone"); });
        runner.queue(RequestKind::Move, nullptr, [&] { ran << QStringLiteral("first move"); });
        runner.dropQueued(RequestKind::Move);
        runner.queue(RequestKind::Move, nullptr, [&] { ran << QStringLiteral("last move"); });
        window.reset();
        QVERIFY(!runner.queued(RequestKind::Close));
    }
    QTRY_VERIFY(!runner.busy());
    QCOMPARE(ran, QStringList{QStringLiteral("last move")});
}

// The values told as not saved since a mark, and none told before it.
void TestRequestRunner::toldSinceTheMark()
{
    RequestRunner runner;
    runner.noteTold({arq::RefusedValue{QStringLiteral("Serial No."), QStringLiteral("Colt"), QStringLiteral("SN-1"), {}}});
    const qint64 mark = runner.toldMark();
    QCOMPARE(runner.toldSince(mark).size(), 0);
    for (int i = 0; i < 300; ++i)
        runner.noteTold({arq::RefusedValue{QStringLiteral("Notes"), QStringLiteral("Colt"), QString::number(i), {}}});
    const QList<arq::RefusedValue> told = runner.toldSince(mark);
    // The last few hundred are kept.
    QCOMPARE(told.size(), 256);
    QCOMPARE(told.last().typed.toString(), QStringLiteral("299"));
    QCOMPARE(runner.toldSince(runner.toldMark() - 1).size(), 1);
}

// The tests' check: a save a click asks for while a window is shown, run
// outside a request, is found (it fails the test) though no other program
// holds the file; inside a request it is not, nor is a test's own write.
void TestRequestRunner::savesOutsideRequestsFound()
{
    QTemporaryDir dir;
    arq::db::Connection conn;
    QVERIFY(conn.open(dir.filePath(QStringLiteral("t.db")), false));
    QVERIFY(conn.execute(QStringLiteral("CREATE TABLE t (v)")));
    RequestRunner runner;
    QWidget window;
    auto* save = new QPushButton(QStringLiteral("Save"), &window);
    bool asRequest = false;
    QObject::connect(save, &QPushButton::clicked, &window, [&] {
        const auto write = [&] { QVERIFY(conn.execute(QStringLiteral("INSERT INTO t VALUES (1)"))); };
        if (asRequest)
            runner.runOrQueue(RequestKind::Save, nullptr, write);
        else
            write();
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    arqtest::SavesOutsideRequestsLetThrough found;
    QVERIFY(conn.execute(QStringLiteral("INSERT INTO t VALUES (0)")));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(found.count(), 1);
    asRequest = true;
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(found.count(), 1);
    QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM t")).value().toInt(), 3);
}

QTEST_MAIN(TestRequestRunner)
#include "tst_request_runner.moc"
