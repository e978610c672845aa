/*
 * Keeps the definitions of tables, indexes and views, writes the SQLite DDL for them, and converts
 * values between the form the program uses and the form stored. Definitions are registered by
 * name, and the SQL builders take them as arguments without touching a registry. The declared type
 * names written into the DDL can be read back into field types, so the two mappings must change
 * together. Values pass through toStorageChecked on the way in and fromStorage on the way out, and
 * column defaults go through the same conversion as entered data.
 */
#include "platform/db/schema_registry.h"

#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace arq::db {

QString fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::Text: return QStringLiteral("Text");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Byte: return QStringLiteral("Byte");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Long: return QStringLiteral("Long");
    case FieldType::Single: return QStringLiteral("Single");
    case FieldType::Double: return QStringLiteral("Double");
    case FieldType::Currency: return QStringLiteral("Currency");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::YesNo: return QStringLiteral("Yes/No");
    case FieldType::AutoNumber: return QStringLiteral("AutoNumber");
    }
    return QString();
}

// The pointer refers into this table's own list, so it holds only until the columns or the table
// change.
const ColumnDef* TableDef::column(const QString& n) const
{
    const int i = columnIndex(n);
    return i < 0 ? nullptr : &columns[i];
}

// Ignores case, as SQLite does for column names, and gives -1 for an unknown name.
int TableDef::columnIndex(const QString& n) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------- registry

void SchemaRegistry::addTable(const TableDef& t)
{
    // Registering a name again replaces the definition in its old place, so names stay unique
    // regardless of case and the order of first registration is kept.
    for (auto& existing : m_tables)
        if (existing.name.compare(t.name, Qt::CaseInsensitive) == 0) {
            existing = t;
            return;
        }
    m_tables.append(t);
}

void SchemaRegistry::addIndex(const IndexDef& i)
{
    // Matched by index name alone, not by table, since SQLite index names are unique within a
    // database. Reusing a name for another table therefore replaces the first index.
    for (auto& existing : m_indexes)
        if (existing.name.compare(i.name, Qt::CaseInsensitive) == 0) {
            existing = i;
            return;
        }
    m_indexes.append(i);
}

void SchemaRegistry::addView(const ViewDef& v)
{
    for (auto& existing : m_views)
        if (existing.name.compare(v.name, Qt::CaseInsensitive) == 0) {
            existing = v;
            return;
        }
    m_views.append(v);
}

