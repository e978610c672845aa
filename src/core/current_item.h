#pragma once
// The item the main window shows: its key, its selector caption and its
// Firearm row. The shell owns the one CurrentItem of the window and hands it
// to the pages and windows that work on the item; they read the key from it
// and learn of a newly shown item from its changed signal. No widget's text
// stands in for the key.
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace arq {

namespace db {
class Connection;
class Recordset;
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
    // is shown; the Description writers update it. Add and Duplicate add
    // their new row through it. Never null.
    db::Recordset& row() const { return *m_row; }
    // Whether the row stands on the item's row (open, not before the first
    // or after the last row).
    bool onRow() const;
    // Reads the row of the item with that key; false when the read failed
    // or no item has the key (the row is then open without rows).
    bool openRow(db::Connection& conn, qint64 key);
    // Closes the row (the window closes its database).
    void closeRow();
    // The SELECT of the row: one item by its key.
    static QString rowSql();

    // Shows the item with that key and selector caption: reads its row and
    // renews the key, the row and the caption together, then emits
    // changed. False when the read failed or no item has the key: nothing
    // is renewed and the row is read again on the item it stood on.
    bool show(db::Connection& conn, qint64 key, const QString& caption);
    // No item is shown any more.
    void clear();

signals:
    // Another item is shown (or none).
    void changed();

private:
    std::optional<qint64> m_key;
    QString m_caption;
    std::unique_ptr<db::Recordset> m_row;
};

} // namespace arq
