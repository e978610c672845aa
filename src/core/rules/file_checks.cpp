#include "core/rules/file_checks.h"

#include "core/rules/private_db.h"
#include "platform/db/connection.h"
#include "platform/db/sqlite_files.h"
#include "platform/data_folder.h"
#include "platform/file_owner.h"
#include "platform/update_log.h"
#include "schema/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>

namespace arq {

bool checkIntegrity(const QString& path, db::DbError* error)
{
    PrivateDb db(path);
    if (!db.isOpen()) {
        if (error)
            *error = db.error();
        return false;
    }
    QStringList problems;
    if (!integrityFindings(db.database(), &problems, error))
        return false;
    if (problems.isEmpty())
        return true;
    if (error)
        *error = {11, QStringLiteral("The database failed its integrity check: ") + problems.join(QStringLiteral("; "))};
    return false;
}

bool isCollectionDatabase(const QString& path, QString* reason)
{
    auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    // Every SQLite file starts with this header; anything else is not opened at all.
    const QByteArray header = file.read(16);
    file.close();
    if (header != QByteArray("SQLite format 3\0", 16))
        return refuse(QStringLiteral("The file is not a database."));

    db::DbError error;
    if (!checkIntegrity(path, &error))
        return refuse(error.description);

    PrivateDb db(path);
    QSqlQuery q(db.database());
    for (const char* table : {"System", "Firearm"}) {
        q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
        q.addBindValue(QString::fromLatin1(table));
        if (!q.exec() || !q.next())
            return refuse(db::Connection::fromSqlError(q.lastError()).description);
        if (q.value(0).toLongLong() == 0)
            return refuse(QStringLiteral("The database has no %1 table.").arg(QString::fromLatin1(table)));
    }
    return true;
}

// ---- Checks before a database file is opened ---------------------------------

namespace {

enum class FileFault { None, Missing, Unreadable, Empty, NotSqlite, MissingTable, Damaged, UnfinishedWrite, InUse };

struct FileCheck {
    FileFault fault = FileFault::None;
    QString detail;   // the cause in the system's or SQLite's words
    QString journal;  // the journal left by a writer that died (UnfinishedWrite)
    QString version;  // System.Version of a sound collection
};

// The journal or write-ahead log a writer left beside the database file
// with something in it; empty when there is none.
QString leftJournal(const QString& path)
{
    for (const QString& beside : {db::journalOf(path), db::writeAheadLogOf(path)}) {
        const QFileInfo journal(beside);
        if (journal.exists() && journal.size() > 0)
            return journal.filePath();
    }
    return {};
}

// Why SQLite could not finish or roll back what a writer left in the
// journal: the folder or a file that may not be written, else SQLite's words.
QString unfinishedWriteCause(const QString& path, const QString& journal, const QString& sqliteText)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isWritable())
        return QStringLiteral("the folder ") + folder.filePath() + QStringLiteral(" cannot be written");
    for (const QString& file : {path, journal}) {
        if (!QFileInfo(file).isWritable())
            return QStringLiteral("the file ") + file + QStringLiteral(" cannot be written");
    }
    return sqliteText;
}

// The files of the write-ahead log beside a database. SQLite makes them
// with the database file's mode when it reads a file in that mode: log files
// an earlier look made while the user could not write the file are read-only
// for the owner, and a look that may write gives them the owner's 0600
// first, so that the connection after it does not open the log read-only.
void letOwnerWriteLogFiles(const QString& path)
{
    for (const QString& log : {db::writeAheadLogOf(path), db::logIndexOf(path)}) {
        const QFileInfo info(log);
        if (info.isFile() && !(info.permissions() & QFileDevice::WriteOwner))
            restrictFile(log);
    }
}

