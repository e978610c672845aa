/*
 * Leaves a SQLite database as a writer killed in mid-transaction would, and makes a file refuse
 * writes for as long as an object lives. A forked child commits one row, starts a large
 * transaction and kills itself, so neither rollback nor close runs. The parent reaps it and
 * reports success only if SIGKILL ended it. WriteProtection applies its block in the constructor,
 * and the destructor undoes the same kind.
 */
#include "support/unfinished_write.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace arqtest {

namespace {

// The child's work; returns only when a statement failed.
int writeAndDie(const QByteArray& path, WriterJournal journal)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    // The first INSERT stands before BEGIN and so commits by itself. A cache of two pages cannot
    // hold 20000 new rows, so SQLite has to spill changed pages to disk before any commit.
    const char* steps[] = {
        journal == WriterJournal::Rollback ? "PRAGMA journal_mode = DELETE" : "PRAGMA journal_mode = WAL",
        "INSERT INTO Manufacturer (MFGCode, Description) VALUES ('Committed Arms', 'committed')",
        "PRAGMA cache_size = 2",
        "BEGIN",
        "UPDATE Firearm SET Model = 'UNFINISHED'",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO Manufacturer (MFGCode, Description) SELECT 'Unfinished ' || i, 'unfinished' FROM n",
    };
    for (const char* sql : steps) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return 3;
    }
    ::kill(::getpid(), SIGKILL);
    return 4;
}

} // namespace

bool leaveUnfinishedWrite(const QString& path, WriterJournal journal, QString* error)
{
    const QByteArray file = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child < 0) {
        if (error)
            *error = QStringLiteral("fork failed");
        return false;
    }
    // _exit keeps the child from running the exit handlers and static destructors it inherited
    // from the parent.
    if (child == 0)
        ::_exit(writeAndDie(file, journal));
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

bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Setting replaces the whole set of flags, so they are read first and the others kept.
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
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
    // Mode bits do not stop root from writing, so root needs the immutable flag.
    if (::geteuid() == 0) {
        m_immutable = m_ok = setImmutable(path, true);
        return;
    }
    // Permission bits without the file type: 0644 is kept for the destructor, and the file gets
    // 0444.
    m_mode = st.st_mode & 07777;
    m_ok = ::chmod(QFile::encodeName(path).constData(), m_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

WriteProtection::~WriteProtection()
{
    if (!m_ok)
        return;
    if (m_immutable)
        setImmutable(m_path, false);
    else
        ::chmod(QFile::encodeName(m_path).constData(), m_mode);
}

} // namespace arqtest