// The result points into the registry's list. A later addTable may move or overwrite the entry, so
// look it up again rather than keep it.
const TableDef* SchemaRegistry::table(const QString& name) const
{
    for (const auto& t : m_tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// An unknown table and an unknown column both give nullptr; the caller cannot tell them apart.
const ColumnDef* SchemaRegistry::column(const QString& tableName, const QString& columnName) const
{
    const TableDef* t = table(tableName);
    return t ? t->column(columnName) : nullptr;
}

QList<IndexDef> SchemaRegistry::indexesOf(const QString& tableName) const
{
    QList<IndexDef> out;
    for (const auto& i : m_indexes)
        if (i.table.compare(tableName, Qt::CaseInsensitive) == 0)
            out.append(i);
    return out;
}

const ViewDef* SchemaRegistry::view(const QString& name) const
{
    for (const auto& v : m_views)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

// One instance for the whole process, made on the first call. The registry below is a separate
// one, so a table added to either is not found in the other.
SchemaRegistry& SchemaRegistry::collection()
{
    static SchemaRegistry r;
    return r;
}

SchemaRegistry& SchemaRegistry::security()
{
    static SchemaRegistry r;
    return r;
}

// ---------------------------------------------------------------- DDL

QString quoteIdent(const QString& name)
{
    QString n = name;
    // Accepts names already in square brackets: [Order Details] becomes "Order Details". Without
    // this the brackets would become part of the name.
    if (n.size() >= 2 && n.startsWith(u'[') && n.endsWith(u']'))
        n = n.mid(1, n.size() - 2);
    // Inner quotes are doubled, so a"b becomes "a""b" and cannot end the identifier early.
    return u'"' + QString(n).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Writes a value as SQL text for places where no parameter can be bound, such as a DEFAULT clause.
static QString sqlLiteral(const QVariant& v)
{
    if (isNullValue(v))
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    // True is -1, the same number that Yes/No fields store.
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float:
        // Seventeen significant digits are enough to read back exactly the same double.
        return QString::number(v.toDouble(), 'g', 17);
    default: {
        QString s = v.toString();
        // A quote inside the text is doubled: O'Brien becomes 'O''Brien'.
        return u'\'' + s.replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    }
}

// The names serve two readers: SQLite derives the column's affinity from them, and
// fieldTypeFromDeclared recovers the field type.
QString declaredType(const ColumnDef& c)
{
    switch (c.type) {
    case FieldType::Text:
        return c.size > 0 ? QStringLiteral("TEXT(%1)").arg(c.size) : QStringLiteral("TEXT");
    case FieldType::Memo: return QStringLiteral("LONGTEXT");
    case FieldType::Byte: return QStringLiteral("TINYINT");
    case FieldType::Integer: return QStringLiteral("SMALLINT");
    case FieldType::Long: return QStringLiteral("INTEGER");
    // SQLite makes a key column an alias of the rowid only if it is declared exactly INTEGER. Long
    // has the same name, so an AutoNumber reads back as Long.
    case FieldType::AutoNumber: return QStringLiteral("INTEGER");
    case FieldType::Single: return QStringLiteral("FLOAT");
    case FieldType::Double: return QStringLiteral("DOUBLE");
    case FieldType::Currency: return QStringLiteral("CURRENCY");
    // Containing TEXT gives the column text affinity, which suits dates kept as text. In the next
    // case INT gives integer affinity in the same way.
    case FieldType::Date: return QStringLiteral("DATETEXT");
    case FieldType::YesNo: return QStringLiteral("YESNOINT");
    }
    return QStringLiteral("TEXT");
}

// Maps a declared type, including names this code does not write itself, to a field type. The
// order of the tests matters, because several look for a part of the name that others contain too.
// An empty or unknown name counts as Text.
FieldType fieldTypeFromDeclared(const QString& declType, int* size)
{
    if (size)
        *size = 0;
    const QString d = declType.trimmed().toUpper();
    // Takes the first number after a bracket, so TEXT(50) gives 50.
    static const QRegularExpression sized(QStringLiteral("\\((\\d+)"));
    auto sizeOf = [&] {
        const auto m = sized.match(d);
        if (m.hasMatch() && size)
            *size = m.captured(1).toInt();
    };
    if (d.isEmpty())
        return FieldType::Text;
    if (d == u"DATETEXT" || d.startsWith(u"DATE") || d.contains(u"TIMESTAMP"))
        return FieldType::Date;
    // Must come before the search for INT below, or YESNOINT would be taken for a Long.
    if (d == u"YESNOINT" || d.startsWith(u"BOOL") || d == u"BIT" || d == u"YESNO")
        return FieldType::YesNo;
    if (d.startsWith(u"CURRENCY") || d.startsWith(u"MONEY") || d.startsWith(u"NUMERIC")
        || d.startsWith(u"DECIMAL"))
        return FieldType::Currency;
    if (d.startsWith(u"TINYINT") || d == u"BYTE")
        return FieldType::Byte;
    if (d.startsWith(u"SMALLINT"))
        return FieldType::Integer;
    // Catches INTEGER, BIGINT and the like. TINYINT and SMALLINT also contain INT and so are
    // handled above.
    if (d.contains(u"INT"))
        return FieldType::Long;
    if (d.startsWith(u"FLOAT") || d.startsWith(u"SINGLE"))
        return FieldType::Single;
    if (d.contains(u"REAL") || d.contains(u"DOUB"))
        return FieldType::Double;
    if (d.contains(u"LONGTEXT") || d.contains(u"MEMO") || d.contains(u"CLOB"))
        return FieldType::Memo;
    // Only Text reports a size; for the other types it stays 0, even if the name has a number, as
    // in DECIMAL(10,2).
    sizeOf();
    return FieldType::Text;
}

QString SchemaRegistry::columnSql(const ColumnDef& c, bool isSoleAutoKey)
{
    const QString q = quoteIdent(c.name);
    QString s = q + u' ' + declaredType(c);
    // SQLite allows AUTOINCREMENT only directly after PRIMARY KEY on the column itself. The key
    // needs none of the clauses below, so it returns early.
    if (isSoleAutoKey)
        return s + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (c.required || c.type == FieldType::AutoNumber)
        s += QStringLiteral(" NOT NULL");
    // The default is written in storage form, so "yes" on a Yes/No column becomes DEFAULT -1. One
    // that cannot be converted becomes DEFAULT NULL.
    if (c.defaultValue.isValid())
        s += QStringLiteral(" DEFAULT ") + sqlLiteral(toStorage(c.type, c.defaultValue));
    // Comparisons, sorting and indexes on the column then ignore the case of ASCII letters.
    if (c.type == FieldType::Text || c.type == FieldType::Memo)
        s += QStringLiteral(" COLLATE NOCASE");
    // Named checks, so that a refusal tells which column and which rule.
    if (c.type == FieldType::Text && c.size > 0)
        s += QStringLiteral(" CONSTRAINT %1 CHECK(length(%2) <= %3)")
                 .arg(quoteIdent(QStringLiteral("len_") + c.name), q).arg(c.size);
    // A Null still passes: a comparison with Null gives Null, and SQLite fails a CHECK only when
    // the result is false.
    if ((c.type == FieldType::Text || c.type == FieldType::Memo) && !c.allowZeroLength)
        s += QStringLiteral(" CONSTRAINT %1 CHECK(%2 <> '')")
                 .arg(quoteIdent(QStringLiteral("nz_") + c.name), q);
    if (c.type == FieldType::Byte)
        s += QStringLiteral(" CONSTRAINT %1 CHECK(%2 BETWEEN 0 AND 255)")
                 .arg(quoteIdent(QStringLiteral("range_") + c.name), q);
    return s;
}

QString SchemaRegistry::createTableSql(const TableDef& t)
{
    QStringList parts;
    // A single AutoNumber key has to be declared on its column. Other keys, including a single one
    // of another type, go into a clause at the end, and a table must not have both.
    const bool soleAuto = t.primaryKey.size() == 1 && t.column(t.primaryKey.first())
                          && t.column(t.primaryKey.first())->type == FieldType::AutoNumber;
    for (const auto& c : t.columns) {
        const bool isKey = soleAuto && c.name.compare(t.primaryKey.first(), Qt::CaseInsensitive) == 0;
        parts << columnSql(c, isKey);
    }
    if (!soleAuto && !t.primaryKey.isEmpty()) {
        QStringList keys;
        // A key of OrderID and ProductID gives PRIMARY KEY("OrderID", "ProductID").
        for (const auto& k : t.primaryKey)
            keys << quoteIdent(k);
        parts << QStringLiteral("PRIMARY KEY(") + keys.join(QStringLiteral(", ")) + u')';
    }
    return QStringLiteral("CREATE TABLE ") + quoteIdent(t.name) + QStringLiteral(" (")
           + parts.join(QStringLiteral(", ")) + u')';
}

QString SchemaRegistry::addColumnSql(const QString& tableName, const ColumnDef& c)
{
    ColumnDef col = c;
    // SQLite refuses NOT NULL without a default in ADD COLUMN; existing rows
    // hold Null, so the column is added as optional then.
    if (col.required && !col.defaultValue.isValid())
        col.required = false;
    // ADD COLUMN cannot add a primary key, and columnSql would give an AutoNumber NOT NULL without
    // a default. As a Long the column can be added to a table with rows.
    if (col.type == FieldType::AutoNumber)
        col.type = FieldType::Long;
    return QStringLiteral("ALTER TABLE ") + quoteIdent(tableName) + QStringLiteral(" ADD COLUMN ")
           + columnSql(col, false);
}

QString SchemaRegistry::createIndexSql(const IndexDef& i)
{
    QStringList cols;
    for (const auto& c : i.columns) {
        QString name = c.trimmed();
        QString dir;
        // The direction is split off before quoting, or it would become part of the name: "Name
        // DESC" gives "Name" in quotes followed by DESC. ASC is the default order and is dropped.
        if (name.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive)) {
            dir = QStringLiteral(" DESC");
            name.chop(5);
        } else if (name.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive)) {
            name.chop(4);
        }
        cols << quoteIdent(name.trimmed()) + dir;
    }
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdent(i.name),
             quoteIdent(i.table), cols.join(QStringLiteral(", ")));
}

// The SELECT text goes in as it stands; only the view's name is quoted.
QString SchemaRegistry::createViewSql(const ViewDef& v)
{
    return QStringLiteral("CREATE VIEW ") + quoteIdent(v.name) + QStringLiteral(" AS ") + v.selectSql;
}

// ---------------------------------------------------------------- values

static const QString kIsoDate = QStringLiteral("yyyy-MM-dd");
// Fixed width with the largest unit first, so sorting the stored text also sorts by time.
static const QString kIsoDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString shortDateFormat()
{
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year would read 1925 back as 2025.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    // M/d/yy becomes M/d/yyyy. The pattern matches exactly two y's, so a format that already has
    // four is left alone.
    f.replace(shortYear, QStringLiteral("yyyy"));
    return f;
}

QString shortDateText(const QDate& date)
{
    return date.isValid() ? QLocale().toString(date, shortDateFormat()) : QString();
}

// The counterpart of shortDateText; both use the same format, so a date that was shown can be read
// back.
QDate readShortDate(const QString& text)
{
    const QDate d = QLocale().toDate(text.trimmed(), shortDateFormat());
    // A year under 100 is treated as unreadable, so that a short year is not taken for one in the
    // first century.
    return d.isValid() && d.year() >= 100 ? d : QDate();
}

// Reads ISO or month-first text. The result is a QDate if no time was given, a QDateTime if one
// was, and an invalid QVariant for empty or unreadable text, so callers test the type.
QVariant parseDateValue(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return QVariant();
    // Accepts one-digit months and days and either a space or a T before the time. Fractions of a
    // second are matched but dropped.
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\.\\d+)?)?$"));
    static const QRegularExpression us(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2,4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?)?$"));
    // An hour of -1 means that no time was given, which keeps a bare date apart from one at
    // midnight.
    int y = 0, mo = 0, d = 0, h = -1, mi = 0, se = 0;
    QString ampm;
    if (auto m = iso.match(s); m.hasMatch()) {
        y = m.captured(1).toInt(); mo = m.captured(2).toInt(); d = m.captured(3).toInt();
        if (m.capturedLength(4)) { h = m.captured(4).toInt(); mi = m.captured(5).toInt(); se = m.captured(6).toInt(); }
    } else if (auto u = us.match(s); u.hasMatch()) {
        mo = u.captured(1).toInt(); d = u.captured(2).toInt(); y = u.captured(3).toInt();
        // The split is at 30: 29 becomes 2029 and 30 becomes 1930.
        if (u.capturedLength(3) <= 2)
            y += y < 30 ? 2000 : 1900;   // two-digit years as the platform reads them
        if (u.capturedLength(4)) {
            h = u.captured(4).toInt(); mi = u.captured(5).toInt(); se = u.captured(6).toInt();
            ampm = u.captured(7).toUpper();
            // 1:30 PM becomes 13:30 and 12:30 PM stays. In the line below, 12:30 AM becomes 0:30.
            if (ampm == u"PM" && h < 12) h += 12;
            if (ampm == u"AM" && h == 12) h = 0;
        }
    } else {
        return QVariant();
    }
    // The patterns check only the digits; a date such as 2/30/2024 is turned away here.
    const QDate date(y, mo, d);
    if (!date.isValid())
        return QVariant();
    if (h < 0)
        return date;
    // A wrong time such as 25:00 rejects the whole text rather than leaving the date without its
    // time.
    const QTime time(h, mi, se);
    if (!time.isValid())
        return QVariant();
    return QDateTime(date, time);
}

