/*
 * Puts files and disks into the states that crashes, full disks and denied writes leave, so that
 * tests can meet them for real. The interrupted writes come from a forked child that changes the
 * database and kills itself with SIGKILL, so no cleanup code runs; the parent waits and accepts no
 * other ending. Other functions read back what is on disk, byte for byte or as row counts. The
 * classes at the end and WriteProtection hold a fault for their lifetime and undo it in their
 * destructors.
 */
#include "support/file_faults.h"

#include "core/rules/connections.h"
#include "platform/db/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace arqtest {

namespace {

// The child's work (steps made before the fork); returns only when a
// statement failed.
int writeAndDie(const QByteArray& path, const QList<QByteArray>& steps)
{
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing database is an error (exit code 2) and not a new empty
    // file.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    for (const QByteArray& sql : steps) {
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return 3;
    }
    ::kill(::getpid(), SIGKILL);
    // Reached only if the kill itself failed; the distinct codes 2, 3 and 4 tell the parent which
    // step stopped the child.
    return 4;
}

} // namespace

// Reaps the child and succeeds only when SIGKILL ended it. A child that exits by itself never
// reached its kill, so the state on disk is not the one wanted: a failed statement in writeAndDie,
// for example, gives "the writer ended with 3 before it was killed".
bool killedChild(pid_t child, QString* error)
{
    if (child < 0) {
        if (error)
            *error = QStringLiteral("fork failed");
        return false;
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        if (error)
            *error = QStringLiteral("waitpid failed");
        return false;
    }
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        if (error)
            *error = QStringLiteral("the writer ended with %1 before it was killed").arg(WEXITSTATUS(status));
        return false;
    }
    return true;
}

namespace {

// The child's work through the program's connection; returns only when a
// step failed.
int runAndDie(const QString& path, const QList<QByteArray>& committed, const QList<QByteArray>& unfinished)
{
    arq::db::Connection c;
    if (!c.open(path, true))
        return 2;
    arq::useDurableJournal(c);
    for (const QByteArray& sql : committed)
        if (!c.execute(QString::fromUtf8(sql)))
            return 3;
    // With nothing unfinished the child dies after its last committed statement, its connection
    // still open, so closing work such as a WAL checkpoint is not done.
    if (!unfinished.isEmpty()) {
        if (!c.execute(QStringLiteral("PRAGMA cache_size = 2")) || !c.beginTransaction())
            return 4;
        for (const QByteArray& sql : unfinished)
            if (!c.execute(QString::fromUtf8(sql)))
                return 5;
    }
    ::kill(::getpid(), SIGKILL);
    return 6;
}

} // namespace

bool killProgramRun(const QString& path, const QList<QByteArray>& committed, const QList<QByteArray>& unfinished,
                    QString* error)
{
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stream buffers the child inherited, which belong to the
    // parent's test run.
    if (child == 0)
        ::_exit(runAndDie(path, committed, unfinished));
    return killedChild(child, error);
}

bool leaveUnfinishedWrite(const QString& path, WriterJournal journal, QString* error)
{
    // The recursive query yields 20000 rows, i from 1 to 20000, far more than a two-page cache
    // holds.
    return leaveUnfinishedWrite(
        path, journal, {"INSERT INTO Manufacturer (MFGCode, Description) VALUES ('Committed Arms', 'committed')"},
        {"UPDATE Firearm SET Model = 'UNFINISHED'",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
         "INSERT INTO Manufacturer (MFGCode, Description) SELECT 'Unfinished ' || i, 'unfinished' FROM n"},
        error);
}

bool leaveUnfinishedWrite(const QString& path, WriterJournal journal, const QList<QByteArray>& committed,
                          const QList<QByteArray>& unfinished, QString* error)
{
    const QByteArray file = QFile::encodeName(path);
    QList<QByteArray> steps{journal == WriterJournal::Rollback ? "PRAGMA journal_mode = DELETE"
                                                               : "PRAGMA journal_mode = WAL"};
    // The committed statements run before BEGIN, so each commits by itself. The journal mode comes
    // first because SQLite cannot switch to or from WAL inside a transaction. The tiny cache makes
    // SQLite spill changed pages to disk before any commit; otherwise the unfinished work could
    // die with the child's memory and leave no trace.
    steps << committed << "PRAGMA cache_size = 2" << "BEGIN" << unfinished;
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(writeAndDie(file, steps));
    return killedChild(child, error);
}