// Reads a database file: its header and the tables it must hold, the
// collection's version too when asked, and with FileScan::Whole every page;
// the whole file is read as well when the schema cannot be, to name the
// damage. With Access::Recovering the file is opened for writing, so that
// SQLite rolls back what a writer that died left unfinished before the file
// is judged; a journal that cannot be rolled back is its own fault. Nothing
// else is written.
FileCheck checkDatabaseFile(const QString& path, const QStringList& tables, bool readVersion,
                            Access access = Access::ReadOnly, FileScan scan = FileScan::Quick,
                            int busyMs = kPrivateDbBusyMs)
{
    FileCheck r;
    const QFileInfo info(path);
    if (!info.exists()) {
        r.fault = FileFault::Missing;
        return r;
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        r.fault = FileFault::Unreadable;
        r.detail = !info.isReadable() || file.errorString() == QString::fromLocal8Bit(std::strerror(EACCES))
                       ? QStringLiteral("permission denied")
                       : file.errorString();
        return r;
    }
    const QByteArray header = file.read(20);
    file.close();
    if (header.isEmpty()) {
        r.fault = FileFault::Empty;
        return r;
    }
    if (!header.startsWith(QByteArray("SQLite format 3\0", 16))) {
        r.fault = FileFault::NotSqlite;
        return r;
    }
    const bool writable = info.isWritable();
    // A file in write-ahead mode (its header's read version 2) that the
    // user may not write is not opened for the start's check: SQLite would
    // make its log files beside it, read-only, and they would stay. The
    // start refuses it as a file it cannot write.
    if (access == Access::Recovering && !writable && header.size() == 20 && header.at(18) == 2)
        return r;
    if (access == Access::Recovering && writable)
        letOwnerWriteLogFiles(path);
    PrivateDb db(path, access, busyMs);
    if (!db.isOpen()) {
        r.fault = FileFault::Damaged;
        r.detail = db.error().description;
        return r;
    }
    // A read another program's lock refused (past the wait) found nothing
    // about the file: it is in use, neither damaged nor unfinished.
    const auto heldBy = [&r](const db::DbError& error) {
        if (error.number != db::ErrInUse)
            return false;
        r.fault = FileFault::InUse;
        r.detail = error.description;
        return true;
    };
    QSqlQuery q(db.database());
    // The first read finishes the journal's work, or fails on it.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        if (heldBy(db::Connection::fromSqlError(q.lastError())))
            return r;
        const QString text = db::Connection::fromSqlError(q.lastError()).description;
        r.journal = leftJournal(path);
        r.fault = r.journal.isEmpty() ? FileFault::Damaged : FileFault::UnfinishedWrite;
        r.detail = r.journal.isEmpty() ? text : unfinishedWriteCause(path, r.journal, text);
        return r;
    }
    // A damaged file: what the whole file's check finds, else the error of
    // the read that failed; a read another program held up is no damage.
    auto damaged = [&r, &db, &heldBy](const db::DbError& failedRead) {
        if (heldBy(failedRead))
            return r;
        QStringList problems;
        r.fault = FileFault::Damaged;
        r.detail = failedRead.description;
        if (integrityFindings(db.database(), &problems, nullptr) && !problems.isEmpty())
            r.detail = problems.mid(0, 3).join(QStringLiteral("; "));
        return r;
    };
    if (scan == FileScan::Whole) {
        QStringList problems;
        db::DbError error;
        const bool checked = integrityFindings(db.database(), &problems, &error);
        if (!checked && heldBy(error))
            return r;
        if (!checked || !problems.isEmpty()) {
            r.fault = FileFault::Damaged;
            r.detail = checked ? problems.mid(0, 3).join(QStringLiteral("; ")) : error.description;
            return r;
        }
    }
    for (const QString& table : tables) {
        q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
        q.addBindValue(table);
        if (!q.exec() || !q.next())
            return damaged(db::Connection::fromSqlError(q.lastError()));
        if (q.value(0).toLongLong() == 0) {
            r.fault = FileFault::MissingTable;
            r.detail = table;
            return r;
        }
    }
    if (readVersion) {
        if (!q.exec(QStringLiteral("SELECT Version FROM System LIMIT 1")))
            return damaged(db::Connection::fromSqlError(q.lastError()));
        if (q.next())
            r.version = q.value(0).isNull() ? QString() : q.value(0).toString();
    }
    return r;
}

// How long a check whose caller waits for another program itself lets a
// read wait for that program's lock: a moment, so that the caller's wait
// answers between the tries.
constexpr int kHeldCheckBusyMs = 50;

// The message for a database another program held past the start's wait.
QString inUseAtStartText(const QString& subject)
{
    return subject + QStringLiteral(" is in use by another program.  Start Arquebel again when that program has "
                                    "finished with it.");
}

// The message for a database whose unfinished changes cannot be rolled back.
QString unfinishedWriteText(const QString& subject, const QString& path, const FileCheck& c)
{
    return subject
        + QStringLiteral(" holds changes left unfinished when Arquebel or the computer stopped while writing, and "
                         "they cannot be rolled back: ")
        + c.detail + QStringLiteral(".  Give your user account read and write access to the folder ")
        + QFileInfo(path).absolutePath() + QStringLiteral(" and its files and start Arquebel again.  Do not remove ")
        + c.journal + QStringLiteral(": it is needed to make the database whole.");
}

