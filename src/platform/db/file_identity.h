#pragma once
// Whether the write-ahead log or rollback journal left beside a database
// file belongs to that file. SQLite applies any log it finds beside a file
// of the same name; a file copied over the database after a run stopped
// would take the changes of the file it replaced. So each connection that
// writes a database records, in a small file beside it, the identity of the
// database file as it last left it: device, inode, size, and the times of
// its last change in nanoseconds (a copy over the file renews its change
// time, which no user can set back). The record is renewed at open and
// after each checkpoint, the only moments SQLite writes the file of a
// database in write-ahead mode; a durable "unsettled" record stands while a
// checkpoint may be writing it.
#include <QString>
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

// The record kept beside the database at dbPath (a hidden file in its folder).
QString identityRecordPath(const QString& dbPath);

// What a connection last recorded of the database file.
enum class RecordedJournal {
    WriteAhead,   // every write to the file is recorded: any change tells
    Rollback,     // every commit writes the file: only the device and inode tell
    Unsettled     // a checkpoint or a change of journal may have written it
};

// Writes the record of the database at dbPath, whole (a temporary file
// renamed over it), 0600. An unsettled record is flushed to disk before it
// is relied on: it must stand before anything writes the file. False when
// the record cannot be written (nothing then depends on it being there).
bool recordFileIdentity(const QString& dbPath, RecordedJournal journal);

// Whether the log left beside the database at dbPath belongs to it.
enum class LogOwnership {
    Belongs,    // the file is as the last connection that wrote it left it
    Foreign,    // the file was replaced or written since: the log is another's
    Unknown     // no record, or one that cannot tell (rollback journal, checkpoint under way)
};
LogOwnership logOwnership(const QString& dbPath);

} // namespace arq::db
