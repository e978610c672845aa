// The start after a program stopped (Arquebel killed, another SQLite program
// killed, the computer stopped), with the data files handled as owners
// handle them: copied whole, chmod'ed, touched, a saved copy put over the
// file, another copy's log beside it. The log left beside a file is applied
// when it belongs to the file, set aside when it does not, and asked about
// only when the program cannot tell; nothing saved is lost, nothing the
// owner put in the folder is overwritten, and no kept copy refuses a start.
#include "app/frmSplash.h"
#include "app/startup.h"
#include "core/core_test_helpers.h"
#include "core/rules/connections.h"
#include "core/rules/instance_lock.h"
#include "platform/data_folder.h"
#include "platform/db/log_files.h"
#include "support/file_faults.h"
#include "support/message_lines.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using End = arq::StartupOutcome::End;

namespace {

const QString kCollection = QStringLiteral("collection database");
const QString kSecurity = QStringLiteral("security database");

QString insertRow(bool collection, const QString& name)
{
    return collection ? QStringLiteral("INSERT INTO Manufacturer (MFGCode, Description) VALUES ('%1', 'x')").arg(name)
                      : QStringLiteral("INSERT INTO Users (userID, password, accessLevel) VALUES ('%1', 'x', '1')")
                            .arg(name);
}

QString insertRows(bool collection, const QString& name, int count)
{
    const QString from = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                             .arg(count);
    return from
        + (collection ? QStringLiteral("INSERT INTO Manufacturer (MFGCode, Description) SELECT '%1 ' || i, 'x' FROM n")
                      : QStringLiteral("INSERT INTO Users (userID, password, accessLevel) SELECT '%1 ' || i, 'x', '1' "
                                       "FROM n"))
              .arg(name);
}

// The rows named `name` (or starting with "name ") in the data file at path,
// as another SQLite program reads it: it opens the file for writing, as a
// database browser does, and applies whatever log lies beside it.
int rowsAsAnotherProgramReads(const QString& path, const QString& name)
{
    const bool collection = QFileInfo(path).fileName() == QLatin1String("arqb.db");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    const QByteArray sql = (collection ? QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode = '%1' OR "
                                                        "MFGCode LIKE '%1 %'")
                                       : QStringLiteral("SELECT count(*) FROM Users WHERE userID = '%1' OR userID LIKE "
                                                        "'%1 %'"))
                               .arg(name)
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        count = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return count;
}

const QString kMadeElsewhere = QStringLiteral("were made to another file");
const QString kDamaging = QStringLiteral("would damage it");

// What the owner is told when the log beside the file was set aside.
QString setAsideNotice(const QString& path, const QString& name, const QString& cause)
{
    Q_UNUSED(name);
    return QStringLiteral("Arquebel Software|The changes found beside ") + QFileInfo(path).fileName()
        + QLatin1Char(' ') + cause + QStringLiteral(", so they were not applied: your file opens ")
        + (cause == kDamaging ? QStringLiteral("as it stands") : QStringLiteral("as you placed it"))
        + QStringLiteral(". They are kept in \"") + arqtest::keptCopies(path).value(0) + QStringLiteral("\".");
}

