// Opening and closing the two connections and the shared recordsets.
#include "app/run_session.h"
#include "core_test_helpers.h"

#include "custom_fields/rules/aux_recordsets.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/update_log.h"
#include "support/file_faults.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sqlite3.h>

namespace {

int openConnectionErrorLines(const arq::Session& session)
{
    QFile f(session.logFile());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(QString::fromUtf8(f.readAll()).count(QLatin1String("Error, openConnection; Err.Number = ")));
}

} // namespace

class TestConnections : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { coretest::installCatchAllPrompts(); }
    void cleanup();

    void opensBoth();
    void missingSecurityDatabase();
    void missingCollectionDatabase();
    void closeConnectionsStopsAtFirstFailure();
    void closeDatabaseClosesEverything();
    void closeDatabaseKeepsConnections();
    void refusedSwitchIsReported();
    void rulesTellThroughNotices();

    void dataFilesOnRollbackJournal();
    void fileLeftWithWriteAheadLog_data();
    void fileLeftWithWriteAheadLog();
    void fileSwitchedToWriteAheadLogBetweenSaves_data();
    void fileSwitchedToWriteAheadLogBetweenSaves();
};

void TestConnections::cleanup()
{
    arq::closeDatabaseAndTell(arq::runSession(), true);
    arq::runSession().reset();
}

void TestConnections::opensBoth()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnectionAndTell(fx.databases()));
    QVERIFY(prompts.shown().isEmpty());
    QVERIFY(fx.databases().adoMainConn && fx.databases().adoMainConn->isOpen());
    QVERIFY(fx.databases().adoSecurityRS && fx.databases().adoSecurityRS->isOpen());
    QVERIFY(fx.databases().adoSystemRS && fx.databases().adoSystemRS->isOpen());
    QCOMPARE(fx.databases().collectionPath, arq::dataPath(QStringLiteral("arqb.db")));
    // The System recordset holds the settings row with every field of it.
    QCOMPARE(fx.databases().adoSystemRS->recordCount(), qint64(1));
    QCOMPARE(fx.databases().adoSystemRS->fieldCount(),
             fx.databases().adoMainConn->columnNames(QStringLiteral("System")).value().size());
    QCOMPARE(openConnectionErrorLines(fx.session()), 0);
}

void TestConnections::missingSecurityDatabase()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(QFile::remove(fx.securityPath()));
    arq::ScriptedPrompts prompts;
    QVERIFY(!arq::openConnectionAndTell(fx.databases()));
    QCOMPARE(coretest::messages(prompts).size(), 2);   // the connection, then its recordset
    QCOMPARE(openConnectionErrorLines(fx.session()), 2);
    QVERIFY(fx.databases().adoMainConn->isOpen());
    QVERIFY(fx.databases().adoSystemRS->isOpen());
    QVERIFY(!QFile::exists(fx.securityPath()));       // never made by opening
}

void TestConnections::missingCollectionDatabase()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(QFile::remove(fx.collectionPath()));
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnectionAndTell(fx.databases()));
    QCOMPARE(coretest::messages(prompts).size(), 2);   // the open, then the settings recordset
    QCOMPARE(openConnectionErrorLines(fx.session()), 2);
    QVERIFY(!fx.databases().adoSystemRS->isOpen());
    QVERIFY(!QFile::exists(fx.collectionPath()));
}

void TestConnections::closeConnectionsStopsAtFirstFailure()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(QFile::remove(fx.collectionPath()));
    arq::ScriptedPrompts prompts;
    arq::openConnectionAndTell(fx.databases());
    arq::db::DbError error;
    QVERIFY(!arq::closeConnections(fx.databases(), &error));
    QVERIFY(error.isError());
    QVERIFY(fx.databases().adoSecurityConn && fx.databases().adoSecurityConn->isOpen());
}

