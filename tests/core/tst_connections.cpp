// Opening and closing the two connections and the shared recordsets.
#include "app/run_session.h"
#include "core_test_helpers.h"

#include "custom_fields/rules/aux_recordsets.h"
#include "platform/data_folder.h"
#include "platform/db/recordset.h"
#include "platform/update_log.h"
#include "support/fixtures.h"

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

    void collectionJournalIsDurable();
    void refusedLogFallsBackToRollbackJournal();
    void networkFolderKeepsRollbackJournal_data();
    void networkFolderKeepsRollbackJournal();
    void closeCopiesLogWhileAnotherProgramHoldsCollection();
    void writeAheadLogAllowed_data();
    void writeAheadLogAllowed();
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
             fx.databases().adoMainConn->columnNames(QStringLiteral("System")).size());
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
    QVERIFY(items.open(*s.adoMainConn, QStringLiteral("select * from Firearm")));
    // A look-up list the main window holds, closed through its owner after the window's rows.
    arq::db::Recordset manufacturers;
    QVERIFY(manufacturers.open(*s.adoMainConn, QStringLiteral("select * from Manufacturer")));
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
    bool ok = false;
    fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm"), {}, &ok);
    QVERIFY(ok);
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
    QVERIFY2(shown.first().startsWith(QLatin1String("Arquebel Software|The security setting could not be stored: ")),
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
    QVERIFY2(failure->text.startsWith(QLatin1String("The security setting could not be stored: ")),
             qPrintable(failure->text));
    QVERIFY(prompts.shown().isEmpty());
}