bool currencyInRange(double amount)
{
    return Money::fits(amount);
}

// Gives a date value in its one stored form, with a time in all cases: 2024-03-05 alone is stored
// as that day's start, normally 00:00:00. An empty string means the value is no date.
QString storedDateText(const QVariant& v)
{
    QDateTime when;
    if (v.typeId() == QMetaType::QDate) {
        if (v.toDate().isValid())
            when = v.toDate().startOfDay();
    } else if (v.typeId() == QMetaType::QDateTime) {
        when = v.toDateTime();
    } else {
        const QVariant p = parseDateValue(v.toString());
        if (p.typeId() == QMetaType::QDate)
            when = p.toDate().startOfDay();
        else if (p.typeId() == QMetaType::QDateTime)
            when = p.toDateTime();
    }
    return when.isValid() ? when.toString(kIsoDateTime) : QString();
}

// Reads a number from a value of any type; false means that it is not one, and an empty string is
// not.
static bool toNumber(const QVariant& v, double* out)
{
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        // Grouping commas and dollar signs are removed first, so "$1,234.50" reads as 1234.5. The
        // decimal sign is a point in all locales.
        s.remove(u',');
        s.remove(u'$');
        bool ok = false;
        *out = s.toDouble(&ok);
        return ok;
    }
    if (v.typeId() == QMetaType::Bool) {
        *out = v.toBool() ? -1 : 0;
        return true;
    }
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok;
}