// The message for a database the user's account may not write (reading
// false) or read: cause is the system's word for it ("permission denied").
// A file of the user's own is named by its path, with the access to give.
// A file of another account (left by a run under root, say) is named by its
// name alone, in a few lines, with what only root can do; the update log
// keeps its full path, the cause and the command that gives it back.
QString noAccessText(const QString& kind, const QString& path, bool reading, const QString& cause,
                     const QString& check)
{
    const QString cannot = reading ? QStringLiteral(" cannot be read: ") : QStringLiteral(" cannot be written: ");
    const QString owner = otherAccountOwning(path);
    if (owner.isEmpty())
        return QStringLiteral("The ") + kind + QLatin1Char(' ') + path + cannot + cause
            + QStringLiteral(".  Give your user account read and write access to it and start Arquebel again.");
    writeUpdateLog(QStringLiteral("Error, ") + check + QStringLiteral("; ") + path + cannot + cause
                   + QStringLiteral("; it belongs to the account ") + owner
                   + QStringLiteral(".  As root, give it back to your account with: ") + ownerChangeCommand(path));
    const QString log = updateLogPath().isEmpty() ? QStringLiteral("the update log")
                                                  : QFileInfo(updateLogPath()).fileName();
    return QStringLiteral("The ") + kind + QLatin1Char(' ') + QFileInfo(path).fileName()
        + QStringLiteral(" belongs to the account ") + owner + QStringLiteral(": Arquebel cannot ")
        + (reading ? QStringLiteral("read") : QStringLiteral("write")) + QStringLiteral(" it.  As root, make your "
                                                                                          "account its owner (")
        + log + QStringLiteral(" has the command).");
}

} // namespace

QString unfinishedRestoreSourceText(const QString& path)
{
    const FileCheck c = checkDatabaseFile(path, {}, false);
    if (c.fault != FileFault::UnfinishedWrite)
        return {};
    const QString head = QStringLiteral("The file ") + path;
    const QString unchanged = QStringLiteral("  Your database has not been changed.  ");
    // A rollback journal holds what the writer changed before it stopped,
    // which only a program that may write the file rolls back. A write-ahead
    // log holds committed changes, which can be read where SQLite may make
    // its index file beside it.
    if (c.journal == db::journalOf(path))
        return head + QStringLiteral(" holds changes left unfinished when the program writing it stopped; ")
            + c.journal + QStringLiteral(" beside it keeps what is needed to roll them back.") + unchanged
            + QStringLiteral("Restore it again once no program has it open: Arquebel then rolls the unfinished "
                             "changes back on a copy of it.  Or restore an earlier backup.\r\n")
            + c.detail;
    return head + QStringLiteral(" holds changes not yet copied into it from ") + c.journal
        + QStringLiteral(" beside it, and they cannot be read where the file is.") + unchanged
        + QStringLiteral("Copy the file together with ") + c.journal
        + QStringLiteral(" into a folder your user account may write and restore it from there.\r\n") + c.detail;
}

QString collectionVersionProblem(const QString& path, const QString& version)
{
    const QString v = version.trimmed();
    if (v.isEmpty())
        return {};
    static const QRegularExpression dotted(QStringLiteral("^\\d+(\\.\\d+)*$"));
    if (!dotted.match(v).hasMatch())
        return QStringLiteral("The collection database ") + path + QStringLiteral(" holds the version \"") + version
            + QStringLiteral("\", which is not a version of Arquebel.  The file has not been changed.");
    const QString program = QStringLiteral(ARQ_VERSION);
    if (compareVersions(v, program) > 0 && compareVersions(v, currentSchemaVersion()) > 0)
        return QStringLiteral("The collection database ") + path + QStringLiteral(" is of version ") + v
            + QStringLiteral(", made by a newer Arquebel than this one (version ") + program
            + QStringLiteral(").  The file has not been changed; open it with that version of Arquebel or a later one.");
    return {};
}

QString readCollectionVersion(const QString& path)
{
    return checkDatabaseFile(path, {QStringLiteral("System")}, true).version;
}

