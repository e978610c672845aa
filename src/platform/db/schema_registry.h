#pragma once
// Declarative description of every table of the databases. The same
// description generates the DDL and tells the recordset layer each field's
// type, since SQLite's own storage classes do not tell Currency, Date and
// Yes/No apart.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QList>
#include <QHash>
#include <optional>

namespace arq::db {

enum class FieldType {
    Text,       // Text(n): TEXT COLLATE NOCASE with a length check
    Memo,       // TEXT COLLATE NOCASE
    Byte,       // INTEGER 0..255
    Integer,    // 16-bit whole number (stored as INTEGER)
    Long,       // 32/64-bit whole number
    Single,     // REAL
    Double,     // REAL
    Currency,   // NUMERIC rounded to 4 decimals
    Date,       // ISO text "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DD")
    YesNo,      // INTEGER 0/1 (or -1)
    AutoNumber  // INTEGER PRIMARY KEY AUTOINCREMENT
};

QString fieldTypeName(FieldType t);

struct ColumnDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                 // Text(n) length; 0 = no limit
    bool required = false;        // NOT NULL
    bool allowZeroLength = true;  // false: CHECK(col <> '')
    QVariant defaultValue;        // invalid QVariant: no default
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;       // column names; empty: rowid only
    const ColumnDef* column(const QString& name) const; // case-insensitive
    int columnIndex(const QString& name) const;         // -1 when absent
};

struct IndexDef {
    QString table;
    QString name;        // name as the database file carries it (already prefixed where needed)
    QStringList columns; // "col" or "col DESC"
    bool unique = false;
};

struct ViewDef {
    QString name;
    QString selectSql;   // SELECT text in SQLite's dialect
};

class SchemaRegistry {
public:
    void addTable(const TableDef& t);     // replaces a table of the same name
    void addIndex(const IndexDef& i);
    void addView(const ViewDef& v);

    const TableDef* table(const QString& name) const;  // case-insensitive
    const ColumnDef* column(const QString& table, const QString& column) const;
    QList<TableDef> tables() const { return m_tables; }
    QList<IndexDef> indexes() const { return m_indexes; }
    QList<IndexDef> indexesOf(const QString& table) const;
    QList<ViewDef> views() const { return m_views; }
    const ViewDef* view(const QString& name) const;

    // DDL
    static QString createTableSql(const TableDef& t);
    static QString columnSql(const ColumnDef& c, bool isSoleAutoKey);
    static QString addColumnSql(const QString& table, const ColumnDef& c);
    static QString createIndexSql(const IndexDef& i);
    static QString createViewSql(const ViewDef& v);

    // The registries of the program's two databases; filled by the schema code
    // (collection) and the core (security) before first use.
    static SchemaRegistry& collection();
    static SchemaRegistry& security();

private:
    QList<TableDef> m_tables;
    QList<IndexDef> m_indexes;
    QList<ViewDef> m_views;
};

// Quotes an identifier for SQLite: [Group] -> "Group".
QString quoteIdent(const QString& name);

// Converts a value to the storage form of its field type (dates to ISO text,
// currency rounded to 4 places, Yes/No to integers). Null stays Null.
QVariant toStorage(FieldType t, const QVariant& v);
// Converts a stored value back to its program form (QDateTime/QDate for
// dates, double for currency, int for Yes/No).
QVariant fromStorage(FieldType t, const QVariant& v);
// toStorage that refuses values that are not of the field's kind (text that is
// no number for a number field, no date for a date field): returns false.
bool toStorageChecked(FieldType t, const QVariant& v, QVariant* out);

// Whether an amount fits a Currency column.
bool currencyInRange(double amount);

// The one form in which dates are shown in grids and date pickers: the
// user's short date, with the year always in four digits.
QString shortDateFormat();
QString shortDateText(const QDate& date);
// A date typed in that form; an invalid QDate when the text is not one.
QDate readShortDate(const QString& text);

// The one form in which every Date column is stored, "YYYY-MM-DD HH:MM:SS",
// for a QDate (at midnight), a QDateTime or a date text parseDateValue reads;
// the empty text when the value is no date.
QString storedDateText(const QVariant& v);

// Null as the data layer knows it: an invalid or null QVariant ("" is not Null).
inline bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Reads a date or date-time from its stored or typed form ("YYYY-MM-DD",
// "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DDTHH:MM:SS", "M/D/YYYY" with optional time).
// Returns an invalid QVariant when the text is no date.
QVariant parseDateValue(const QString& text);

// The field type that an SQLite declared type stands for (the declared types
// that createTableSql writes come back as their own type; size gets n of TEXT(n)).
FieldType fieldTypeFromDeclared(const QString& declType, int* size = nullptr);
// The declared type createTableSql writes for a column.
QString declaredType(const ColumnDef& c);

} // namespace arq::db
