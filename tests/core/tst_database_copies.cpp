// The copies of database files and their checks: ARQB.ini, backups whole
// at every moment (over a journal left beside them, from a collection kept
// in write-ahead mode, killed half-way), the program's own databases never
// a backup target, the collection check, restore and clear in place, and
// the compaction with its safety copy and its room.
#include "app/run_session.h"
#include "core/rules/compact.h"
#include "core/write_access.h"
#include "core/rules/connections.h"
#include "core/rules/database_copies.h"
#include "core/rules/file_checks.h"
#include "core/rules/utility_folders.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/db/online_backup.h"
#include "platform/prompt.h"
#include "platform/update_log.h"
#include "core/rules/instance_lock.h"
#include "platform/db/sqlite_files.h"
#include "platform/db/vacuum_copy.h"
#include "support/file_bytes.h"
#include "support/fixtures.h"
#include "support/file_faults.h"
#include "support/outside_sqlite.h"
#include "support/sqlite_disk_fault.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <poll.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <utility>

using namespace arq;

namespace {

using arqtest::readAll;
using arqtest::writeFile;

// The item rows of a collection file, one text per row in key order.
QStringList itemRows(const QString& path)
{
    db::Connection c;
    if (!c.open(path))
        return {QStringLiteral("<cannot open>")};
    QStringList rows;
    QSqlQuery q(c.database());
    q.exec(QStringLiteral("SELECT seqKey, Manufacturer, Model, SerialNo FROM Firearm ORDER BY seqKey"));
    while (q.next())
        rows << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                 q.value(3).toString());
    return rows;
}

// Overwrites the header of every b-tree page after the first, so that the
// file still opens but its pages no longer make sense.
void damage(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.seek(16);
    const QByteArray ps = f.read(2);
    const qint64 pageSize = (quint8(ps[0]) << 8) | quint8(ps[1]);
    QVERIFY(pageSize >= 512);
    QVERIFY(f.size() > 2 * pageSize);
    for (qint64 at = pageSize; at < f.size(); at += pageSize) {
        f.seek(at);
        f.write(QByteArray(16, '\x5a'));
    }
}

// Readable and writable by its owner alone.
bool ownerOnly(const QString& path)
{
    const QFileDevice::Permissions p = QFile::permissions(path);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (p & others) == 0 && (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner);
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The write and read versions of a database file's header (bytes 18 and
// 19): "1/1" on the rollback journal, "2/2" in write-ahead mode.
QString headerVersions(const QString& path)
{
    const QByteArray header = readAll(path).left(20);
    return header.size() < 20 ? QStringLiteral("no header")
                              : QStringLiteral("%1/%2").arg(int(header.at(18))).arg(int(header.at(19)));
}

qint64 itemsIn(const QString& path)
{
    db::Connection c;
    return c.open(path) ? c.scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toLongLong() : -1;
}

// Adds `items` items made by SQLite from a counter, with text enough that a
// copy of the file takes a while.
bool addItems(const QString& path, int items, const QString& tag)
{
    db::Connection c;
    return c.open(path)
        && c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo, Comments) "
                                    "SELECT 'Maker ' || (i % 300), 'Model ' || (i % 1000), 'Rifle', '.22', "
                                    "'%2-' || i, printf('%.200c', 'x') FROM n")
                         .arg(items)
                         .arg(tag));
}

// The hidden partial copies a backup writes in the folder.
QStringList partialCopiesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.arqb-*.tmp")}, QDir::Files | QDir::Hidden);
}

int linesWith(const QString& log, const QString& words)
{
    return QString::fromUtf8(readAll(log)).count(words);
}

ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

using arqtest::SqliteTempFolder;

// The "nobody" user, whom a test that runs as the superuser becomes in a
// child process to act as a user who is not the superuser; null when none.
const struct passwd* nobodyUser()
{
    const struct passwd* nobody = ::getpwnam("nobody");
    return nobody ? nobody : ::getpwuid(65534);
}

// What a child process answered: its exit code (3: it could not become the
// user it was to run as) and the words it wrote.
struct ChildAnswer {
    int exitCode = -1;
    QString words;
};

// Runs work in a child process, as user (with group) when dropTo is set
// (the test is the superuser), else as the test's own user: it exits 0
// when work answers true, 1 when false, and hands back the words work
// wrote.
ChildAnswer runInChild(std::optional<std::pair<uid_t, gid_t>> dropTo, const std::function<bool(QString*)>& work)
{
    int said[2] = {-1, -1};
    if (::pipe(said) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(said[0]);
        if (dropTo
            && (::setgroups(0, nullptr) != 0 || ::setgid(dropTo->second) != 0 || ::setuid(dropTo->first) != 0
                || ::getuid() == 0))
            ::_exit(3);
        QString words;
        const bool answer = work(&words);
        const QByteArray bytes = words.toUtf8();
        (void)!::write(said[1], bytes.constData(), size_t(bytes.size()));
        ::_exit(answer ? 0 : 1);
    }
    ::close(said[1]);
    QByteArray words;
    char buffer[4096];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
        words.append(buffer, n);
    ::close(said[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return {};
    return {WEXITSTATUS(status), QString::fromUtf8(words)};
}

// A data folder ("data", with a copy of the collection at collection)
// and a backup's folder ("out") of the user who runs the program, in a
// folder of the test's that every user may pass through: a child process
// run as that user works in them.
class UserFolders {
public:
    UserFolders(const QString& collection, uid_t user, gid_t group)
    {
        if (!m_at.isValid()
            || !QFile::setPermissions(m_at.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                       | QFileDevice::ExeOther))
            return;
        const QDir at(QDir(m_at.path()).canonicalPath());
        data = at.filePath(QStringLiteral("data"));
        out = at.filePath(QStringLiteral("out"));
        source = QDir(data).filePath(QStringLiteral("arqb.db"));
        m_ok = at.mkdir(QStringLiteral("data")) && at.mkdir(QStringLiteral("out")) && QFile::copy(collection, source);
        for (const QString& path : {data, out, source})
            m_ok = m_ok && ::chown(QFile::encodeName(path).constData(), user, group) == 0;
    }
    bool ok() const { return m_ok; }

    QString data;
    QString out;
    QString source;

private:
    QTemporaryDir m_at;
    bool m_ok = false;
};

} // namespace

class TestDatabaseCopies : public QObject {
    Q_OBJECT
private slots:
    void iniFolders_data();
    void iniFolders();
    void iniWrittenExactly();
    void folderOfFile_data();
    void folderOfFile();

    void backupOfOpenDatabase();
    void backupFailureKeepsExistingFile();
    void collectionCheck_data();
    void collectionCheck();
    void failedReplacementKeepsCollection();
    void clearThenReopenShowsEmptyCollection();
    void unfinishedWriteRolledBackBeforeCheck_data();
    void unfinishedWriteRolledBackBeforeCheck();
    void rowsOnlyInTheLogKept_data();
    void rowsOnlyInTheLogKept();

    void compactSuccessKeepsOnlySafetyCopy();
    void compactFailureLeavesOriginal_data();
    void compactFailureLeavesOriginal();
    void compactMissingDatabase();
    void compactNeverWritesItsSafetyCopyThroughALink_data();
    void compactNeverWritesItsSafetyCopyThroughALink();
    void copyOnAFullDiskKeepsTheOldCopy();
    void backupOnAFullDiskLeavesNoFile_data();
    void backupOnAFullDiskLeavesNoFile();
    void backupKeepsFilesThatLookLikeItsCopies_data();
    void backupKeepsFilesThatLookLikeItsCopies();
    void backupKeepsTheReplacedFilesModeAndGroup_data();
    void backupKeepsTheReplacedFilesModeAndGroup();
    void backupRefusesAFileTheUserMayNotWrite_data();
    void backupRefusesAFileTheUserMayNotWrite();
    void startKeepsWhatTheRecordNamesButNeverMade_data();
    void startKeepsWhatTheRecordNamesButNeverMade();
    void recordNeverFollowedOrTakenFromAnotherUser_data();
    void recordNeverFollowedOrTakenFromAnotherUser();
    void recordsControlCharactersEscapedInTheLog_data();
    void recordsControlCharactersEscapedInTheLog();
    void linksToldAsCircleOrAsTooMany_data();
    void linksToldAsCircleOrAsTooMany();
    void copyFlushedBeforeItsRename();
    void twoCollectionsBackUpIntoOneFolderAtOnce();
    void sameFileIsTheSameDiskAndNumber();

    void ownDatabasesAreNoBackupTarget_data();
    void ownDatabasesAreNoBackupTarget();
    void journalBesideTargetSettledFirst_data();
    void journalBesideTargetSettledFirst();
    void backupOfCollectionKeptInWalIsOnRollbackJournal();
    void restoreFromBackupInWalLeavesRollbackJournal();
    void copyWaitsForASaveBegunAsItStarts();
    void killedWhileCopyingLeavesWholeFile_data();
    void killedWhileCopyingLeavesWholeFile();
    void compactRefusedWithoutRoom_data();
    void compactRefusedWithoutRoom();
    void compactOutOfRoomNamesBothFolders();
};

void TestDatabaseCopies::iniFolders_data()
{
    QTest::addColumn<QByteArray>("content");   // "<missing>": no file
    QTest::addColumn<QString>("defBU");        // "<data>": the data folder
    QTest::addColumn<QString>("defExp");

    QTest::newRow("missing file") << QByteArray("<missing>") << "<data>" << "<data>";
    QTest::newRow("both set") << QByteArray("[Paths]\r\ndefBU=/b/u\r\ndefExp=/e/x\r\n") << "/b/u" << "/e/x";
    QTest::newRow("empty value") << QByteArray("[Paths]\r\ndefBU=\r\ndefExp=/e\r\n") << "<data>" << "/e";
    QTest::newRow("only blanks") << QByteArray("[Paths]\ndefBU=   \ndefExp=/e\n") << "<data>" << "/e";
    QTest::newRow("no equals sign") << QByteArray("[Paths]\r\n/some/folder\r\ndefExp=/e\r\n") << "/some/folder" << "/e";
    QTest::newRow("by position, not by key") << QByteArray("x\r\ndefExp=/one\r\ndefBU=/two\r\n") << "/one" << "/two";
    QTest::newRow("second equals sign kept") << QByteArray("[Paths]\r\ndefBU=/a=b\r\n") << "/a=b" << "<data>";
    QTest::newRow("blanks kept") << QByteArray("[Paths]\r\ndefBU= /a \r\n") << " /a " << "<data>";
}

void TestDatabaseCopies::iniFolders()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, defBU);
    QFETCH(QString, defExp);
    arqtest::TempDataFolder folder;
    if (content != "<missing>")
        writeFile(arqbIniPath(), content);
    const UtilityFolders f = readUtilityFolders();
    QCOMPARE(f.defBU, defBU == QLatin1String("<data>") ? dataFolder() : defBU);
    QCOMPARE(f.defExp, defExp == QLatin1String("<data>") ? dataFolder() : defExp);
}

void TestDatabaseCopies::iniWrittenExactly()
{
    arqtest::TempDataFolder folder;
    QVERIFY(writeUtilityFolders({QStringLiteral("/backups"), QStringLiteral("/exports")}));
    QCOMPARE(readAll(arqbIniPath()), QByteArray("[Paths]\r\ndefBU=/backups\r\ndefExp=/exports\r\n"));
    QVERIFY(ownerOnly(arqbIniPath()));
}

void TestDatabaseCopies::folderOfFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("nested") << "/home/u/backups/ARQBBU.db" << "/home/u/backups";
    QTest::newRow("root") << "/ARQBBU.db" << "/";
    QTest::newRow("no folder") << "ARQBBU.db" << "";
}

