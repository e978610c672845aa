/*
 * Turns rows into export text from two sources: an open recordset walked by index, and an SQL
 * statement stepped straight through SQLite. A caller moves with next() and, while it returns
 * true, reads the current row by column number with value() or text(). Both text routes can end in
 * exportValueText, which picks the notation from the value's own type and the column's type; the
 * statement source first tries shorter routes on the raw SQLite value. The statement source is
 * ready only when prepare and count both succeed, and failures are kept for error().
 */
#include "report_wizard/rules/row_source.h"

#include "platform/db/column_types.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/money.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace arq::wizard {

RecordsetRowSource::RecordsetRowSource(const db::Recordset& rs)
    : m_rs(rs)
{
}

int RecordsetRowSource::columnCount() const { return m_rs.isOpen() ? m_rs.fieldCount() : 0; }
QString RecordsetRowSource::columnName(int column) const { return m_rs.fieldInfo(column).name; }
db::FieldType RecordsetRowSource::columnType(int column) const { return m_rs.fieldInfo(column).type; }
// The raw count is also the limit that next() walks to; a closed recordset counts as empty, so
// next() is false at once.
qint64 RecordsetRowSource::rowCount() const { return m_rs.isOpen() ? m_rs.rawRowCount() : 0; }

bool RecordsetRowSource::next()
{
    // m_row starts at -1, so with 3 rows the calls give 0, 1, 2 and then false, leaving m_row on
    // the last row.
    if (m_row + 1 >= rowCount())
        return false;
    ++m_row;
    return true;
}

QVariant RecordsetRowSource::value(int column) const { return m_rs.valueAt(m_row, column); }

QString RowSource::text(int column) const { return exportValueText(value(column), columnType(column)); }

namespace {

// A number in plain decimal notation, to the fifteen significant digits a
// double holds: 0.1 * 3 is 0.3 and 1234567.89 stays 1234567.89.
QString numberText(double v)
{
    // Infinities and NaN must leave here: neither the integer cast nor the logarithm below can
    // take them.
    if (!std::isfinite(v))
        return QString::number(v);
    // Whole numbers go through an integer, which prints without point or exponent. Zero leaves
    // here too, so log10 is not asked for the logarithm of 0.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    // The digits before the point decide how many decimals remain of fifteen: 1234567.89 has 7, so
    // it is printed with 8 as 1234567.89000000 and trimmed to 1234567.89.
    const int whole = int(std::floor(std::log10(std::fabs(v)))) + 1;
    QString s = QString::number(v, 'f', std::max(0, 15 - whole));
    // Trimming is done only behind a point; from 1e15 up there are no decimals, and the zeros at
    // the end belong to the number.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

QString dateTimeText(const QDateTime& dt)
{
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("M/d/yyyy"));
    return dt.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

// A stored date "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" in its export form,
// without going through the time zone; empty when the text has another form.
QString isoDateText(const char* s, int n)
{
    // Reads count digits starting at from; -1 reports a character that is no digit, which the
    // range checks below then reject.
    auto digits = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    // The length is tested first, so the fixed positions read afterwards lie inside the text.
    if ((n != 10 && n != 19) || s[4] != '-' || s[7] != '-')
        return QString();
    const int y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2);
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || d > 31)
        return QString();
    QString out = QString::number(mo) + u'/' + QString::number(d) + u'/' + QString::number(y);
    if (n == 19) {
        if (s[10] != ' ' || s[13] != ':' || s[16] != ':')
            return QString();
        const int h = digits(11, 2), mi = digits(14, 2), se = digits(17, 2);
        if (h < 0 || mi < 0 || se < 0)
            return QString();
        // Midnight adds nothing, so "2024-03-05 00:00:00" and "2024-03-05" both give 3/5/2024.
        if (h != 0 || mi != 0 || se != 0) {
            // Hours 0 and 12 both show as 12; "2024-03-05 13:07:09" becomes 3/5/2024 1:07:09 PM,
            // as 13 % 12 is 1.
            const int h12 = h % 12 == 0 ? 12 : h % 12;
            out += QStringLiteral(" %1:%2:%3 %4")
                       .arg(h12)
                       .arg(mi, 2, 10, QLatin1Char('0'))
                       .arg(se, 2, 10, QLatin1Char('0'))
                       .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
        }
    }
    return out;
}

QString utf8(const unsigned char* text, int bytes)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text), bytes);
}

} // namespace

