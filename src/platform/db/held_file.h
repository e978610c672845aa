#pragma once
// Reading, syncing and probing a file that SQLite may have open in this
// process. On Linux the locks a process holds on a file are all let go when
// any descriptor of that file is closed by the process, whichever opened
// it: a database file (or its write-ahead index) that a connection of this
// process has open must never be opened and closed beside SQLite. A HeldFile
// therefore works on the descriptor this process already holds on the file
// (SQLite's own), reading by position so that SQLite's reads are not
// disturbed, and never closes it; only where the process holds none does it
// open a descriptor of its own, closed when it goes.
#include <QString>
#include <QtGlobal>
#include <sys/types.h>

namespace arq::db {

class HeldFile {
public:
    explicit HeldFile(const QString& path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Whether the descriptor is one this process held already (a
    // connection of this process has the file open).
    bool heldByProcess() const { return isOpen() && !m_own; }
    QString errorString() const { return m_error; }
    // The file's size now; -1 when it cannot be told.
    qint64 size() const;
    // Reads up to length bytes at offset; fewer only at the file's end; -1
    // on an error.
    qint64 readAt(qint64 offset, char* bytes, qint64 length) const;
    QByteArray readAt(qint64 offset, qint64 length) const;
    // Flushes the file's contents to disk.
    bool sync() const;
    // Whether another process holds a lock on those bytes that would keep
    // this one from writing them (this process's own locks never count).
    bool lockedByAnotherProcess(off_t start, off_t length) const;

private:
    int m_fd = -1;
    bool m_own = false;
    QString m_error;
};

// A descriptor this process holds on the file at path (the same device and
// inode), or -1 when it holds none.
int heldDescriptorOf(const QString& path);
// How many descriptors this process holds on the file at path: one for
// each SQLite connection of this process that has it open.
int descriptorsOnFile(const QString& path);
// Whether this process holds a descriptor on the file at path: a connection
// of this process has it open.
inline bool heldByProcess(const QString& path) { return heldDescriptorOf(path) >= 0; }

} // namespace arq::db