void TestDatabaseCopies::folderOfFile()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(arq::folderOfFile(path), folder);
}

void TestDatabaseCopies::backupOfOpenDatabase()
{
    arqtest::CollectionFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    QVERIFY(fx.openConnections());
    const QStringList rows = itemRows(fx.collectionPath());
    QCOMPARE(rows.size(), 5);

    // The database stays open (and inside an open read) while it is copied.
    QVERIFY(fx.databases().adoMainConn->beginTransaction());
    QVERIFY(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt() == 5);
    const QString target = fx.file(QStringLiteral("out/ARQBBU.db"));
    QVERIFY(QDir().mkpath(fx.file(QStringLiteral("out"))));
    writeFile(target, "an older backup");
    db::DbError error;
    QVERIFY2(backupDatabase(fx.collectionPath(), target, &error), qPrintable(error.description));
    QVERIFY(fx.databases().adoMainConn->rollback());

    QCOMPARE(itemRows(target), rows);
    QVERIFY(isCollectionDatabase(target));
    QCOMPARE(filesIn(fx.file(QStringLiteral("out"))), QStringList{QStringLiteral("ARQBBU.db")});
    fx.closeConnections();
}

void TestDatabaseCopies::backupFailureKeepsExistingFile()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString target = fx.file(QStringLiteral("ARQBBU.db"));
    writeFile(target, "an older backup");
    db::DbError error;
    QVERIFY(!backupDatabase(fx.file(QStringLiteral("none.db")), target, &error));
    QCOMPARE(error.number, qint64(db::ErrFileNotFound));
    QVERIFY(!backupDatabase(fx.collectionPath(), fx.file(QStringLiteral("no/such/folder/x.db")), &error));
    QVERIFY(!error.description.isEmpty());
    QCOMPARE(readAll(target), QByteArray("an older backup"));
}

void TestDatabaseCopies::collectionCheck_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("collection") << "collection" << true;
    QTest::newRow("empty collection") << "clear" << true;
    QTest::newRow("text file") << "text" << false;
    QTest::newRow("empty file") << "empty" << false;
    QTest::newRow("security database") << "security" << false;
    QTest::newRow("damaged collection") << "damaged" << false;
    QTest::newRow("truncated collection") << "truncated" << false;
    QTest::newRow("missing file") << "missing" << false;
}

void TestDatabaseCopies::collectionCheck()
{
    QFETCH(QString, kind);
    QFETCH(bool, accepted);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString candidate = fx.file(QStringLiteral("candidate.db"));
    if (kind == QLatin1String("collection") || kind == QLatin1String("damaged") || kind == QLatin1String("truncated"))
        QVERIFY(QFile::copy(fx.collectionPath(), candidate));
    else if (kind == QLatin1String("clear"))
        QVERIFY(QFile::copy(fx.clearPath(), candidate));
    else if (kind == QLatin1String("security"))
        QVERIFY(QFile::copy(fx.securityPath(), candidate));
    else if (kind == QLatin1String("text"))
        writeFile(candidate, "seqKey,Manufacturer\r\n1,Colt\r\n");
    else if (kind == QLatin1String("empty"))
        writeFile(candidate, QByteArray());
    if (kind == QLatin1String("damaged"))
        damage(candidate);
    if (kind == QLatin1String("truncated"))
        QVERIFY(QFile::resize(candidate, QFileInfo(candidate).size() / 2));

    const QByteArray before = readAll(candidate);
    QString reason;
    QCOMPARE(isCollectionDatabase(candidate, &reason), accepted);
    QCOMPARE(reason.isEmpty(), accepted);
    QCOMPARE(readAll(candidate), before);   // the check writes nothing
}

void TestDatabaseCopies::failedReplacementKeepsCollection()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QByteArray before = readAll(fx.collectionPath());
    db::DbError error;
    QVERIFY(!replaceCollectionDatabase(fx.file(QStringLiteral("gone.db")), &error));
    QCOMPARE(error.number, qint64(db::ErrFileNotFound));
    // A folder cannot be read as a file either.
    QVERIFY(QDir().mkpath(fx.file(QStringLiteral("folder.db"))));
    QVERIFY(!replaceCollectionDatabase(fx.file(QStringLiteral("folder.db")), &error));
    QCOMPARE(readAll(fx.collectionPath()), before);
    QCOMPARE(filesIn(fx.path()).filter(QLatin1String(".tmp")), QStringList());
}

void TestDatabaseCopies::clearThenReopenShowsEmptyCollection()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QByteArray clearBefore = readAll(fx.clearPath());
    QCOMPARE(itemRows(fx.collectionPath()).size(), 5);
    db::DbError error;
    QVERIFY2(replaceCollectionDatabase(fx.clearPath(), &error), qPrintable(error.description));
    QVERIFY(fx.openConnections());
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(), 0);
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Person")).value().toInt(), 0);
    QVERIFY(!fx.databases().adoSystemRS->eof());
    fx.closeConnections();
    QCOMPARE(readAll(fx.clearPath()), clearBefore);   // the shipped empty collection is never changed
    QVERIFY(ownerOnly(fx.collectionPath()));
}

void TestDatabaseCopies::unfinishedWriteRolledBackBeforeCheck_data()
{
    QTest::addColumn<int>("journal");
    QTest::addColumn<QString>("protect");    // "", "folder" or "file": what may not be written
    QTest::addColumn<QString>("cause");      // in the message; {folder} and {path} are replaced
    using J = arqtest::WriterJournal;
    QTest::newRow("rollback journal") << int(J::Rollback) << "" << "";
    QTest::newRow("write-ahead log") << int(J::WriteAhead) << "" << "";
    QTest::newRow("rollback journal in a folder that may not be written")
        << int(J::Rollback) << "folder" << "the folder {folder} cannot be written";
    QTest::newRow("rollback journal of a file that may not be written")
        << int(J::Rollback) << "file" << "the file {path} cannot be written";
}

// A collection whose writer was killed in the middle of a transaction is
// judged after SQLite has rolled the unfinished changes back: every committed
// row is there, none of the unfinished ones. A journal that cannot be rolled
// back is told by its cause, and the file and its journal are kept.
void TestDatabaseCopies::unfinishedWriteRolledBackBeforeCheck()
{
    QFETCH(int, journal);
    QFETCH(QString, protect);
    QFETCH(QString, cause);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    const QString left = path
        + QLatin1String(journal == int(arqtest::WriterJournal::Rollback) ? "-journal" : "-wal");
    QString error;
    QVERIFY2(arqtest::leaveUnfinishedWrite(path, arqtest::WriterJournal(journal), &error), qPrintable(error));
    QVERIFY(QFileInfo(left).size() > 0);

    std::unique_ptr<arqtest::WriteProtection> protection;
    if (!protect.isEmpty()) {
        protection = std::make_unique<arqtest::WriteProtection>(protect == QLatin1String("folder") ? fx.path() : path);
        if (!protection->ok())
            QSKIP("the file system cannot keep a file from being written");
        const QByteArray before = readAll(path);
        const QString want = QStringLiteral("The collection database ") + path
            + QStringLiteral(" holds changes left unfinished when Arquebel or the computer stopped while writing, and "
                             "they cannot be rolled back: ")
            + QString(cause).replace(QStringLiteral("{folder}"), fx.path()).replace(QStringLiteral("{path}"), path)
            + QStringLiteral(".  Give your user account read and write access to the folder ") + fx.path()
            + QStringLiteral(" and its files and start Arquebel again.  Do not remove ") + left
            + QStringLiteral(": it is needed to make the database whole.");
        QCOMPARE(collectionFileProblem(path, FileScan::Quick, nullptr), want);
        QVERIFY(QFileInfo(left).size() > 0);
        if (protect == QLatin1String("file"))
            QCOMPARE(readAll(path), before);
        protection.reset();
    }
    QCOMPARE(collectionFileProblem(path, FileScan::Quick, nullptr), QString());
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    QCOMPARE(arqtest::writerRowsIn(path), QStringLiteral("committed 1, unfinished 0"));
    QCOMPARE(itemRows(path).size(), 5);
    QVERIFY(checkIntegrity(path));
}

void TestDatabaseCopies::rowsOnlyInTheLogKept_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
    QTest::newRow("compact") << "compact";
    QTest::newRow("clear") << "clear";
}

// A write-ahead log left by a writer that was killed holds committed rows the
// database file does not: a backup, a restore of such a file and a
// compaction (its safety copy too) keep them; a clear keeps none, and no log
// of the replaced file is played into the new one.
void TestDatabaseCopies::rowsOnlyInTheLogKept()
{
    QFETCH(QString, work);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    ScriptedPrompts prompts;
    const QString logged = work == QLatin1String("restore") ? fx.file(QStringLiteral("backup.db")) : fx.collectionPath();
    if (work == QLatin1String("restore"))
        QVERIFY(QFile::copy(fx.collectionPath(), logged));
    QString failure;
    QVERIFY2(arqtest::leaveUnfinishedWrite(logged, arqtest::WriterJournal::WriteAhead, &failure), qPrintable(failure));
    QVERIFY(QFileInfo(logged + QStringLiteral("-wal")).size() > 0);

    QStringList results;   // the files whose rows are checked
    db::DbError error;
    if (work == QLatin1String("backup")) {
        results << fx.file(QStringLiteral("ARQBBU.db"));
        QVERIFY2(backupDatabase(fx.collectionPath(), results.first(), &error), qPrintable(error.description));
    } else if (work == QLatin1String("restore") || work == QLatin1String("clear")) {
        results << fx.collectionPath();
        const QString source = work == QLatin1String("restore") ? logged : fx.clearPath();
        QVERIFY2(replaceCollectionDatabase(source, &error), qPrintable(error.description));
    } else {
        QVERIFY(CompactDB());
        QCOMPARE(prompts.shown().size(), 0);
        results << fx.collectionPath() << compactionFiles(fx.collectionPath()).safetyCopy;
    }
    const int committed = work == QLatin1String("clear") ? 0 : 1;
    for (const QString& result : results) {
        // Read alone, where no log is beside it.
        const QString alone = fx.file(QStringLiteral("alone/") + QFileInfo(result).fileName());
        QVERIFY(QDir().mkpath(QFileInfo(alone).absolutePath()));
        QFile::remove(alone);
        QVERIFY(QFile::copy(result, alone));
        QCOMPARE(arqtest::writerRowsIn(alone), QStringLiteral("committed %1, unfinished 0").arg(committed));
        QCOMPARE(itemRows(alone).size(), committed ? 5 : 0);
        QVERIFY(checkIntegrity(alone));
    }
    if (work != QLatin1String("backup")) {
        QVERIFY(!QFileInfo::exists(fx.collectionPath() + QStringLiteral("-wal")));
        QVERIFY(!QFileInfo::exists(fx.collectionPath() + QStringLiteral("-journal")));
    }
}