void TestConnections::closeDatabaseClosesEverything()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnectionAndTell(fx.databases()));
    arq::Session& session = fx.session();
    arq::Databases& s = fx.databases();
    // A row the main window holds, closed through its owner at its place.
    arq::db::Recordset items;
    QVERIFY(!items.open(*s.adoMainConn, QStringLiteral("select * from Firearm")).failed());
    // A look-up list the main window holds, closed through its owner after the window's rows.
    arq::db::Recordset manufacturers;
    QVERIFY(!manufacturers.open(*s.adoMainConn, QStringLiteral("select * from Manufacturer")).failed());
    QVERIFY(s.adoSystemRS && s.adoSystemRS->isOpen());
    arq::AuxRecordsets aux;   // the custom-field recordsets, as the main window holds them
    arq::openAuxRecordsets(aux, *s.adoMainConn);
    QVERIFY(aux.adoAuxFirearmRS && aux.adoAuxFirearmRS->isOpen());

    session.setAccessLevel(QStringLiteral("3"));   // the switch is an administrator's to change
    session.setSecurityEnabled(true);
    // The window's rows close after the system recordset, before the look-up lists.
    bool systemOpen = true, manufacturersOpen = false;
    arq::CollectionOwners owners;
    owners.closeWindowRows = [&] {
        systemOpen = s.adoSystemRS && s.adoSystemRS->isOpen();
        manufacturersOpen = manufacturers.isOpen();
        items.close();
    };
    owners.closeListsAndPartyRows = [&] { manufacturers.close(); };
    owners.closeCustomFieldRows = [&aux] { arq::closeAuxRecordSets(aux); };
    arq::closeDatabaseAndTell(session, true, owners);
    QVERIFY(prompts.shown().isEmpty());
    QVERIFY(!items.isOpen());
    QVERIFY(!systemOpen);
    QVERIFY(manufacturersOpen);
    QVERIFY(!manufacturers.isOpen());
    QVERIFY(!s.adoSecurityRS);
    QVERIFY(!s.adoSystemRS);
    QVERIFY(!aux.adoAuxFirearmRS);
    QVERIFY(!s.adoMainConn);
    QVERIFY(!s.adoSecurityConn);
    // The switch reached the security database.
    QVERIFY(coretest::scalarOn(fx.securityPath(), QStringLiteral("SELECT Enabled FROM System")).toInt() != 0);

    // Turned off during the next run, it reads as off again.
    QVERIFY(arq::openConnectionAndTell(s));
    session.setSecurityEnabled(false);
    arq::closeDatabaseAndTell(session, true);
    QCOMPARE(coretest::scalarOn(fx.securityPath(), QStringLiteral("SELECT Enabled FROM System")).toInt(), 0);
}

void TestConnections::closeDatabaseKeepsConnections()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnectionAndTell(fx.databases()));
    arq::closeDatabaseAndTell(fx.session(), false);
    QVERIFY(!fx.databases().adoSystemRS);
    QVERIFY(fx.databases().adoMainConn && fx.databases().adoMainConn->isOpen());
    QVERIFY(fx.databases().adoSecurityConn && fx.databases().adoSecurityConn->isOpen());
    QVERIFY(!fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).failed());
}

void TestConnections::refusedSwitchIsReported()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(coretest::execOn(fx.securityPath(),
                             {QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON System BEGIN "
                                             "SELECT RAISE(ABORT, 'the file is read-only'); END")}));
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnectionAndTell(fx.databases()));
    fx.session().setAccessLevel(QStringLiteral("3"));
    fx.session().setSecurityEnabled(true);
    arq::closeDatabaseAndTell(fx.session(), true);
    const QStringList shown = coretest::messages(prompts);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QLatin1String("Arquebel Software|The security setting could not be stored.\n")),
             qPrintable(shown.first()));
    QVERIFY(!fx.databases().adoMainConn);   // the closing ran to its end
    QCOMPARE(coretest::scalarOn(fx.securityPath(), QStringLiteral("SELECT Enabled FROM System")).toInt(), 0);
}