bool runCommand(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A run of the program killed with the database open, its lock left behind.
bool killRun(const QString& path, const QList<QByteArray>& committed, QString* error)
{
    return arqtest::killProgramRun(path, "", committed, {}, error)
        && arqtest::leaveLockOfKilledRun(arq::instanceLockPath(), error);
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { coretest::installCatchAllPrompts(); }
    void cleanup();

    void ownLogApplied_data();
    void ownLogApplied();
    void crashesInARowKeepNothing();
    void foreignLogSetAside_data();
    void foreignLogSetAside();
    void logOfAnotherCopyAsked_data();
    void logOfAnotherCopyAsked();
    void outsideWriterLogs_data();
    void outsideWriterLogs();
    void noRoomForACopy_data();
    void noRoomForACopy();

private:
    // Starts the program (the splash answered), with the answers queued.
    End start(arq::ScriptedPrompts& prompts);
    // Starts and ends the program cleanly: the files as a clean end leaves them.
    bool cleanRun();
};

void TestRecovery::cleanup()
{
    arq::setFreeSpaceReader(nullptr);
    coretest::tearDownRun();
}

End TestRecovery::start(arq::ScriptedPrompts& prompts)
{
    for (int i = 0; i < 4; ++i)
        prompts.queueDialog([](QDialog* d) {
            if (auto* splash = qobject_cast<frmSplash*>(d)) {
                splash->cmdOK->click();
                return int(frmSplash::OkPressed);
            }
            return int(QDialog::Rejected);
        });
    return arq::startProgram().end;
}

bool TestRecovery::cleanRun()
{
    arq::ScriptedPrompts prompts;
    const bool shown = start(prompts) == End::MainWindow && coretest::messages(prompts).isEmpty();
    arq::endProgram();
    coretest::tearDownRun();
    return shown && !QFileInfo::exists(arq::collectionDbPath() + QStringLiteral("-wal"));
}

void TestRecovery::ownLogApplied_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("handling");   // what the owner does with the folder after the stop
    QTest::addColumn<bool>("checkpoints");   // the killed run wrote enough for its log to reach the file
    for (const QString& file : {QStringLiteral("arqb.db"), QStringLiteral("security.db")}) {
        QTest::addRow("%s, killed run", qPrintable(file)) << file << "" << false;
        QTest::addRow("%s, killed run after checkpoints", qPrintable(file)) << file << "" << true;
        QTest::addRow("%s, folder copied whole with cp -a", qPrintable(file)) << file << "cp -a" << true;
        QTest::addRow("%s, folder copied with cp -r", qPrintable(file)) << file << "cp -r" << false;
        QTest::addRow("%s, chmod 600", qPrintable(file)) << file << "chmod" << false;
        QTest::addRow("%s, chown to its owner", qPrintable(file)) << file << "chown" << true;
        QTest::addRow("%s, touch", qPrintable(file)) << file << "touch" << false;
    }
    QTest::newRow("arqb.db, an outside writer after the killed run") << "arqb.db" << "outside writer" << true;
    QTest::newRow("arqb.db, a checkpoint cut short, a page half written") << "arqb.db" << "torn page" << false;
}

// The log a killed run left is the file's own, however the folder was
// copied or its files' status changed since: it is applied without a word,
// and nothing is kept.
void TestRecovery::ownLogApplied()
{
    QFETCH(QString, file);
    QFETCH(QString, handling);
    QFETCH(bool, checkpoints);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(cleanRun());
    const QString path = fx.file(file);
    const bool collection = file == QLatin1String("arqb.db");
    QList<QByteArray> committed{insertRow(collection, QStringLiteral("Before Kill")).toUtf8()};
    if (checkpoints)
        committed << insertRows(collection, QStringLiteral("Checkpointed"), 20000).toUtf8()
                  << insertRow(collection, QStringLiteral("After Checkpoints")).toUtf8();
    QString error;
    QVERIFY2(killRun(path, committed, &error), qPrintable(error));
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);

    const QString folder = fx.path();
    const QByteArray name = QFile::encodeName(path);
    if (handling.startsWith(QLatin1String("cp "))) {
        // The folder as a restore or a move to another computer gives it back.
        const QString copy = folder + QStringLiteral(".copy");
        QVERIFY(runCommand(QStringLiteral("cp"), {handling.mid(3), folder, copy}));
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QDir().rename(copy, folder));
    } else if (handling == QLatin1String("chmod")) {
        QCOMPARE(::chmod(name.constData(), 0600), 0);
        QCOMPARE(::chmod(name.constData(), 0644), 0);
        QCOMPARE(::chmod(name.constData(), 0600), 0);
    } else if (handling == QLatin1String("chown")) {
        QCOMPARE(::chown(name.constData(), ::getuid(), ::getgid()), 0);
    } else if (handling == QLatin1String("touch")) {
        QVERIFY(runCommand(QStringLiteral("touch"), {path}));
    } else if (handling == QLatin1String("torn page")) {
        // The run stopped while copying its log into the file: its record
        // says so, and a page the log holds is half written.
        QFile record(fx.file(QStringLiteral(".arqb.db.identity")));
        QVERIFY(record.open(QIODevice::ReadWrite));
        QByteArray bytes = record.readAll();
        QVERIFY(bytes.contains("\nopen 1\n"));
        bytes.replace(bytes.indexOf("\nopen 1\n"), 8, "\nopen 1 checkpoint\n");
        QVERIFY(record.resize(0) && record.seek(0) && record.write(bytes) == bytes.size());
        record.close();
        const arq::db::WalFrames frames = arq::db::committedWalFrames(path + QStringLiteral("-wal"));
        const qint64 pages = QFileInfo(path).size() / 4096;
        quint32 torn = 0;
        for (quint32 page : frames.pages)
            if (page > 1 && page <= pages && (torn == 0 || page < torn))
                torn = page;
        QVERIFY(torn > 0);
        QFile db(path);
        QVERIFY(db.open(QIODevice::ReadWrite) && db.seek(qint64(torn - 1) * 4096 + 2048));
        QVERIFY(db.write(QByteArray(2048, '\0')) == 2048);
    } else if (handling == QLatin1String("outside writer")) {
        // A database browser opened the collection after the crash, saved a
        // row and was stopped.
        QVERIFY2(arqtest::leaveUnfinishedWrite(path, arqtest::WriterJournal::WriteAhead,
                                               {insertRow(collection, QStringLiteral("Outside Row")).toUtf8()}, {},
                                               &error),
                 qPrintable(error));
    }

    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    QCOMPARE(coretest::messages(prompts), QStringList());
    QCOMPARE(arqtest::keptCopies(path), QStringList());
    arq::endProgram();
    coretest::tearDownRun();
    QCOMPARE(rowsAsAnotherProgramReads(path, QStringLiteral("Before Kill")), 1);
    if (checkpoints)
        QCOMPARE(rowsAsAnotherProgramReads(path, QStringLiteral("Checkpointed")), 20000);
    if (handling == QLatin1String("outside writer"))
        QCOMPARE(rowsAsAnotherProgramReads(path, QStringLiteral("Outside Row")), 1);
}

