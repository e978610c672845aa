#include "platform/db/ordered_windows.h"

#include "platform/db/recordset_impl.h"

#include <QSet>

#include <algorithm>

namespace arq::db {

using namespace detail;

namespace {

// A column of the statement's current row as a Recordset keeps it.
QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        const int n = sqlite3_column_bytes(st, i);
        return QVariant(n ? QString::fromUtf8(p, n) : QString(QLatin1String("")));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(st, i)));
    }
    default:
        return QVariant();
    }
}

// Prepares the statement with its values bound; the error when it cannot.
DbError prepared(sqlite3* h, const QString& sql, const QVariantList& params, Stmt* s)
{
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &s->st, nullptr) != SQLITE_OK || !s->st)
        return Connection::fromSqlite(sqlite3_errcode(h), str(sqlite3_errmsg(h)));
    if (sqlite3_bind_parameter_count(s->st) != params.size())
        return {ErrSqlite, QStringLiteral("The command expects %1 parameter(s); %2 given.")
                               .arg(sqlite3_bind_parameter_count(s->st)).arg(params.size())};
    for (int i = 0; i < params.size(); ++i)
        bindParam(s->st, i + 1, params.at(i));
    return {};
}

bool isWord(const SqlToken& t, const char* word)
{
    return t.kind == TokenKind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The SELECT with the rowid of every table it joins added to its select
// list (kHiddenPrefix + number, in the order the tables are named, joins in
// parentheses too), or "" when a row of it is not told apart so: it is no
// plain SELECT of one level (a sub-query, DISTINCT, GROUP BY, a compound),
// it reads a view or a table-valued function, it joins with commas, or it
// has an ORDER BY of its own.
QString withEveryRowid(Connection& conn, const QString& sql, int* rowids)
{
    *rowids = 0;
    const ParsedSelect parsed = parseSelect(sql);
    const QVector<SqlToken> t = tokenizeSql(sql);
    if (!parsed.ok || parsed.commaJoin || parsed.from.isEmpty() || parsed.sources != parsed.from.size()
        || std::count_if(t.cbegin(), t.cend(), [](const SqlToken& k) { return isWord(k, "SELECT"); }) != 1
        || std::any_of(t.cbegin(), t.cend(), [](const SqlToken& k) { return isWord(k, "ORDER"); }))
        return {};
    QStringList extra;
    for (const FromTable& f : parsed.from) {
        const ReadResult<QVariant> type =
            conn.scalar(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {f.table});
        // A schema not read leaves the rows numbered as read, whose read
        // then tells the cause.
        if (type.failed() || type.value().toString() != u"table")
            return {};
        extra << QStringLiteral("%1.rowid AS %2").arg(quoteIdent(f.alias), quoteIdent(kHiddenPrefix + QString::number(extra.size())));
    }
    *rowids = int(extra.size());
    return sql.left(parsed.selectListEnd).trimmed() + QStringLiteral(", ") + extra.join(QStringLiteral(", ")) + u' '
           + sql.mid(parsed.selectListEnd);
}

// Each window and aggregate reads every row of the SELECT: the connection
// keeps the database's pages (up to 128 MiB) in its cache, so that reading
// them again costs no reads from the file.
void keepPagesInCache(Connection& conn)
{
    // Once for each opening of a connection: the cache keeps its size as
    // long as the connection stays open.
    static QSet<quint64> sized;
    if (sized.contains(conn.openSerial()))
        return;
    constexpr qint64 kMostKiB = 128 * 1024;
    const ReadResult<QVariant> pagesRead = conn.scalar(QStringLiteral("PRAGMA page_count"));
    const ReadResult<QVariant> pageSizeRead = conn.scalar(QStringLiteral("PRAGMA page_size"));
    const ReadResult<QVariant> cacheRead = conn.scalar(QStringLiteral("PRAGMA cache_size"));
    // Sizes not read leave the cache as it is until the next read.
    if (pagesRead.failed() || pageSizeRead.failed() || cacheRead.failed())
        return;
    sized.insert(conn.openSerial());
    const qint64 pages = pagesRead.value().toLongLong();
    const qint64 pageSize = pageSizeRead.value().toLongLong();
    const qint64 cache = cacheRead.value().toLongLong();
    const qint64 wantKiB = std::min(kMostKiB, pages * pageSize / 1024 + 1024);
    const qint64 haveKiB = cache < 0 ? -cache : cache * pageSize / 1024;
    if (haveKiB < wantKiB)
        conn.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(wantKiB));
}

