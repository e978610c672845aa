#include "platform/db/recordset_impl.h"
#include "platform/db/column_types.h"
#include "platform/db/value_compare.h"
#include <atomic>
#include <cstring>
#include <string>
#include <vector>
#include <QSqlQuery>
#include <algorithm>

namespace arq::db {

using namespace detail;

void detail::bindParam(sqlite3_stmt* st, int i, const QVariant& raw)
{
    const QVariant v = Connection::bindForm(raw);
    if (isNullValue(v)) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Long:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
        sqlite3_bind_int64(st, i, v.toLongLong());
        break;
    case QMetaType::ULongLong:
        sqlite3_bind_int64(st, i, qint64(v.toULongLong()));
        break;
    case QMetaType::Double: case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QString s = v.toString();
        sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

// ---------------------------------------------------------------- opening

std::optional<DataStamp> detail::dataStamp(const Connection& c, const QVector<ReadTable>* tables)
{
    sqlite3* h = c.handle();
    if (!h || !sqlite3_get_autocommit(h) || sqlite3_db_name(h, 2))
        return std::nullopt;
    DataStamp s;
    s.conn = &c;
    s.openSerial = c.openSerial();
    s.handle = h;
    if (tables) {
        // Counts only grow: their sum is the same only when each one is.
        for (const ReadTable& t : *tables)
            s.changes += c.tableChanges(t.database.constData(), t.table.constData());
    } else {
        s.changes = sqlite3_total_changes64(h);
    }
    s.uncounted = c.uncountedChanges();
    auto pragma = [h](const char* text, qint64* out) {
        Stmt st;
        if (sqlite3_prepare_v2(h, text, -1, &st.st, nullptr) != SQLITE_OK || sqlite3_step(st.st) != SQLITE_ROW)
            return false;
        *out = sqlite3_column_int64(st.st, 0);
        return true;
    };
    // Another program's lock makes the stamp unknown at once: the rows
    // count as not current, and their read waits for the lock as any read.
    const bool read = c.withoutWaiting([&] {
        return pragma("PRAGMA main.data_version", &s.dataVersion) && pragma("PRAGMA main.schema_version", &s.schemaVersion)
            && pragma("PRAGMA temp.schema_version", &s.tempSchemaVersion);
    });
    if (!read)
        return std::nullopt;
    return s;
}

namespace {

// Whether a SELECT gives the same rows from the same data: it calls only
// functions whose result depends on their arguments alone (no time, no
// random numbers, no connection state). SQLite names to the authorizer
// every function the statement calls, also those inside the views it reads.
// It also collects the tables the statement reads: SQLite names each one,
// also those read through views and those of which no column is read.
struct PurityCheck {
    bool pure = true;
    QVector<ReadTable> tables;
    bool tablesKnown = true;

    static int authorize(void* self, int action, const char* arg1, const char* arg2, const char* database,
                         const char*)
    {
        auto* check = static_cast<PurityCheck*>(self);
        if (action == SQLITE_FUNCTION && !isPure(arg2))
            check->pure = false;
        if (action == SQLITE_READ) {
            if (!arg1 || !database) {
                check->tablesKnown = false;
            } else {
                const ReadTable t{QByteArray(database), QByteArray(arg1)};
                if (!check->tables.contains(t))
                    check->tables.append(t);
            }
        }
        return SQLITE_OK;
    }
    static bool isPure(const char* function)
    {
        static const char* const pure[] = {
            "abs", "avg", "char", "coalesce", "count", "format", "glob", "group_concat", "hex", "ifnull", "iif",
            "instr", "length", "like", "likelihood", "likely", "lower", "ltrim", "max", "min", "nullif",
            "octet_length", "printf", "quote", "replace", "round", "rtrim", "sign", "string_agg", "substr",
            "substring", "sum", "total", "trim", "typeof", "unicode", "unlikely", "upper"};
        if (!function)
            return false;
        for (const char* p : pure)
            if (sqlite3_stricmp(p, function) == 0)
                return true;
        return false;
    }
};

// Prepares text with the purity check watching.
int prepareWatched(sqlite3* h, const QByteArray& text, sqlite3_stmt** st, PurityCheck* check)
{
    sqlite3_set_authorizer(h, &PurityCheck::authorize, check);
    const int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), st, nullptr);
    sqlite3_set_authorizer(h, nullptr, nullptr);
    return rc;
}

// Whether every change to the tables shows in the connection's table
// counts: SQLite reports the rows it changes in tables with rowids only;
// its own tables change with the schema, which the stamp watches anyway.
bool changesCounted(sqlite3* h, const QVector<ReadTable>& tables)
{
    for (const ReadTable& t : tables) {
        const QByteArray name = t.table.toLower();
        if (name == "sqlite_master" || name == "sqlite_schema" || name == "sqlite_temp_master"
            || name == "sqlite_temp_schema")
            continue;
        if (name.startsWith("sqlite_"))
            return false;
        const QByteArray sql = "SELECT sql FROM \"" + QByteArray(t.database).replace('"', "\"\"")
                               + "\".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE";
        Stmt st;
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st.st, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_text(st.st, 1, t.table.constData(), int(t.table.size()), SQLITE_STATIC);
        if (sqlite3_step(st.st) != SQLITE_ROW)
            return false;
        const QByteArray definition = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0)))
                                          .simplified().toUpper();
        if (definition.startsWith("CREATE VIRTUAL") || definition.contains("WITHOUT ROWID"))
            return false;
    }
    return true;
}

} // namespace