// The open and close rules show nothing: each failure comes back as the
// notice the window shows, with the text the user reads.
void TestConnections::rulesTellThroughNotices()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(QFile::remove(fx.collectionPath()));
    QVERIFY(coretest::execOn(fx.securityPath(),
                             {QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON System BEGIN "
                                             "SELECT RAISE(ABORT, 'the file is read-only'); END")}));
    arq::ScriptedPrompts prompts;
    arq::RuleNotices notices;
    QVERIFY(arq::openConnection(fx.databases(), &notices));
    QCOMPARE(notices.size(), 2);   // the open, then the settings recordset
    QCOMPARE(notices.at(0).text, fx.databases().adoMainConn->lastError().description);
    QCOMPARE(notices.at(0).icon, arq::Icon::None);
    QCOMPARE(notices.at(1).text, QStringLiteral("Operation is not allowed when the object is closed."));
    QCOMPARE(openConnectionErrorLines(fx.session()), 2);
    fx.session().setAccessLevel(QStringLiteral("3"));
    fx.session().setSecurityEnabled(true);
    const std::optional<arq::RuleNotice> failure = arq::closeDatabase(fx.session(), true);
    QVERIFY(failure);
    QVERIFY2(failure->text.startsWith(QLatin1String("The security setting could not be stored.\n")),
             qPrintable(failure->text));
    QVERIFY(prompts.shown().isEmpty());
}