// The collection keeps a write-ahead log with synchronous FULL: one disk
// sync per commit, and a committed row survives a power loss. The log's
// files are the owner's only, whatever mode the database file was left
// with, and at close the file alone holds every row.
void TestConnections::collectionJournalIsDurable()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ReadOther));
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnectionAndTell(fx.databases()));
    arq::db::Connection& c = *fx.databases().adoMainConn;
    QCOMPARE(c.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QCOMPARE(c.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    QVERIFY(c.execute(QStringLiteral("INSERT INTO Manufacturer (MFGCode) VALUES ('Logged Arms')")));
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString file = path + QLatin1String(suffix);
        QVERIFY2(QFileInfo::exists(file), suffix);
        const QFileDevice::Permissions mode = QFile::permissions(file);
        QCOMPARE(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        QVERIFY((mode & QFileDevice::ReadOwner) && (mode & QFileDevice::WriteOwner));
    }
    QVERIFY(arq::closeConnections(fx.databases()));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-shm")));
    // The file alone, copied where no log is beside it, holds the row.
    const QString copy = fx.file(QStringLiteral("copy.db"));
    QVERIFY(QFile::copy(path, copy));
    QCOMPARE(coretest::scalarOn(copy, QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode = 'Logged Arms'"))
                 .toInt(),
             1);
    QCOMPARE(prompts.shown().size(), 0);
}

// Where SQLite refuses the write-ahead log (here: a file system layer
// without shared memory), the collection keeps the rollback journal, as
// durable, and works as before.
void TestConnections::refusedLogFallsBackToRollbackJournal()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    sqlite3_vfs* standard = sqlite3_vfs_find(nullptr);
    sqlite3_vfs* withoutSharedMemory = sqlite3_vfs_find("unix-dotfile");
    QVERIFY(standard && withoutSharedMemory);
    QCOMPARE(sqlite3_vfs_register(withoutSharedMemory, 1), SQLITE_OK);
    struct Restore {
        sqlite3_vfs* vfs;
        ~Restore() { sqlite3_vfs_register(vfs, 1); }
    } restore{standard};
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnectionAndTell(fx.databases()));
    arq::db::Connection& c = *fx.databases().adoMainConn;
    QCOMPARE(c.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    QCOMPARE(c.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    QVERIFY(c.execute(QStringLiteral("INSERT INTO Manufacturer (MFGCode) VALUES ('Journaled Arms')")));
    QVERIFY(!QFileInfo::exists(fx.collectionPath() + QStringLiteral("-wal")));
    QVERIFY(arq::closeConnections(fx.databases()));
    QCOMPARE(coretest::scalarOn(fx.collectionPath(),
                                QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode = 'Journaled Arms'"))
                 .toInt(),
             1);
    QCOMPARE(openConnectionErrorLines(fx.session()), 0);
}

void TestConnections::networkFolderKeepsRollbackJournal_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("mode");
    QTest::newRow("NFS") << QByteArray("nfs") << QStringLiteral("delete");
    QTest::newRow("Windows share") << QByteArray("cifs") << QStringLiteral("delete");
    QTest::newRow("local disk") << QByteArray("ext4") << QStringLiteral("wal");
}

// A collection that already keeps a write-ahead log, opened from a folder
// the program takes for a network file system, goes back to the rollback
// journal, and keeps it in the file; its rows are all there.
void TestConnections::networkFolderKeepsRollbackJournal()
{
    QFETCH(QByteArray, type);
    QFETCH(QString, mode);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    QVERIFY(coretest::execOn(path, {QStringLiteral("PRAGMA journal_mode = WAL"),
                                    QStringLiteral("INSERT INTO Manufacturer (MFGCode) VALUES ('Logged Arms')")}));
    QCOMPARE(coretest::scalarOn(path, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));

    arq::db::Connection c;
    QVERIFY(c.open(path, true));
    QStringList folders;
    QCOMPARE(arq::useDurableJournal(c,
                                    [&](const QString& folder) {
                                        folders << folder;
                                        return type;
                                    }),
             mode);
    QCOMPARE(folders, QStringList{QFileInfo(path).absolutePath()});
    QCOMPARE(c.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    QVERIFY(c.execute(QStringLiteral("INSERT INTO Manufacturer (MFGCode) VALUES ('Journaled Arms')")));
    QCOMPARE(QFileInfo::exists(path + QStringLiteral("-wal")), mode == QLatin1String("wal"));
    c.close();
    QCOMPARE(coretest::scalarOn(path, QStringLiteral("PRAGMA journal_mode")).toString(), mode);
    QCOMPARE(coretest::scalarOn(path, QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode IN "
                                                     "('Logged Arms', 'Journaled Arms')"))
                 .toInt(),
             2);
}

// Another program (one using the report library) still has the collection
// open when the program closes: the log stays, as it must while that program
// reads, but what it held was copied into the file, so the file copied
// alone holds every row.
void TestConnections::closeCopiesLogWhileAnotherProgramHoldsCollection()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnection(fx.databases(), nullptr));
    arq::db::Connection& c = *fx.databases().adoMainConn;
    QCOMPARE(c.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QVERIFY(c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                                     "INSERT INTO Manufacturer (MFGCode) SELECT 'Logged Arms ' || i FROM n")));

    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    struct Close {
        sqlite3* db;
        ~Close() { sqlite3_close(db); }
    } closeOther{other};
    sqlite3_stmt* read = nullptr;
    QCOMPARE(sqlite3_prepare_v2(other, "SELECT count(*) FROM Manufacturer WHERE MFGCode LIKE 'Logged Arms %'", -1,
                                &read, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(read), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(read, 0), 500);
    sqlite3_finalize(read);

    QVERIFY(arq::closeConnections(fx.databases()));
    QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));   // the other program still holds the collection
    const QString copy = fx.file(QStringLiteral("copy.db"));
    QVERIFY(QFile::copy(path, copy));
    QCOMPARE(coretest::scalarOn(copy, QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode LIKE "
                                                     "'Logged Arms %'"))
                 .toInt(),
             500);
    QCOMPARE(prompts.shown().size(), 0);
}

void TestConnections::writeAheadLogAllowed_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("ext4") << QByteArray("ext4") << true;
    QTest::newRow("btrfs") << QByteArray("btrfs") << true;
    QTest::newRow("tmpfs") << QByteArray("tmpfs") << true;
    QTest::newRow("NFS") << QByteArray("nfs") << false;
    QTest::newRow("NFS 4") << QByteArray("nfs4") << false;
    QTest::newRow("Windows share") << QByteArray("cifs") << false;
    QTest::newRow("SMB 3") << QByteArray("smb3") << false;
    QTest::newRow("SSH file system") << QByteArray("fuse.sshfs") << false;
}

// A network file system keeps the rollback journal: its locks and shared
// memory do not reach the other computers that open the file.
void TestConnections::writeAheadLogAllowed()
{
    QFETCH(QByteArray, type);
    QFETCH(bool, allowed);
    QCOMPARE(arq::writeAheadLogAllowed(type), allowed);
}

QTEST_MAIN(TestConnections)
#include "tst_connections.moc"
