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
    if (m_row->open(conn, rowSql(), {key ? QVariant(*key) : QVariant()}).failed())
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

db::ReadDone CurrentItem::show(db::Connection& conn, qint64 key, const QString& caption)
{
    // The row of the item shown is left alone until the other item's row
    // is read: a read that fails is no move.
    db::Recordset read;
    if (!conn.isOpen())
        return db::ReadFailed{db::DbError(db::ErrNotOpen, QStringLiteral("The collection is not open."))};
    if (read.open(conn, rowSql(), {key}).failed())
        return db::ReadFailed{read.lastError()};
    if (read.recordCount() <= 0) {
        // No item has the key: the item shown is read again, as it is now
        // (another program may have deleted it too).
        openRow(conn, m_key);
        return db::noneFound;
    }
    // The same recordset, standing on the new item: who holds row() keeps it.
    m_row->takeRowsOf(read);
    m_key = key;
    m_caption = caption;
    emit changed();
    return {};
}

std::optional<qint64> CurrentItem::addRow(const std::function<void(db::Recordset&)>& fill, db::DbError& error)
{
    if (!m_row->isOpen()) {
        error = m_row->lastError().isError() ? m_row->lastError()
                                             : db::DbError(db::ErrNotOpen, QStringLiteral("The collection is not open."));
        return std::nullopt;
    }
    m_row->addNew();
    fill(*m_row);
    if (!m_row->update()) {
        error = m_row->lastError();
        m_row->cancelUpdate();
        return std::nullopt;
    }
    const qint64 added = m_row->value(QStringLiteral("seqKey")).toLongLong();
    // Back on the item shown: the SELECT of its key again. A read that
    // fails leaves the row closed with its cause; a write to it reads it
    // again first, and is refused with that cause while it cannot.
    static_cast<void>(m_row->requery());
    return added;
}

bool CurrentItem::deleteShown(qint64 nextKey, const QString& nextCaption, db::DbError& error)
{
    db::Connection* conn = m_row->connection();
    if (!m_key || !onRow() || !conn || !conn->isOpen()) {
        error = db::DbError(db::ErrNotOpen, QStringLiteral("The item's row could not be read."));
        return false;
    }
    // The item shown next is read before the delete: once the item is
    // deleted, nothing is left to read that could fail.
    db::Recordset next;
    if (next.open(*conn, rowSql(), {nextKey}).failed()) {
        error = next.lastError();
        return false;
    }
    if (next.recordCount() <= 0) {
        error = db::DbError(db::ErrBofEof, QStringLiteral("The item to show next is no longer in the collection; "
                                                          "another program may have deleted it."));
        return false;
    }
    if (!m_row->deleteCurrent()) {
        error = m_row->lastError();
        return false;
    }
    m_row->takeRowsOf(next);
    m_key = nextKey;
    m_caption = nextCaption;
    emit changed();
    return true;
}

db::ReadDone CurrentItem::reread()
{
    if (!m_row->isOpen() && !m_row->lastError().isError())
        return db::ReadFailed{db::DbError(db::ErrNotOpen, QStringLiteral("The collection is not open."))};
    // A read that fails is no item gone: the item stays the current one.
    if (m_row->requery().failed())
        return db::ReadFailed{m_row->lastError()};
    if (m_row->recordCount() > 0) {
        m_row->moveFirst();
        return {};
    }
    if (m_key) {
        forget();
        emit changed();
    }
    return db::noneFound;
}

void CurrentItem::clear()
{
    forget();
    emit changed();
}

} // namespace arq