// Converts a value to its storage form and returns false only if a value that is not Null cannot
// be converted. Null succeeds and leaves out empty, so whether a field may be Null is for the
// caller to decide.
bool toStorageChecked(FieldType t, const QVariant& v, QVariant* out)
{
    *out = QVariant();
    if (isNullValue(v))
        return true;
    switch (t) {
    case FieldType::Text:
    case FieldType::Memo:
        // Dates put into text fields get the ISO form instead of Qt's default text; a bare date
        // stays without a time.
        if (v.typeId() == QMetaType::QDate) { *out = v.toDate().toString(kIsoDate); return true; }
        if (v.typeId() == QMetaType::QDateTime) { *out = v.toDateTime().toString(kIsoDateTime); return true; }
        *out = v.toString();
        return true;
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::AutoNumber: {
        // Integers skip the detour through double, which would lose digits above 2 to the power
        // 53.
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) { *out = v.toLongLong(); return true; }
        double d = 0;
        // Infinity and NaN are refused, as they have no integer to round to. Halves then round
        // away from zero: "2.5" is stored as 3 and -2.5 as -3.
        if (!toNumber(v, &d) || !std::isfinite(d))
            return false;
        *out = qint64(std::llround(d));
        return true;
    }
    case FieldType::Single:
    case FieldType::Double: {
        double d = 0;
        if (!toNumber(v, &d) || !std::isfinite(d))
            return false;
        *out = d;
        return true;
    }
    case FieldType::Currency: {
        double d = 0;
        // The range is tested before the conversion to Money, so an amount that does not fit is
        // refused.
        if (!toNumber(v, &d) || !Money::fits(d))
            return false;
        *out = Money::fromAmount(d).amount();
        return true;
    }
    case FieldType::Date: {
        const QString stored = storedDateText(v);
        if (stored.isEmpty())
            return false;
        *out = stored;
        return true;
    }
    case FieldType::YesNo: {
        // These words are matched before the numeric test. Other text must be a number: "1" is
        // stored as -1, "maybe" is refused.
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.compare(u"yes", Qt::CaseInsensitive) == 0 || s.compare(u"true", Qt::CaseInsensitive) == 0) { *out = -1; return true; }
            if (s.compare(u"no", Qt::CaseInsensitive) == 0 || s.compare(u"false", Qt::CaseInsensitive) == 0) { *out = 0; return true; }
        }
        double d = 0;
        if (!toNumber(v, &d))
            return false;
        *out = d != 0 ? -1 : 0;
        return true;
    }
    }
    return false;
}

