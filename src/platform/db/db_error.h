#pragma once
#include <QString>

namespace arq::db {

// An error of the data layer, with the number and description that messages
// and update-log lines show ("Err.Number", "Err.Description").
struct DbError {
    long long number = 0;
    QString description;
    bool isError() const { return number != 0 || !description.isEmpty(); }
    void clear() { number = 0; description.clear(); }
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

// What a write says when another program held the file's write lock for
// longer than the connection waits (ErrInUse).
inline const QString kInUseByAnotherProgram = QStringLiteral(
    "The collection is in use by another program.  Try again when that program has finished with it.");

} // namespace arq::db