// Crash after crash, each start applies its own log, keeps no copy and asks
// nothing: no owner is locked out by what earlier starts kept.
void TestRecovery::crashesInARowKeepNothing()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    for (int crash = 1; crash <= 5; ++crash) {
        QString error;
        QVERIFY2(killRun(path, {insertRow(true, QStringLiteral("Crash %1").arg(crash)).toUtf8()}, &error),
                 qPrintable(error));
        arq::ScriptedPrompts prompts;
        QCOMPARE(start(prompts), End::MainWindow);
        QCOMPARE(coretest::messages(prompts), QStringList());
        QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode "
                                                                   "LIKE 'Crash %'"))
                     .toInt(),
                 crash);
        // This run ends; the next one is killed again.
        coretest::tearDownRun();
    }
    QCOMPARE(arqtest::keptCopies(path), QStringList());
}

void TestRecovery::foreignLogSetAside_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("copy");       // what is put over the file after the run was killed
    QTest::addColumn<bool>("inPlace");       // written into the file where it stands (cp), else renamed over it
    QTest::addColumn<bool>("noRecord");      // the run left no record of the file (an earlier program's run)
    QTest::addColumn<QString>("cause");
    const QString notMade = kMadeElsewhere;
    const QString damage = kDamaging;
    QTest::newRow("collection, a saved copy put over it") << "arqb.db" << "saved" << true << false << notMade;
    QTest::newRow("collection, another collection copied over") << "arqb.db" << "different" << true << false
                                                                << notMade;
    QTest::newRow("collection, another collection renamed over") << "arqb.db" << "different" << false << false
                                                                 << notMade;
    QTest::newRow("collection without record, another collection compacted copied over")
        << "arqb.db" << "compacted" << true << true << damage;
    QTest::newRow("security, a saved copy put over it") << "security.db" << "saved" << true << false << notMade;
    QTest::newRow("security, another file copied over") << "security.db" << "different" << true << false << notMade;
}

