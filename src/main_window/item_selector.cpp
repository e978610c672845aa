#include "main_window/item_selector.h"

#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption.h"
#include "main_window/frmCollection.h"
#include "platform/app_state.h"
#include "platform/db/recordset.h"
#include "main_window/description_page.h"

#include <QComboBox>
#include <QLineEdit>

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

QString itemReadOrder()
{
    return QStringLiteral("Manufacturer, seqKey");
}

namespace {

// txtMaxSeqKey: the largest key of the collection's items, 0 when none is above 0.
void renewMaxSeqKey(frmCollection* f, db::Recordset& rs)
{
    db::Connection* conn = rs.connection();
    if (!conn)
        return;
    bool ok = false;
    const QVariant max = conn->scalar(QStringLiteral("SELECT max(0, ifnull(max(seqKey), 0)) FROM Firearm"), {}, &ok);
    if (ok)
        f->tabDescription->txtMaxSeqKey->setText(QString::number(max.toLongLong()));
}

// Selects the entry equal to toSelect, else the one at fallbackPosition.
bool selectEntry(frmCollection* f, const QString& toSelect, qint64& fallbackPosition)
{
    const int found = f->findItemSelectEntry(toSelect);
    if (found >= 0)
        fallbackPosition = found;
    if (fallbackPosition < 0 || fallbackPosition >= f->comboItemSelect->count())
        return false;
    f->setItemSelectListIndex(int(fallbackPosition));
    return true;
}

QString captionToSelect(frmCollection* f, db::Recordset* rs)
{
    return f->gblnNewItemAdded ? QStringLiteral("New Item") : (rs ? itemSelectCaption(*rs) : QString());
}

} // namespace

bool loadComboItemSelect(qint64& fallbackPosition)
{
    frmCollection* f = frmCollection::instance();
    db::Recordset* rs = app().adoFirearmRS.get();

    const QString toSelect = captionToSelect(f, rs);
    f->gstrCurrentItemCaption = toSelect;
    replaceComboEntries(f->comboItemSelect, {}, true);
    if (!rs || !rs->isOpen() || rs->recordCount() <= 0)
        return false;

    f->tabDescription->txtMaxSeqKey->setText(QStringLiteral("0"));
    ItemSelectorEntries entries = buildItemSelectorEntries(*rs);
    f->tabDescription->txtMaxSeqKey->setText(QString::number(entries.maxSeqKey));
    replaceComboEntries(f->comboItemSelect, std::move(entries.captions), true);
    return selectEntry(f, toSelect, fallbackPosition);
}

bool reselectComboItem(qint64& fallbackPosition)
{
    frmCollection* f = frmCollection::instance();
    db::Recordset* rs = app().adoFirearmRS.get();
    const QString toSelect = captionToSelect(f, rs);
    f->gstrCurrentItemCaption = toSelect;
    if (!rs || !rs->isOpen() || rs->recordCount() <= 0)
        return false;
    return selectEntry(f, toSelect, fallbackPosition);
}

int addItemSelectEntry()
{
    frmCollection* f = frmCollection::instance();
    db::Recordset* rs = app().adoFirearmRS.get();
    if (!rs || !rs->isOpen())
        return -1;
    rs->placeCurrentInOrder(itemReadOrder());
    const int at = insertSortedEntry(f->comboItemSelect, itemSelectCaption(*rs));
    renewMaxSeqKey(f, *rs);
    return at;
}

void removeItemSelectEntry(const QString& caption)
{
    frmCollection* f = frmCollection::instance();
    removeSortedEntry(f->comboItemSelect, caption);
    if (db::Recordset* rs = app().adoFirearmRS.get())
        renewMaxSeqKey(f, *rs);
}

void moveItemSelectEntry(const QString& oldCaption)
{
    frmCollection* f = frmCollection::instance();
    db::Recordset* rs = app().adoFirearmRS.get();
    if (!rs || !rs->isOpen() || rs->bof() || rs->eof())
        return;
    removeSortedEntry(f->comboItemSelect, oldCaption);
    rs->placeCurrentInOrder(itemReadOrder());
    insertSortedEntry(f->comboItemSelect, itemSelectCaption(*rs));
}

} // namespace arq
