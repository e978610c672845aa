#pragma once
// A static recordset: the rows of a SELECT are read in full when it opens
// and kept on the client side with a current-row cursor, so it
// survives schema changes and closed connections. Writes go to the base
// table of each column by its key with bound parameters.
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/read_result.h"
#include "platform/db/schema_registry.h"
#include <QString>
#include <QVariant>
#include <QVector>
#include <QStringList>
#include <functional>
#include <memory>

namespace arq::db {

enum class RecordsetState { Closed, Open };
enum class EditMode { None, InProgress, Add };

struct FieldInfo {
    QString name;          // name as the SELECT gives it
    QString baseTable;     // base table of the column ("" for computed columns)
    QString baseColumn;    // column in the base table
    FieldType type = FieldType::Text;
    int size = 0;
};

class Recordset {
public:
    using Bookmark = qint64;   // a row's identity, stable across Sort and Filter

    Recordset();
    ~Recordset();

    // Opens over a SELECT with bound parameters: done, or failed with the
    // cause (also in lastError()).
    ReadDone open(Connection& conn, const QString& sql, const QVariantList& params = {});
    // Opens as open() does, but reads no row yet: the fields, the source and
    // the Sort are known at once; the rows are read at the first call that
    // needs them (a count, a move, a value, a Filter, an edit). For a reader
    // that takes its rows from SQLite in windows and leaves this recordset to
    // callers that want them all.
    bool openDeferred(Connection& conn, const QString& sql, const QVariantList& params = {});
    // Whether the rows are read (false while an openDeferred() waits for its first use).
    bool rowsRead() const;
    // The values bound to the SELECT's parameters.
    QVariantList parameters() const;
    // Opens a whole table ("SELECT * FROM table").
    bool openTable(Connection& conn, const QString& table);
    // Takes what the other recordset read (its SELECT, rows, Sort, Filter,
    // position and error) in place of its own, which the other gets in
    // exchange; the listeners (told as at a requery) and the life token stay
    // with each. For a holder whose rows must stay as they are until a new
    // read of them succeeded.
    void takeRowsOf(Recordset& read);
    // Re-runs the SELECT; keeps Sort and Filter. A read that fails leaves
    // the recordset closed, with the error; the next requery reads again.
    // Done, or failed with the cause (also in lastError()).
    ReadDone requery();
    // True while the rows are those a requery would read: read outside a
    // transaction, and the tables they come from not changed since.
    bool rowsCurrent() const;
    void close();
    RecordsetState state() const;
    bool isOpen() const { return state() == RecordsetState::Open; }
    QString source() const;              // the SELECT text
    Connection* connection() const;

    // Navigation (over the rows that pass the Filter, in Sort order)
    bool bof() const;
    bool eof() const;
    qint64 recordCount() const;          // -1 when closed
    qint64 absolutePosition() const;     // 1-based; -1 (adPosBOF) / -2 (adPosEOF) / -3 unknown
    void setAbsolutePosition(qint64 pos);
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(qint64 n);                 // relative to the current row
    Bookmark bookmark() const;           // current row
    void setBookmark(Bookmark b);        // moves to that row (EOF when it no longer passes)

    // Fields
    int fieldCount() const;
    const FieldInfo& fieldInfo(int i) const;
    int fieldIndex(const QString& name) const;  // case-insensitive, first match; -1 absent
    QVariant value(int i) const;                // of the current row (pending edit included)
    QVariant value(const QString& name) const;  // sets ErrItemNotFound when absent
    bool isNull(const QString& name) const;
    QString text(const QString& name) const;    // Null reads as ""
    void setValue(int i, const QVariant& v);    // starts an edit when none is pending
    void setValue(const QString& name, const QVariant& v);
    // The value of any row, by position in the current order (0-based).
    QVariant valueAt(qint64 row, int field) const;

    // Find: from the current row forward (inclusive), first row whose field
    // compares with op ("=", "<>", "<", ">", "<=", ">=", "LIKE") to the value.
    // Text compares without letter case. Leaves EOF when none.
    bool find(const QString& field, const QString& op, const QVariant& value, bool skipCurrent = false);
    bool findIf(const std::function<bool(const Recordset&)>& pred, bool skipCurrent = false);
    // The position (0-based, in the current order) of the first row whose
    // field holds the whole number, or -1; the recordset does not move. A
    // field of whole numbers is looked up through a table of its values,
    // made on the first look-up and kept until the rows are read again.
    qint64 positionOf(const QString& field, qint64 value) const;

    // Filter: rows for which pred holds (or clearFilter()). Moves to the first row.
    void setFilter(const std::function<bool(const Recordset&, qint64 rawRow)>& pred);
    // Convenience: field = value (text without letter case)
    void setFilter(const QString& field, const QVariant& value);
    void clearFilter();
    // Sort: "col [ASC|DESC], col2 ..." ; stable; text without letter case; Null first.
    void setSort(const QString& sortSpec);
    QString sort() const;
    // Moves the current row to where a SELECT ordered by orderBy ("col
    // [ASC|DESC], ...") reads it, the other rows keeping their order: after
    // the last row that does not sort after it, as a row added last is read.
    // Compares as SQLite orders: Null first, then numbers, then text without
    // the letter case of ASCII letters (COLLATE NOCASE), then blobs. For a
    // recordset read in that order, after one of its rows was added or
    // changed. False, with nothing moved, without a current row or for an
    // unknown field.
    bool placeCurrentInOrder(const QString& orderBy);

    // Editing
    EditMode editMode() const;
    void addNew();                         // starts a new row (at the end)
    bool update();                         // writes the pending edit; false + lastError() on failure (row stays pending)
    void cancelUpdate();
    // Deletes the current row from its base table; when the row joins several
    // tables, only the first table of the FROM clause loses its row (the
    // joined look-up rows stay). Afterwards the current row is the deleted one
    // (neither BOF nor EOF) until the next move.
    bool deleteCurrent();
    qint64 lastInsertKey() const;          // key of the row added by the last update() of an AddNew

    const DbError& lastError() const;

    // Raw access for the table model
    qint64 rawRowCount() const;            // visible rows
    QVariant rawValue(qint64 visibleRow, int field) const;
    bool setRawValue(qint64 visibleRow, int field, const QVariant& v); // edit + update
    bool deleteRow(qint64 visibleRow);
    // The value of a row by its bookmark (raw row), as a Filter predicate reads it.
    QVariant rawRowValue(qint64 rawRow, int field) const;
    // Whether a field can be written (it maps to a base table whose row is known).
    bool isFieldUpdatable(int field) const;

    // Listeners told before (true) and after (false) the rows change as a
    // whole: open, requery, close, Sort, Filter, a row added or deleted.
    // Grids use this to stay in step with the recordset.
    int addResetListener(const std::function<void(bool before)>& fn);
    void removeResetListener(int id);
    // Expires when the recordset is destroyed, so that holders of a plain
    // pointer (grid models) can tell.
    std::weak_ptr<const void> lifeToken() const;
    // Changes whenever the rows, their values or their order change, and
    // differs between recordsets: a holder of a table made from the rows
    // makes it again when this differs from the version it was made at.
    quint64 rowsVersion() const;

private:
    // Done, or failed with the cause of the last read.
    ReadDone readDone() const;
    bool reopen(Connection& conn, const QString& sql, const QVariantList& params, bool readRows = true);
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace arq::db
