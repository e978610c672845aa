#include "main_window/item_selector.h"

#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption.h"
#include "lookups/rules/item_caption_list.h"
#include "main_window/frmCollection.h"
#include "core/current_item.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "main_window/description_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

void frmCollection::setItemSelectListIndex(int index)
{
    {
        const QSignalBlocker block(comboItemSelect);
        comboItemSelect->setCurrentIndex(index);
    }
    if (!m_holdItemLoad)
        emit itemSelectClick();
}

int frmCollection::findItemSelectEntry(const QString& caption) const
{
    // The selector is kept in the order of its captions.
    return arq::findSortedEntry(comboItemSelect, caption);
}

namespace arq {

ItemSelectorEntries buildItemSelectorEntries(db::Recordset& rs)
{
    ItemSelectorEntries entries;
    const qint64 count = rs.isOpen() ? rs.recordCount() : 0;
    if (count <= 0)
        return entries;
    const ItemCaptionBuilder builder(rs);
    if (!builder.valid())
        return entries;
    rs.moveFirst();
    entries.captions.reserve(count);
    for (qint64 row = 0; row < count; ++row) {
        entries.captions.append(builder.atRow(row));
        const QVariant key = builder.keyAt(row);
        if (!key.isNull() && key.toLongLong() > entries.maxSeqKey)
            entries.maxSeqKey = key.toLongLong();
    }
    rs.moveFirst();
    return entries;
}

ItemCaptionModel* itemSelectorModel(frmCollection* f)
{
    QComboBox* combo = f->comboItemSelect;
    if (auto* model = dynamic_cast<ItemCaptionModel*>(combo->model()))
        return model;
    auto* model = new ItemCaptionModel(combo);
    const QSignalBlocker blocker(combo);
    combo->setModel(model);
    combo->setCurrentIndex(-1);
    return model;
}

bool openItemRow(frmCollection& w, qint64 key)
{
    db::Connection* conn = w.connection();
    return conn && w.currentItem().openRow(*conn, key);
}

std::optional<qint64> firstItemKey(db::Connection& conn)
{
    bool ok = false;
    const QVariant key =
        conn.scalar(QStringLiteral("SELECT seqKey FROM Firearm ORDER BY Manufacturer, seqKey LIMIT 1"), {}, &ok);
    if (!ok || !key.isValid() || key.isNull())
        return std::nullopt;
    return key.toLongLong();
}

std::optional<QString> itemCaptionOfKey(db::Connection& conn, qint64 key)
{
    db::Recordset row;
    if (!row.open(conn,
                  QStringLiteral("SELECT seqKey, Manufacturer, Model, Type, CalOrGauge, SerialNo, Importer "
                                 "FROM Firearm WHERE seqKey = ?"),
                  {key})
        || row.recordCount() <= 0)
        return std::nullopt;
    return itemSelectCaption(row);
}

namespace {

// txtMaxSeqKey: the largest key of the collection's items, 0 when none is above 0.
void renewMaxSeqKey(frmCollection* f)
{
    db::Connection* conn = f->connection();
    if (!conn)
        return;
    bool ok = false;
    const QVariant max = conn->scalar(QStringLiteral("SELECT max(0, ifnull(max(seqKey), 0)) FROM Firearm"), {}, &ok);
    if (ok)
        f->tabDescription->showMaxItemKey(max.toLongLong());
}

// What to select again: the entry "New Item" while an added item waits,
// else the item where the current item's row stands, or the first item by
// maker.
struct ToSelect {
    QString caption;
    std::optional<qint64> key;
};

ToSelect toSelect(frmCollection* f)
{
    if (f->addedItemWaiting())
        return {QStringLiteral("New Item"), std::nullopt};
    if (f->currentItem().onRow()) {
        const QVariant key = f->currentItem().row().value(QStringLiteral("seqKey"));
        return {QString(), key.isNull() ? std::nullopt : std::optional<qint64>(key.toLongLong())};
    }
    db::Connection* conn = f->connection();
    if (!conn || !conn->isOpen())
        return {};
    return {QString(), firstItemKey(*conn)};
}

// Selects the entry to select again, else the one at fallbackPosition.
bool selectEntry(frmCollection* f, const ToSelect& wanted, qint64& fallbackPosition)
{
    const int found = wanted.key ? itemSelectorModel(f)->rowOfKey(*wanted.key)
                                 : (wanted.caption.isEmpty() ? -1 : f->findItemSelectEntry(wanted.caption));
    if (found >= 0)
        fallbackPosition = found;
    if (fallbackPosition < 0 || fallbackPosition >= f->comboItemSelect->count())
        return false;
    f->setItemSelectListIndex(int(fallbackPosition));
    return true;
}

// The key of the current item's row (0 when it stands on none).
qint64 rowKey(frmCollection* f)
{
    return f->currentItem().onRow() ? f->currentItem().row().value(QStringLiteral("seqKey")).toLongLong() : 0;
}

} // namespace

bool loadComboItemSelect(frmCollection& w, qint64& fallbackPosition, db::DbError* readError)
{
    frmCollection* f = &w;
    ItemCaptionModel* model = itemSelectorModel(f);
    db::Connection* conn = f->connection();

    const ToSelect wanted = toSelect(f);
    {
        const QSignalBlocker blocker(f->comboItemSelect);
        if (!conn || !conn->isOpen() || !model->reload(*conn, readError)) {
            model->clear();
            return false;
        }
        f->comboItemSelect->setCurrentIndex(-1);
    }
    if (model->list().size() <= 0)
        return false;
    f->tabDescription->showMaxItemKey(model->list().maxKey());
    return selectEntry(f, wanted, fallbackPosition);
}

bool reselectComboItem(frmCollection& w, qint64& fallbackPosition)
{
    frmCollection* f = &w;
    const ToSelect wanted = toSelect(f);
    if (itemSelectorModel(f)->list().size() <= 0)
        return false;
    return selectEntry(f, wanted, fallbackPosition);
}

int itemSelectEntryOfKey(frmCollection& w, qint64 key)
{
    return itemSelectorModel(&w)->rowOfKey(key);
}

bool selectItemOfKey(frmCollection& w, qint64 key)
{
    const int entry = itemSelectEntryOfKey(w, key);
    if (entry < 0)
        return false;
    w.setItemSelectListIndex(entry);
    return true;
}

int addItemSelectEntry(frmCollection& w)
{
    frmCollection* f = &w;
    if (!f->currentItem().onRow())
        return -1;
    const QSignalBlocker blocker(f->comboItemSelect);
    const int at = itemSelectorModel(f)->insertItem(itemSelectCaption(f->currentItem().row()), rowKey(f));
    renewMaxSeqKey(f);
    return at;
}

void removeItemSelectEntry(frmCollection& w, qint64 key)
{
    frmCollection* f = &w;
    {
        const QSignalBlocker blocker(f->comboItemSelect);
        itemSelectorModel(f)->removeItem(key);
    }
    renewMaxSeqKey(f);
}

void moveItemSelectEntry(frmCollection& w)
{
    frmCollection* f = &w;
    if (!f->currentItem().onRow())
        return;
    const QSignalBlocker blocker(f->comboItemSelect);
    ItemCaptionModel* model = itemSelectorModel(f);
    const qint64 key = rowKey(f);
    model->removeItem(key);
    model->insertItem(itemSelectCaption(f->currentItem().row()), key);
}

} // namespace arq
