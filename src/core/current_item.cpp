#include "core/current_item.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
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

bool CurrentItem::openRow(db::Connection& conn, std::optional<qint64> key)
{
    if (!conn.isOpen())
        return false;
    // No key equals Null: the row opens without rows.
    if (!m_row->open(conn, rowSql(), {key ? QVariant(*key) : QVariant()}))
        return false;
    return m_row->recordCount() > 0;
}

void CurrentItem::forget()
{
    m_key.reset();
    m_caption.clear();
}

bool CurrentItem::open(db::Connection& conn)
{
    forget();
    openRow(conn, std::nullopt);
    return m_row->isOpen();
}

void CurrentItem::closeRow()
{
    forget();
    if (m_row->isOpen())
        m_row->close();
}

bool CurrentItem::show(db::Connection& conn, qint64 key, const QString& caption, db::DbError* error)
{
    if (error)
        error->clear();
    // The row of the item shown is left alone until the other item's row
    // is read: a read that fails is no move.
    db::Recordset read;
    if (!conn.isOpen() || !read.open(conn, rowSql(), {key})) {
        if (error)
            *error = conn.isOpen() ? read.lastError()
                                   : db::DbError(db::ErrNotOpen, QStringLiteral("The collection is not open."));
        return false;
    }
    if (read.recordCount() <= 0) {
        // No item has the key: the item shown is read again, as it is now
        // (another program may have deleted it too).
        openRow(conn, m_key);
        return false;
    }
    // The same recordset, standing on the new item: who holds row() keeps it.
    m_row->takeRowsOf(read);
    m_key = key;
    m_caption = caption;
    emit changed();
    return true;
}

std::optional<qint64> CurrentItem::addRow(const std::function<void(db::Recordset&)>& fill, db::DbError* error)
{
    if (!m_row->isOpen())
        return std::nullopt;
    m_row->addNew();
    fill(*m_row);
    if (!m_row->update()) {
        if (error)
            *error = m_row->lastError();
        m_row->cancelUpdate();
        return std::nullopt;
    }
    const qint64 added = m_row->value(QStringLiteral("seqKey")).toLongLong();
    // Back on the item shown: the SELECT of its key again.
    m_row->requery();
    return added;
}

bool CurrentItem::deleteShown(db::DbError* error)
{
    if (!m_row->deleteCurrent()) {
        if (error)
            *error = m_row->lastError();
        return false;
    }
    forget();
    m_row->requery();
    emit changed();
    return true;
}

void CurrentItem::reread()
{
    if (!m_row->isOpen())
        return;
    // A read that fails is no item gone: the item stays the current one.
    if (!m_row->requery())
        return;
    if (m_row->recordCount() > 0) {
        m_row->moveFirst();
        return;
    }
    if (m_key) {
        forget();
        emit changed();
    }
}

void CurrentItem::clear()
{
    forget();
    emit changed();
}

} // namespace arq