// The SELECT (any one statement that reads rows) with its rows numbered
// in the order it yields them (kHiddenPrefix + "0", from 1), its fields
// renamed by place, so that fields of one name stay apart; *names gets the
// fields as the SELECT names them. SQLite numbers the rows as they come:
// nothing is held or sorted to number them.
QString numberedInReadOrder(sqlite3* h, const QString& sql, const QVariantList& params, QStringList* names,
                            int* rowids, DbError* error)
{
    QString body = sql.trimmed();
    while (body.endsWith(u';'))
        body = body.chopped(1).trimmed();
    Stmt s;
    if (*error = prepared(h, body, params, &s); error->isError())
        return {};
    const int columns = sqlite3_column_count(s.st);
    if (columns == 0)
        return {};
    QStringList renamed;
    for (int i = 0; i < columns; ++i) {
        *names << str(sqlite3_column_name(s.st, i));
        renamed << quoteIdent(QStringLiteral("__arq_field_") + QString::number(i));
    }
    *rowids = 1;
    // The body stands on lines of its own: a closing comment ends with its line.
    return QStringLiteral("WITH \"__arq_rows\"(") + renamed.join(QStringLiteral(", ")) + QStringLiteral(") AS (\n")
           + body + QStringLiteral("\n) SELECT *, row_number() OVER () AS ") + quoteIdent(kHiddenPrefix + u'0')
           + QStringLiteral(" FROM \"__arq_rows\"");
}

// The connection's query_only switch on while it lives (with a handle).
class QueryOnly {
public:
    explicit QueryOnly(sqlite3* h) : m_h(h)
    {
        if (m_h)
            sqlite3_exec(m_h, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
    }
    ~QueryOnly()
    {
        if (m_h)
            sqlite3_exec(m_h, "PRAGMA query_only = OFF", nullptr, nullptr, nullptr);
    }
    QueryOnly(const QueryOnly&) = delete;
    QueryOnly& operator=(const QueryOnly&) = delete;

private:
    sqlite3* m_h;
};

} // namespace

