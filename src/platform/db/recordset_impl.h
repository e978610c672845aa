#pragma once
// The inside of a Recordset, shared by its source files (opening, writing,
// navigation). Not for use outside the data layer.
#include "platform/db/recordset.h"
#include "platform/db/select_parser.h"
#include "platform/db/snapshot_store.h"
#include <QHash>
#include <QMap>
#include <QMultiHash>
#include <QSet>
#include <optional>
#include <sqlite3.h>

namespace arq::db {

namespace detail {

inline const QString kHiddenPrefix = QStringLiteral("__arq_rowid_");

// A base table that rows of the recordset write to, and how a row of it is found.
struct TableRef {
    QString table;            // name as sqlite_master carries it
    int rowidCol = -1;        // hidden column holding the rowid, or -1
    QVector<int> keyFields;   // else: result fields holding the declared key
    QStringList keyColumns;
    bool writable() const { return rowidCol >= 0 || !keyFields.isEmpty(); }
};

inline DbError closedError()
{
    return {ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")};
}

inline DbError bofEofError()
{
    return {ErrBofEof, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                      "Requested operation requires a current record.")};
}

inline DbError itemNotFound(const QString& name = {})
{
    return {ErrItemNotFound, QStringLiteral("Item %1cannot be found in the collection corresponding to the "
                                            "requested name or ordinal.")
                                 .arg(name.isEmpty() ? QString() : u'\'' + name + QStringLiteral("' "))};
}

// Binds a parameter in the form Connection::bindForm gives it.
void bindParam(sqlite3_stmt* st, int i, const QVariant& raw);

inline QString str(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

struct Stmt {
    sqlite3_stmt* st = nullptr;
    ~Stmt() { if (st) sqlite3_finalize(st); }
};

// A table a SELECT reads: its database ("main", "temp") and name.
struct ReadTable {
    QByteArray database;
    QByteArray table;
    bool operator==(const ReadTable&) const = default;
};

// The state of an open connection's database: equal stamps mean that no
// row of the tables watched and no schema object changed in between,
// through this connection or any other.
struct DataStamp {
    const Connection* conn = nullptr;
    quint64 openSerial = 0;
    sqlite3* handle = nullptr;
    qint64 changes = 0;             // rows changed through this connection (in the tables watched)
    qint64 uncounted = 0;           // see Connection::uncountedChanges
    qint64 dataVersion = 0;         // moves when another connection commits
    qint64 schemaVersion = 0;
    qint64 tempSchemaVersion = 0;
    bool operator==(const DataStamp&) const = default;
};
// The stamp of the connection now, watching the given tables (every table
// when tables is null); none while a transaction is open (its changes may
// still be rolled back), with other databases attached, or when the
// connection is closed.
std::optional<DataStamp> dataStamp(const Connection& c, const QVector<ReadTable>* tables = nullptr);

} // namespace detail

struct Recordset::Impl {
    Connection* conn = nullptr;
    QString sql;
    QVariantList params;
    bool open = false;
    // Closed by a requery whose read failed (another program held the
    // collection): the next requery reads again.
    bool readFailed = false;

    QVector<FieldInfo> fields;
    QVector<int> fieldRef;          // per field: index into refs, -1 when not writable
    QHash<QString, int> byName;     // lower-case name -> first field index
    QHash<QString, int> byExactName;   // that first field's name as spelt -> its index
    QVector<detail::TableRef> refs;
    int stride = 0;                 // cells per row (fields + hidden rowids)

    detail::SnapshotStore store;    // storage form, row-major
    QVector<char> deleted;
    qint64 rawRows = 0;

    QVector<qint64> view;           // raw rows in the current order
    QVector<qint64> posOf;          // raw row -> its position in view, -1 when not in it
    // Whole-number fields looked up by value: value -> raw rows. Made on the
    // first look-up and kept until the rows are read again.
    mutable QHash<int, QMultiHash<qint64, qint64>> valueIndex;
    mutable QSet<int> unindexable;  // fields holding values other than whole numbers
    quint64 version = 0;            // see rowsVersion()
    void touch();                   // the rows changed: a new version
    qint64 cur = -1;
    bool onDeleted = false;
    std::function<bool(const Recordset&, qint64)> filter;
    QString sortSpec;
    QStringList sortNames;
    QVector<bool> sortDesc;

    EditMode mode = EditMode::None;
    QMap<int, QVariant> pending;
    qint64 curBeforeAdd = -1;
    qint64 lastKey = 0;
    mutable DbError err;
    // Set when the rows were read outside a transaction by a SELECT whose
    // result depends on the stored data alone: while the database keeps this
    // stamp, a requery would read the very same rows.
    std::optional<detail::DataStamp> readAt;
    // The tables the SELECT reads, when each one's changes are counted (a
    // stamp then watches only them); else none, and the stamp watches all.
    std::optional<QVector<detail::ReadTable>> readTables;
    std::optional<detail::DataStamp> stampNow() const
    {
        return detail::dataStamp(*conn, readTables ? &*readTables : nullptr);
    }

    std::shared_ptr<const char> token = std::make_shared<const char>('\0');
    QMap<int, std::function<void(bool)>> listeners;
    int nextListener = 1;

    void notify(bool before) const
    {
        for (const auto& fn : listeners)
            fn(before);
    }
    QVariant cell(qint64 raw, int f) const { return store.get(raw, f); }
    qint64 curRaw() const { return cur >= 0 && cur < view.size() ? view[cur] : -1; }
    // Starts an operation: false (and the error set) when the recordset is closed.
    bool ready()
    {
        if (!open) {
            err = detail::closedError();
            return false;
        }
        err.clear();
        return true;
    }
    bool hasCurrent() const { return open && !onDeleted && curRaw() >= 0; }

    // load, tried again while another program's lock refuses it, in the
    // connection's short waits with the program's events running between.
    bool loadWaiting(Connection& c, const QString& sqlText, const QVariantList& ps, bool readRows = true);
    bool load(Connection& c, const QString& sqlText, const QVariantList& ps, bool readRows = true);
    // Set by openDeferred() until the rows are read.
    bool deferred = false;
    // Reads the rows of a deferred open (listeners told as for a requery).
    void readDeferred(const Recordset& rs);
    void mapFields(sqlite3* h, sqlite3_stmt* st, const QString& sqlText, const detail::ParsedSelect& parsed,
                   const QVector<int>& fromRef);
    void rebuildView(const Recordset& rs);
    void sortView(const Recordset& rs);
    void renumber(qint64 from, qint64 to);   // posOf of view[from..to)
    void forgetIndexes()
    {
        valueIndex.clear();
        unindexable.clear();
    }
    // The value index of a field, or nullptr when its values are not all whole numbers.
    const QMultiHash<qint64, qint64>* indexOf(int f) const;
    void indexRow(qint64 raw);               // a row added after the indexes were made
    bool validate(int f, const QVariant& v, QVariant* storage);
    bool collectPending(QMap<int, QVector<QPair<int, QVariant>>>* byRef);
    bool writeEdit();
    bool insertRow();
    bool refreshRow(qint64 raw, int ref, qint64 rowid);
    QString keyWhere(int ref, qint64 raw, QVariantList* binds) const;
};


} // namespace arq::db
