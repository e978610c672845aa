#pragma once
// The record a connection keeps beside a database file it writes, so that a
// log found beside the file after a stop (killed, crashed, the computer
// stopped) can be judged by what the files hold: whether the log is the one
// this program wrote, and whether the file is the one it last left.
//
// The record ("." + file name + ".identity", 0600, written whole) holds:
// - whether a connection of the program has the file open (set at open,
//   cleared at the close that leaves no log behind);
// - the header of the write-ahead log (its checkpoint sequence and salts,
//   new at each restart of the log), recorded when SQLite starts the log,
//   before the log's first frame (log_start_watch.h);
// - a fingerprint of the file's content: a hash of each page, taken when
//   the program last changed the file (at open, after each checkpoint, at
//   close);
// - whether a checkpoint was under way (written before it, flushed to disk:
//   a stop in the middle may leave pages half written that the log holds);
// - the file's device, inode, size and times, only to spare the hashing of
//   a file that has not been touched since.
// A copy (cp -r, a restore, a synced folder), chmod, chown or touch renews
// the inode, owner or times but not the content: none of them changes the
// judgement.
#include <QString>
#include <QVector>
#include <optional>

namespace arq::db {

struct FileIdentity {
    qulonglong device = 0;
    qulonglong inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path as it stands (nullopt when it cannot be
// read).
std::optional<FileIdentity> fileIdentity(const QString& path);

// What a write-ahead log's header says of it: a log starts over with a new
// checkpoint sequence and new salts; its frames carry the salts.
struct WalHeader {
    quint32 checkpointSeq = 0;
    quint32 salt1 = 0;
    quint32 salt2 = 0;
    bool operator==(const WalHeader&) const = default;
};

// The hash of each page of a file (the page size read from its header).
struct ContentHashes {
    quint32 pageSize = 0;
    QVector<quint64> pages;
    bool operator==(const ContentHashes&) const = default;
};
std::optional<ContentHashes> hashFileContent(const QString& path);
// The page size an SQLite file's first 100 bytes name; 4096 for bytes that
// are no SQLite header.
quint32 pageSizeOf(const QByteArray& header);
// The hash hashFileContent takes of one page.
quint64 pageHash(const char* bytes, qsizetype length);
// The pages (numbered from 1) in which now differs from before, pages that
// one has and the other has not included; every page when the page sizes
// differ.
QVector<quint32> differingPages(const ContentHashes& before, const ContentHashes& now);

// How the connection that wrote the record writes the file.
enum class RecordedJournal {
    WriteAhead,   // commits go to the log; checkpoints write the file
    Rollback      // every commit writes the file: the content is as at open
};

struct FileRecord {
    RecordedJournal journal = RecordedJournal::WriteAhead;
    bool open = false;                 // a run had the file open and did not close it
    bool checkpointing = false;        // a copy of the log into the file was under way
    FileIdentity identity;
    std::optional<WalHeader> log;      // the header of the log the program last started
    // Written by a program that records each log before the log's first
    // frame (records of earlier versions did so only after a commit).
    bool logStartsRecorded = true;
    std::optional<ContentHashes> content;   // none in a record of an earlier version
};

// The record kept beside the database at dbPath (a hidden file in its folder).
QString identityRecordPath(const QString& dbPath);
std::optional<FileRecord> readFileRecord(const QString& dbPath);
// Writes the record whole (a temporary file renamed over it), 0600; durable
// flushes it to disk first. False when it cannot be written.
bool writeFileRecord(const QString& dbPath, const FileRecord& record, bool durable);

} // namespace arq::db
