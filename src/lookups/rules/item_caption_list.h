#pragma once
// The item selector's entries: one caption per item (see item_caption.h),
// kept in the selector's order, alphabetical with letter case ignored
// (lessWithoutLetterCase). The captions live as UTF-8 in one buffer with a
// small table of positions, so that a collection of hundreds of thousands
// of items holds no text object per item; a caption becomes a QString only
// when it is asked for.
#include "platform/db/read_result.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace arq::db {
class Connection;
}

namespace arq {

// The order of the item selector: a before b, letter case ignored; the
// captions of plain ASCII compare by their bytes with capitals made small,
// the others as QString::compare(a, b, Qt::CaseInsensitive) orders them.
bool lessWithoutLetterCase(const QString& a, const QString& b);

class ItemCaptionList {
public:
    // Reads the key and the six caption columns of every Firearm row (and
    // nothing else) and sorts the captions once. Failed, with the cause,
    // when the read fails; the list is then empty.
    db::ReadDone read(db::Connection& conn);
    // Replaces the entries with the given captions (any order).
    void assign(const QStringList& captions);
    void clear();

    qsizetype size() const { return qsizetype(m_entries.size()); }
    QString caption(qsizetype row) const;
    // The item's key: read with the row, or, for a caption given as text,
    // the key its bar-code part names (0 when it names none).
    qint64 key(qsizetype row) const { return m_entries[size_t(row)].key; }
    // The position of the entry of the item with that key, or -1.
    qsizetype findKey(qint64 key) const;
    // The largest key, 0 when none is above 0.
    qint64 maxKey() const;

    // The position of the first entry equal to caption (letter case
    // counting), or -1.
    qsizetype find(const QString& caption) const;
    // The position caption takes: after the entries that compare equal.
    qsizetype insertionPoint(const QString& caption) const;
    // Inserts caption at its place; returns its position.
    qsizetype insert(const QString& caption);
    // Inserts caption at a position insertionPoint gave for it; its key is
    // the one its bar-code part names, or the key given.
    void insertAt(qsizetype at, const QString& caption);
    void insertAt(qsizetype at, const QString& caption, qint64 key);
    void removeAt(qsizetype row);
    // The position of the first of the first count entries (all when count
    // is negative) that holds text anywhere (letter case counts), or -1;
    // with an empty text, the first entry.
    qsizetype firstContaining(const QString& text, qsizetype count = -1) const;

private:
    struct Entry {
        quint32 offset = 0;   // into m_text
        quint32 length = 0;   // bytes; the top bit marks text beyond ASCII
        qint64 key = 0;
    };
    static constexpr quint32 kWide = 0x80000000u;
    // What the read makes room for beyond the rows it counts.
    static constexpr size_t kSpareEntries = 4096;
    static constexpr qsizetype kTextPerEntry = 80;
    static constexpr qsizetype kSpareText = 256 * 1024;
    Entry append(const char* utf8, qsizetype bytes);
    // The entry of the text from start to the end of m_text (its key unset).
    Entry entryFrom(qsizetype start) const;
    // The entry of the n bytes of m_text from start (its key unset).
    Entry entryOf(qsizetype start, qsizetype n) const;
    bool less(const Entry& a, const Entry& b) const;
    QByteArrayView bytes(const Entry& e) const;
    void sortAll();
    void compactIfWasteful();

    QByteArray m_text;
    std::vector<Entry> m_entries;
    qsizetype m_wasted = 0;   // bytes of removed captions still in m_text
};

// The item selector's list model over an ItemCaptionList: display and edit
// roles give the caption. Entries change only through the list functions
// below, which tell the views.
class ItemCaptionModel : public QAbstractListModel {
public:
    explicit ItemCaptionModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const ItemCaptionList& list() const { return m_list; }
    // The key of the item of a row (0 for a row outside the list).
    qint64 keyAt(int row) const { return row >= 0 && row < m_list.size() ? m_list.key(row) : 0; }
    // The row of the item with that key, or -1.
    int rowOfKey(qint64 key) const { return int(m_list.findKey(key)); }
    // Every item read again from the database. Failed, with the cause,
    // when the read fails: the entries stay as they were.
    db::ReadDone reload(db::Connection& conn);
    void assign(const QStringList& captions);
    void clear();
    // Inserts the entry of an item at its caption's place; returns its row.
    int insertItem(const QString& caption, qint64 key);
    // Removes the entry of the item with that key; false when none has it.
    bool removeItem(qint64 key);

private:
    ItemCaptionList m_list;
};

} // namespace arq
