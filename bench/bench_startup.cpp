// The start-up's own work on a large collection of N items (each with a
// receipt, every fifth with a disposition, dates filled): the time from
// launch to the login window, the upgrade steps' checks after the login
// (two starts in a row), and the cost of one committed row on the
// collection connection as the program opens it.
//
//   QT_QPA_PLATFORM=offscreen bench_startup [items] [commits]
//
// Then the start after a run that stopped: launch to login after a run that
// was killed with the collection open after a committed row, beside launch
// to login after a run that closed the collection and then was killed (its
// lock left: the start reads the whole file either way).
//
// Count the disk syncs of the commits with
//   strace -f -c -e trace=fsync,fdatasync bench_startup 0 200
// (0 items: only the commits are run, on a collection of the fixture's size).
#include "app/run_session.h"
#include "app/startup.h"
#include "core/frmLogin.h"
#include "core/rules/connections.h"
#include "core/write_access.h"
#include "core/rules/instance_lock.h"
#include "platform/update_log.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/prompt.h"
#include "schema/create_databases.h"
#include "schema/upgrade.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using arq::db::Connection;

namespace {

bool fill(const QString& path, int items, QString* error)
{
    Connection c;
    if (!c.open(path, true)) {
        *error = c.lastError().description;
        return false;
    }
    arq::db::Transaction tx(c);
    QSqlQuery item(c.database()), receipt(c.database()), disposition(c.database());
    item.prepare(QStringLiteral("INSERT INTO Firearm (Manufacturer, Model, SerialNo, Type, CalOrGauge, Comments, "
                                "curValue, dateCurValue, MetalFinish) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    receipt.prepare(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, Date, purchPrice) VALUES (?, 1, ?, ?)"));
    disposition.prepare(
        QStringLiteral("INSERT INTO Disposition (ItemSeqKey, PersonSeqKey, Date, salePrice) VALUES (?, 1, ?, ?)"));
    for (int i = 0; i < items; ++i) {
        const QString date = QStringLiteral("20%1-%2-%3 00:00:00")
                                 .arg(10 + i % 15)
                                 .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        item.addBindValue(QStringLiteral("Maker %1").arg(i % 300));
        item.addBindValue(QStringLiteral("Model %1").arg(i % 1000));
        item.addBindValue(QStringLiteral("SN%1").arg(i, 8, 10, QLatin1Char('0')));
        item.addBindValue(QStringLiteral("Rifle"));
        item.addBindValue(QStringLiteral(".30-06"));
        item.addBindValue(QStringLiteral("Bought at the spring show, original box and papers."));
        item.addBindValue(199.99 + i % 500);
        item.addBindValue(date);
        item.addBindValue(QStringLiteral("Blued"));
        if (!item.exec()) {
            *error = item.lastError().text();
            return false;
        }
        const qint64 key = item.lastInsertId().toLongLong();
        receipt.addBindValue(key);
        receipt.addBindValue(date);
        receipt.addBindValue(150.07);
        if (!receipt.exec()) {
            *error = receipt.lastError().text();
            return false;
        }
        if (i % 5 == 0) {
            disposition.addBindValue(key);
            disposition.addBindValue(date);
            disposition.addBindValue(250.19);
            if (!disposition.exec()) {
                *error = disposition.lastError().text();
                return false;
            }
        }
    }
    if (!tx.commit()) {
        *error = c.lastError().description;
        return false;
    }
    return true;
}

// Launch to the login window: the start runs until the login shows, which
// is cancelled there.
double launchToLogin()
{
    QElapsedTimer timer;
    double ms = -1;
    arq::ScriptedPrompts prompts;
    prompts.queueDialog([&](QDialog* d) {
        if (auto* login = qobject_cast<frmLogin*>(d)) {
            ms = timer.nsecsElapsed() / 1e6;
            login->cmdCancel->click();
        }
        return int(QDialog::Rejected);
    });
    prompts.queueAnswer(arq::Answer::Ok);   // "Login Failed!"
    timer.start();
    arq::startProgram();
    arq::endProgram();
    return ms;
}

// The upgrade steps' checks after the login, on an open collection.
double upgradeChecks(arq::Session& session)
{
    arq::openConnectionAndTell(session.databases());
    arq::PlainUpgradeHost host(session);
    QElapsedTimer timer;
    timer.start();
    arq::upgradeDB(host);
    arq::upgradeDB2(host);
    arq::upgradeDB6(host);
    arq::upgradePersonKey(host);
    arq::upgradeItemKeyIndexes(host);
    arq::upgradeEmptyTextRules(host);
    const double before = timer.nsecsElapsed() / 1e6;
    arq::upgradeDateForms(host);
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("  (date forms %.1f ms of them)\n", ms - before);
    arq::closeDatabaseAndTell(session, true);
    return ms;
}

// One row inserted and committed, as an edit of the program stores it.
double commitCost(arq::Session& session, int commits)
{
    arq::openConnectionAndTell(session.databases());
    Connection& c = *session.databases().adoMainConn;
    const QString mode = c.scalar(QStringLiteral("PRAGMA journal_mode")).value().toString();
    const int sync = c.scalar(QStringLiteral("PRAGMA synchronous")).value().toInt();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < commits; ++i) {
        arq::db::Transaction tx(c);
        c.execute(QStringLiteral("INSERT INTO Manufacturer (MFGCode, Description) VALUES (?, 'bench')"),
                  {QStringLiteral("Bench %1").arg(i)});
        tx.commit();
    }
    const double ms = commits > 0 ? timer.nsecsElapsed() / 1e6 / commits : 0;
    std::printf("journal_mode=%s synchronous=%d\n", qPrintable(mode), sync);
    arq::closeDatabaseAndTell(session, true);
    return ms;
}