// Counts the rows the default leaveUnfinishedWrite makes. One committed row with the open
// transaction rolled back reads "committed 1, unfinished 0"; when the database cannot be opened
// the error text is returned instead.
QString writerRowsIn(const QString& path)
{
    arq::db::Connection c;
    if (!c.open(path, true))
        return c.lastError().description;
    const QVariant committed
        = c.scalar(QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode = 'Committed Arms'")).value();
    const QVariant unfinished = c.scalar(
        QStringLiteral("SELECT (SELECT count(*) FROM Manufacturer WHERE MFGCode LIKE 'Unfinished %') "
                       "+ (SELECT count(*) FROM Firearm WHERE Model = 'UNFINISHED')")).value();
    return QStringLiteral("committed %1, unfinished %2").arg(committed.toLongLong()).arg(unfinished.toLongLong());
}

namespace {

bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // The flags are read first and only the immutable bit is changed, so the file's other
        // attributes are kept.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

WriteProtection::WriteProtection(const QString& path) : m_path(path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    // Root passes over permission bits, so only the immutable attribute stops its writes; it also
    // needs a file system that supports it.
    if (::geteuid() == 0) {
        m_immutable = m_ok = setImmutable(path, true);
        return;
    }
    m_mode = st.st_mode & 07777;
    // Clears the write bits for owner, group and others: 0644 becomes 0444. The full old mode
    // stays in m_mode for the destructor.
    m_ok = ::chmod(QFile::encodeName(path).constData(), m_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

WriteProtection::~WriteProtection()
{
    // Nothing was changed, so there is nothing to put back.
    if (!m_ok)
        return;
    if (m_immutable)
        setImmutable(m_path, false);
    else
        ::chmod(QFile::encodeName(m_path).constData(), m_mode);
}

// Removes an index's row from the schema table while its pages stay in the file. DROP INDEX would
// put those pages on the free list; this way they belong to nothing, which SQLite's integrity
// check reports as unused pages.
bool leaveUnusedPages(const QString& path, QString* error)
{
    arq::db::Connection c;
    const QString index = QStringLiteral("arq_test_unused");
    const bool ok = c.open(path, true)
        && c.execute(QStringLiteral("CREATE TABLE arq_test_pages (x TEXT)"))
        && c.execute(QStringLiteral("CREATE INDEX %1 ON arq_test_pages (x)").arg(index))
        && c.execute(QStringLiteral("INSERT INTO arq_test_pages VALUES ('a'), ('b')"))
        && c.execute(QStringLiteral("PRAGMA writable_schema = ON"))
        && c.execute(QStringLiteral("DELETE FROM sqlite_master WHERE name = ?"), {index});
    if (!ok && error)
        *error = c.lastError().description;
    return ok;
}

// The database file at path and the log files beside it, by name, as they are.
QMap<QString, QByteArray> filesAsTheyAre(const QString& path)
{
    QMap<QString, QByteArray> files;
    // The empty suffix is the database itself. A file that is absent or unreadable gets no entry,
    // so comparing two maps also shows log files that came or went.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        QFile f(path + suffix);
        if (f.open(QIODevice::ReadOnly))
            files.insert(QFileInfo(f).fileName(), f.readAll());
    }
    return files;
}

QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile f(QDir(folder).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            files.insert(name, f.readAll());
    }
    return files;
}

// The folders of copies kept of the database file at path.
QStringList keptCopies(const QString& path)
{
    return QDir(QFileInfo(path).absolutePath())
        .entryList({QFileInfo(path).fileName() + QStringLiteral(" as found *")}, QDir::Dirs);
}

// Makes a real lock file, then puts the id of an ended process in its first line. The other lines
// stay as QLockFile wrote them, so the lock looks like one left by a program that was killed.
bool leaveLockOfKilledRun(const QString& lockPath, QString* error)
{
    QByteArray contents;
    {
        // The contents must be read inside this block, since QLockFile removes its file when it is
        // destroyed.
        QLockFile lock(lockPath);
        if (!lock.tryLock(0)) {
            if (error)
                *error = QStringLiteral("the lock is held");
            return false;
        }
        QFile made(lockPath);
        if (made.open(QIODevice::ReadOnly))
            contents = made.readAll();
    }
    // A process that has ended: its id names no running process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Waiting reaps the child; until then its id would still name a zombie process. Contents
    // without a line break also cover a lock file that could not be read.
    if (child < 0 || ::waitpid(child, nullptr, 0) != child || contents.indexOf('\n') < 0) {
        if (error)
            *error = QStringLiteral("no ended process to name");
        return false;
    }
    QFile file(lockPath);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Everything from the first line break on is kept: "1234", a break and the rest become "5678",
    // a break and the same rest.
    file.write(QByteArray::number(qint64(child)) + contents.mid(contents.indexOf('\n')));
    return true;
}

FileSizeLimit::FileSizeLimit(long long bytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
        return;
    // Passing the mark raises SIGXFSZ, which would end the process; ignored,
    // the write fails with EFBIG instead.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = m_previous;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without privileges. The limit holds for the whole process, not for one file.
    limited.rlim_cur = rlim_t(bytes);
    m_ok = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_ok)
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler ? m_previousHandler : SIG_DFL);
}

SmallDisk::SmallDisk(long long bytes)
{
    // A writable array, because mkdtemp replaces the X characters in place with the name it made.
    char folder[] = "/tmp/arq-small-disk.XXXXXX";
    if (!::mkdtemp(folder))
        return;
    m_path = QString::fromLocal8Bit(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    // Mounting needs privileges. When it fails m_ok stays false, but m_path is set, so the
    // destructor still removes the folder.
    m_ok = ::mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    if (m_path.isEmpty())
        return;
    const QByteArray folder = QFile::encodeName(m_path);
    // Unmounted before rmdir, which cannot remove a mount point. MNT_DETACH lets this succeed even
    // while files on the disk are still open.
    if (m_ok)
        ::umount2(folder.constData(), MNT_DETACH);
    ::rmdir(folder.constData());
}

namespace {

void setSqliteTempFolder(const QString& folder)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The %Q format quotes the path and doubles any single quote in it, so such a folder name
    // stays one SQL string.
    char* sql = sqlite3_mprintf("PRAGMA temp_store_directory = %Q", QFile::encodeName(folder).constData());
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_free(sql);
    sqlite3_close(db);
}

} // namespace

SqliteTempFolder::SqliteTempFolder(const QString& folder) { setSqliteTempFolder(folder); }
SqliteTempFolder::~SqliteTempFolder() { setSqliteTempFolder(QString()); }

} // namespace arqtest
