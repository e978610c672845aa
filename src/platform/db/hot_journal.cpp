#include "platform/db/hot_journal.h"

#include "platform/db/sqlite_files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace arq::db {

bool hasHotJournal(const QString& path)
{
    // Without a journal beside it nothing is asked: the read-only look would
    // otherwise meet a file in write-ahead mode and its log files.
    if (QFileInfo(journalOf(path)).size() <= 0)
        return false;
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool hot = false;
    if (opened == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        // The first read takes the shared lock, where SQLite looks for a hot
        // journal; a writer's lock or a busy file is no hot journal.
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        hot = sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK;
    }
    sqlite3_close(db);
    return hot;
}

JournalIdentity journalIdentity(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(journalOf(path)).constData(), &st) != 0)
        return {};
    return {true, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

namespace {

// The database file opened through SQLite's own file layer, to hold the
// lock SQLite's connections take on it (the layer keeps this process's
// locks whole when another of its handles on the file closes).
class LockedFile {
public:
    explicit LockedFile(const QString& path)
        : m_vfs(sqlite3_vfs_find(nullptr))
        , m_name(sqlite3_create_filename(QFile::encodeName(path).constData(), "", "", 0, nullptr))
    {
        if (!m_vfs || !m_name)
            return;
        m_file.reset(static_cast<sqlite3_file*>(sqlite3_malloc(m_vfs->szOsFile)));
        if (!m_file)
            return;
        std::memset(m_file.get(), 0, size_t(m_vfs->szOsFile));
        int flags = 0;
        m_open = m_vfs->xOpen(m_vfs, m_name, m_file.get(), SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags)
            == SQLITE_OK;
    }
    ~LockedFile()
    {
        if (m_open) {
            if (m_locked)
                m_file->pMethods->xUnlock(m_file.get(), SQLITE_LOCK_NONE);
            m_file->pMethods->xClose(m_file.get());
        }
        sqlite3_free_filename(m_name);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // SQLite's shared lock, as a reader takes it; false when another
    // program holds the file for a write (or rolls a journal back).
    bool lockShared()
    {
        m_locked = m_open && m_file->pMethods->xLock(m_file.get(), SQLITE_LOCK_SHARED) == SQLITE_OK;
        return m_locked;
    }
    // Whether another connection holds the writer's reserved lock.
    bool writerHolds() const
    {
        int reserved = 0;
        return m_file->pMethods->xCheckReservedLock(m_file.get(), &reserved) != SQLITE_OK || reserved != 0;
    }

private:
    struct Free {
        void operator()(sqlite3_file* f) const { sqlite3_free(f); }
    };
    sqlite3_vfs* m_vfs = nullptr;
    sqlite3_filename m_name = nullptr;
    std::unique_ptr<sqlite3_file, Free> m_file;
    bool m_open = false;
    bool m_locked = false;
};

} // namespace

JournalMove moveHotJournal(const QString& path, const JournalIdentity& judged, const QString& target, QString* why)
{
    // Why the move is safe: a hot journal is rolled back only by a
    // connection that holds the file's exclusive lock, and a save can only
    // begin (make a journal of its own) from the shared lock, which SQLite
    // takes after rolling back any hot journal it finds. Holding the shared
    // lock here, no SQLite program can take the exclusive lock: none can roll
    // this journal back, replace it or begin a save until the lock goes (one
    // that tries meets SQLITE_BUSY and waits for the lock as for any
    // reader). So the journal asked about again under the lock is the one
    // renamed, and no other program's save ever has its journal taken.
    // Anything that happened before the lock (the journal rolled back,
    // replaced by a save of another program, or that program in the middle
    // of one) shows in the answers below, and nothing is moved then.
    LockedFile file(path);
    if (!file.lockShared()) {
        *why = QStringLiteral("another program holds the file");
        return JournalMove::Changed;
    }
    if (journalIdentity(path) != judged || !judged.exists) {
        *why = QStringLiteral("the journal was rolled back or replaced since it was judged");
        return JournalMove::Changed;
    }
    if (file.writerHolds() || !hasHotJournal(path)) {
        *why = QStringLiteral("the journal is no longer hot: another program holds it");
        return JournalMove::Changed;
    }
    if (std::rename(QFile::encodeName(journalOf(path)).constData(), QFile::encodeName(target).constData()) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return JournalMove::Failed;
    }
    return JournalMove::Moved;
}

} // namespace arq::db