QueryRowSource::QueryRowSource(db::Connection& conn, const QString& sql, const QString& countSql)
{
    // Each early return in this constructor leaves m_stmt null and m_rows at -1, which is what
    // isValid() and next() rely on.
    sqlite3* h = conn.handle();
    if (!h) {
        m_error = {db::ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")};
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        // The error is read before the statement is finalized, while the connection still holds
        // the message of the failed prepare.
        m_error = db::Connection::fromSqlite(sqlite3_errcode(h), QString::fromUtf8(sqlite3_errmsg(h)));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return;
    }
    const int columns = sqlite3_column_count(m_stmt);
    for (int c = 0; c < columns; ++c)
        m_names << QString::fromUtf8(sqlite3_column_name(m_stmt, c));
    for (const db::ColumnType& type : db::resultColumnTypes(m_stmt, sql, conn.registry(), columns))
        m_types << type.type;
    // The default count wraps the whole query as a subquery, so it runs the query once more before
    // the first row is read. A caller with a cheaper count passes countSql.
    const db::ReadResult<QVariant> rows =
        conn.scalar(countSql.isEmpty() ? QStringLiteral("SELECT COUNT(*) FROM (") + sql + u')' : countSql);
    if (rows.failed()) {
        // A count that failed (or that the user stopped) leaves nothing to
        // read: the rows after it would be written without their count.
        m_error = conn.lastError();
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return;
    }
    m_rows = rows.value().toLongLong();
}

// Finalizing a null statement does nothing, so a source that never became valid needs no test
// here.
QueryRowSource::~QueryRowSource() { sqlite3_finalize(m_stmt); }

int QueryRowSource::columnCount() const { return int(m_names.size()); }
QString QueryRowSource::columnName(int column) const { return m_names.value(column); }
// A column without a known type is treated as Text.
db::FieldType QueryRowSource::columnType(int column) const { return m_types.value(column, db::FieldType::Text); }

bool QueryRowSource::next()
{
    // An invalid source simply has no rows; the reason was stored by the constructor.
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // The end of the rows and a failed read both return false, so a caller has to look at error()
    // after its loop. The loop must end at the first false, because SQLite starts a finished
    // statement again when it is stepped once more.
    if (rc != SQLITE_DONE) {
        sqlite3* h = sqlite3_db_handle(m_stmt);
        m_error = db::Connection::fromSqlite(sqlite3_extended_errcode(h), QString::fromUtf8(sqlite3_errmsg(h)));
    }
    return false;
}

// Needs a current row, that is, a next() that returned true. SQLite types each value and not the
// column, so the switch reads the value as it is stored and fromStorage then brings it to the
// column's type.
QVariant QueryRowSource::value(int column) const
{
    QVariant raw;
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: raw = qint64(sqlite3_column_int64(m_stmt, column)); break;
    case SQLITE_FLOAT: raw = sqlite3_column_double(m_stmt, column); break;
    default: raw = utf8(sqlite3_column_text(m_stmt, column), sqlite3_column_bytes(m_stmt, column));
    }
    return db::fromStorage(columnType(column), raw);
}

// Gives common pairs of stored and column type their text without building a QVariant; the others
// break out of the switch to value() and exportValueText.
QString QueryRowSource::text(int column) const
{
    const db::FieldType type = columnType(column);
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(m_stmt, column);
        if (type == db::FieldType::YesNo)
            return v != 0 ? QStringLiteral("True") : QStringLiteral("False");
        // An integer stored in a text or date column needs the conversion to the column's type
        // first, so it takes the general route.
        if (type == db::FieldType::Text || type == db::FieldType::Memo || type == db::FieldType::Date)
            break;
        return QString::number(v);
    }
    case SQLITE_TEXT:
        if (type == db::FieldType::Text || type == db::FieldType::Memo)
            return utf8(sqlite3_column_text(m_stmt, column), sqlite3_column_bytes(m_stmt, column));
        if (type == db::FieldType::Date) {
            const QString fast = isoDateText(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                             sqlite3_column_bytes(m_stmt, column));
            // An empty result means the stored text has another form than the two isoDateText
            // knows; the general route then deals with it.
            if (!fast.isEmpty())
                return fast;
        }
        break;
    default:
        break;
    }
    return exportValueText(value(column), type);
}

QString exportValueText(const QVariant& value, db::FieldType type)
{
    if (db::isNullValue(value))
        return QString();
    // Tested before the switch, since a Yes/No column may hold its value as a number. Any number
    // but 0 is True, -1 included; toBool also catches the text "true", whose integer value is 0.
    if (type == db::FieldType::YesNo || value.typeId() == QMetaType::Bool)
        return value.toLongLong() != 0 || value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("M/d/yyyy"));
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        // Money is exact to the ten-thousandth: written from its count, not
        // from the nearest double (1232767.89, never 1232767.8899999999).
        if (type == db::FieldType::Currency && Money::fits(value.toDouble()))
            return Money::fromAmount(value.toDouble()).text(u'.');
        // Reached by plain numbers and by amounts that Money::fits turns down.
        return numberText(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

} // namespace arq::wizard
