#pragma once
// Faults a data file meets: what a writer that dies in the middle of a
// transaction leaves, files that may not be written, damage that only a
// check of every page finds, and the lock file of a run that was killed.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QString>

#include <csignal>
#include <sys/types.h>
#include <sys/resource.h>

namespace arqtest {

// The journal the dying writer keeps.
enum class WriterJournal { Rollback, WriteAhead };

// In a child process on the collection at path: commits the Manufacturer row
// "Committed Arms", then, in a second transaction, sets every item's Model to
// "UNFINISHED" and adds 20,000 Manufacturer rows "Unfinished <n>" with a page
// cache so small that the changed pages reach the file or the log, and is
// killed (SIGKILL) before it commits. False, with the cause, when the child
// did not get that far.
bool leaveUnfinishedWrite(const QString& path, WriterJournal journal, QString* error = nullptr);
// The same with the writer's own statements: the committed ones run one by
// one, then the unfinished ones in a transaction with a page cache so small
// that the changed pages reach the file or the log, and the writer is killed.
bool leaveUnfinishedWrite(const QString& path, WriterJournal journal, const QList<QByteArray>& committed,
                          const QList<QByteArray>& unfinished, QString* error = nullptr);
// In a child process: opens the database at path as the program opens its
// data files (its connection and useDurableJournal), runs the committed
// statements one by one, then the unfinished ones in a transaction with a
// page cache so small that the changed pages reach the file or the journal,
// and is killed (SIGKILL) with the database open.
bool killProgramRun(const QString& path, const QList<QByteArray>& committed, const QList<QByteArray>& unfinished = {},
                    QString* error = nullptr);
// Waits for a child process that kills itself (SIGKILL) and tells whether
// it was killed as it meant to be (else the cause).
bool killedChild(pid_t child, QString* error = nullptr);
// What the database at path holds of that writer's work:
// "committed N, unfinished N" (Manufacturer rows, and items' Models).
QString writerRowsIn(const QString& path);

// The database file at path and the journal or log files beside it, by name, as they are.
QMap<QString, QByteArray> filesAsTheyAre(const QString& path);
// The files of a folder, by name, as they are.
QMap<QString, QByteArray> filesIn(const QString& folder);
// The folders "<file> as found <date time>" beside the database file at path.
QStringList keptCopies(const QString& path);

// Keeps a file or folder from being written until it goes: by the file
// system's immutable flag for the superuser (whom modes do not stop), else
// by taking away its write permissions. ok() is false when neither works.
class WriteProtection {
public:
    explicit WriteProtection(const QString& path);
    ~WriteProtection();
    WriteProtection(const WriteProtection&) = delete;
    WriteProtection& operator=(const WriteProtection&) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
    bool m_immutable = false;
    unsigned m_mode = 0;
};

// Takes an index out of the schema of the database at path and leaves its
// pages behind: the file opens and reads as before, and only a check of
// every page finds the damage ("Page N is never used").
bool leaveUnusedPages(const QString& path, QString* error = nullptr);

// Leaves at lockPath the lock file of a run that was killed: as QLockFile
// writes it, naming a process that no longer runs.
bool leaveLockOfKilledRun(const QString& lockPath, QString* error = nullptr);

// Stops every file this process writes at `bytes` until it goes, as a full
// disk does: a write that would pass the mark is taken only up to it without
// a word, and the next one is refused with the system's cause ("File too
// large"). ok() is false when the limit cannot be set.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
    bool m_ok = false;
};

// A folder on a file system of its own of `bytes` (a tmpfs mounted there
// until it goes), which fills as a real disk does: a write past its room
// fails with "No space left on device". ok() is false where the test may not
// mount one (not the superuser, or a sandbox that forbids it).
class SmallDisk {
public:
    explicit SmallDisk(long long bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ok() const { return m_ok; }
    QString path() const { return m_path; }

private:
    QString m_path;
    bool m_ok = false;
};

// Points SQLite's temporary folder at folder for the whole process (PRAGMA
// temp_store_directory: SQLite reads SQLITE_TMPDIR and TMPDIR once, as it
// starts) until it goes.
class SqliteTempFolder {
public:
    explicit SqliteTempFolder(const QString& folder);
    ~SqliteTempFolder();
    SqliteTempFolder(const SqliteTempFolder&) = delete;
    SqliteTempFolder& operator=(const SqliteTempFolder&) = delete;
};

} // namespace arqtest