// A file put in the place of one whose run was killed (a saved copy, another
// collection) never takes the killed run's log: the log is moved into a dated
// folder at once, the file is opened as the owner placed it, and no other
// program opening the folder afterwards applies the log either.
void TestRecovery::foreignLogSetAside()
{
    QFETCH(QString, file);
    QFETCH(QString, copy);
    QFETCH(bool, inPlace);
    QFETCH(bool, noRecord);
    QFETCH(QString, cause);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(cleanRun());
    const QString path = fx.file(file);
    const bool collection = file == QLatin1String("arqb.db");
    const QString name = collection ? kCollection : kSecurity;

    // The file put over it: a copy saved before the run, with a row of its
    // own, or another file, larger.
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath(file);
    QVERIFY(QFile::copy(path, other));
    QStringList changes{copy == QLatin1String("saved") ? insertRow(collection, QStringLiteral("Saved Row"))
                                                       : insertRows(collection, QStringLiteral("Other"), 3000)};
    if (copy == QLatin1String("compacted"))
        changes = QStringList{QStringLiteral("DELETE FROM Firearm")} + changes + QStringList{QStringLiteral("VACUUM")};
    QVERIFY(coretest::execOn(other, changes));
    QString error;
    QVERIFY2(killRun(path, {insertRow(collection, QStringLiteral("Before Kill")).toUtf8(),
                            insertRows(collection, QStringLiteral("Killed Run"), 2000).toUtf8()},
                     &error),
             qPrintable(error));
    QVERIFY(arqtest::copyOver(other, path, inPlace));
    if (noRecord)
        QVERIFY(QFile::remove(fx.file(QStringLiteral(".") + file + QStringLiteral(".identity"))));
    const QMap<QString, QByteArray> found = arqtest::filesAsTheyAre(path);
    QMap<QString, QByteArray> logs = found;
    logs.remove(file);

    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    QCOMPARE(coretest::messages(prompts), QStringList{setAsideNotice(path, name, cause)});
    // At most four short lines on screen.
    QVERIFY(arqtest::messageLinesOnScreen(prompts.shown().first().text, arq::Icon::Information) <= 4);
    const QStringList kept = arqtest::keptCopies(path);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(arqtest::filesIn(fx.file(kept.first())), logs);
    arq::endProgram();
    coretest::tearDownRun();

    const QString own = copy == QLatin1String("saved") ? QStringLiteral("Saved Row") : QStringLiteral("Other");
    QCOMPARE(rowsAsAnotherProgramReads(path, own), copy == QLatin1String("saved") ? 1 : 3000);
    QCOMPARE(rowsAsAnotherProgramReads(path, QStringLiteral("Before Kill")), 0);
    // The set-aside log stands whole, and nothing beside the file applies it.
    QCOMPARE(arqtest::filesIn(fx.file(kept.first())), logs);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
}

void TestRecovery::logOfAnotherCopyAsked_data()
{
    QTest::addColumn<bool>("apply");
    QTest::newRow("the owner applies them") << true;
    QTest::newRow("the owner opens the file without them") << false;
}

// The log of another copy's run (left by a sync, copied from another
// computer) beside a collection the program closed cleanly is never applied
// silently: the owner decides, and the log is kept either way.
void TestRecovery::logOfAnotherCopyAsked()
{
    QFETCH(bool, apply);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(cleanRun());
    const QString path = fx.collectionPath();
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath(QStringLiteral("arqb.db"));
    QVERIFY(QFile::copy(path, other));
    QString error;
    QVERIFY2(arqtest::killProgramRun(other, "", {insertRow(true, QStringLiteral("Other Run")).toUtf8()}, {}, &error),
             qPrintable(error));
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QVERIFY(QFile::copy(other + suffix, path + suffix));
    const QMap<QString, QByteArray> found = arqtest::filesAsTheyAre(path);

    arq::ScriptedPrompts prompts;
    prompts.queueChoice(apply ? 1 : 0);
    QCOMPARE(start(prompts), End::MainWindow);
    const QStringList kept = arqtest::keptCopies(path);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(coretest::messages(prompts), QStringList());
    QCOMPARE(prompts.shown().first().kind, QStringLiteral("choice"));   // the question, before anything else
    QCOMPARE(prompts.shown().first().text,
             QStringLiteral("arqb.db has changes beside it that Arquebel did not write: another program's, or "
                            "another copy's of the file. They were checked; a copy is kept in \"")
                 + kept.first() + QStringLiteral("\"."));
    QVERIFY(arqtest::messageLinesOnScreen(prompts.shown().first().text, arq::Icon::Question) <= 4);
    QCOMPARE(prompts.shown().first().choices, QStringList({QStringLiteral("Open without them"), QStringLiteral("Apply them")}));
    QCOMPARE(prompts.shown().first().defaultChoice, 0);
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode = "
                                                               "'Other Run'"))
                 .toInt(),
             apply ? 1 : 0);
    // The changes as found, whichever way the owner chose; the check found
    // nothing to fear, so no copy of the file.
    QMap<QString, QByteArray> keptFiles = found;
    keptFiles.remove(QStringLiteral("arqb.db"));
    QCOMPARE(arqtest::filesIn(fx.file(kept.first())), keptFiles);
}