void TestDatabaseCopies::compactSuccessKeepsOnlySafetyCopy()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    ScriptedPrompts prompts;
    // Free pages for the compaction to drop, and a file of the owner's by
    // the name of a work file earlier versions made: no file of the
    // program's, it stays.
    {
        db::Connection c;
        QVERIFY(c.open(fx.collectionPath()));
        QVERIFY(c.execute(QStringLiteral("CREATE TABLE Scratch (x TEXT)")));
        for (int i = 0; i < 200; ++i)
            QVERIFY(c.execute(QStringLiteral("INSERT INTO Scratch VALUES (?)"), {QString(2000, QLatin1Char('x'))}));
        QVERIFY(c.execute(QStringLiteral("DROP TABLE Scratch")));
    }
    const CompactionFiles files = compactionFiles(fx.collectionPath());
    const QString ownersFile = fx.file(QStringLiteral("arqbCompress.db"));
    writeFile(ownersFile, "the owner's");
    const QByteArray before = readAll(fx.collectionPath());
    const QStringList rows = itemRows(fx.collectionPath());
    const QByteArray logBefore = readAll(fx.session().logFile());

    QVERIFY(CompactDB());
    QCOMPARE(prompts.texts(), QStringList());
    QCOMPARE(readAll(fx.session().logFile()), logBefore);
    QCOMPARE(files.safetyCopy, fx.file(QStringLiteral("arqbPreRCBackup.db")));
    QCOMPARE(itemRows(files.safetyCopy), rows);
    QVERIFY(checkIntegrity(files.safetyCopy));
    QCOMPARE(QFileInfo(files.safetyCopy).size(), before.size());   // every page, as it was
    QCOMPARE(readAll(ownersFile), QByteArray("the owner's"));
    QVERIFY(QFileInfo(fx.collectionPath()).size() < before.size());
    QCOMPARE(itemRows(fx.collectionPath()), rows);
    QVERIFY(checkIntegrity(fx.collectionPath()));
    QCOMPARE(filesIn(fx.path()).filter(QLatin1String(".tmp")), QStringList());
}

void TestDatabaseCopies::compactFailureLeavesOriginal_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("read by another program past the wait") << "read";
    QTest::newRow("damaged database") << "damaged";
    QTest::newRow("damage only a check of every page finds") << "unused pages";
}

void TestDatabaseCopies::compactFailureLeavesOriginal()
{
    QFETCH(QString, cause);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    ScriptedPrompts prompts;
    const CompactionFiles files = compactionFiles(fx.collectionPath());
    // Another connection's read of the file, held past the wait.
    sqlite3* reader = nullptr;
    auto closeReader = qScopeGuard([&reader] { sqlite3_close_v2(reader); });
    if (cause == QLatin1String("read")) {
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(fx.collectionPath()).constData(), &reader, SQLITE_OPEN_READONLY,
                                 nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM Firearm;", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    else if (cause == QLatin1String("unused pages"))
        QVERIFY(arqtest::leaveUnusedPages(fx.collectionPath()));
    else
        damage(fx.collectionPath());
    const QByteArray before = readAll(fx.collectionPath());

    QVERIFY(!CompactDB());
    QCOMPARE(readAll(fx.collectionPath()), before);
    QVERIFY(!QFile::exists(files.safetyCopy));

    // What was not done, under the title of the step that failed, then the
    // cause: no error number first, no "occurred", no "ERROR LOCATION".
    QCOMPARE(prompts.shown().size(), 1);
    const PromptRecord box = prompts.last();
    const bool checked = box.title == QLatin1String("Error Encountered While Checking Database Integrity");
    QVERIFY2(checked || box.title == QLatin1String("Error Encountered While Compacting the Collection"),
             qPrintable(box.title));
    if (cause == QLatin1String("read"))
        QVERIFY(!checked);
    if (cause == QLatin1String("unused pages"))
        QVERIFY(checked);
    // The cause may take more than one line (each damaged page its own).
    QStringList lines = box.text.split(u'\n');
    QVERIFY2(lines.size() >= 2, qPrintable(box.text));
    lines = QStringList{lines[0], lines.mid(1).join(u'\n')};
    QCOMPARE(box.icon, Icon::Critical);
    QCOMPARE(lines[0], checked ? QStringLiteral("The collection ") + fx.collectionPath()
                                     + QStringLiteral(" did not pass its check; it was not compacted.")
                               : QStringLiteral("The collection ") + fx.collectionPath()
                                     + QStringLiteral(" could not be compacted; it is kept as it was."));
    QVERIFY2(lines[1].size() > 5 && !lines[1].startsWith(QLatin1String("Error"))
                 && !lines[1].contains(QLatin1String("occurred")),
             qPrintable(lines[1]));
    if (cause == QLatin1String("read"))
        QCOMPARE(lines[1], arq::db::kInUseByAnotherProgram);
    QVERIFY(readAll(fx.session().logFile()).contains((QStringLiteral("Error, CompactDB; ") + box.text).toUtf8()));
}

void TestDatabaseCopies::compactMissingDatabase()
{
    arqtest::TempDataFolder folder;
    ScriptedPrompts prompts;
    QVERIFY(!CompactDB());
    QCOMPARE(prompts.texts(), QStringList{QStringLiteral("File '") + collectionDbPath() + QStringLiteral("' does not exist.")});
    QCOMPARE(prompts.last().title, QStringLiteral("ARQB DB Error"));
    QCOMPARE(filesIn(folder.path()), QStringList());
}

// The safety copy is the program's own file: a symbolic link in its place
// (to the owner's file), or another user's file there, is never written
// through or over. Compact is refused before the copy, told as the copy's
// failure, the collection, the link and the file it leads to as they were.
void TestDatabaseCopies::compactNeverWritesItsSafetyCopyThroughALink_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("a link to the owner's file") << "link";
    QTest::newRow("another user's file") << "another user's";
    QTest::newRow("a link at the record of copies under way") << "record link";
}

void TestDatabaseCopies::compactNeverWritesItsSafetyCopyThroughALink()
{
    QFETCH(QString, place);
    const struct passwd* nobody = nobodyUser();
    if (place == QLatin1String("another user's") && (::geteuid() != 0 || !nobody))
        QSKIP("Only the superuser can make a file of another user's (\"nobody\") here.");
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    ScriptedPrompts prompts;
    const CompactionFiles files = compactionFiles(fx.collectionPath());
    QTemporaryDir owners;
    QVERIFY(owners.isValid());
    const QString notes = owners.filePath(QStringLiteral("notes.db"));
    writeFile(notes, "the owner's");
    QCOMPARE(::chmod(QFile::encodeName(notes).constData(), 0644), 0);
    const QString record = fx.file(QStringLiteral("arqbCopiesUnderWay.txt"));   // the record of copies under way
    QString problem = QStringLiteral("it is a symbolic link");
    if (place == QLatin1String("link")) {
        QVERIFY(QFile::link(notes, files.safetyCopy));
    } else if (place == QLatin1String("record link")) {
        QVERIFY(QFile::link(notes, record));
    } else {
        writeFile(files.safetyCopy, "the owner's");
        QCOMPARE(::chown(QFile::encodeName(files.safetyCopy).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        problem = QStringLiteral("it belongs to ") + QString::fromLocal8Bit(nobody->pw_name);
    }
    const QByteArray before = readAll(fx.collectionPath());

    QVERIFY(!CompactDB());

    // Told in the program's words, under a title that names the step that
    // ran: no error number, no "occurred", no "ERROR LOCATION".
    const QString cause = place == QLatin1String("record link")
        ? QStringLiteral("The record of copies under way ") + record
              + QStringLiteral(" cannot be used: it is a symbolic link.  Arquebel writes nothing through it; move it "
                               "out of the data folder and try again.")
        : QStringLiteral("The safety copy ") + files.safetyCopy + QStringLiteral(" is not written: ") + problem
              + QStringLiteral(".  Arquebel writes nothing through it; move it out of the data folder and compact "
                               "again.");
    QCOMPARE(prompts.texts(),
             QStringList{QStringLiteral("The safety copy ") + files.safetyCopy
                         + QStringLiteral(" could not be made; the collection was not compacted.\n") + cause});
    QCOMPARE(prompts.last().title, QStringLiteral("Error Encountered While Making the Safety Copy"));
    QCOMPARE(readAll(fx.collectionPath()), before);
    QCOMPARE(readAll(notes), QByteArray("the owner's"));
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(notes).constData(), &after), 0);
    QCOMPARE(int(after.st_mode & 07777), 0644);
    if (place == QLatin1String("record link")) {
        QVERIFY(!QFileInfo::exists(files.safetyCopy));
        QCOMPARE(QFileInfo(record).symLinkTarget(), notes);
    } else {
        QCOMPARE(readAll(files.safetyCopy), QByteArray("the owner's"));
    }
    if (place == QLatin1String("link"))
        QCOMPARE(QFileInfo(files.safetyCopy).symLinkTarget(), notes);
    QCOMPARE(filesIn(fx.path()).filter(QLatin1String(".tmp")), QStringList());
}

// The copy of a file that takes another's place (the compaction's safety
// copy): a disk that takes only part of it is told by the system's cause, the
// old copy stays and no temporary file is left.
void TestDatabaseCopies::copyOnAFullDiskKeepsTheOldCopy()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString target = fx.file(QStringLiteral("safety.db"));
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the copy of last time");
    }
    QVERIFY(QFileInfo(fx.collectionPath()).size() > 8192);
    const QStringList before = QDir(fx.path()).entryList(QDir::Files | QDir::Hidden);
    db::DbError error;
    bool copied = true;
    {
        arqtest::FileSizeLimit disk(8192);
        QVERIFY(disk.ok());
        copied = backupDatabase(fx.collectionPath(), target, &error);
    }
    QVERIFY(!copied);
    QVERIFY2(error.description.endsWith(QStringLiteral(": File too large")), qPrintable(error.description));
    QCOMPARE(readAll(target), QByteArray("the copy of last time"));
    QCOMPARE(QDir(fx.path()).entryList(QDir::Files | QDir::Hidden), before);
}

// Each attempt to back up to a full disk leaves the folder as it was: no
// temporary copy and no journal SQLite wrote beside it.
void TestDatabaseCopies::backupOnAFullDiskLeavesNoFile_data()
{
    QTest::addColumn<bool>("fileSystem");
    QTest::newRow("full file system") << true;
    QTest::newRow("file size limit") << false;
}

void TestDatabaseCopies::backupOnAFullDiskLeavesNoFile()
{
    QFETCH(bool, fileSystem);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    // More than SQLite's page cache holds, so that the copy spills to its
    // file, with a journal beside it, before the disk is full.
    QVERIFY(arqtest::addFillerRows(fx.collectionPath(), 3000, 2000));
    QVERIFY(QFileInfo(fx.collectionPath()).size() > 4 * 1024 * 1024);
    arqtest::SmallDisk disk(1024 * 1024);
    if (fileSystem && !disk.ok())
        QSKIP("A small file system cannot be mounted here (the test is not the superuser, or a sandbox forbids it).");
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString folder = fileSystem ? disk.path() : other.path();
    const QString target = QDir(folder).filePath(QStringLiteral("bk.db"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        db::DbError error;
        bool copied = true;
        if (fileSystem) {
            copied = backupDatabase(fx.collectionPath(), target, &error);
        } else {
            arqtest::FileSizeLimit limit(1024 * 1024);
            QVERIFY(limit.ok());
            copied = backupDatabase(fx.collectionPath(), target, &error);
        }
        QVERIFY(!copied);
        QVERIFY(!error.description.isEmpty());
        QCOMPARE(filesIn(folder), QStringList());
    }
}

// Files that look like a backup's hidden copy (the owner's, or a copy
// another program has under way) are never removed: not by a backup to
// that folder, nor by the start, which removes only the copies the
// program recorded making.
void TestDatabaseCopies::backupKeepsFilesThatLookLikeItsCopies_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a copy's name, of this target") << ".bk.db.arqb-a1B2c3.tmp";
    QTest::newRow("a journal beside such a name") << ".bk.db.arqb-a1B2c3.tmp-journal";
    QTest::newRow("a copy's name, of another target") << ".ARQBBU.db.arqb-Zz9Yy8.tmp";
    QTest::newRow("an owner's notes") << ".MyNotes.txt.arqb-backup.tmp";
    QTest::newRow("not recorded") << ".a.db.arqb-ABC123.tmp";
    QTest::newRow("an earlier version's name") << ".bk.db.Qw3Er4.tmp";
    QTest::newRow("not hidden") << "bk.db.arqb-a1B2c3.tmp";
    QTest::newRow("the user's file") << "bk.db.tmp";
}