// A run killed after a committed row with the collection open (its lock
// left); closeFirst closes the collection before.
bool killedRun(bool closeFirst)
{
    const pid_t child = ::fork();
    if (child == 0) {
        arq::acquireInstanceLock();
        Connection c;
        if (!c.open(arq::collectionDbPath(), true))
            ::_exit(2);
        arq::useDurableJournal(c);
        c.execute(QStringLiteral("INSERT INTO Manufacturer (MFGCode, Description) VALUES ('Killed Run', 'bench')"));
        if (closeFirst)
            c.close();
        ::kill(::getpid(), SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int items = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 300000;
    const int commits = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 100;
    QTemporaryDir dir;
    arq::setDataFolder(dir.path());
    arq::Session& session = arq::runSession();
    session.setLogFile(arq::dataPath(QStringLiteral("arqbUpdate.log")));
    arq::setUpdateLogPath(session.logFile());
    QString error;
    if (!arq::ensureDataFolder(&error) || !arq::ensureDataFiles(&error)
        || !fill(arq::collectionDbPath(), items, &error)) {
        std::fprintf(stderr, "building the collection failed: %s\n", qPrintable(error));
        return 1;
    }
    {
        Connection sec;
        sec.open(arq::securityDbPath(), true);
        sec.execute(QStringLiteral("UPDATE System SET Enabled = 1"));
    }
    std::printf("%d items, %.1f MB\n", items, QFileInfo(arq::collectionDbPath()).size() / 1e6);
    if (items > 0) {
        for (int run = 1; run <= 2; ++run)
            std::printf("start %d: launch to login %.1f ms, upgrade checks %.1f ms\n", run, launchToLogin(),
                        upgradeChecks(session));
    }
    if (items > 0) {
        for (int run = 1; run <= 3; ++run) {
            if (!killedRun(true))
                return 1;
            const double clean = launchToLogin();
            if (!killedRun(false))
                return 1;
            const double crashed = launchToLogin();
            std::printf("start after a stop %d: launch to login after a clean close, lock left %.1f ms; after a "
                        "killed run with the collection open %.1f ms\n",
                        run, clean, crashed);
        }
    }
    std::printf("one row committed: %.2f ms\n", commitCost(session, commits));
    return 0;
}
