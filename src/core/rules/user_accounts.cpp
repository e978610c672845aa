/*
 * Reads, stores and deletes the rows of the Users table, and refuses changes that break the
 * account rules. Saving checks the entered fields first, then opens a transaction in which the
 * checks against other rows and the write run together. Results come back in two kinds of failure:
 * a rule's refusal, with its own message, and a database failure, worded from the connection's
 * last error. Passwords are hashed before they are written.
 */
#include "core/rules/user_accounts.h"

#include "core/rules/access_levels.h"
#include "core/rules/passwords.h"

#include <QSqlError>
#include <QSqlQuery>

namespace arq {

namespace {
// What a failed save or removal of an account leaves.
const QString kSaveKept =
    QStringLiteral("The accounts are kept as they were; the window still shows what you entered.");
// Besides being shown, this text is what failure compares against to tell a removal from a save.
const QString kRemoveKept = QStringLiteral("The account is kept.");
} // namespace

QString msgUserIdRequired()
{
    return QStringLiteral("Please enter a user ID.");
}

QString msgUserIdTaken(const QString& userID)
{
    return QStringLiteral("The user ID \"") + userID + QStringLiteral("\" is already in use.  Please choose another.");
}

QString msgLevelRequired()
{
    return QStringLiteral("Please choose an access level for this account.");
}

QString msgPasswordRequired()
{
    return QStringLiteral("Please enter a password for the new account.");
}

QString msgLastAdministrator()
{
    return QStringLiteral("This is the only administrator account and security is enabled.  "
                          "Deleting it or lowering its access level would lock everyone out.");
}

db::DbError usersDatabaseError(const db::DbError& error)
{
    return db::heldAs(error, QStringLiteral("The users' database"));
}

db::ReadResult<QVector<UserAccount>> UserAccounts::load() const
{
    QVector<UserAccount> accounts;
    QSqlQuery q(m_conn.database());
    // The rowid identifies an account in later saves and removals, because the user ID itself can
    // be edited.
    if (!q.exec(QStringLiteral("SELECT rowid, userID, password, accessLevel FROM Users ORDER BY userID")))
        return db::ReadFailed{usersDatabaseError(db::Connection::fromSqlError(q.lastError()))};
    while (q.next())
        accounts.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    // next() returns false at the end and on an error alike; without this check a broken read
    // would pass for a shorter list of accounts.
    if (q.lastError().isValid())
        return db::ReadFailed{usersDatabaseError(db::Connection::fromSqlError(q.lastError()))};
    return accounts;
}

AccountResult UserAccounts::refuse(const QString& message) const
{
    return {false, true, message};
}

AccountResult UserAccounts::failure(const QString& kept) const
{
    // Takes the error from the connection, so it must be called before another statement on that
    // connection can replace it.
    const db::DbError error = usersDatabaseError(m_conn.lastError());
    const QString notDone = kept == kRemoveKept ? QStringLiteral("The account was not removed.")
                                                : QStringLiteral("The account was not saved.");
    return {false, false, db::writeFailureText(notDone, error, kept)};
}

// Levels are judged row by row with isAdministratorLevel, the same test the callers apply to the
// account itself.
qint64 UserAccounts::otherAdministrators(qint64 rowId) const
{
    QSqlQuery q(m_conn.database());
    q.prepare(QStringLiteral("SELECT accessLevel FROM Users WHERE rowid <> ?"));
    q.addBindValue(rowId);
    if (!q.exec()) {
        // The query ran outside the connection's own execute, so its error is handed over for
        // failure to report.
        m_conn.setLastError(db::Connection::fromSqlError(q.lastError()));
        return -1;
    }
    qint64 n = 0;
    while (q.next())
        n += isAdministratorLevel(q.value(0).toString()) ? 1 : 0;
    return n;
}

QString UserAccounts::storedLevel(qint64 rowId, bool* ok) const
{
    const db::ReadResult<QVariant> level = m_conn.scalar(QStringLiteral("SELECT accessLevel FROM Users WHERE rowid = ?"), {rowId});
    *ok = !level.failed();
    // An empty text can be a stored level or a failed read; only ok tells which.
    return *ok ? level.value().toString() : QString();
}

AccountResult UserAccounts::save(UserAccount& account, const QString& typedPassword, bool securityEnabled) const
{
    const bool adding = account.rowId == 0;
    if (account.userID.trimmed().isEmpty())
        return refuse(msgUserIdRequired());
    bool levelOk = false;
    const int level = account.accessLevel.trimmed().toInt(&levelOk);
    // The unset level "0" is refused here, as are "4" and "abc"; "2" passes.
    if (!levelOk || level < 1 || level > 3)
        return refuse(msgLevelRequired());
    if (adding && typedPassword.isEmpty())
        return refuse(msgPasswordRequired());

    // From here on, every early return leaves the transaction uncommitted.
    db::Transaction tx(m_conn);
    if (!tx.ok())
        return failure(kSaveKept);
    bool ok = false;
    // User IDs are told apart exactly, letter case included.
    const db::ReadResult<QVariant> sameId = m_conn.scalar(QStringLiteral("SELECT count(*) FROM Users WHERE userID = ? COLLATE BINARY AND rowid <> ?"),
                                                          {account.userID, account.rowId});
    if (sameId.failed())
        return failure(kSaveKept);
    // The account's own row is left out of the count, so saving it under an unchanged ID does not
    // clash with itself. "ann" and "Ann" count as two different IDs.
    if (sameId.value().toLongLong() > 0)
        return refuse(msgUserIdTaken(account.userID));

    // Only a stored account that loses the administrator level can lower their number; a new
    // account, or one that stays administrator, needs no check.
    if (!adding && securityEnabled && !isAdministratorLevel(account.accessLevel)) {
        const QString before = storedLevel(account.rowId, &ok);
        if (!ok)
            return failure(kSaveKept);
        if (isAdministratorLevel(before)) {
            const qint64 others = otherAdministrators(account.rowId);
            if (others < 0)
                return failure(kSaveKept);
            // With two administrators, lowering one finds one other and goes on; lowering the
            // remaining one finds 0 and is refused.
            if (others == 0)
                return refuse(msgLastAdministrator());
        }
    }

    QString stored = account.password;
    if (!typedPassword.isEmpty()) {
        stored = hashPassword(typedPassword);
        // hashPassword returns an empty text on failure; going on would store an empty password.
        if (stored.isEmpty())
            return {false, false, QStringLiteral("The password could not be protected.")};
    }

    if (adding) {
        if (!m_conn.execute(QStringLiteral("INSERT INTO Users (userID, password, accessLevel) VALUES (?, ?, ?)"),
                            {account.userID, stored, account.accessLevel}))
            return failure(kSaveKept);
        account.rowId = m_conn.lastInsertId();
    } else {
        // Without a typed password the statement leaves the password column out, so the stored
        // value is not rewritten.
        const bool written = typedPassword.isEmpty()
            ? m_conn.execute(QStringLiteral("UPDATE Users SET userID = ?, accessLevel = ? WHERE rowid = ?"),
                             {account.userID, account.accessLevel, account.rowId})
            : m_conn.execute(QStringLiteral("UPDATE Users SET userID = ?, password = ?, accessLevel = ? WHERE rowid = ?"),
                             {account.userID, stored, account.accessLevel, account.rowId});
        if (!written)
            return failure(kSaveKept);
    }
    if (!tx.commit())
        return failure(kSaveKept);
    // The caller's copy takes the stored form only after the commit; until then it keeps the old
    // password value.
    account.password = stored;
    return {};
}

AccountResult UserAccounts::remove(qint64 rowId, bool securityEnabled) const
{
    db::Transaction tx(m_conn);
    if (!tx.ok())
        return failure(kRemoveKept);
    // With security off, even the last administrator may be deleted.
    if (securityEnabled) {
        bool ok = false;
        const QString level = storedLevel(rowId, &ok);
        if (!ok)
            return failure(kRemoveKept);
        if (isAdministratorLevel(level)) {
            const qint64 others = otherAdministrators(rowId);
            if (others < 0)
                return failure(kRemoveKept);
            if (others == 0)
                return refuse(msgLastAdministrator());
        }
    }
    // A failed DELETE skips the commit, and either failure is reported the same way.
    if (!m_conn.execute(QStringLiteral("DELETE FROM Users WHERE rowid = ?"), {rowId}) || !tx.commit())
        return failure(kRemoveKept);
    return {};
}

} // namespace arq