bool OrderedWindows::open(Connection& conn, const QString& sql, const QVariantList& params, const QString& sort,
                          Ties ties)
{
    m_conn = nullptr;
    QStringList sortNames;
    QVector<bool> sortDescending;
    if (!sort.trimmed().isEmpty() && !parseSortSpec(sort, &sortNames, &sortDescending)) {
        m_error = {ErrSqlite, QStringLiteral("The Sort text '%1' is not valid.").arg(sort)};
        return false;
    }
    m_terms.clear();
    m_names.clear();
    m_error.clear();
    sqlite3* h = conn.handle();
    if (!h) {
        m_error = closedError();
        return false;
    }
    int rowids = 0;
    QStringList names;   // as the SELECT names its fields
    const QString inner =
        ties == Ties::ReadOrder ? numberedInReadOrder(h, sql, params, &names, &rowids, &m_error) : withEveryRowid(conn, sql, &rowids);
    if (m_error.isError())
        return false;
    if (inner.isEmpty()) {
        m_error = {ErrSqlite, QStringLiteral("The rows of this SELECT cannot be read in windows.")};
        return false;
    }
    Stmt s;
    if (m_error = prepared(h, inner, params, &s); m_error.isError())
        return false;
    const int columns = sqlite3_column_count(s.st);
    QStringList innerNames;
    for (int i = 0; i < columns - rowids; ++i)
        innerNames << str(sqlite3_column_name(s.st, i));
    m_names = ties == Ties::ReadOrder ? names : innerNames;
    for (int i = 0; i < sortNames.size(); ++i) {
        QString name = sortNames.at(i);
        if (name.size() >= 2 && name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        const auto found = std::find_if(m_names.cbegin(), m_names.cend(),
                                        [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
        if (found == m_names.cend()) {
            m_error = itemNotFound(name);
            return false;
        }
        // A key's values come from the column itself, so that comparing them
        // with the column's affinity changes none: the comparisons order as
        // ORDER BY does, and SQLite may walk an index of the column.
        m_terms.append({quoteIdent(innerNames.at(found - m_names.cbegin())) + QStringLiteral(" COLLATE NOCASE"),
                        int(found - m_names.cbegin()), sortDescending.value(i)});
    }
    for (int i = 0; i < rowids; ++i)
        m_terms.append({quoteIdent(kHiddenPrefix + QString::number(i)), columns - rowids + i, false});
    keepPagesInCache(conn);
    m_conn = &conn;
    m_columns = innerNames;
    m_readOrder = ties == Ties::ReadOrder;
    m_inner = inner;
    m_params = params;
    m_fields = columns - rowids;
    return true;
}

QString OrderedWindows::orderBy(bool reversed) const
{
    // The rowids that break ties are ordered as expressions ("+"): named
    // plainly, the first table's rowid leads SQLite to walk that table
    // through an index of another column, fetching every row by its rowid,
    // when it sorts by a column no index orders (several times slower than
    // reading the table in its own order). The order is the same.
    if (inReadOrder() && !reversed)
        return {};   // the rows come so: nothing to sort
    QStringList terms;
    for (const Term& t : m_terms)
        terms << (t.column >= m_fields ? QStringLiteral("+") : QString()) + t.expr
                     + (t.descending != reversed ? QStringLiteral(" DESC") : QString());
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

QString OrderedWindows::beyond(const QVariantList& key, bool reversed, bool inclusive, QVariantList* params) const
{
    // Lexicographic over the terms: equal on the first i, beyond on term i.
    // Null sorts first, so nothing ascends past a Null but the non-Nulls,
    // and in descending order every Null lies beyond a value.
    QStringList alternatives;
    QStringList equalSoFar;
    QVariantList equalParams;
    for (int i = 0; i < m_terms.size() && i < key.size(); ++i) {
        const Term& t = m_terms.at(i);
        const QVariant& v = key.at(i);
        const bool null = isNullValue(v);
        const bool descending = t.descending != reversed;
        QString past;
        QVariantList pastParams;
        if (!descending) {
            past = null ? t.expr + QStringLiteral(" IS NOT NULL") : t.expr + QStringLiteral(" > ?");
            if (!null)
                pastParams << v;
        } else if (!null) {
            past = u'(' + t.expr + QStringLiteral(" IS NULL OR ") + t.expr + QStringLiteral(" < ?)");
            pastParams << v;
        }
        if (!past.isEmpty()) {
            alternatives << u'(' + QStringList(equalSoFar + QStringList{past}).join(QStringLiteral(" AND ")) + u')';
            *params += equalParams + pastParams;
        }
        equalSoFar << (null ? t.expr + QStringLiteral(" IS NULL") : t.expr + QStringLiteral(" = ?"));
        if (!null)
            equalParams << v;
    }
    if (inclusive) {
        alternatives << u'(' + equalSoFar.join(QStringLiteral(" AND ")) + u')';
        *params += equalParams;
    }
    return alternatives.isEmpty() ? QStringLiteral("0") : alternatives.join(QStringLiteral(" OR "));
}

QString OrderedWindows::beforeKey(const QVariantList& key, QVariantList* params) const
{
    return u'(' + beyond(key, true, false, params) + u')';
}

QVariantList OrderedWindows::keyOf(const Row& row) const
{
    QVariantList key;
    for (const Term& t : m_terms)
        key << row.value(t.column);
    return key;
}

bool OrderedWindows::run(const QString& sql, const QVariantList& params, QVector<Row>* rows)
{
    m_error.clear();
    rows->clear();
    sqlite3* h = m_conn ? m_conn->handle() : nullptr;
    if (!h) {
        m_error = closedError();
        return false;
    }
    const QueryOnly readOnly(m_queryOnly ? h : nullptr);
    Stmt s;
    if (m_error = prepared(h, sql, params, &s); m_error.isError())
        return false;
    const int columns = sqlite3_column_count(s.st);
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        Row row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = columnValue(s.st, c);
        rows->append(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        m_error = Connection::fromSqlite(sqlite3_extended_errcode(h), str(sqlite3_errmsg(h)));
        rows->clear();
        return false;
    }
    return true;
}

bool OrderedWindows::read(From from, const QVariantList& key, qint64 count, QVector<Row>* rows)
{
    QVariantList params = m_params;
    QString where;
    const bool reversed = from == From::Before;
    if (from != From::Start) {
        // The first term alone bounds the rows too: SQLite starts an index
        // of its column at the key instead of reading every row up to it.
        QString bound;
        if (!m_terms.isEmpty() && !key.isEmpty() && !isNullValue(key.first())) {
            const Term& first = m_terms.first();
            bound = first.descending != reversed
                        ? u'(' + first.expr + QStringLiteral(" <= ? OR ") + first.expr + QStringLiteral(" IS NULL)")
                        : first.expr + QStringLiteral(" >= ?");
            params << key.first();
        }
        const QString rest = beyond(key, reversed, from == From::AtOrAfter, &params);
        where = QStringLiteral(" WHERE ") + (bound.isEmpty() ? rest : bound + QStringLiteral(" AND (") + rest + u')');
    }
    const QString sql = QStringLiteral("SELECT * FROM (") + m_inner + u')' + where + orderBy(reversed)
                        + QStringLiteral(" LIMIT ") + QString::number(std::max<qint64>(count, 0));
    if (!run(sql, params, rows))
        return false;
    if (reversed)
        std::reverse(rows->begin(), rows->end());
    return true;
}

bool OrderedWindows::keyAt(qint64 position, QVariantList* key)
{
    QStringList columns;
    for (const Term& t : m_terms)
        columns << QStringLiteral("%1").arg(t.column < m_fields ? quoteIdent(m_columns.at(t.column))
                                                                 : quoteIdent(kHiddenPrefix + QString::number(t.column - m_fields)));
    // Only the key columns pass through the sort.
    const QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM (")
                        + m_inner + u')' + orderBy(false) + QStringLiteral(" LIMIT 1 OFFSET ")
                        + QString::number(std::max<qint64>(position, 0));
    QVector<Row> rows;
    key->clear();
    if (!run(sql, m_params, &rows))
        return false;
    if (!rows.isEmpty())
        *key = QVariantList(rows.first().cbegin(), rows.first().cend());
    return true;
}

bool OrderedWindows::lastRowWhere(const QString& field, const QVariant& value, Row* row)
{
    QVector<Row> rows;
    row->clear();
    const QString sql = QStringLiteral("SELECT * FROM (") + m_inner + QStringLiteral(") WHERE ") + quoteIdent(field)
                        + QStringLiteral(" = ?") + orderBy(true) + QStringLiteral(" LIMIT 1");
    if (!run(sql, m_params + QVariantList{value}, &rows))
        return false;
    if (!rows.isEmpty())
        *row = rows.first();
    return true;
}

bool OrderedWindows::openRow(Recordset& rs, const QVariantList& key) const
{
    QStringList equal;
    QVariantList params = m_params;
    for (int i = 0; i < m_terms.size() && i < key.size(); ++i) {
        const QVariant& v = key.at(i);
        equal << m_terms.at(i).expr + (isNullValue(v) ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?"));
        if (!isNullValue(v))
            params << v;
    }
    if (!m_conn || equal.isEmpty())
        return false;
    return !rs.open(*m_conn, QStringLiteral("SELECT * FROM (") + m_inner + QStringLiteral(") WHERE ")
                                + equal.join(QStringLiteral(" AND ")) + QStringLiteral(" LIMIT 1"),
                   params).failed();
}

bool OrderedWindows::aggregate(const QString& selectList, const QVariantList& params, QVariantList* values)
{
    QVector<Row> rows;
    values->clear();
    // The select list's values are bound before the SELECT's own.
    if (!run(QStringLiteral("SELECT ") + selectList + QStringLiteral(" FROM (") + m_inner + u')', params + m_params,
             &rows))
        return false;
    if (!rows.isEmpty())
        *values = QVariantList(rows.first().cbegin(), rows.first().cend());
    return true;
}

} // namespace arq::db