// Both data files keep SQLite's rollback journal, deleted at each commit,
// with every connection syncing the folder once it is gone: between saves
// the data folder holds the files alone, each holding every save, so a copy
// of arqb.db alone taken while the program runs is whole.
void TestConnections::dataFilesOnRollbackJournal()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnectionAndTell(fx.databases()));
    for (arq::db::Connection* c : {fx.databases().adoMainConn.get(), fx.databases().adoSecurityConn.get()}) {
        QCOMPARE(c->scalar(QStringLiteral("PRAGMA journal_mode")).value().toString(), QStringLiteral("delete"));
        QCOMPARE(c->scalar(QStringLiteral("PRAGMA synchronous")).value().toInt(), 3);   // EXTRA
    }
    QVERIFY(fx.databases().adoMainConn->execute(
        QStringLiteral("INSERT INTO Manufacturer (MFGCode) VALUES ('Journaled Arms')")));
    QVERIFY(fx.databases().adoSecurityConn->execute(
        QStringLiteral("INSERT INTO Users (userID, password, accessLevel) VALUES ('Journaled', 'x', '1')")));
    for (const QString& file : {path, fx.securityPath()})
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QVERIFY2(!QFileInfo::exists(file + QLatin1String(suffix)), qPrintable(file + QLatin1String(suffix)));
    const QString copy = fx.file(QStringLiteral("copy.db"));
    QVERIFY(QFile::copy(path, copy));
    QCOMPARE(coretest::scalarOn(copy, QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode = "
                                                     "'Journaled Arms'"))
                 .toInt(),
             1);
    QCOMPARE(coretest::scalarOn(copy, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(prompts.shown().size(), 0);
}

void TestConnections::fileLeftWithWriteAheadLog_data()
{
    QTest::addColumn<bool>("withLog");
    QTest::newRow("its log beside it") << true;
    QTest::newRow("no log") << false;
}

// A data file an earlier version (or another program) left in write-ahead
// mode opens as SQLite opens it, its log applied, and goes back on the
// rollback journal: the rows of the log are in the file, and nothing of the
// log is left beside it. No question, nothing set aside.
void TestConnections::fileLeftWithWriteAheadLog()
{
    QFETCH(bool, withLog);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    if (withLog) {
        QString error;
        QVERIFY2(arqtest::leaveUnfinishedWrite(path, arqtest::WriterJournal::WriteAhead, &error), qPrintable(error));
        QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
    } else {
        QVERIFY(coretest::execOn(path, {QStringLiteral("PRAGMA journal_mode = WAL"),
                                        QStringLiteral("INSERT INTO Manufacturer (MFGCode, Description) VALUES "
                                                       "('Committed Arms', 'committed')")}));
        QCOMPARE(coretest::scalarOn(path, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnectionAndTell(fx.databases()));
    arq::db::Connection& c = *fx.databases().adoMainConn;
    QCOMPARE(c.scalar(QStringLiteral("PRAGMA journal_mode")).value().toString(), QStringLiteral("delete"));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-shm")));
    QVERIFY(arq::closeConnections(fx.databases()));
    QCOMPARE(arqtest::writerRowsIn(path), QStringLiteral("committed 1, unfinished 0"));
    QCOMPARE(coretest::scalarOn(path, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    QCOMPARE(prompts.shown().size(), 0);
    QCOMPARE(openConnectionErrorLines(fx.session()), 0);
    QCOMPARE(arqtest::keptCopies(path), QStringList());
}

void TestConnections::fileSwitchedToWriteAheadLogBetweenSaves_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("a write of its own") << false;
    QTest::newRow("a transaction's commit") << true;
}

// Another program switches the collection to the write-ahead log between
// saves: the next save puts the file back before it is told done. Another
// that keeps it open there: each save is done, in the log, and the
// refusal of the switch back is logged once; once that program closes, the
// next save puts the file back on the rollback journal before it is told
// done: nothing beside the file, its header says so (bytes 18 and 19 are
// 1), and a copy of the file alone holds every save. The journal's checks
// change no snapshot's count, and no save waits for the other program's
// lock (the refused switch back is tried without waiting).
void TestConnections::fileSwitchedToWriteAheadLogBetweenSaves()
{
    QFETCH(bool, inTransaction);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnectionAndTell(fx.databases()));
    arq::db::Connection& c = *fx.databases().adoMainConn;
    const qint64 uncounted = c.uncountedChanges();
    // The longest a save took: none may wait out the lock's bound, above all
    // while another program keeps the file in its log and refuses the switch.
    qint64 longestSaveMs = 0;
    auto save = [&](const QString& name) {
        const QString sql = QStringLiteral("INSERT INTO Manufacturer (MFGCode) VALUES (?)");
        QElapsedTimer took;
        took.start();
        bool ok;
        if (!inTransaction) {
            ok = c.execute(sql, {name});
        } else {
            arq::db::Transaction tx(c);
            ok = tx.ok() && c.execute(sql, {name}) && tx.commit();
        }
        longestSaveMs = std::max(longestSaveMs, took.elapsed());
        return ok;
    };
    auto journalLines = [&] {
        QFile f(fx.session().logFile());
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("keepRollbackJournal")) : -1;
    };
    QVERIFY(coretest::execOn(path, {QStringLiteral("PRAGMA journal_mode = WAL")}));
    QVERIFY(save(QStringLiteral("Saved 0")));
    auto onRollbackJournal = [&] {
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA journal_mode")).value().toString(), QStringLiteral("delete"));
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QVERIFY2(!QFileInfo::exists(path + QLatin1String(suffix)), suffix);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(20).mid(18), QByteArray("\x01\x01"));
    };
    onRollbackJournal();
    if (QTest::currentTestFailed())
        return;

    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "PRAGMA journal_mode = WAL; SELECT count(*) FROM Manufacturer", nullptr, nullptr,
                          nullptr),
             SQLITE_OK);
    for (int i = 1; i <= 3; ++i)
        QVERIFY2(save(QStringLiteral("Saved %1").arg(i)), qPrintable(c.lastError().description));
    QCOMPARE(c.scalar(QStringLiteral("PRAGMA journal_mode")).value().toString(), QStringLiteral("wal"));
    QCOMPARE(journalLines(), 1);
    QVERIFY2(longestSaveMs < arq::db::kBusyTimeoutMs,
             qPrintable(QStringLiteral("a save took %1 ms beside the program that keeps the log").arg(longestSaveMs)));
    sqlite3_close(other);

    QVERIFY(save(QStringLiteral("Saved 4")));
    onRollbackJournal();
    if (QTest::currentTestFailed())
        return;
    const QString copy = fx.file(QStringLiteral("copy.db"));
    QVERIFY(QFile::copy(path, copy));
    QCOMPARE(coretest::scalarOn(copy, QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode LIKE "
                                                     "'Saved _'"))
                 .toInt(),
             5);
    QCOMPARE(c.uncountedChanges(), uncounted);
    QCOMPARE(journalLines(), 1);
    QCOMPARE(prompts.shown().size(), 0);
    QVERIFY2(longestSaveMs < arq::db::kBusyTimeoutMs, qPrintable(QString::number(longestSaveMs)));
}

QTEST_MAIN(TestConnections)
#include "tst_connections.moc"
