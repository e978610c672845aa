/*
 * Opens a SQLite file under a connection name of its own, and runs SQLite's integrity check on an
 * open database. A failed open is kept as the object's error, so isOpen is asked before the
 * database is used.
 */
#include "core/rules/private_db.h"

#include "platform/db/connection.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>

namespace arq {

PrivateDb::PrivateDb(const QString& path, Access access, int busyMs)
{
    static QAtomicInteger<int> counter;
    // The running number keeps names apart within the process; addDatabase would replace a
    // connection that already had the name.
    m_name = QStringLiteral("arq-maint-%1-%2").arg(quintptr(&counter), 0, 16).arg(counter.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    const QString busy = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs);
    db.setConnectOptions(access == Access::ReadOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;") + busy : busy);
    if (!db.open())
        m_error = db::Connection::fromSqlError(db.lastError());
}

PrivateDb::~PrivateDb()
{
    {
        // This handle must be gone before removeDatabase, hence the inner block; false keeps the
        // lookup from opening the file.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool integrityFindings(const QSqlDatabase& db, QStringList* problems, db::DbError* error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
        if (error)
            *error = db::Connection::fromSqlError(q.lastError());
        return false;
    }
    problems->clear();
    while (q.next())
        *problems << q.value(0).toString();
    // A whole file yields the single row "ok", which becomes an empty list.
    if (*problems == QStringList{QStringLiteral("ok")})
        problems->clear();
    return true;
}

} // namespace arq