bool Recordset::Impl::load(Connection& c, const QString& sqlText, const QVariantList& ps, bool readRows)
{
    err.clear();
    readAt.reset();
    readTables.reset();
    forgetIndexes();
    sqlite3* h = c.handle();
    if (!h) {
        err = closedError();
        return false;
    }
    PurityCheck purity;
    // Add each FROM table's rowid as a hidden column, so that every row can
    // be written back even when the SELECT leaves its key out.
    const detail::ParsedSelect parsed = detail::parseSelect(sqlText);
    QVector<int> fromRef;   // per FROM entry: hidden column number, or -1
    QString rewritten;
    if (parsed.ok) {
        QStringList extra;
        for (const auto& f : parsed.from) {
            // A table joined inside parentheses gets no hidden rowid: its
            // fields are found again by the table's declared key (below).
            if (f.grouped) {
                fromRef.append(-1);
                continue;
            }
            const ReadResult<QVariant> type = c.scalar(
                QStringLiteral("SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {f.table});
            // A schema another program's lock keeps unread is no table:
            // the read is refused (and tried again by its wait).
            if (type.failed()) {
                err = type.error();
                return false;
            }
            if (type.value().toString() == u"table") {
                fromRef.append(int(extra.size()));
                extra << QStringLiteral("%1.rowid AS %2").arg(quoteIdent(f.alias), quoteIdent(kHiddenPrefix + QString::number(extra.size())));
            } else {
                fromRef.append(-1);
            }
        }
        if (!extra.isEmpty())
            rewritten = sqlText.left(parsed.selectListEnd).trimmed() + QStringLiteral(", ")
                        + extra.join(QStringLiteral(", ")) + u' ' + sqlText.mid(parsed.selectListEnd);
    }
    c.setLastError({});

    Stmt s;
    bool usingRewrite = false;
    if (!rewritten.isEmpty()) {
        const QByteArray u = rewritten.toUtf8();
        usingRewrite = prepareWatched(h, u, &s.st, &purity) == SQLITE_OK;
        if (!usingRewrite && s.st) {
            sqlite3_finalize(s.st);
            s.st = nullptr;
        }
    }
    if (!usingRewrite) {
        fromRef.fill(-1);
        const QByteArray u = sqlText.toUtf8();
        purity = PurityCheck();
        if (prepareWatched(h, u, &s.st, &purity) != SQLITE_OK) {
            err = Connection::fromSqlite(sqlite3_errcode(h), str(sqlite3_errmsg(h)));
            return false;
        }
    }
    if (!s.st) {
        err = {ErrSqlite, QStringLiteral("The command text holds no statement.")};
        return false;
    }
    if (sqlite3_bind_parameter_count(s.st) != ps.size()) {
        err = {ErrSqlite, QStringLiteral("The command expects %1 parameter(s); %2 given.")
                              .arg(sqlite3_bind_parameter_count(s.st)).arg(ps.size())};
        return false;
    }
    for (int i = 0; i < ps.size(); ++i)
        bindParam(s.st, i + 1, ps[i]);
    // Nothing is written between here and the read.
    std::optional<QVector<ReadTable>> tablesRead;
    if (purity.pure && purity.tablesKnown && changesCounted(h, purity.tables))
        tablesRead = purity.tables;
    const std::optional<DataStamp> stamp = dataStamp(c, tablesRead ? &*tablesRead : nullptr);

    mapFields(h, s.st, sqlText, parsed, fromRef);

    store.reset(stride);
    int rc = SQLITE_DONE;
    while (readRows && (rc = sqlite3_step(s.st)) == SQLITE_ROW)
        store.appendRow(s.st);
    rawRows = store.rows();
    if (rc != SQLITE_DONE) {
        err = Connection::fromSqlite(sqlite3_extended_errcode(h), str(sqlite3_errmsg(h)));
        store.release();
        rawRows = 0;
        return false;
    }
    deleted = QVector<char>(rawRows, 0);

    conn = &c;
    sql = sqlText;
    params = ps;
    open = true;
    touch();
    deferred = !readRows;
    if (purity.pure && readRows) {
        readAt = stamp;
        readTables = std::move(tablesRead);
    }
    return true;
}

bool Recordset::Impl::loadWaiting(Connection& c, const QString& sqlText, const QVariantList& ps, bool readRows)
{
    // The connection's error is the read's, which its wait looks at.
    return c.readWaiting([&] {
        if (load(c, sqlText, ps, readRows))
            return true;
        c.setLastError(err);
        return false;
    });
}

void Recordset::Impl::mapFields(sqlite3* h, sqlite3_stmt* st, const QString& sqlText,
                                const detail::ParsedSelect& parsed, const QVector<int>& fromRef)
{
    const int total = sqlite3_column_count(st);
    fields.clear();
    fieldRef.clear();
    byName.clear();
    byExactName.clear();
    refs.clear();
    int visible = total;
    while (visible > 0 && str(sqlite3_column_name(st, visible - 1)).startsWith(kHiddenPrefix))
        --visible;
    stride = total;

    // One ref per FROM table that has a hidden rowid.
    QVector<int> refOfFrom(parsed.from.size(), -1);
    for (int i = 0; i < fromRef.size(); ++i) {
        if (fromRef[i] < 0)
            continue;
        refOfFrom[i] = int(refs.size());
        TableRef r;
        r.table = parsed.from[i].table;
        r.rowidCol = visible + fromRef[i];
        refs.append(r);
    }
    // The select-list items line up with the result columns when no "*" is used.
    bool itemsLineUp = parsed.ok && parsed.items.size() == visible;
    for (const auto& it : parsed.items)
        if (it.star)
            itemsLineUp = false;

    Q_UNUSED(h);
    const QVector<ColumnType> types = resultColumnTypes(st, sqlText, conn ? conn->registry() : nullptr, visible);
    for (int f = 0; f < visible; ++f) {
        FieldInfo fi;
        fi.name = str(sqlite3_column_name(st, f));
        fi.baseTable = str(sqlite3_column_table_name(st, f));
        fi.baseColumn = str(sqlite3_column_origin_name(st, f));
        fi.type = types[f].type;
        fi.size = types[f].size;
        int ref = -1;
        if (!fi.baseTable.isEmpty()) {
            QVector<int> cands;
            for (int i = 0; i < parsed.from.size(); ++i)
                if (refOfFrom[i] >= 0 && parsed.from[i].table.compare(fi.baseTable, Qt::CaseInsensitive) == 0)
                    cands.append(i);
            if (cands.size() == 1) {
                ref = refOfFrom[cands.first()];
            } else if (cands.size() > 1 && itemsLineUp && !parsed.items[f].qualifier.isEmpty()) {
                for (int i : cands)
                    if (parsed.from[i].alias.compare(parsed.items[f].qualifier, Qt::CaseInsensitive) == 0)
                        ref = refOfFrom[i];
            }
        }
        fields.append(fi);
        fieldRef.append(ref);
        const QString key = fi.name.toLower();
        if (!byName.contains(key)) {
            byName.insert(key, f);
            byExactName.insert(fi.name, f);
        }
    }

    // Columns that reach a base table through a view or sub-query: the row is
    // found by the table's declared key, when the result carries it once.
    QHash<QString, int> keyRefOf;
    for (int f = 0; f < visible; ++f) {
        if (fieldRef[f] >= 0 || fields[f].baseTable.isEmpty())
            continue;
        const QString tbl = fields[f].baseTable.toLower();
        bool fromTableRef = false;
        for (const auto& r : refs)
            fromTableRef = fromTableRef || (r.rowidCol >= 0 && r.table.compare(tbl, Qt::CaseInsensitive) == 0);
        if (fromTableRef)
            continue;   // the table is named in FROM more than once: which one is unknown
        if (!keyRefOf.contains(tbl)) {
            int refIndex = -1;
            QStringList pk;
            {
                QSqlQuery q(conn->database());
                q.setForwardOnly(true);
                QMap<int, QString> ordered;
                if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(fields[f].baseTable))))
                    while (q.next())
                        if (q.value(5).toInt() > 0)
                            ordered.insert(q.value(5).toInt(), q.value(1).toString());
                pk = ordered.values();
            }
            TableRef r;
            r.table = fields[f].baseTable;
            bool ok = !pk.isEmpty();
            for (const auto& k : pk) {
                int found = -1, count = 0;
                for (int g = 0; g < visible; ++g)
                    if (fields[g].baseTable.compare(r.table, Qt::CaseInsensitive) == 0
                        && fields[g].baseColumn.compare(k, Qt::CaseInsensitive) == 0
                        && fields[g].name.compare(fields[g].baseColumn, Qt::CaseInsensitive) == 0) {
                        found = g;
                        ++count;
                    }
                if (count != 1) { ok = false; break; }
                r.keyFields.append(found);
                r.keyColumns.append(k);
            }
            if (ok) {
                refIndex = int(refs.size());
                refs.append(r);
            }
            keyRefOf.insert(tbl, refIndex);
        }
        fieldRef[f] = keyRefOf.value(tbl);
    }
}

