#pragma once
#include <QString>

namespace arq::db {

// An error of the data layer, with the number and description that messages
// and update-log lines show ("Err.Number", "Err.Description").
struct DbError {
    DbError() = default;
    DbError(long long number, const QString& description, const QString& fullDiskFolder = QString())
        : number(number), description(description), fullDiskFolder(fullDiskFolder)
    {
    }

    long long number = 0;
    QString description;
    // The folder of the database when the write failed because the disk
    // that holds it is full; empty for every other cause.
    QString fullDiskFolder;
    bool isError() const { return number != 0 || !description.isEmpty(); }
    bool diskFull() const { return !fullDiskFolder.isEmpty(); }
    void clear() { number = 0; description.clear(); fullDiskFolder.clear(); }
};

// Error numbers of our own, for failures that do not come from SQLite.
enum ErrorNumber : long long {
    ErrNone = 0,
    ErrNotOpen = 3704,          // operation not allowed when the object is closed
    ErrBofEof = 3021,           // either BOF or EOF is true, or the row was deleted
    ErrItemNotFound = 3265,     // item not found in the collection (field name)
    ErrNoBaseTable = 3251,      // operation not supported (no updatable base table)
    ErrFileNotFound = 53,
    ErrPathNotFound = 76,
    ErrPermissionDenied = 70,
    ErrTypeMismatch = 13,
    ErrValidation = 3315,       // zero-length text refused / field too small etc.
    ErrRequired = 3314,         // a required field holds Null
    ErrTooLong = 3163,          // the field is too small for the data
    ErrRowNotFound = -2147217864, // the row to update or delete is no longer there
    ErrInUse = 3218,            // another program holds the file's write lock (after the busy wait)
    ErrSqlite = -2147467259     // generic provider failure (SQLite's code in the text)
};

// What a read or write says when another program held the database named
// by held ("The collection", "The users' database") for longer than the
// connection waits (ErrInUse).
inline QString inUseText(const QString& held)
{
    return held + QStringLiteral(" is in use by another program.  Try again when that program has finished with it.");
}
inline const QString kInUseByAnotherProgram = inUseText(QStringLiteral("The collection"));

// The error with another program's hold told as held's (inUseText); any
// other error as it is.
DbError heldAs(const DbError& error, const QString& held);

// Whether SQLite's result code (extended or not) and the system's error
// number of the failed call say the disk ran out of room: SQLITE_FULL (a
// write the disk took only in part, or refused for want of room), or an
// I/O error (a write, a sync, a truncation, the log's shared memory) whose
// system cause is "No space left on device".
bool isDiskFullCode(int sqliteCode, int systemErrno);

// What a user is told of a write that failed because the disk holding the
// collection is full, or an empty text for any other cause: the cause, with
// the folder; what was kept (kept, a whole sentence: "No item was added.");
// and what to do.
//   "The disk that holds the collection's folder, /home/ann/.local/share/Arquebel,
//    is full.  No item was added.  Free some space on that disk, then try again."
QString diskFullText(const DbError& error, const QString& kept);

// The error told in the program's words, no number first: its description
// ("The collection is in use by another program.  ..."), or, when it has
// none, "The collection refused it (error 75)."
QString errorDetail(const DbError& error);

// The message of a save that was refused, built here for every writer:
// what was not done (notDone: "The picture was not removed."), the cause in
// the program's words (errorDetail: another program's hold as inUseText
// says it), and what stays (kept: "The picture is kept."), each on a line
// of its own; an empty part is left out. A full disk is named with its
// folder in place of the cause, followed by what stays and what to do
// (diskFullText). No line begins with an error number.
QString writeFailureText(const QString& notDone, const DbError& error, const QString& kept);

} // namespace arq::db
