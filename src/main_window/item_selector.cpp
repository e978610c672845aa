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

bool loadComboItemSelect(qint64& fallbackPosition)
{
    frmCollection* f = frmCollection::instance();
    db::Recordset* rs = app().adoFirearmRS.get();

    const QString toSelect = f->gblnNewItemAdded ? QStringLiteral("New Item")
                                                 : (rs ? itemSelectCaption(*rs) : QString());
    f->gstrCurrentItemCaption = toSelect;
    replaceComboEntries(f->comboItemSelect, {}, true);
    if (!rs || !rs->isOpen() || rs->recordCount() <= 0)
        return false;

    f->tabDescription->txtMaxSeqKey->setText(QStringLiteral("0"));
    ItemSelectorEntries entries = buildItemSelectorEntries(*rs);
    f->tabDescription->txtMaxSeqKey->setText(QString::number(entries.maxSeqKey));
    replaceComboEntries(f->comboItemSelect, std::move(entries.captions), true);

    const int found = f->findItemSelectEntry(toSelect);
    if (found >= 0)
        fallbackPosition = found;
    if (fallbackPosition < 0 || fallbackPosition >= f->comboItemSelect->count())
        return false;
    f->setItemSelectListIndex(int(fallbackPosition));
    return true;
}

} // namespace arq
