// A query the user can stop: the data layer's progress watch stops a
// statement that never ends, and runInterruptible shows its progress window
// only for a query that runs long, stops it on Cancel, tells the user and
// leaves the connection usable.
#include "platform/db/connection.h"
#include "platform/db/query_progress.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "platform/widgets/interruptible_query.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
const QString kEndless = QStringLiteral(
    "SELECT n FROM t WHERE n IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT x FROM c)");
}

class TestInterruptibleQuery : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void progressWatchStopsTheStatement();
    void normalQueryShowsNoWindow();
    void cancelStopsTheQueryAndTells();
    void statementAfterCancelRunsToItsEnd();
    void qtProgressWindowCancels();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<arq::db::Connection> m_conn;
};

void TestInterruptibleQuery::init()
{
    m_conn = std::make_unique<arq::db::Connection>();
    QVERIFY(m_conn->open(m_dir.filePath(QStringLiteral("q.db")), false));
    QVERIFY(m_conn->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS t (n INTEGER)")));
    QVERIFY(m_conn->execute(QStringLiteral("DELETE FROM t")));
    QVERIFY(m_conn->execute(QStringLiteral("INSERT INTO t VALUES (1), (2), (3)")));
}

void TestInterruptibleQuery::cleanup() { m_conn.reset(); }

void TestInterruptibleQuery::progressWatchStopsTheStatement()
{
    int asked = 0;
    arq::db::Recordset rs;
    {
        arq::db::QueryProgress watch(*m_conn, [&] { return ++asked < 3; });
        QVERIFY(rs.open(*m_conn, kEndless).failed());
        QVERIFY(watch.cancelled());
    }
    QCOMPARE(asked, 3);
    QVERIFY(rs.lastError().description.contains(QStringLiteral("interrupt")));
    // The watch is gone with its scope; the connection reads again.
    QVERIFY(!rs.open(*m_conn, QStringLiteral("SELECT n FROM t")).failed());
    QCOMPARE(rs.recordCount(), 3);
}

void TestInterruptibleQuery::normalQueryShowsNoWindow()
{
    arq::ScriptedPrompts prompts;
    arq::ScriptedProgress progress;
    arq::db::Recordset rs;
    bool opened = false;
    QVERIFY(arq::runInterruptible(*m_conn, [&] { opened = !rs.open(*m_conn, QStringLiteral("SELECT n FROM t")).failed(); }));
    QVERIFY(opened);
    QCOMPARE(rs.recordCount(), 3);
    QVERIFY(progress.shown().isEmpty());
    QVERIFY(prompts.shown().isEmpty());
}

void TestInterruptibleQuery::cancelStopsTheQueryAndTells()
{
    arq::ScriptedPrompts prompts;
    arq::ScriptedProgress progress;
    progress.queueCancel(false);   // the first look at the window: go on
    progress.queueCancel(true);    // then Cancel
    arq::db::Recordset rs;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!arq::runInterruptible(*m_conn, [&] { QVERIFY(rs.open(*m_conn, kEndless).failed()); }));
    QVERIFY(clock.elapsed() >= 500);   // the window waits half a second
    QVERIFY(!rs.isOpen());
    QCOMPARE(progress.shown(), QStringList{arq::kQueryRunning});
    QCOMPARE(progress.pending(), 0);
    QCOMPARE(prompts.texts(), QStringList{"The query was cancelled."});
    // The connection is usable: it reads and writes.
    QVERIFY(!rs.open(*m_conn, QStringLiteral("SELECT n FROM t")).failed());
    QCOMPARE(rs.recordCount(), 3);
    QVERIFY(m_conn->execute(QStringLiteral("INSERT INTO t VALUES (4)")));
}

// After a Cancel, the statements that follow on the same connection, in the
// same work (putting the connection back as it was) and after it, run to
// their end however many steps they take: only the statement running at the
// Cancel stops.
void TestInterruptibleQuery::statementAfterCancelRunsToItsEnd()
{
    const QString longCount = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) SELECT count(*), sum(x) "
        "FROM c");
    auto runsToItsEnd = [&](const char* when) {
        arq::db::Recordset rs;
        QVERIFY2(!rs.open(*m_conn, longCount).failed(), when);
        QCOMPARE(rs.value(0).toLongLong(), qint64(200000));
        QCOMPARE(rs.value(1).toLongLong(), qint64(20000100000));
    };
    arq::ScriptedPrompts prompts;
    arq::ScriptedProgress progress;
    progress.queueCancel(true);
    arq::db::Recordset endless;
    bool stopped = false;
    QVERIFY(!arq::runInterruptible(*m_conn, [&] {
        stopped = endless.open(*m_conn, kEndless).failed();
        runsToItsEnd("in the same work");
        QVERIFY(m_conn->execute(QStringLiteral("INSERT INTO t SELECT n + 10 FROM t")));
    }));
    QVERIFY(stopped);
    QCOMPARE(prompts.texts(), QStringList{arq::kQueryCancelled});
    QCOMPARE(m_conn->scalar(QStringLiteral("SELECT count(*) FROM t")).value().toInt(), 6);
    runsToItsEnd("after the work");
}

void TestInterruptibleQuery::qtProgressWindowCancels()
{
    // The program's own window: a Cancel press stops the query; the message
    // box that follows is answered too.
    arq::setProgressWindow(nullptr);
    arq::installQtPrompts();
    QStringList seen;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto* p = qobject_cast<QProgressDialog*>(w)) {
                seen << p->labelText();
                if (auto* cancel = p->findChild<QPushButton*>())
                    cancel->click();
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                seen << box->text();
                box->accept();
            }
        }
    });
    user.start(100);
    arq::db::Recordset rs;
    QVERIFY(!arq::runInterruptible(*m_conn, [&] { QVERIFY(rs.open(*m_conn, kEndless).failed()); }));
    user.stop();
    arq::setDefaultPrompts(nullptr);
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.first(), arq::kQueryRunning);
    QCOMPARE(seen.last(), QStringLiteral("The query was cancelled."));
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog*>(w));
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestInterruptibleQuery)
#include "tst_interruptible_query.moc"
