/*
 * Vets a report query by letting SQLite compile it, without running it, while a callback judges
 * what the compiler wants to touch. The table and view names are read first and passed to the
 * callback through a shared state, which carries the first refusal back. Both ways of getting rows
 * start with that check and return before touching the connection's read-only switch if it
 * refuses. They differ in what they deliver: one fills a recordset that the caller keeps, the
 * other lends a row source for the length of a callback.
 */
#include "report_wizard/rules/query_guard.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "report_wizard/rules/row_source.h"
#include "report_wizard/rules/sql_scan.h"

#include <sqlite3.h>

namespace arq::wizard {

namespace {

struct GuardState {
    QString refusal;
    QStringList tables;   // the collection's own tables and views
};

// SQLite calls this while preparing, once per action the statement needs; a denial makes the
// prepare fail. For a read, a is the table and b the column; for a function, the name is in b.
// Tables read inside a view or subquery are reported as well, so the list must hold base tables
// along with views.
int authorize(void* user, int action, const char* a, const char* b, const char* dbName, const char*)
{
    auto* st = static_cast<GuardState*>(user);
    auto refuse = [&](const QString& why) {
        // The first reason is kept, so a later denial can't replace it.
        if (st->refusal.isEmpty())
            st->refusal = why;
        return SQLITE_DENY;
    };
    switch (action) {
    case SQLITE_SELECT:
        return SQLITE_OK;
    case SQLITE_READ: {
        const QString table = QString::fromUtf8(a);
        if (dbName && qstrcmp(dbName, "main") != 0 && qstrcmp(dbName, "temp") != 0)
            return refuse(QStringLiteral("The report query reads another database."));
        // System tables such as sqlite_master are refused here, because the list was built without
        // names that begin with sqlite.
        if (!st->tables.contains(table, Qt::CaseInsensitive))
            return refuse(QStringLiteral("The report query reads %1, which is not a table of the collection.").arg(table));
        return SQLITE_OK;
    }
    case SQLITE_FUNCTION: {
        const QString fn = QString::fromUtf8(b).toLower();
        static const QStringList denied = {QStringLiteral("load_extension"), QStringLiteral("readfile"),
                                           QStringLiteral("writefile"),     QStringLiteral("edit"),
                                           QStringLiteral("fts3_tokenizer"), QStringLiteral("sqlite_compileoption_get")};
        if (denied.contains(fn))
            return refuse(QStringLiteral("The report query calls the function %1, which a report may not use.").arg(fn));
        return SQLITE_OK;
    }
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    // Anything not admitted above is refused, so an action code added by a newer SQLite is denied
    // until a case admits it.
    default:
        return refuse(QStringLiteral("The report query does more than read the collection."));
    }
}

} // namespace

QString checkReportQuery(db::Connection& conn, const QString& sql)
{
    const QString trimmed = sql.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("The report has no query.");
    if (!isSingleStatement(trimmed))
        return QStringLiteral("The report query holds more than one statement or an unclosed quote.");
    // The keyword must stand at position 0 of the trimmed text. A query that opens with WITH is
    // refused too, as its SELECT comes later.
    if (findTopLevelKeyword(trimmed, QStringLiteral("SELECT")) != 0)
        return QStringLiteral("The report query is not a SELECT.");
    sqlite3* h = conn.handle();
    if (!h)
        return QStringLiteral("The collection is not open.");
    GuardState st;
    {
        // The names must be read before the authorizer is installed, since it would refuse
        // sqlite_master. If this reading fails, the list stays empty and any query that reads a
        // table is refused.
        db::Recordset names;
        if (!names.open(conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                            "AND name NOT LIKE 'sqlite%'")).failed())
            for (qint64 i = 0; i < names.recordCount(); ++i)
                st.tables << names.valueAt(i, 0).toString();
    }
    sqlite3_set_authorizer(h, authorize, &st);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = trimmed.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &stmt, &tail);
    // Removed straight after the prepare, because the callback holds a pointer to the local st and
    // would otherwise judge every later statement on this connection.
    sqlite3_set_authorizer(h, nullptr, nullptr);
    QString why;
    if (rc != SQLITE_OK) {
        // The callback's own reason is preferred, as SQLite reports a denial only in general
        // terms; for a plain syntax error there is no refusal and SQLite's message is used.
        why = st.refusal.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(h)) : st.refusal;
    } else if (!stmt) {
        why = QStringLiteral("The report has no query.");
    } else if (!sqlite3_stmt_readonly(stmt)) {
        why = QStringLiteral("The report query does more than read the collection.");
    } else if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
        why = QStringLiteral("The report query holds more than one statement or an unclosed quote.");
    }
    // Also reached when the prepare failed; finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    return why;
}

bool openReportQuery(db::Connection& conn, const QString& sql, db::Recordset& rs, QString* error)
{
    const QString why = checkReportQuery(conn, sql);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    conn.execute(QStringLiteral("PRAGMA query_only = ON"));
    // The outcome is kept in a variable instead of returned at once, so that a failed open also
    // reaches the line that turns query_only off.
    const bool ok = !rs.open(conn, sql.trimmed()).failed();
    if (!ok && error)
        *error = rs.lastError().description;
    conn.execute(QStringLiteral("PRAGMA query_only = OFF"));
    return ok;
}

// True means that use() was called, not that it succeeded: use() returns nothing, so a failure
// inside it has to be carried out by the caller's own variables. The row source dies with the
// inner block, so use() must not keep a reference to it, and it can't write through this
// connection while it runs.
bool readReportQuery(db::Connection& conn, const QString& sql, const std::function<void(RowSource&)>& use,
                     QString* error)
{
    const QString why = checkReportQuery(conn, sql);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    conn.execute(QStringLiteral("PRAGMA query_only = ON"));
    bool ok = false;
    {
        QueryRowSource rows(conn, sql.trimmed());
        ok = rows.isValid();
        if (ok)
            use(rows);
        else if (error)
            *error = rows.error().description;
    }   // the statement ends before the switch goes back
    conn.execute(QStringLiteral("PRAGMA query_only = OFF"));
    return ok;
}

} // namespace arq::wizard
