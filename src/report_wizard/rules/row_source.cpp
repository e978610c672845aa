#include "report_wizard/rules/row_source.h"

#include "platform/db/recordset.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace arq::wizard {

RecordsetRowSource::RecordsetRowSource(const db::Recordset& rs)
    : m_rs(rs)
{
}

int RecordsetRowSource::columnCount() const { return m_rs.isOpen() ? m_rs.fieldCount() : 0; }
QString RecordsetRowSource::columnName(int column) const { return m_rs.fieldInfo(column).name; }
db::FieldType RecordsetRowSource::columnType(int column) const { return m_rs.fieldInfo(column).type; }
qint64 RecordsetRowSource::rowCount() const { return m_rs.isOpen() ? m_rs.rawRowCount() : 0; }

bool RecordsetRowSource::next()
{
    if (m_row + 1 >= rowCount())
        return false;
    ++m_row;
    return true;
}

QVariant RecordsetRowSource::value(int column) const { return m_rs.valueAt(m_row, column); }

namespace {

QString numberText(double v)
{
    if (!std::isfinite(v))
        return QString::number(v);
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    QString s = QString::number(v, 'f', 10);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

QString dateTimeText(const QDateTime& dt)
{
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("M/d/yyyy"));
    return dt.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

} // namespace

QString exportValueText(const QVariant& value, db::FieldType type)
{
    if (db::isNullValue(value))
        return QString();
    if (type == db::FieldType::YesNo || value.typeId() == QMetaType::Bool)
        return value.toLongLong() != 0 || value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("M/d/yyyy"));
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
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