void TestRecovery::outsideWriterLogs_data()
{
    QTest::addColumn<int>("journal");
    QTest::newRow("hot rollback journal") << int(arqtest::WriterJournal::Rollback);
    QTest::newRow("write-ahead log copied in part into the file") << int(arqtest::WriterJournal::WriteAhead);
}

// Another SQLite program (a database browser, a script) that wrote to the
// collection and was stopped: its log is the file's own and is applied,
// without a question or a refusal. A hot rollback journal is rolled back as
// SQLite rolls it back; a write-ahead log that reached the file in part is
// checked and applied, and the owner told (nothing is kept: the log writes
// over nothing another program wrote).
void TestRecovery::outsideWriterLogs()
{
    QFETCH(int, journal);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(cleanRun());
    const QString path = fx.collectionPath();
    const bool rollback = journal == int(arqtest::WriterJournal::Rollback);
    QString error;
    // The write-ahead writer writes enough for its own checkpoints to copy
    // part of its log into the file, then starts its log anew.
    QList<QByteArray> committed{"INSERT INTO Manufacturer (MFGCode, Description) VALUES ('Committed Arms', 'committed')"};
    if (!rollback)
        committed << insertRows(true, QStringLiteral("Outside"), 200000).toUtf8()
                  << insertRow(true, QStringLiteral("After Outside")).toUtf8();
    QVERIFY2(arqtest::leaveUnfinishedWrite(path, arqtest::WriterJournal(journal), committed,
                                           {"UPDATE Firearm SET Model = 'UNFINISHED'"}, &error),
             qPrintable(error));
    QVERIFY(QFileInfo(path + (rollback ? QStringLiteral("-journal") : QStringLiteral("-wal"))).size() > 0);

    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    const QStringList shown = coretest::messages(prompts);
    if (rollback) {
        QCOMPARE(shown, QStringList());
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first(), QStringLiteral("Arquebel Software|Changes left beside arqb.db when a program "
                                               "stopped were checked and applied."));
        QVERIFY(arqtest::messageLinesOnScreen(shown.first().section(QLatin1Char('|'), 1), arq::Icon::Information)
                <= 4);
    }
    arq::endProgram();
    coretest::tearDownRun();
    QCOMPARE(arqtest::writerRowsIn(path), QStringLiteral("committed 1, unfinished 0"));
    if (!rollback)
        QCOMPARE(rowsAsAnotherProgramReads(path, QStringLiteral("After Outside")), 1);
}

void TestRecovery::noRoomForACopy_data()
{
    QTest::addColumn<bool>("savedCopyOver");
    QTest::newRow("own log") << false;
    QTest::newRow("a saved copy put over the file") << true;
}

// A disk with room for the log but not for a copy of the collection: the
// start neither needs nor keeps one; a log set aside is moved, not copied.
void TestRecovery::noRoomForACopy()
{
    QFETCH(bool, savedCopyOver);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(cleanRun());
    const QString path = fx.collectionPath();
    QTemporaryDir elsewhere;
    const QString saved = elsewhere.filePath(QStringLiteral("arqb.db"));
    QVERIFY(QFile::copy(path, saved));
    QVERIFY(coretest::execOn(saved, {insertRow(true, QStringLiteral("Saved Row"))}));
    QString error;
    QVERIFY2(killRun(path, {insertRow(true, QStringLiteral("Before Kill")).toUtf8()}, &error), qPrintable(error));
    if (savedCopyOver)
        QVERIFY(arqtest::copyOver(saved, path, true));
    const qint64 log = QFileInfo(path + QStringLiteral("-wal")).size();
    arq::setFreeSpaceReader([log](const QString&) { return log + 256 * 1024; });

    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    arq::setFreeSpaceReader(nullptr);
    QCOMPARE(coretest::messages(prompts),
             savedCopyOver ? QStringList{setAsideNotice(path, kCollection, kMadeElsewhere)}
                           : QStringList());
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode = "
                                                               "'Before Kill'"))
                 .toInt(),
             savedCopyOver ? 0 : 1);
    const QStringList kept = arqtest::keptCopies(path);
    QCOMPARE(kept.size(), savedCopyOver ? 1 : 0);
    if (savedCopyOver)
        QVERIFY(!QFileInfo::exists(fx.file(kept.first() + QStringLiteral("/arqb.db"))));
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