void TestDatabaseCopies::backupKeepsFilesThatLookLikeItsCopies()
{
    QFETCH(QString, name);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    writeFile(folder.filePath(name), "the owner's");
    writeFile(fx.file(name), "the owner's");
    db::DbError error;
    QVERIFY2(backupDatabase(fx.collectionPath(), folder.filePath(QStringLiteral("bk.db")), &error),
             qPrintable(error.description));
    removeRecordedCopies();
    QStringList expected{QStringLiteral("bk.db"), name};
    expected.sort();
    QStringList found = filesIn(folder.path());
    found.sort();
    QCOMPARE(found, expected);
    QCOMPARE(readAll(folder.filePath(name)), QByteArray("the owner's"));
    QCOMPARE(readAll(fx.file(name)), QByteArray("the owner's"));
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("arqbCopiesUnderWay.txt"))));
}

// The start removes only what the record names that is a copy of the
// program's own making: a hidden ".<file>.arqb-XXXXXX.tmp" regular file of
// the user's. A record edited from outside to name the owner's files, a
// folder or a link named like a copy, or a path that leads there through
// "..", removes nothing: each stays as it was, the update log names it,
// and the record goes.
void TestDatabaseCopies::startKeepsWhatTheRecordNamesButNeverMade_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("removed");
    QTest::newRow("the owner's notes") << "owner-notes.txt" << false;
    QTest::newRow("the owner's database") << "precious.db" << false;
    QTest::newRow("a folder named as a copy") << "folder" << false;
    QTest::newRow("a link named as a copy, to the owner's database") << "link" << false;
    QTest::newRow("a copy's name reached through ..") << "through .." << false;
    QTest::newRow("a copy cut short") << "copy" << true;
}

void TestDatabaseCopies::startKeepsWhatTheRecordNamesButNeverMade()
{
    QFETCH(QString, what);
    QFETCH(bool, removed);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString precious = fx.file(QStringLiteral("precious.db"));
    QVERIFY(QFile::copy(fx.collectionPath(), precious));
    const QString copyName = QStringLiteral(".ARQBBU.db.arqb-Ab12Cd.tmp");
    const QString copy = QDir(other.path()).filePath(copyName);
    QString named = copy;
    if (what == QLatin1String("owner-notes.txt")) {
        named = fx.file(what);
        writeFile(named, "the owner's");
    } else if (what == QLatin1String("precious.db")) {
        named = precious;
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir(other.path()).mkdir(copyName));
        writeFile(QDir(copy).filePath(QStringLiteral("notes.txt")), "the owner's");
    } else if (what == QLatin1String("link")) {
        QVERIFY(QFile::link(precious, copy));
    } else {
        writeFile(copy, "the owner's");
        if (what == QLatin1String("through .."))
            QVERIFY(QDir(other.path()).mkdir(QStringLiteral("sub")));
        named = other.path() + (what == QLatin1String("through ..") ? QStringLiteral("/sub/../") : QStringLiteral("/"))
            + copyName;
    }
    const QByteArray preciousBytes = readAll(precious);
    writeFile(fx.file(QStringLiteral("arqbCopiesUnderWay.txt")),
              (QStringLiteral("folder ") + QDir(fx.path()).canonicalPath() + u'\n' + named + u'\n').toUtf8());
    const QString log = fx.session().logFile();

    removeRecordedCopies();

    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("arqbCopiesUnderWay.txt"))));
    QCOMPARE(readAll(precious), preciousBytes);
    QCOMPARE(linesWith(log, QStringLiteral("Partial copies a stopped backup left were removed: ") + named),
             removed ? 1 : 0);
    QCOMPARE(linesWith(log, QStringLiteral("The record of copies under way named what is no copy Arquebel makes; it "
                                           "was left as it is and the record dropped: ")
                                + named),
             removed ? 0 : 1);
    if (removed) {
        QCOMPARE(filesIn(other.path()), QStringList());
        return;
    }
    if (what == QLatin1String("owner-notes.txt"))
        QCOMPARE(readAll(named), QByteArray("the owner's"));
    if (what == QLatin1String("folder"))
        QCOMPARE(readAll(QDir(copy).filePath(QStringLiteral("notes.txt"))), QByteArray("the owner's"));
    if (what == QLatin1String("link"))
        QCOMPARE(QFileInfo(copy).symLinkTarget(), precious);
    if (what == QLatin1String("through .."))
        QCOMPARE(readAll(copy), QByteArray("the owner's"));
}

// A backup over an existing file keeps that file's mode and group (and
// owner); one written through a symbolic link (or a link to a link)
// replaces the file at the end of the links, whole, and every link stays;
// a new file is the owner's only.
void TestDatabaseCopies::backupKeepsTheReplacedFilesModeAndGroup_data()
{
    QTest::addColumn<int>("mode");        // the existing file's; -1: none there
    QTest::addColumn<QString>("group");   // its group's name; empty: the user's own
    QTest::addColumn<int>("links");       // chosen through this many symbolic links, each in a folder of its own
    QTest::newRow("new file") << -1 << QString() << 0;
    QTest::newRow("0644") << 0644 << QString() << 0;
    QTest::newRow("0640 of another group") << 0640 << "daemon" << 0;
    QTest::newRow("through a link, 0664 of another group") << 0664 << "staff" << 1;
    QTest::newRow("through a link, 0600") << 0600 << QString() << 1;
    QTest::newRow("through a link to no file yet") << -1 << QString() << 1;
    QTest::newRow("through a link to a link, 0640 of another group") << 0640 << "daemon" << 2;
    QTest::newRow("through a link to a link to no file yet") << -1 << QString() << 2;
}

void TestDatabaseCopies::backupKeepsTheReplacedFilesModeAndGroup()
{
    QFETCH(int, mode);
    QFETCH(QString, group);
    QFETCH(int, links);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QTemporaryDir folder;
    QTemporaryDir synced;
    QTemporaryDir middle;
    QVERIFY(folder.isValid() && synced.isValid() && middle.isValid());
    const bool link = links > 0;
    const QString file = (link ? synced : folder).filePath(QStringLiteral("ARQBBU.db"));
    const QString chosen = folder.filePath(QStringLiteral("ARQBBU.db"));
    const QString middleLink = middle.filePath(QStringLiteral("ARQBBU.db"));
    gid_t gid = ::getegid();
    if (!group.isEmpty()) {
        const struct group* g = ::getgrnam(group.toLocal8Bit().constData());
        if (!g)
            QSKIP("No such group here");
        gid = g->gr_gid;
    }
    uid_t uid = ::geteuid();
    if (mode >= 0) {
        writeFile(file, "an older backup");
        QCOMPARE(::chown(QFile::encodeName(file).constData(), uid_t(-1), gid), 0);
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
    }
    if (links == 1)
        QVERIFY(QFile::link(file, chosen));
    if (links == 2)
        QVERIFY(QFile::link(file, middleLink) && QFile::link(middleLink, chosen));

    db::DbError error;
    QVERIFY2(backupDatabase(fx.collectionPath(), chosen, &error), qPrintable(error.description));

    QCOMPARE(itemRows(file), itemRows(fx.collectionPath()));
    struct stat made {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &made), 0);
    QCOMPARE(int(made.st_mode & 07777), mode >= 0 ? mode : 0600);
    QCOMPARE(made.st_gid, gid);
    QCOMPARE(made.st_uid, uid);
    QCOMPARE(QFileInfo(chosen).isSymLink(), link);
    if (link) {
        QCOMPARE(QFileInfo(chosen).symLinkTarget(), links == 2 ? middleLink : file);
        QCOMPARE(filesIn(synced.path()), QStringList{QStringLiteral("ARQBBU.db")});
    }
    if (links == 2) {
        QVERIFY(QFileInfo(middleLink).isSymLink());
        QCOMPARE(QFileInfo(middleLink).symLinkTarget(), file);
    }
    QCOMPARE(filesIn(middle.path()), links == 2 ? QStringList{QStringLiteral("ARQBBU.db")} : QStringList());
    QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("ARQBBU.db")});
}

// A backup never replaces a file the user who runs the program may not
// write, though the folder lets them rename over it: the file stays as it
// was, its owner's, and the refusal names it. The backup runs in a child
// process as a user who is not the superuser (the "nobody" user when the
// test runs as the superuser, who may write every file), in folders that
// user may write; a file they may write is replaced as ever.
void TestDatabaseCopies::backupRefusesAFileTheUserMayNotWrite_data()
{
    QTest::addColumn<int>("mode");            // the existing file's
    QTest::addColumn<bool>("anotherUsers");   // the superuser's file, the backup run as "nobody"
    QTest::addColumn<bool>("link");           // chosen through a symbolic link beside it
    QTest::addColumn<bool>("closed");         // the file in a folder the user may not look into
    QTest::addColumn<bool>("refused");
    QTest::newRow("another user's, 0644") << 0644 << true << false << false << true;
    QTest::newRow("another user's, 0644, through a link") << 0644 << true << true << false << true;
    QTest::newRow("read-only to all, 0444") << 0444 << false << false << false << true;
    QTest::newRow("writable by all, 0666") << 0666 << false << false << false << false;
    QTest::newRow("the user's, through a link into a folder they may not look into")
        << 0644 << false << true << true << true;
}

void TestDatabaseCopies::backupRefusesAFileTheUserMayNotWrite()
{
    QFETCH(int, mode);
    QFETCH(bool, anotherUsers);
    QFETCH(bool, link);
    QFETCH(bool, closed);
    QFETCH(bool, refused);
    const bool superuser = ::geteuid() == 0;
    if (anotherUsers && !superuser)
        QSKIP("Only the superuser can make a file of another user's here.");
    const struct passwd* nobody = nobodyUser();
    if (superuser && !nobody)
        QSKIP("No user who is not the superuser (\"nobody\") exists here to run the backup as.");
    const uid_t user = superuser ? nobody->pw_uid : ::geteuid();
    const gid_t userGroup = superuser ? nobody->pw_gid : ::getegid();

    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const UserFolders folders(fx.collectionPath(), user, userGroup);
    QVERIFY(folders.ok());
    const QString& data = folders.data;
    const QString& out = folders.out;
    const QString& source = folders.source;
    const QString closedFolder = QDir(out).filePath(QStringLiteral("closed"));
    if (closed) {
        QVERIFY(QDir(out).mkdir(QStringLiteral("closed")));
        QCOMPARE(::chown(QFile::encodeName(closedFolder).constData(), user, userGroup), 0);
    }
    const QString file = QDir(closed ? closedFolder : out).filePath(QStringLiteral("ARQBBU.db"));
    const QString chosen = link ? QDir(out).filePath(QStringLiteral("chosen.db")) : file;
    writeFile(file, "an older backup");
    if (!anotherUsers)
        QCOMPARE(::chown(QFile::encodeName(file).constData(), user, userGroup), 0);
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
    if (link)
        QVERIFY(QFile::link(file, chosen));
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
    if (closed)   // the user may read and write the folder's list, not look into it
        QCOMPARE(::chmod(QFile::encodeName(closedFolder).constData(), 0600), 0);

    const ChildAnswer answer = runInChild(superuser ? std::optional(std::pair(user, userGroup)) : std::nullopt,
                                          [&](QString* words) {
                                              setDataFolder(data);
                                              db::DbError error;
                                              const bool copied = backupDatabase(source, chosen, &error);
                                              *words = error.description;
                                              return copied;
                                          });
    QVERIFY2(answer.exitCode >= 0 && answer.exitCode != 3, "the backup could not be run as another user");
    QCOMPARE(answer.exitCode, refused ? 1 : 0);

    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
    if (refused) {
        QCOMPARE(answer.words,
                 QStringLiteral("The backup cannot replace %1: %2.  Choose another name or folder; nothing has been "
                                "changed.")
                     .arg(file, closed ? QStringLiteral("you may not look into the folder ") + closedFolder
                                       : QStringLiteral("you may not write to that file")));
        QCOMPARE(readAll(file), QByteArray("an older backup"));
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(int(after.st_mode & 07777), mode);
    } else {
        QVERIFY2(answer.words.isEmpty(), qPrintable(answer.words));
        QCOMPARE(itemRows(file), itemRows(fx.collectionPath()));
        QCOMPARE(int(after.st_mode & 07777), mode);
    }
    QCOMPARE(partialCopiesIn(out), QStringList());
    if (closed) {
        QCOMPARE(::chmod(QFile::encodeName(closedFolder).constData(), 0700), 0);
        QCOMPARE(filesIn(closedFolder), QStringList{QStringLiteral("ARQBBU.db")});
        QCOMPARE(filesIn(out), (QStringList{QStringLiteral("chosen.db"), QStringLiteral("closed")}));
        return;
    }
    QCOMPARE(filesIn(out), link ? (QStringList{QStringLiteral("ARQBBU.db"), QStringLiteral("chosen.db")})
                                : QStringList{QStringLiteral("ARQBBU.db")});
}

