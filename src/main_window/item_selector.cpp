/*
 * Keeps the item selector and the current item in step. The entries come from a caption model that
 * loadComboItemSelect reads in bulk and that later changes edit in place by key. Rows shift as
 * captions are inserted in order, so the methods look a row up from its key when they need it; the
 * one row kept between calls, m_selectorEntryHint, is checked against the key first. Changes to
 * the combo run with its signals blocked, and setItemSelectListIndex is the step that goes on to
 * showEntry, unless loading is held.
 */
#include "main_window/item_selector.h"

#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption.h"
#include "lookups/rules/item_caption_list.h"
#include "main_window/frmCollection.h"
#include "core/current_item.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "main_window/description_page.h"
#include "platform/widgets/value_start.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <utility>

using arq::ItemCaptionModel;

void frmCollection::setItemSelectListIndex(int index)
{
    // load() sets the hold while the recordsets open, then selects the last viewed item itself.
    // Under the hold only the selection moves, so opening does not show one item just to replace
    // it with another.
    if (!m_holdItemLoad) {
        showEntry(index);
        return;
    }
    const QSignalBlocker block(comboItemSelect);
    comboItemSelect->setCurrentIndex(index);
    arq::showFromStart(comboItemSelect);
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
    // A closed recordset counts as having no rows: the result is then no captions and a largest
    // key of 0.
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
        // Starting from 0, keys -3, 5 and 2 give 5, and -3 alone gives 0. Null keys are passed
        // over, though their captions are still listed.
        if (!key.isNull() && key.toLongLong() > entries.maxSeqKey)
            entries.maxSeqKey = key.toLongLong();
    }
    rs.moveFirst();
    return entries;
}

db::ReadResult<qint64> firstItemKey(db::Connection& conn, std::optional<qint64> besides)
{
    // seqKey settles ties within a maker: with rows (7, A), (3, B) and (5, A) the result is 5, and
    // with besides = 5 it is 7.
    const db::ReadResult<QVariant> key = besides
        ? conn.scalar(QStringLiteral("SELECT seqKey FROM Firearm WHERE seqKey <> ? ORDER BY Manufacturer, seqKey LIMIT 1"),
                      {*besides})
        : conn.scalar(QStringLiteral("SELECT seqKey FROM Firearm ORDER BY Manufacturer, seqKey LIMIT 1"));
    if (key.failed())
        return db::ReadFailed{key.error()};
    // No matching row is an answer, not a failure. openCollectionRecordsets relies on the
    // difference: it gives up on a failure but only skips filling the selector when there is no
    // item.
    if (!key.value().isValid() || key.value().isNull())
        return db::noneFound;
    return key.value().toLongLong();
}

db::ReadResult<QString> itemCaptionOfKey(db::Connection& conn, qint64 key)
{
    db::Recordset row;
    if (row.open(conn,
                  QStringLiteral("SELECT seqKey, Manufacturer, Model, Type, CalOrGauge, SerialNo, Importer "
                                 "FROM Firearm WHERE seqKey = ?"),
                  {key}).failed())
        return db::ReadFailed{row.lastError()};
    if (row.recordCount() <= 0)
        return db::noneFound;
    return itemSelectCaption(row);
}

} // namespace arq

// Puts the model in place on the first call and finds it again by its type afterwards, so callers
// need no set-up order. The combo is the model's parent and so deletes it.
ItemCaptionModel* frmCollection::selectorModel() const
{
    QComboBox* combo = comboItemSelect;
    if (auto* model = dynamic_cast<ItemCaptionModel*>(combo->model()))
        return model;
    auto* model = new ItemCaptionModel(combo);
    const QSignalBlocker blocker(combo);
    combo->setModel(model);
    combo->setCurrentIndex(-1);
    return model;
}

// txtMaxSeqKey: the largest key of the collection's items, 0 when none is above 0.
void frmCollection::renewMaxSeqKey()
{
    arq::db::Connection* conn = connection();
    if (!conn)
        return;
    // The inner max is the aggregate, null on an empty table; the outer one compares two values
    // and keeps the result from going below 0. A failed read leaves the number shown as it was.
    const arq::db::ReadResult<QVariant> max =
        conn->scalar(QStringLiteral("SELECT max(0, ifnull(max(seqKey), 0)) FROM Firearm"));
    if (!max.failed())
        tabDescription->showMaxItemKey(max.value().toLongLong());
}

namespace {

// What to select again: the entry "New Item" while an added item waits,
// else the current item, or the first item by maker while none is shown.
struct ToSelect {
    // At most one of the two is set. With neither, only the fallback position decides.
    QString caption;
    std::optional<qint64> key;
};

ToSelect toSelect(frmCollection& w)
{
    if (w.addedItemWaiting())
        return {QStringLiteral("New Item"), std::nullopt};
    if (const std::optional<qint64> key = w.currentItem().key())
        return {QString(), key};
    arq::db::Connection* conn = w.connection();
    if (!conn || !conn->isOpen())
        return {};
    // The first item by maker unread: the entry at the position given.
    const arq::db::ReadResult<qint64> first = arq::firstItemKey(*conn);
    return {QString(), first.found() ? std::optional<qint64>(first.value()) : std::nullopt};
}

} // namespace

// Selects the entry of the key, else the first equal to the caption, else
// the one at fallbackPosition.
bool frmCollection::selectEntry(const QString& caption, std::optional<qint64> key, qint64& fallbackPosition)
{
    // A key that has no entry does not fall back to the caption. fallbackPosition goes in and out:
    // key 12 found at row 4 turns 0 into 4, while a missing key with position 9 in a list of 9
    // entries selects nothing and returns false.
    const int found = key ? selectorModel()->rowOfKey(*key) : (caption.isEmpty() ? -1 : findItemSelectEntry(caption));
    if (found >= 0)
        fallbackPosition = found;
    if (fallbackPosition < 0 || fallbackPosition >= comboItemSelect->count())
        return false;
    setItemSelectListIndex(int(fallbackPosition));
    return true;
}

