#include "main_window/item_load.h"
#include "core/current_item.h"
#include "core/rules/field_writes.h"

#include "platform/widgets/grid_format.h"
#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption_list.h"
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

// Step 10: the item's updatable Receipt and Disposition rows.
void reopenPartyRows(frmCollection& w, qint64 key)
{
    db::Connection* conn = w.connection();
    if (!conn)
        return;
    auto reopen = [&](std::unique_ptr<db::Recordset>& rs, const QString& sql) {
        if (!rs)
            rs = std::make_unique<db::Recordset>();
        if (rs->isOpen())
            rs->close();
        rs->open(*conn, sql, {key});
    };
    AppState& state = w.session().state();
    reopen(state.adoReceiptRS, QStringLiteral("Select * from Receipt Where Receipt.ItemSeqKey = ?"));
    reopen(state.adoDispositionRS, QStringLiteral("Select * from Disposition Where Disposition.ItemSeqKey = ?"));
}


// A load drops the added item's wait and the party pages' person changes,
// whether or not it finds its item.
void startItemLoad(frmCollection& w)
{
    w.setAddedItemWaiting(false);
    w.tabReceipt->personChanged = false;
    w.tabDisposition->personChanged = false;
}

} // namespace

void comboItemSelect_Click(frmCollection& w)
{
    const int entry = w.comboItemSelect->currentIndex();
    if (entry >= 0) {
        const ItemCaptionModel* model = itemSelectorModel(&w);
        showItem(w, model->keyAt(entry), model->list().caption(entry));
    } else {
        startItemLoad(w);
    }
}

void showItem(frmCollection& w, qint64 key, const QString& caption)
{
    frmCollection* f = &w;
    const WaitCursor hourglass(f);
    startItemLoad(w);

    db::Recordset* rs = &w.currentItem().row();
    db::Connection* conn = w.connection();
    if (!rs->isOpen() || !conn)
        return;
    // No item has this key: the window goes on showing its item.
    if (!w.currentItem().show(*conn, key, caption))
        return;

    f->tabDescription->showItem(*rs);
    f->tabPictures->showItem(w.connection(), key);
    f->tabReceipt->load(key);
    f->tabDisposition->load(key);
    f->runTabClick(0);
    reopenPartyRows(w, key);
    focusCurrentTab(w);
}

void focusCurrentTab(frmCollection& w)
{
    frmCollection* f = &w;
    QWidget* target = nullptr;
    switch (f->SSTab1->currentIndex()) {
    case 0: target = f->tabPictures->txtPictureNote; break;
    case 2: target = f->tabReceipt->cmdAdd; break;
    case 3: target = f->tabDisposition->cmdAdd; break;
    case 4: target = f->tabListEdits->cmbSelectTable; break;
    case 5: target = f->tabStatistics->cmdCriteria; break;
    default: break;
    }
    if (target && target->isEnabled())
        target->setFocus();
}

} // namespace arq