// The program's own files only, never through a link, as the superuser
// and as a user who is not (the "nobody" user in a child process when the
// test is the superuser). What stands in the place of the record of copies
// under way, when it is not a regular file of the user's (a link to the
// owner's notes, a named pipe, a folder, another user's file), is neither
// read nor written through nor removed: a backup is refused before
// anything is done and names it, the start tells it in the update log and
// removes nothing. A record of the user's naming a copy-named file of
// another user's keeps that file (named in the update log) and removes the
// user's own copy beside it.
void TestDatabaseCopies::recordNeverFollowedOrTakenFromAnotherUser_data()
{
    QTest::addColumn<QString>("place");   // what stands where the record goes
    QTest::addColumn<QString>("step");    // "backup" or "start"
    QTest::addColumn<bool>("superuser");  // run as the superuser, or as a user who is not
    for (const bool superuser : {true, false}) {
        const char* who = superuser ? "as root" : "as a user who is not root";
        QTest::addRow("a link to the owner's notes, backup, %s", who) << "link" << "backup" << superuser;
        QTest::addRow("a link to the owner's notes, start, %s", who) << "link" << "start" << superuser;
        QTest::addRow("a link to nothing, backup, %s", who) << "dangling link" << "backup" << superuser;
        QTest::addRow("a link to nothing, start, %s", who) << "dangling link" << "start" << superuser;
        QTest::addRow("another user's file, backup, %s", who) << "another user's" << "backup" << superuser;
        QTest::addRow("another user's file, start, %s", who) << "another user's" << "start" << superuser;
        QTest::addRow("a record naming another user's copy, start, %s", who) << "record" << "start" << superuser;
    }
    QTest::newRow("a named pipe, backup") << "pipe" << "backup" << false;
    QTest::newRow("a named pipe, start") << "pipe" << "start" << false;
    QTest::newRow("a folder, backup") << "folder" << "backup" << false;
    QTest::newRow("a folder, start") << "folder" << "start" << false;
}

void TestDatabaseCopies::recordNeverFollowedOrTakenFromAnotherUser()
{
    QFETCH(QString, place);
    QFETCH(QString, step);
    QFETCH(bool, superuser);
    const bool root = ::geteuid() == 0;
    if (superuser && !root)
        QSKIP("The test is not run by the superuser.");
    const struct passwd* nobody = nobodyUser();
    if (root && !nobody)
        QSKIP("No user who is not the superuser (\"nobody\") exists here.");
    if (!root && (place == QLatin1String("another user's") || place == QLatin1String("record")))
        QSKIP("Only the superuser can make a file of another user's here.");
    // The one who runs the program, and the other user.
    const bool drop = root && !superuser;
    const uid_t user = drop ? nobody->pw_uid : ::geteuid();
    const gid_t userGroup = drop ? nobody->pw_gid : ::getegid();
    const uid_t other = root ? (drop ? uid_t(0) : nobody->pw_uid) : uid_t(-1);
    const gid_t otherGroup = root ? (drop ? gid_t(0) : nobody->pw_gid) : gid_t(-1);

    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const UserFolders folders(fx.collectionPath(), user, userGroup);
    QVERIFY(folders.ok());
    const QString& data = folders.data;
    const QString& out = folders.out;
    const QString& source = folders.source;
    const QString notes = QDir(out).filePath(QStringLiteral("notes.txt"));
    writeFile(notes, "the owner's notes\n");
    QCOMPARE(::chmod(QFile::encodeName(notes).constData(), 0644), 0);
    const QString ownCopy = QDir(out).filePath(QStringLiteral(".ARQBBU.db.arqb-Own123.tmp"));
    const QString othersCopy = QDir(out).filePath(QStringLiteral(".ARQBBU.db.arqb-Oth456.tmp"));
    writeFile(ownCopy, "a copy cut short");
    writeFile(othersCopy, "the other user's");
    for (const QString& path : {notes, ownCopy})
        QCOMPARE(::chown(QFile::encodeName(path).constData(), user, userGroup), 0);
    if (root)
        QCOMPARE(::chown(QFile::encodeName(othersCopy).constData(), other, otherGroup), 0);

    const QString record = QDir(data).filePath(QStringLiteral("arqbCopiesUnderWay.txt"));
    const QByteArray recordText =
        (QStringLiteral("folder ") + data + u'\n' + ownCopy + u'\n' + othersCopy + u'\n').toUtf8();
    // A link whose target is not there: followed, it would look like no
    // record at all.
    const QString nowhere = QDir(out).filePath(QStringLiteral("moved away.txt"));
    QString problem;
    if (place == QLatin1String("link") || place == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(place == QLatin1String("link") ? notes : nowhere, record));
        QCOMPARE(::lchown(QFile::encodeName(record).constData(), user, userGroup), 0);
        problem = QStringLiteral("it is a symbolic link");
    } else if (place == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(record).constData(), 0600), 0);
        problem = QStringLiteral("it is not a regular file");
    } else if (place == QLatin1String("folder")) {
        QVERIFY(QDir(data).mkdir(QStringLiteral("arqbCopiesUnderWay.txt")));
        problem = QStringLiteral("it is a folder");
    } else {
        writeFile(record, recordText);
        QCOMPARE(::chmod(QFile::encodeName(record).constData(), 0644), 0);
        if (place == QLatin1String("another user's")) {
            QCOMPARE(::chown(QFile::encodeName(record).constData(), other, otherGroup), 0);
            problem = QStringLiteral("it belongs to ") + QString::fromLocal8Bit(::getpwuid(other)->pw_name);
        } else {
            QCOMPARE(::chown(QFile::encodeName(record).constData(), user, userGroup), 0);
        }
    }
    struct stat recordBefore {};
    QCOMPARE(::lstat(QFile::encodeName(record).constData(), &recordBefore), 0);
    const QString log = QDir(data).filePath(QStringLiteral("arqbUpdate.log"));
    const QString backup = QDir(out).filePath(QStringLiteral("ARQBBU.db"));

    const ChildAnswer answer =
        runInChild(drop ? std::optional(std::pair(user, userGroup)) : std::nullopt, [&](QString* words) {
            setDataFolder(data);
            setUpdateLogPath(log);
            if (step == QLatin1String("start")) {
                removeRecordedCopies();
                return true;
            }
            db::DbError error;
            const bool copied = backupDatabase(source, backup, &error);
            *words = error.description;
            return copied;
        });
    QVERIFY2(answer.exitCode == 0 || answer.exitCode == 1, "the program could not be run as that user");
    const QString logged = QString::fromUtf8(readAll(log));

    // Nothing written through the link, nor to what it leads to.
    QCOMPARE(readAll(notes), QByteArray("the owner's notes\n"));
    struct stat notesAfter {};
    QCOMPARE(::stat(QFile::encodeName(notes).constData(), &notesAfter), 0);
    QCOMPARE(int(notesAfter.st_mode & 07777), 0644);
    QCOMPARE(notesAfter.st_uid, user);
    // The other user's copy-named file stays, whatever stands at the record.
    QCOMPARE(readAll(othersCopy), QByteArray("the other user's"));
    QCOMPARE(QFileInfo(othersCopy).ownerId(), root ? other : ::geteuid());

    if (place == QLatin1String("record")) {
        QCOMPARE(answer.exitCode, 0);
        QVERIFY(!QFileInfo::exists(ownCopy));
        QVERIFY(!QFileInfo::exists(record));
        QCOMPARE(logged.count(QStringLiteral("Partial copies a stopped backup left were removed: ") + ownCopy + u'\r'),
                 1);
        QCOMPARE(logged.count(QStringLiteral("The record of copies under way named what is no copy Arquebel makes; "
                                             "it was left as it is and the record dropped: ")
                              + othersCopy + u'\r'),
                 1);
        return;
    }
    // What stands at the record's place stays as it was, and every copy it
    // would name with it.
    struct stat recordAfter {};
    QCOMPARE(::lstat(QFile::encodeName(record).constData(), &recordAfter), 0);
    QCOMPARE(recordAfter.st_ino, recordBefore.st_ino);
    QCOMPARE(recordAfter.st_mode, recordBefore.st_mode);
    QCOMPARE(recordAfter.st_uid, recordBefore.st_uid);
    if (place == QLatin1String("link"))
        QCOMPARE(QFileInfo(record).symLinkTarget(), notes);
    if (place == QLatin1String("dangling link")) {
        QCOMPARE(QFileInfo(record).symLinkTarget(), nowhere);
        QVERIFY(!QFileInfo::exists(nowhere));
    }
    if (place == QLatin1String("another user's"))
        QCOMPARE(readAll(record), recordText);
    QCOMPARE(readAll(ownCopy), QByteArray("a copy cut short"));
    if (step == QLatin1String("start")) {
        QCOMPARE(answer.exitCode, 0);
        QCOMPARE(logged,
                 QStringLiteral("The record of copies under way ") + record
                     + QStringLiteral(" was not read and stays as it is: ") + problem
                     + QStringLiteral("; nothing was removed\r\n"));
        return;
    }
    QCOMPARE(answer.exitCode, 1);
    QCOMPARE(answer.words,
             QStringLiteral("The record of copies under way ") + record + QStringLiteral(" cannot be used: ") + problem
                 + QStringLiteral(".  Arquebel writes nothing through it; move it out of the data folder and try "
                                  "again."));
    QVERIFY(!QFileInfo::exists(backup));
    QCOMPARE(partialCopiesIn(out), (QStringList{QFileInfo(othersCopy).fileName(), QFileInfo(ownCopy).fileName()}));
}

