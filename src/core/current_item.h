#pragma once
// The item the main window shows: its key, its selector caption and its
// Firearm row. The shell owns the one CurrentItem of the window and hands it
// to the pages and windows that work on the item; they read the key from it
// and learn of a newly shown item from its changed signal. No widget's text
// stands in for the key. The key, the caption and the row move together:
// every member that moves the row renews the key and the caption with it,
// so the row always stands on the item of the key (or on none while no item
// is shown). Whoever must look through the items reads them on a recordset
// of its own.
#include "platform/db/read_result.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace arq {

namespace db {
class Connection;
class Recordset;
struct DbError;
}

class CurrentItem : public QObject {
    Q_OBJECT
public:
    explicit CurrentItem(QObject* parent = nullptr);
    ~CurrentItem() override;

    // The key of the item shown; nullopt while none is (before the first
    // load, or after the last item went).
    std::optional<qint64> key() const { return m_key; }
    // The key, or 0 when no item is shown.
    qint64 keyOrZero() const { return m_key.value_or(0); }
    // The item's caption in the selector ("" while none is shown).
    QString caption() const { return m_caption; }

    // The item's Firearm row (the SELECT of rowSql()), read when the item
    // is shown; the Description writers update its columns. Never null.
    db::Recordset& row() const { return *m_row; }
    // Whether the row stands on the item's row (open, not before the first
    // or after the last row).
    bool onRow() const;
    // The collection opened: no item is shown, and the row is open without
    // rows (an item can be added through it). False when the read failed
    // (the row holds the error).
    bool open(db::Connection& conn);
    // Closes the row (the window closes its database); no item is shown.
    void closeRow();
    // The SELECT of the row: one item by its key.
    static QString rowSql();

    // Adds a Firearm row, its columns set by fill, and returns its key; the
    // item shown stays shown (its row is read again; a read that fails
    // leaves the row closed with its cause, read again at the next write).
    // Nullopt when the row was refused (error holds why; nothing was added).
    std::optional<qint64> addRow(const std::function<void(db::Recordset&)>& fill, db::DbError& error);
    // Deletes the item shown and shows the item with the key next (its
    // selector caption nextCaption) in its place, changed emitted: the next
    // item's row is read first, so that nothing is read after the delete.
    // False when the delete was refused (error holds why: the next item
    // could not be read, it is gone, or the delete failed); the item stays
    // shown then, its row as it was.
    bool deleteShown(qint64 nextKey, const QString& nextCaption, db::DbError& error);
    // Reads the shown item's row again as another writer (an import) left
    // it. Found: the item is still there. None: it is gone, and no item is
    // shown (changed is emitted). Failed: the item stays the current one,
    // its row closed with the read's cause until a requery reads it.
    db::ReadDone reread();

    // Shows the item with that key and selector caption: reads its row on
    // a recordset of its own and, once read, renews the key, the row and
    // the caption together, then emits changed (found). Failed: the key,
    // the row and the caption stay exactly as they were. None when no item
    // has the key: nothing is renewed and the row is read again on the
    // item it stood on.
    db::ReadDone show(db::Connection& conn, qint64 key, const QString& caption);
    // No item is shown any more.
    void clear();
    // A caption field of the item shown was stored: its caption as the row
    // now makes it. The item stays shown (changed is not emitted).
    void renameShown(const QString& caption)
    {
        if (m_key)
            m_caption = caption;
    }

signals:
    // Another item is shown (or none).
    void changed();

private:
    // Reads the row of the item with that key, or of no item (false when
    // the read failed or found no row).
    bool openRow(db::Connection& conn, std::optional<qint64> key);
    void forget();

    std::optional<qint64> m_key;
    QString m_caption;
    std::unique_ptr<db::Recordset> m_row;
};

} // namespace arq
