#pragma once
// The accounts of the Users table of the security database and the rules
// that guard them: every account has a user ID of its own, a password and a
// level, and while security is on at least one administrator remains.
#include "platform/db/connection.h"
#include "platform/db/read_result.h"
#include <QString>
#include <QVector>

namespace arq {

struct UserAccount {
    qint64 rowId = 0;        // 0: not stored yet
    QString userID;
    QString password;        // stored form (hash, or a plain password of an older file)
    QString accessLevel;     // "1", "2", "3"; "0" when none was chosen
};

// Messages of the rules (caption "ARQB Notice").
QString msgUserIdRequired();
QString msgUserIdTaken(const QString& userID);
QString msgLevelRequired();
QString msgPasswordRequired();
QString msgLastAdministrator();
// The error of a read or write of the users' database, another program's
// hold told as the users' database's (not the collection's).
db::DbError usersDatabaseError(const db::DbError& error);

struct AccountResult {
    bool ok = true;
    bool refused = false;    // a rule refused it (message says which); else a database failure
    QString message;
};

class UserAccounts {
public:
    explicit UserAccounts(db::Connection& conn) : m_conn(conn) {}

    // Every account, in userID order.
    db::ReadResult<QVector<UserAccount>> load() const;

    // Stores a new account (rowId 0) or the changes of a stored one. A typed
    // password replaces the stored one by its hash; an empty one keeps it.
    // On success the account carries its row id and stored password.
    AccountResult save(UserAccount& account, const QString& typedPassword, bool securityEnabled) const;
    // Deletes a stored account.
    AccountResult remove(qint64 rowId, bool securityEnabled) const;

private:
    AccountResult refuse(const QString& message) const;
    // The database's failure; kept says what stays as it was, told when the
    // disk is full.
    AccountResult failure(const QString& kept) const;
    // Number of administrators other than the given row (-1 on failure).
    qint64 otherAdministrators(qint64 rowId) const;
    QString storedLevel(qint64 rowId, bool* ok) const;

    db::Connection& m_conn;
};

} // namespace arq