// A failed conversion looks the same as Null here. Use toStorageChecked where the user must be
// told.
QVariant toStorage(FieldType t, const QVariant& v)
{
    QVariant out;
    if (!toStorageChecked(t, v, &out))
        return QVariant();
    return out;
}

// Turns a stored value into the type its field promises. It does not fail: Null gives an empty
// QVariant, and a date that cannot be read comes back unchanged.
QVariant fromStorage(FieldType t, const QVariant& v)
{
    if (isNullValue(v))
        return QVariant();
    switch (t) {
    case FieldType::Text:
    case FieldType::Memo:
        return v;
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::AutoNumber:
        // A value already of the right type is returned as it is; others, such as numbers held as
        // text, are converted.
        if (v.typeId() == QMetaType::LongLong)
            return v;
        return v.toLongLong();
    case FieldType::Single:
    case FieldType::Double:
        if (v.typeId() == QMetaType::Double)
            return v;
        return v.toDouble();
    case FieldType::Currency: {
        // Money is exact to ten-thousandths; a computed amount (200.05 - 2)
        // reads as the amount it stands for.
        return Money::rounded(v.toDouble());
    }
    case FieldType::Date: {
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return v;
        // Text with a time gives a QDateTime even at 00:00:00, so a date written by storedDateText
        // does not come back as a bare QDate.
        const QVariant p = parseDateValue(v.toString());
        return p.isValid() ? p : v;   // an unreadable stored date stays as stored
    }
    case FieldType::YesNo:
        // Any number but zero reads as -1, so a 1 in the table equals the -1 written by
        // toStorageChecked.
        return v.toLongLong() != 0 ? -1 : 0;
    }
    return v;
}

} // namespace arq::db
