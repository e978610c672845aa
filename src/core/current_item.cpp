#include "core/current_item.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace arq {

CurrentItem::CurrentItem(QObject* parent) : QObject(parent), m_row(std::make_unique<db::Recordset>()) {}

CurrentItem::~CurrentItem() = default;

bool CurrentItem::onRow() const
{
    return m_row->isOpen() && !m_row->bof() && !m_row->eof();
}

QString CurrentItem::rowSql()
{
    return QStringLiteral("Select * From Firearm Where seqKey = ?");
}

bool CurrentItem::openRow(db::Connection& conn, qint64 key)
{
    if (!conn.isOpen())
        return false;
    if (!m_row->open(conn, rowSql(), {key}))
        return false;
    return m_row->recordCount() > 0;
}

void CurrentItem::closeRow()
{
    if (m_row->isOpen())
        m_row->close();
}

bool CurrentItem::show(db::Connection& conn, qint64 key, const QString& caption)
{
    const QVariant before = onRow() ? m_row->value(QStringLiteral("seqKey")) : QVariant();
    if (!openRow(conn, key)) {
        if (before.isValid() && !before.isNull())
            openRow(conn, before.toLongLong());
        return false;
    }
    m_key = key;
    m_caption = caption;
    emit changed();
    return true;
}

void CurrentItem::clear()
{
    m_key.reset();
    m_caption.clear();
    emit changed();
}

} // namespace arq