void Recordset::Impl::readDeferred(const Recordset& rs)
{
    if (!deferred || !open || !conn)
        return;
    deferred = false;
    notify(true);
    if (!loadWaiting(*conn, sql, params)) {
        store.reset(stride);
        rawRows = 0;
        deleted.clear();
    }
    rebuildView(rs);
    notify(false);
}

void Recordset::Impl::touch()
{
    static std::atomic<quint64> versions{0};
    version = ++versions;
}

void Recordset::Impl::rebuildView(const Recordset& rs)
{
    QVector<qint64> before;
    before.swap(view);
    view.reserve(rawRows);
    for (qint64 r = 0; r < rawRows; ++r)
        if (!deleted[r] && (!filter || filter(rs, r)))
            view.append(r);
    if (!sortNames.isEmpty())
        sortView(rs);
    // Compared element by element: QList's own comparison hands memcmp a
    // null pointer when both lists are empty, which is undefined.
    if (version == 0 || view.size() != before.size() || !std::equal(view.cbegin(), view.cend(), before.cbegin()))
        touch();
    posOf.fill(-1, rawRows);
    renumber(0, view.size());
    cur = view.isEmpty() ? -1 : 0;
    onDeleted = false;
}

void Recordset::Impl::renumber(qint64 from, qint64 to)
{
    for (qint64 i = from; i < to; ++i)
        posOf[view[i]] = i;
}