arq::db::ReadResult<bool> frmCollection::loadComboItemSelect(qint64& fallbackPosition)
{
    ItemCaptionModel* model = selectorModel();
    arq::db::Connection* conn = connection();
    if (!conn || !conn->isOpen())
        return arq::db::ReadFailed{arq::db::DbError(arq::db::ErrNotOpen, QStringLiteral("The collection is not open."))};

    const ToSelect wanted = toSelect(*this);
    {
        // A read that fails leaves the entries and the selection as they were.
        const QSignalBlocker blocker(comboItemSelect);
        const arq::db::ReadDone read = model->reload(*conn);
        if (read.failed())
            return arq::db::ReadFailed{read.error()};
        // The rows are new, so the old index means nothing now; selectEntry below chooses again.
        comboItemSelect->setCurrentIndex(-1);
    }
    if (model->list().size() <= 0)
        return false;
    // Taken from the list just read, which saves the query renewMaxSeqKey makes.
    tabDescription->showMaxItemKey(model->list().maxKey());
    return selectEntry(wanted.caption, wanted.key, fallbackPosition);
}

// The selecting half of loadComboItemSelect, for when the entries are already up to date: the list
// is not read again.
bool frmCollection::reselectComboItem(qint64& fallbackPosition)
{
    const ToSelect wanted = toSelect(*this);
    if (selectorModel()->list().size() <= 0)
        return false;
    return selectEntry(wanted.caption, wanted.key, fallbackPosition);
}

int frmCollection::itemSelectEntryOfKey(qint64 key) const
{
    return selectorModel()->rowOfKey(key);
}

bool frmCollection::selectItemOfKey(qint64 key)
{
    const int entry = itemSelectEntryOfKey(key);
    if (entry < 0)
        return false;
    setItemSelectListIndex(entry);
    return true;
}

void frmCollection::nameShownItemInSelector()
{
    const std::optional<qint64> shown = currentItem().key();
    if (!shown)
        return;
    // The entry the item was shown from (or named at last) when it still
    // holds the item's key; else the entry is looked for by the key.
    const ItemCaptionModel* model = selectorModel();
    // The hint spares a search. If it says 5 but an insertion has since put another item at row 5,
    // the keys differ and the search runs.
    const int hint = std::exchange(m_selectorEntryHint, -1);
    const int entry = hint >= 0 && hint < model->rowCount() && model->keyAt(hint) == *shown
        ? hint : itemSelectEntryOfKey(*shown);
    m_selectorEntryHint = entry;
    const QSignalBlocker block(comboItemSelect);
    comboItemSelect->setCurrentIndex(entry);
    // Without an entry for the item, the box still shows its caption as plain text.
    if (entry < 0)
        arq::setComboText(comboItemSelect, currentItem().caption());
    arq::showFromStart(comboItemSelect);
}

arq::db::ReadResult<int> frmCollection::addItemSelectEntry(qint64 key)
{
    arq::db::Connection* conn = connection();
    if (!conn)
        return arq::db::ReadFailed{arq::db::DbError(arq::db::ErrNotOpen, QStringLiteral("The collection is not open."))};
    // Read before the list is touched, so a failure or a missing row leaves the entries unchanged.
    // The new entry is not selected here; its row is returned for the caller.
    const arq::db::ReadResult<QString> caption = arq::itemCaptionOfKey(*conn, key);
    if (caption.failed())
        return arq::db::ReadFailed{caption.error()};
    if (!caption.found())
        return arq::db::noneFound;
    const QSignalBlocker blocker(comboItemSelect);
    const int at = selectorModel()->insertItem(caption.value(), key);
    renewMaxSeqKey();
    return at;
}

// The item's row must already be gone from Firearm, or the largest key read afterwards still
// counts it.
void frmCollection::removeItemSelectEntry(qint64 key)
{
    {
        const QSignalBlocker blocker(comboItemSelect);
        selectorModel()->removeItem(key);
    }
    renewMaxSeqKey();
}

// The shown item's caption, as its row now holds it, in its entry (moved to
// its place in the order) and in the current item; the entry current before
// stays current, and nothing is loaded.
void frmCollection::renameShownItemEntry()
{
    const std::optional<qint64> shown = currentItem().key();
    if (!shown || !currentItem().onRow())
        return;
    const QString caption = arq::itemSelectCaption(currentItem().row());
    currentItem().renameShown(caption);
    const QSignalBlocker blocker(comboItemSelect);
    ItemCaptionModel* model = selectorModel();
    const int current = comboItemSelect->currentIndex();
    // Remembered by key because the removal and insertion below shift rows: when row 2 moves to
    // row 6, the entry at row 4 ends up at row 3.
    const std::optional<qint64> currentKey = current >= 0 ? std::optional<qint64>(model->keyAt(current)) : std::nullopt;
    // With no entry current, the box may hold text being typed, which is put back at the end.
    const QString typedText = current >= 0 ? QString() : arq::comboText(comboItemSelect);
    model->removeItem(*shown);
    model->insertItem(caption, *shown);
    if (currentKey) {
        comboItemSelect->setCurrentIndex(model->rowOfKey(*currentKey));
        // The current entry may be the renamed one, so its text is set afresh from the list.
        arq::setComboText(comboItemSelect, model->list().caption(model->rowOfKey(*currentKey)));
    } else {
        comboItemSelect->setCurrentIndex(-1);
        arq::setComboText(comboItemSelect, typedText);
    }
    arq::showFromStart(comboItemSelect);
}