// A record edited from outside may hold any bytes: the update log shows
// every control character of what it names escaped (\xNN, a backslash
// doubled), one line for all, so that no line of the log is broken, cut
// short or written over on a terminal. A NUL never cuts a copy's name
// short to name another file: the owner's file it would name stays.
void TestDatabaseCopies::recordsControlCharactersEscapedInTheLog_data()
{
    QTest::addColumn<QByteArray>("line");   // the record's line; %1 the folder
    QTest::addColumn<QString>("shown");      // what the log shows of it; %1 the folder
    QTest::newRow("a NUL that would cut a copy's name short to the owner's file")
        << QByteArray("%1/.notes") + QByteArray(1, '\0') + QByteArray(".arqb-Ab12Cd.tmp")
        << QStringLiteral("%1/.notes\\x00.arqb-Ab12Cd.tmp");
    QTest::newRow("ESC and a bare CR that would write over the line")
        << QByteArray("%1/\x1b[2K.a.arqb-Ab12Cd.tmp\rError, Main; forged")
        << QStringLiteral("%1/\\x1B[2K.a.arqb-Ab12Cd.tmp\\x0DError, Main; forged");
    QTest::newRow("DEL, a tab, a backslash and a C1 control")
        << QByteArray("%1/a\x7f\tb\\c\xc2\x9b") << QStringLiteral("%1/a\\x7F\\x09b\\\\c\\x9B");
    QByteArray noise;
    QRandomGenerator random(4242);
    while (noise.size() < 4200) {
        const char byte = char(random.bounded(256));
        if (byte != '\n')
            noise += byte;
    }
    QTest::newRow("4.2 KB of random bytes") << noise << QString();
}

void TestDatabaseCopies::recordsControlCharactersEscapedInTheLog()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString folder = QDir(other.path()).canonicalPath();
    const QString notes = QDir(folder).filePath(QStringLiteral(".notes"));
    writeFile(notes, "the owner's");
    line.replace("%1", QFile::encodeName(folder));
    writeFile(fx.file(QStringLiteral("arqbCopiesUnderWay.txt")),
              (QStringLiteral("folder ") + QDir(fx.path()).canonicalPath() + u'\n').toUtf8() + line + '\n');
    const QString log = fx.session().logFile();
    const QByteArray before = readAll(log);

    removeRecordedCopies();

    QCOMPARE(readAll(notes), QByteArray("the owner's"));
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("arqbCopiesUnderWay.txt"))));
    const QByteArray after = readAll(log);
    QVERIFY(after.startsWith(before));
    const QByteArray added = after.mid(before.size());
    // One line, ended by CR LF, with no control character in it.
    QVERIFY(added.endsWith("\r\n"));
    const QByteArray text = added.chopped(2);
    for (const char byte : text)
        QVERIFY2(quint8(byte) >= 0x20 && byte != 0x7f, qPrintable(QString::fromUtf8(text)));
    QVERIFY2(!text.contains("\xc2\x80") && !text.contains("\xc2\x9b"), text.constData());
    const QString written = QString::fromUtf8(text);
    const QString keptLine = QStringLiteral("The record of copies under way named what is no copy Arquebel makes; it "
                                            "was left as it is and the record dropped: ");
    QVERIFY2(written.startsWith(keptLine), qPrintable(written));
    if (!shown.isEmpty())
        QVERIFY2(written.endsWith(shown.arg(folder)), qPrintable(written));
}

// A backup to a name whose symbolic links the system does not follow is
// refused, told as what it is: links that lead round in a circle as a
// circle, a chain of more than 40 links (which the system too calls "too
// many levels of symbolic links") as too many links, whether a file ends
// it or not. A chain of 40 links is followed: the file at its end is
// replaced and every link stays.
void TestDatabaseCopies::linksToldAsCircleOrAsTooMany_data()
{
    QTest::addColumn<int>("links");      // the chain's length
    QTest::addColumn<bool>("circle");    // the last link leads back to the first
    QTest::addColumn<bool>("fileAtEnd"); // an older backup ends the chain
    QTest::addColumn<QString>("why");    // empty: replaced
    const QString circle = QStringLiteral("its links lead round in a circle");
    const QString tooMany =
        QStringLiteral("it leads through more than 40 symbolic links, more than the system follows");
    QTest::newRow("a link to itself") << 1 << true << false << circle;
    QTest::newRow("two links round in a circle") << 2 << true << false << circle;
    QTest::newRow("41 links round in a circle") << 41 << true << false << circle;
    QTest::newRow("a chain of 41 links to a file") << 41 << false << true << tooMany;
    QTest::newRow("a chain of 41 links to no file") << 41 << false << false << tooMany;
    QTest::newRow("a chain of 40 links to a file") << 40 << false << true << QString();
}

void TestDatabaseCopies::linksToldAsCircleOrAsTooMany()
{
    QFETCH(int, links);
    QFETCH(bool, circle);
    QFETCH(bool, fileAtEnd);
    QFETCH(QString, why);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QTemporaryDir at;
    QVERIFY(at.isValid());
    const QDir folder(QDir(at.path()).canonicalPath());
    auto link = [&](int n) { return folder.filePath(QStringLiteral("link%1.db").arg(n)); };
    const QString file = folder.filePath(QStringLiteral("ARQBBU.db"));
    if (fileAtEnd)
        writeFile(file, "an older backup");
    for (int n = 1; n <= links; ++n)
        QVERIFY(QFile::link(n < links ? link(n + 1) : circle ? link(1) : file, link(n)));
    const QStringList before = filesIn(folder.path());

    db::DbError error;
    const bool copied = backupDatabase(fx.collectionPath(), link(1), &error);

    QCOMPARE(filesIn(folder.path()), before);
    for (int n = 1; n <= links; ++n)
        QVERIFY(QFileInfo(link(n)).isSymLink());
    if (why.isEmpty()) {
        QVERIFY2(copied, qPrintable(error.description));
        QCOMPARE(itemRows(file), itemRows(fx.collectionPath()));
        return;
    }
    QVERIFY(!copied);
    QCOMPARE(error.description, QStringLiteral("The backup cannot replace ") + link(1) + QStringLiteral(": ") + why
                                    + QStringLiteral(".  Choose another name or folder; nothing has been changed."));
    if (fileAtEnd)
        QCOMPARE(readAll(file), QByteArray("an older backup"));
}

// The record of the copy is on the disk (the data folder flushed after it
// is written) before the copy is made: after a power loss a copy cut short
// is always recorded, and goes at the next start. The finished copy is on
// the disk before it takes the target's place, and the folder is flushed
// after: a power loss never leaves a torn or empty file where the old
// backup was. Each flush is seen as it happens, with what the record, the
// copy and the target then hold.
void TestDatabaseCopies::copyFlushedBeforeItsRename()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("ARQBBU.db"));
    writeFile(target, "an older backup");
    QStringList flushes;
    db::setAfterSyncToDisk([&](const QString& path, bool synced) {
        const bool recorded = readAll(fx.file(QStringLiteral("arqbCopiesUnderWay.txt"))).contains(".arqb-");
        const QString dataFolder = QStringLiteral("the data folder (the record %1 the copy, the copy %2)")
                                       .arg(recorded ? QStringLiteral("names") : QStringLiteral("does not name"),
                                            partialCopiesIn(folder.path()).isEmpty() ? QStringLiteral("not made yet")
                                                                                     : QStringLiteral("made"));
        const QString what = path.contains(QLatin1String(".arqb-")) ? QStringLiteral("the copy")
            : QFileInfo(path) == QFileInfo(folder.path())           ? QStringLiteral("the folder")
            : QFileInfo(path) == QFileInfo(fx.path())               ? dataFolder
                                                                     : path;
        flushes << QStringLiteral("%1 %2, the target %3")
                       .arg(synced ? QStringLiteral("flushed") : QStringLiteral("not flushed"), what,
                            readAll(target) == "an older backup" ? QStringLiteral("old") : QStringLiteral("new"));
    });
    db::DbError error;
    const bool copied = backupDatabase(fx.collectionPath(), target, &error);
    db::setAfterSyncToDisk(nullptr);
    QVERIFY2(copied, qPrintable(error.description));
    QCOMPARE(flushes.first(),
             QStringLiteral("flushed the data folder (the record names the copy, the copy not made yet), the target "
                            "old"));
    QVERIFY2(flushes.contains(QStringLiteral("flushed the copy, the target old")), qPrintable(flushes.join(u';')));
    QCOMPARE(flushes.filter(QStringLiteral("the copy, the target new")), QStringList());
    QCOMPARE(flushes.last(), QStringLiteral("flushed the folder, the target new"));
    QCOMPARE(itemRows(target), itemRows(fx.collectionPath()));
}

// Two collections (two homes, two programs) back up into one folder at
// the same moment: the second program's start and its whole backup run
// while the first one's copy is under way there, and both backups are
// made, each whole.
void TestDatabaseCopies::twoCollectionsBackUpIntoOneFolderAtOnce()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QTemporaryDir otherHome;
    QTemporaryDir shared;
    QVERIFY(otherHome.isValid() && shared.isValid());
    const QString other = otherHome.filePath(QStringLiteral("arqb.db"));
    QVERIFY(QFile::copy(fx.collectionPath(), other));
    QVERIFY(addItems(other, 40000, QStringLiteral("OTHER")));
    const qint64 otherItems = itemsIn(other);

    int told[2] = {-1, -1};
    int goOn[2] = {-1, -1};
    QCOMPARE(::pipe(told), 0);
    QCOMPARE(::pipe(goOn), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The other home's program, held in the middle of its copy.
        setDataFolder(otherHome.path());
        bool held = false;
        db::setAfterCopyStep([&](const QString&, int remaining, int) {
            if (held || remaining == 0)
                return;
            held = true;
            char byte = 0;
            (void)!::write(told[1], "m", 1);
            (void)!::read(goOn[0], &byte, 1);
        });
        ::_exit(backupDatabase(other, shared.filePath(QStringLiteral("b.db"))) ? 0 : 1);
    }
    ::close(told[1]);
    ::close(goOn[0]);
    pollfd said{told[0], POLLIN, 0};
    char byte = 0;
    const bool reached = ::poll(&said, 1, 60000) == 1 && ::read(told[0], &byte, 1) == 1;
    ::close(told[0]);
    if (!reached) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        QFAIL("the other program's copy did not begin");
    }
    const QStringList underWay = partialCopiesIn(shared.path());
    QCOMPARE(underWay.size(), 1);

    // This program starts and backs up into the same folder meanwhile.
    removeRecordedCopies();
    db::DbError error;
    const bool copied = backupDatabase(fx.collectionPath(), shared.filePath(QStringLiteral("a.db")), &error);
    const QStringList stillUnderWay = partialCopiesIn(shared.path());
    (void)!::write(goOn[1], "g", 1);
    ::close(goOn[1]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(copied, qPrintable(error.description));
    QCOMPARE(stillUnderWay, underWay);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the other program's backup failed");
    QCOMPARE(itemsIn(shared.filePath(QStringLiteral("b.db"))), otherItems);
    QCOMPARE(itemRows(shared.filePath(QStringLiteral("a.db"))), itemRows(fx.collectionPath()));
    QCOMPARE(filesIn(shared.path()), (QStringList{QStringLiteral("a.db"), QStringLiteral("b.db")}));
}

