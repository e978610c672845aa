#pragma once
// A private SQLite connection of the rules that look at or copy a database
// file, and the check of every page on it.
#include "platform/db/db_error.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace arq {

// How a private connection opens its file.
enum class Access {
    ReadOnly,     // nothing is written, not even to finish what a writer left
    Recovering    // for writing when the file allows: the first read rolls
                  // back a journal a writer that died left behind
};

// How long a private connection's statement waits for another program's
// lock before it is refused as in use (ErrInUse).
inline constexpr int kPrivateDbBusyMs = 5000;

// A private SQLite connection to one existing file, removed again when it
// goes out of scope.
class PrivateDb {
public:
    explicit PrivateDb(const QString& path, Access access = Access::ReadOnly, int busyMs = kPrivateDbBusyMs);
    ~PrivateDb();
    PrivateDb(const PrivateDb&) = delete;
    PrivateDb& operator=(const PrivateDb&) = delete;
    bool isOpen() const { return !m_error.isError(); }
    const db::DbError& error() const { return m_error; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    db::DbError m_error;
};

// Reads every page of the open database (PRAGMA integrity_check): what it
// finds wrong, empty when the file is whole. False with the error when the
// check could not run.
bool integrityFindings(const QSqlDatabase& db, QStringList* problems, db::DbError* error);

} // namespace arq
