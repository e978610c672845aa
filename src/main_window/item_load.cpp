#include "main_window/item_load.h"
#include "core/current_item.h"
#include "core/rules/field_writes.h"

#include "platform/widgets/grid_format.h"
#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption.h"
#include "main_window/ado_data_control.h"
#include "main_window/frmCollection.h"
#include "main_window/item_selector.h"
#include "platform/widgets/wait_cursor.h"
#include "platform/app_state.h"
#include "platform/session.h"
#include "platform/barcode.h"
#include "platform/db/recordset.h"
#include "platform/widgets/nullable_date_picker.h"
#include "lookups/list_edits_page.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "reports/statistics_page.h"
#include "transactions/party_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>

namespace arq {

namespace {

QString textOf(const QVariant& v)
{
    return (!v.isValid() || v.isNull()) ? QString() : v.toString();
}

// Reads the current item's row on the item whose caption is caption: only
// the item with the key its bar-code part names can have it. False, with
// the row read again on the item it stood on, when no row has it.
bool openRowOfCaption(frmCollection& w, const QString& caption)
{
    db::Recordset& rs = w.currentItem().row();
    const std::optional<qint64> key = keyOfItemCaption(caption);
    if (!key)
        return false;
    const QVariant before = w.currentItem().onRow() ? rs.value(QStringLiteral("seqKey")) : QVariant();
    if (openItemRow(w, *key) && itemSelectCaption(rs) == caption)
        return true;
    if (!before.isNull() && before.isValid())
        openItemRow(w, before.toLongLong());
    return false;
}

} // namespace


void comboItemSelect_Click(frmCollection& w)
{
    frmCollection* f = &w;
    const WaitCursor hourglass(f);

    f->gblnNewItemAdded = false;
    f->tabReceipt->personChanged = false;
    f->tabDisposition->personChanged = false;

    db::Recordset* rs = &w.currentItem().row();
    if (!rs->isOpen())
        return;
    const QString caption = comboText(f->comboItemSelect);
    // No row has this caption: the window goes on showing its item.
    if (!openRowOfCaption(w, caption))
        return;

    f->tabDescription->showItem(*rs);
    const qint64 key = rs->value(QStringLiteral("seqKey")).toLongLong();
    w.currentItem().shown(key, caption);
    f->tabPictures->showItem(w.connection(), key);
    f->tabReceipt->showItem(key);
    f->tabDisposition->showItem(key);
    f->runTabClick(0);
    focusCurrentTab(w);
}

void focusCurrentTab(frmCollection& w)
{
    frmCollection* f = &w;
    QWidget* target = nullptr;
    switch (f->SSTab1->currentIndex()) {
    case 0: target = f->tabPictures->txtPictureNote; break;
    case 2: f->tabReceipt->focusAdd(); return;
    case 3: f->tabDisposition->focusAdd(); return;
    case 4: target = f->tabListEdits->cmbSelectTable; break;
    case 5: target = f->tabStatistics->cmdCriteria; break;
    default: break;
    }
    if (target && target->isEnabled())
        target->setFocus();
}

} // namespace arq