// A file is the program's own only when it is the same file on the same
// disk: a file on another file system that has the file number of arqb.db,
// security.db or clearARQB.db is a backup like any other. The data folder
// and the backup folder are on two small file systems of their own, whose
// file numbers both count from the start.
void TestDatabaseCopies::sameFileIsTheSameDiskAndNumber()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    arqtest::SmallDisk dataDisk(16 * 1024 * 1024);
    arqtest::SmallDisk backupDisk(16 * 1024 * 1024);
    if (!dataDisk.ok() || !backupDisk.ok())
        QSKIP("A small file system cannot be mounted here (the test is not the superuser, or a sandbox forbids it).");
    const QStringList own{QStringLiteral("arqb.db"), QStringLiteral("security.db"), QStringLiteral("clearARQB.db")};
    for (const QString& name : own)
        QVERIFY(QFile::copy(fx.file(name), QDir(dataDisk.path()).filePath(name)));
    setDataFolder(dataDisk.path());
    struct Restore {
        QString folder;
        ~Restore() { setDataFolder(folder); }
    } restore{fx.path()};
    const QString collection = QDir(dataDisk.path()).filePath(QStringLiteral("arqb.db"));
    QCOMPARE(collectionDbPath(), collection);

    for (const QString& name : own) {
        const QString ownFile = QDir(dataDisk.path()).filePath(name);
        const ino_t number = inodeOf(ownFile);
        // Files made on the backup disk until one has that number.
        QString twin;
        for (int n = 0; n < 2000 && twin.isEmpty(); ++n) {
            const QString made = QDir(backupDisk.path()).filePath(QStringLiteral("bk-%1.db").arg(n));
            writeFile(made, "an older backup");
            if (inodeOf(made) == number)
                twin = made;
        }
        QVERIFY2(!twin.isEmpty(), qPrintable(QStringLiteral("no file numbered %1 on the backup disk").arg(number)));
        const QByteArray before = readAll(ownFile);
        QCOMPARE(backupTargetRefusal(twin), QString());
        db::DbError error;
        QVERIFY2(backupDatabase(collection, twin, &error), qPrintable(name + QStringLiteral(": ") + error.description));
        QCOMPARE(itemRows(twin), itemRows(collection));
        QCOMPARE(readAll(ownFile), before);
        // The own file itself is still refused.
        QVERIFY(!backupTargetRefusal(ownFile).isEmpty());
    }
}

// A backup onto one of the program's own databases, by its name, through a
// link or by another name of the same file, is refused: every file stays
// as it was.
void TestDatabaseCopies::ownDatabasesAreNoBackupTarget_data()
{
    QTest::addColumn<QString>("file");   // the data folder's file
    QTest::addColumn<QString>("how");    // "name", "symbolic link", "hard link"
    QTest::newRow("arqb.db") << "arqb.db" << "name";
    QTest::newRow("security.db") << "security.db" << "name";
    QTest::newRow("clearARQB.db") << "clearARQB.db" << "name";
    QTest::newRow("security.db through a link elsewhere") << "security.db" << "symbolic link";
    QTest::newRow("clearARQB.db by another name") << "clearARQB.db" << "hard link";
    for (const char* own : {"arqbUpdate.log", "Startup.ini", "FFL.ini", "ARQB.ini", "arquebel.lock",
                            "arqbCopiesUnderWay.txt"})
        QTest::newRow(own) << QString::fromLatin1(own) << QStringLiteral("name");
    QTest::newRow("arqbUpdate.log through a link elsewhere") << "arqbUpdate.log" << "symbolic link";
    QTest::newRow("Startup.ini by another name") << "Startup.ini" << "hard link";
}

void TestDatabaseCopies::ownDatabasesAreNoBackupTarget()
{
    QFETCH(QString, file);
    QFETCH(QString, how);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    if (!QFileInfo::exists(fx.file(file)))
        writeFile(fx.file(file), "the program's own");
    QString target = fx.file(file);
    if (how == QLatin1String("symbolic link")) {
        target = elsewhere.filePath(QStringLiteral("backup.db"));
        QVERIFY(QFile::link(fx.file(file), target));
    } else if (how == QLatin1String("hard link")) {
        target = elsewhere.filePath(QStringLiteral("backup.db"));
        QCOMPARE(::link(QFile::encodeName(fx.file(file)).constData(), QFile::encodeName(target).constData()), 0);
    }
    const QStringList own{fx.collectionPath(), fx.securityPath(), fx.clearPath(), fx.file(file)};
    QList<QByteArray> before;
    for (const QString& path : own)
        before << readAll(path);
    db::DbError error;
    QVERIFY(!backupDatabase(fx.collectionPath(), target, &error));
    if (file != QLatin1String("arqb.db") || how != QLatin1String("name"))
        QCOMPARE(error.description, backupTargetRefusal(target));
    QVERIFY(!backupTargetRefusal(target).isEmpty());
    QVERIFY(backupTargetRefusal(target).contains(target));
    for (int i = 0; i < own.size(); ++i)
        QCOMPARE(readAll(own[i]), before[i]);
    QCOMPARE(partialCopiesIn(fx.path()) + partialCopiesIn(elsewhere.path()), QStringList());
    // Another file of that name elsewhere is a backup like any other.
    QVERIFY(backupTargetRefusal(elsewhere.filePath(file)).isEmpty());
}

// What a save of an earlier backup file left beside it (its journal, hot,
// or a write-ahead log) is settled by SQLite before the new copy takes the
// file's place; a journal whose file is gone is never rolled back onto the
// new copy. The backup reads back equal to the source, alone.
void TestDatabaseCopies::journalBesideTargetSettledFirst_data()
{
    QTest::addColumn<int>("journal");
    QTest::addColumn<bool>("fileGone");
    using J = arqtest::WriterJournal;
    QTest::newRow("hot journal beside the old backup") << int(J::Rollback) << false;
    QTest::newRow("journal of a killed save, its file gone") << int(J::Rollback) << true;
    QTest::newRow("write-ahead log beside the old backup") << int(J::WriteAhead) << false;
}

void TestDatabaseCopies::journalBesideTargetSettledFirst()
{
    QFETCH(int, journal);
    QFETCH(bool, fileGone);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString target = fx.file(QStringLiteral("out/ARQBBU.db"));
    QVERIFY(QDir().mkpath(fx.file(QStringLiteral("out"))));
    QVERIFY(backupDatabase(fx.collectionPath(), target));
    QString failure;
    QVERIFY2(arqtest::leaveUnfinishedWrite(target, arqtest::WriterJournal(journal), &failure), qPrintable(failure));
    const QString left = journal == int(arqtest::WriterJournal::Rollback) ? db::journalOf(target)
                                                                           : db::writeAheadLogOf(target);
    QVERIFY(QFileInfo(left).size() > 0);
    if (fileGone)
        QVERIFY(QFile::remove(target));
    // The source differs from the old backup in every item.
    QVERIFY(addItems(fx.collectionPath(), 50, QStringLiteral("NEW")));
    const QStringList rows = itemRows(fx.collectionPath());

    db::DbError error;
    QVERIFY2(backupDatabase(fx.collectionPath(), target, &error), qPrintable(error.description));
    QCOMPARE(filesIn(fx.file(QStringLiteral("out"))), QStringList{QStringLiteral("ARQBBU.db")});
    QCOMPARE(headerVersions(target), QStringLiteral("1/1"));
    // Read where nothing of the old file can reach it, and where it stands.
    const QString alone = fx.file(QStringLiteral("alone/ARQBBU.db"));
    QVERIFY(QDir().mkpath(fx.file(QStringLiteral("alone"))));
    QVERIFY(QFile::copy(target, alone));
    QCOMPARE(itemRows(alone), rows);
    QCOMPARE(itemRows(target), rows);
    QCOMPARE(arqtest::writerRowsIn(target), QStringLiteral("committed 0, unfinished 0"));
    QVERIFY(checkIntegrity(target));
}

// A backup taken while another program keeps the collection in write-ahead
// mode, its last save only in the log, is a file on the rollback journal
// that holds that save when read alone.
void TestDatabaseCopies::backupOfCollectionKeptInWalIsOnRollbackJournal()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    arqtest::OutsideKeeper keeper(fx.collectionPath());
    QCOMPARE(keeper.ask("wal"), QStringLiteral("wal"));
    QCOMPARE(keeper.ask("save IN-THE-LOG"), QStringLiteral("saved"));
    QCOMPARE(headerVersions(fx.collectionPath()), QStringLiteral("2/2"));
    QVERIFY(QFileInfo(db::writeAheadLogOf(fx.collectionPath())).size() > 0);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("ARQBBU.db"));
    db::DbError error;
    QVERIFY2(backupDatabase(fx.collectionPath(), target, &error), qPrintable(error.description));
    QCOMPARE(headerVersions(target), QStringLiteral("1/1"));
    QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("ARQBBU.db")});
    QCOMPARE(itemsIn(target), 6);
    QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("ARQBBU.db")});
    QCOMPARE(keeper.ask("count"), QStringLiteral("6"));
}

// A restore from a backup left in write-ahead mode leaves the collection on
// the rollback journal, with nothing of SQLite's beside it.
void TestDatabaseCopies::restoreFromBackupInWalLeavesRollbackJournal()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString backup = fx.file(QStringLiteral("backups/ARQBBU.db"));
    QVERIFY(QDir().mkpath(fx.file(QStringLiteral("backups"))));
    QVERIFY(backupDatabase(fx.collectionPath(), backup));
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(backup).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "PRAGMA journal_mode = WAL; INSERT INTO Firearm (Manufacturer) VALUES ('Logged')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    }
    QCOMPARE(headerVersions(backup), QStringLiteral("2/2"));
    QCOMPARE(headerVersions(fx.collectionPath()), QStringLiteral("1/1"));

    db::DbError error;
    QVERIFY2(replaceCollectionDatabase(backup, &error), qPrintable(error.description));
    QCOMPARE(headerVersions(fx.collectionPath()), QStringLiteral("1/1"));
    QCOMPARE(filesIn(fx.path()).filter(QRegularExpression(QStringLiteral("^arqb\\.db-"))), QStringList());
    QCOMPARE(itemsIn(fx.collectionPath()), 6);
}

// Another program that is saving as a copy begins holds the file: the copy
// waits for the save and takes it along, rather than failing at once. The
// overlap is certain: the other program holds its lock when the copy
// starts, and commits a second later.
void TestDatabaseCopies::copyWaitsForASaveBegunAsItStarts()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    arqtest::OutsideHolder holder(fx.collectionPath(), 1000);
    QVERIFY(holder.holding());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("ARQBBU.db"));
    QElapsedTimer clock;
    clock.start();
    db::DbError error;
    QVERIFY2(backupDatabase(fx.collectionPath(), target, &error), qPrintable(error.description));
    QVERIFY2(clock.elapsed() >= 500, "the copy began while the other program held the file");
    QVERIFY(holder.committed());
    db::Connection c;
    QVERIFY(c.open(target));
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM Firearm WHERE SerialNo = 'HELD'")).value().toLongLong(), 1);
}

// A Compact over an earlier safety copy (in the data folder) and a Backup
// over an earlier backup (in a folder of its own), killed (SIGKILL) at
// several moments of their work: the file under the target's name is
// whole, the old one or the new, with nothing of SQLite's beside it, and
// the collection is whole; the start then removes the hidden partial copy
// the program recorded making, wherever it is, with one line in the update
// log, and the record goes. The work is
// held at its moment, not raced: during the copy it stops itself between
// two shares of pages (the copy's step hook), and during the compaction
// among its writes into the collection (a file layer under SQLite), and
// says so; a compaction waits for a read another program keeps open once
// its copy is in place.
void TestDatabaseCopies::killedWhileCopyingLeavesWholeFile_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("moment");
    for (const char* work : {"compact", "backup"})
        for (const char* moment : {"copy begun", "copy half-way", "copy in place"})
            QTest::addRow("%s, %s", work, moment) << QString::fromLatin1(work) << QString::fromLatin1(moment);
    QTest::newRow("compact, compaction under way") << "compact" << "compaction under way";
}