namespace {

// A sort key of one row: its value, and for a text of plain ASCII the text
// with its capitals made small, so that two such texts compare by their bytes.
struct SortKey {
    QVariant value;
    qint64 folded = -1;   // offset into the folded texts, -1 when not plain ASCII text
    qint64 length = 0;
};

// Byte-wise order of two folded texts (shorter first on a common start).
int compareFolded(const char* a, qint64 la, const char* b, qint64 lb)
{
    const int c = std::memcmp(a, b, size_t(std::min(la, lb)));
    return c != 0 ? c : (la < lb ? -1 : (la > lb ? 1 : 0));
}

} // namespace

void Recordset::Impl::sortView(const Recordset& rs)
{
    QVector<int> idx;
    for (const auto& n : sortNames)
        idx.append(rs.fieldIndex(n));
    const qsizetype width = idx.size();
    // Each key converted and its letter case folded once; the comparison
    // then only compares bytes, except where a text goes beyond ASCII (and
    // where numbers meet text), which the full comparison decides.
    std::vector<SortKey> keys(size_t(view.size() * width));
    std::string folded;
    for (qsizetype i = 0; i < view.size(); ++i)
        for (qsizetype k = 0; k < width; ++k) {
            SortKey& key = keys[size_t(i * width + k)];
            key.value = fromStorage(fields[idx[k]].type, cell(view[i], idx[k]));
            if (key.value.typeId() != QMetaType::QString)
                continue;
            const QString text = key.value.toString();
            const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
            bool ascii = true;
            for (qsizetype c = 0; c < text.size() && ascii; ++c)
                ascii = p[c] < 0x80;
            if (!ascii)
                continue;
            key.folded = qint64(folded.size());
            key.length = text.size();
            for (qsizetype c = 0; c < text.size(); ++c) {
                char ch = char(p[c]);
                folded.push_back(ch >= 'A' && ch <= 'Z' ? char(ch + ('a' - 'A')) : ch);
            }
        }
    std::vector<qint64> order(size_t(view.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qint64(i);
    const char* base = folded.data();
    std::stable_sort(order.begin(), order.end(), [&](qint64 a, qint64 b) {
        for (qsizetype k = 0; k < width; ++k) {
            const SortKey& ka = keys[size_t(a * width + k)];
            const SortKey& kb = keys[size_t(b * width + k)];
            const int c = ka.folded >= 0 && kb.folded >= 0
                              ? compareFolded(base + ka.folded, ka.length, base + kb.folded, kb.length)
                              : compareValues(ka.value, kb.value);
            if (c != 0)
                return sortDesc[k] ? c > 0 : c < 0;
        }
        return false;
    });
    QVector<qint64> sorted;
    sorted.reserve(view.size());
    for (qint64 i : order)
        sorted.append(view[i]);
    view = std::move(sorted);
}

const QMultiHash<qint64, qint64>* Recordset::Impl::indexOf(int f) const
{
    if (unindexable.contains(f))
        return nullptr;
    if (auto it = valueIndex.constFind(f); it != valueIndex.cend())
        return &it.value();
    QMultiHash<qint64, qint64> index;
    index.reserve(rawRows);
    for (qint64 r = 0; r < rawRows; ++r) {
        qint64 v = 0;
        if (store.wholeNumber(r, f, &v))
            index.insert(v, r);
        else if (!store.isNull(r, f)) {
            unindexable.insert(f);
            return nullptr;
        }
    }
    return &valueIndex.insert(f, std::move(index)).value();
}

void Recordset::Impl::indexRow(qint64 raw)
{
    for (auto it = valueIndex.begin(); it != valueIndex.end();) {
        qint64 v = 0;
        if (store.wholeNumber(raw, it.key(), &v)) {
            it.value().insert(v, raw);
            ++it;
        } else if (store.isNull(raw, it.key())) {
            ++it;
        } else {
            unindexable.insert(it.key());
            it = valueIndex.erase(it);
        }
    }
}

} // namespace arq::db