QString collectionFileProblem(const QString& path, FileScan scan, bool* held)
{
    const QString subject = QStringLiteral("The collection database ") + path;
    const FileCheck c = checkDatabaseFile(path, {QStringLiteral("System"), QStringLiteral("Firearm")}, true,
                                          Access::Recovering, scan, held ? kHeldCheckBusyMs : kPrivateDbBusyMs);
    if (held)
        *held = c.fault == FileFault::InUse;
    switch (c.fault) {
    case FileFault::None:
        if (const QString problem = collectionVersionProblem(path, c.version); !problem.isEmpty())
            return problem;
        // Every edit writes to it: a file the user may only read is told now,
        // not by the first write that fails.
        if (!QFileInfo(path).isWritable())
            return noAccessText(QStringLiteral("collection database"), path, false,
                                QStringLiteral("permission denied"), QStringLiteral("collectionFileProblem"));
        return {};
    case FileFault::Missing:
        return subject + QStringLiteral(" is missing.  Put a backup copy of it in its place and start Arquebel again.");
    case FileFault::Unreadable:
        return noAccessText(QStringLiteral("collection database"), path, true, c.detail,
                            QStringLiteral("collectionFileProblem"));
    case FileFault::Empty:
        return subject + QStringLiteral(" is not an Arquebel collection: the file is empty.  Put a backup copy of "
                                        "it in its place and start Arquebel again.");
    case FileFault::NotSqlite:
        return subject + QStringLiteral(" is not an Arquebel collection: it is not a database.  Put a backup copy "
                                        "of it in its place and start Arquebel again.");
    case FileFault::MissingTable:
        return subject + QStringLiteral(" is not an Arquebel collection: it has no ") + c.detail
            + QStringLiteral(" table.  Put a backup copy of it in its place and start Arquebel again.");
    case FileFault::Damaged:
        // SQLite's list of the damaged pages is for the update log.
        writeUpdateLog(QStringLiteral("Error, collectionFileProblem; ") + path + QStringLiteral(" is damaged: ")
                       + c.detail);
        return subject + QStringLiteral(" is damaged.  Put a backup copy of it in its place and start Arquebel "
                                        "again.");
    case FileFault::UnfinishedWrite:
        return unfinishedWriteText(subject, path, c);
    case FileFault::InUse:
        return inUseAtStartText(subject);
    }
    return {};
}

QString securityFileProblem(const QString& path, FileScan scan, bool* held)
{
    const QString subject = QStringLiteral("The security database ") + path;
    const QString recover = QStringLiteral("  Restore it from a backup, or remove it to start with security off and "
                                           "no user accounts.");
    const FileCheck c = checkDatabaseFile(path, {QStringLiteral("System"), QStringLiteral("Users")}, false,
                                          Access::Recovering, scan, held ? kHeldCheckBusyMs : kPrivateDbBusyMs);
    if (held)
        *held = c.fault == FileFault::InUse;
    switch (c.fault) {
    case FileFault::None:
    case FileFault::Missing:
        return {};
    case FileFault::Unreadable:
        return noAccessText(QStringLiteral("security database"), path, true, c.detail,
                            QStringLiteral("securityFileProblem"));
    case FileFault::Empty:
        return subject + QStringLiteral(" is not an Arquebel security database: the file is empty.") + recover;
    case FileFault::NotSqlite:
        return subject + QStringLiteral(" is not an Arquebel security database: it is not a database.") + recover;
    case FileFault::MissingTable:
        return subject + QStringLiteral(" is not an Arquebel security database: it has no ") + c.detail
            + QStringLiteral(" table.") + recover;
    case FileFault::Damaged:
        writeUpdateLog(QStringLiteral("Error, securityFileProblem; ") + path + QStringLiteral(" is damaged: ")
                       + c.detail);
        return subject + QStringLiteral(" is damaged.") + recover;
    case FileFault::UnfinishedWrite:
        return unfinishedWriteText(subject, path, c);
    case FileFault::InUse:
        return inUseAtStartText(subject);
    }
    return {};
}

QString wholeFileProblem(const QString& path, bool mayWrite)
{
    const FileCheck c = checkDatabaseFile(path, {}, false, mayWrite ? Access::Recovering : Access::ReadOnly,
                                          FileScan::Whole);
    if (c.fault == FileFault::None)
        return {};
    return c.detail.isEmpty() ? QStringLiteral("not a database") : c.detail;
}

QString securityFileMissingQuestion(const QString& path)
{
    return QStringLiteral("The security database ") + path
        + QStringLiteral(" is missing.  To keep your user accounts, answer No, restore it from a backup and start "
                         "Arquebel again.  Answer Yes to make a new one with security off and no user accounts.");
}

} // namespace arq