void TestDatabaseCopies::killedWhileCopyingLeavesWholeFile()
{
    QFETCH(QString, work);
    QFETCH(QString, moment);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    QVERIFY(addItems(path, 40000, QStringLiteral("SN")));
    const bool compact = work == QLatin1String("compact");
    const QString target = compact ? compactionFiles(path).safetyCopy : fx.file(QStringLiteral("backups/ARQBBU.db"));
    QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
    const QString targetFolder = QFileInfo(target).absolutePath();
    QVERIFY(backupDatabase(path, target));
    {
        db::Connection c;
        QVERIFY(c.open(path));
        QVERIFY(c.execute(QStringLiteral("DELETE FROM Firearm WHERE seqKey % 3 = 0")));
    }
    const qint64 oldItems = itemsIn(target);
    const qint64 newItems = itemsIn(path);
    QVERIFY(oldItems != newItems);
    const ino_t oldFile = inodeOf(target);
    const QString log = fx.session().logFile();
    const QString cleanupLine = QStringLiteral("Partial copies a stopped backup left were removed");
    const int linesBefore = linesWith(log, cleanupLine);

    // The moments the work itself tells, through a pipe, and stops at.
    const bool duringCopy = moment == QLatin1String("copy begun") || moment == QLatin1String("copy half-way");
    const bool compacting = moment == QLatin1String("compaction under way");
    std::optional<arqtest::OutsideReader> reader;
    if (compact && moment == QLatin1String("copy in place")) {
        // The compaction waits for this read after the copy is in place.
        reader.emplace(path, 60);
        QVERIFY(reader->waitUntilReading());
    }
    int told[2] = {-1, -1};
    QCOMPARE(::pipe(told), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        auto tellAndStop = [&] {
            (void)!::write(told[1], "m", 1);
            for (;;)
                ::pause();
        };
        const bool halfWay = moment == QLatin1String("copy half-way");
        if (duringCopy)
            db::setAfterCopyStep([&](const QString& copy, int remaining, int pageCount) {
                if (copy.contains(QLatin1String(".arqb-")) && remaining > 0 && (!halfWay || remaining <= pageCount / 2))
                    tellAndStop();
            });
        // SQLite writes the compacted pages into the collection once its
        // journal holds the old ones: stopped among those writes.
        std::optional<arqtest::SqliteDiskFault> layer;
        int pagesWritten = 0;
        if (compacting) {
            layer.emplace();
            layer->beforeWrite([&](const char* file, int flags) {
                if ((flags & SQLITE_OPEN_MAIN_DB) && QFileInfo(QFile::decodeName(file)) == QFileInfo(path)
                    && QFileInfo::exists(db::journalOf(path)) && ++pagesWritten == 500)
                    tellAndStop();
            });
        }
        RuleNotice failure;
        ::_exit((compact ? compactDatabase(&failure) : backupDatabase(path, target)) ? 0 : 1);
    }
    ::close(told[1]);
    auto reached = [&] {
        if (duringCopy || compacting) {
            pollfd said{told[0], POLLIN, 0};
            char byte = 0;
            return ::poll(&said, 1, 10) == 1 && ::read(told[0], &byte, 1) == 1;
        }
        return inodeOf(target) != oldFile;
    };
    bool killed = false;
    bool reaped = false;
    int status = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        if (reached()) {
            killed = ::kill(child, SIGKILL) == 0;
            break;
        }
        if (::waitpid(child, &status, WNOHANG) == child) {
            reaped = true;
            // The work may have reached its moment and ended between the
            // two looks: a backup's copy put in place is also its end.
            if (reached())
                break;
            ::close(told[0]);
            QFAIL(qPrintable(QStringLiteral("the work ended (%1) before the moment").arg(status)));
        }
    }
    ::close(told[0]);
    if (!reaped)
        QVERIFY(::waitpid(child, &status, 0) == child);
    if (reader)
        QVERIFY(reader->end());
    // A backup's last moment may be its end.
    QVERIFY2(killed || (!compact && WIFEXITED(status) && WEXITSTATUS(status) == 0), "the moment was not reached");
    const bool partialLeft = !partialCopiesIn(targetFolder).isEmpty();
    if (duringCopy)
        QVERIFY(partialLeft);
    if (compacting)
        QVERIFY2(QFileInfo::exists(db::journalOf(path)), "the compaction was stopped with its journal in place");

    QVERIFY(!QFileInfo::exists(db::journalOf(target)));
    QVERIFY(!QFileInfo::exists(db::writeAheadLogOf(target)));
    QCOMPARE(headerVersions(target), QStringLiteral("1/1"));
    QVERIFY(checkIntegrity(target));
    const qint64 items = itemsIn(target);
    QVERIFY2(items == oldItems || items == newItems, qPrintable(QString::number(items)));
    if (moment == QLatin1String("copy in place") || moment == QLatin1String("compaction under way"))
        QCOMPARE(items, newItems);
    if (duringCopy)
        QCOMPARE(items, oldItems);   // the old backup kept
    // The collection as the start finds it: a compaction cut short is
    // rolled back by SQLite.
    QCOMPARE(collectionFileProblem(path, FileScan::Whole, nullptr), QString());
    QCOMPARE(itemsIn(path), newItems);

    removeRecordedCopies();
    QCOMPARE(partialCopiesIn(targetFolder), QStringList());
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("arqbCopiesUnderWay.txt"))));
    QCOMPARE(linesWith(log, cleanupLine), linesBefore + (partialLeft ? 1 : 0));
    QCOMPARE(itemsIn(target), items);
}

// A compaction that cannot have the room it needs is refused before it
// begins, naming the folder and the room: SQLite's temporary folder on a
// small file system of its own (a tmpfs mounted for the test), or the data
// folder (its free space read through the seam of freeSpaceOf, with
// SQLite's temporary folder on a roomy file system of its own). The
// collection and the earlier safety copy stay as they were.
void TestDatabaseCopies::compactRefusedWithoutRoom_data()
{
    QTest::addColumn<qint64>("tempDisk");    // the size of the file system of SQLite's temporary folder
    QTest::addColumn<qint64>("dataRoom");    // the data folder's free space as read; -1 as it is
    QTest::addColumn<bool>("tempShort");     // which folder is named
    QTest::newRow("SQLite's temporary folder on a small file system") << qint64(1024 * 1024) << qint64(-1) << true;
    QTest::newRow("the data folder short of room") << qint64(256 * 1024 * 1024) << qint64(1024 * 1024) << false;
}

void TestDatabaseCopies::compactRefusedWithoutRoom()
{
    QFETCH(qint64, tempDisk);
    QFETCH(qint64, dataRoom);
    QFETCH(bool, tempShort);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    ScriptedPrompts prompts;
    arqtest::SmallDisk disk(tempDisk);
    if (!disk.ok())
        QSKIP("A small file system cannot be mounted here (the test is not the superuser, or a sandbox forbids it).");
    QVERIFY(addItems(fx.collectionPath(), 20000, QStringLiteral("SN")));
    const CompactionFiles files = compactionFiles(fx.collectionPath());
    QVERIFY(backupDatabase(fx.collectionPath(), files.safetyCopy));
    {
        db::Connection c;
        QVERIFY(c.open(fx.collectionPath()));
        QVERIFY(c.execute(QStringLiteral("DELETE FROM Firearm WHERE seqKey % 3 = 0")));
    }
    const qint64 size = QFileInfo(fx.collectionPath()).size();
    QVERIFY(size > 2 * 1024 * 1024);
    // Every file but the update log, which the refusal is written to.
    auto dataFiles = [&fx] {
        QMap<QString, QByteArray> files = arqtest::filesIn(fx.path());
        files.remove(QFileInfo(fx.session().logFile()).fileName());
        return files;
    };
    const QMap<QString, QByteArray> before = dataFiles();

    SqliteTempFolder temp(disk.path());
    auto roomAsItIs = qScopeGuard([] { setFreeSpaceReader(nullptr); });
    const QString dataFolder = fx.path();
    if (dataRoom >= 0)
        setFreeSpaceReader([dataFolder, dataRoom](const QString& folder) {
            return folder == dataFolder ? dataRoom : QStorageInfo(folder).bytesAvailable();
        });
    QVERIFY(!CompactDB());

    const QString where = tempShort ? QStringLiteral("SQLite's temporary folder ") + disk.path()
                                    : QStringLiteral("The data folder ") + dataFolder;
    const qint64 needed = size;   // the rebuilt copy, or the journal beside the database (the safety copy replaces one as large)
    const qint64 free = tempShort ? QStorageInfo(disk.path()).bytesAvailable() : dataRoom;
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.last().title, QStringLiteral("ARQB Compact Error"));
    QCOMPARE(prompts.last().icon, Icon::Critical);
    QCOMPARE(prompts.last().text.split(QStringLiteral("\r\n")),
             QStringList({QStringLiteral("arqb.db was not compacted for want of room."),
                          where + QStringLiteral(" needs about ") + sizeText(needed) + QStringLiteral("; ")
                              + sizeText(free) + QStringLiteral(" is free.")}));
    QVERIFY(dataFiles() == before);
    QCOMPARE(filesIn(disk.path()), QStringList());
    QCOMPARE(linesWith(fx.session().logFile(), QStringLiteral("Error, CompactDB; ") + prompts.last().text), 1);
}

// A compaction whose rewrite runs out of room all the same (the room was
// there when it was asked: the free space is read through the seam of
// freeSpaceOf, while SQLite's temporary folder is a small file system of
// its own) tells SQLite's words with the room it needs in each folder, and
// leaves the collection as it was.
void TestDatabaseCopies::compactOutOfRoomNamesBothFolders()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    ScriptedPrompts prompts;
    arqtest::SmallDisk disk(1024 * 1024);
    if (!disk.ok())
        QSKIP("A small file system cannot be mounted here (the test is not the superuser, or a sandbox forbids it).");
    QVERIFY(addItems(fx.collectionPath(), 20000, QStringLiteral("SN")));
    const qint64 size = QFileInfo(fx.collectionPath()).size();
    const QByteArray before = readAll(fx.collectionPath());
    SqliteTempFolder temp(disk.path());
    setFreeSpaceReader([](const QString&) { return qint64(1) << 40; });
    auto roomAsItIs = qScopeGuard([] { setFreeSpaceReader(nullptr); });
    QVERIFY(!CompactDB());

    QCOMPARE(prompts.shown().size(), 1);
    const QStringList lines = prompts.last().text.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("The collection ") + fx.collectionPath()
                           + QStringLiteral(" could not be compacted; it is kept as it was."));
    QCOMPARE(prompts.last().title, QStringLiteral("Error Encountered While Compacting the Collection"));
    QVERIFY2(!lines[1].startsWith(QStringLiteral("Error")), qPrintable(lines[1]));
    QVERIFY2(lines[1].endsWith(QStringLiteral(": compacting needs about ") + sizeText(size)
                               + QStringLiteral(" in SQLite's temporary folder ") + disk.path()
                               + QStringLiteral(" and about ") + sizeText(2 * size)   // a new safety copy, the journal
                               + QStringLiteral(" in the data folder ")
                               + fx.path() + QStringLiteral(".  Free some space there and compact again.")),
             qPrintable(lines[1]));
    QCOMPARE(readAll(fx.collectionPath()), before);
    QVERIFY(!QFileInfo::exists(compactionFiles(fx.collectionPath()).safetyCopy));
    QCOMPARE(filesIn(disk.path()), QStringList());
}

QTEST_MAIN(TestDatabaseCopies)
#include "tst_database_copies.moc"
