#include "main_window/item_load.h"
#include "core/current_item.h"
#include "core/rules/field_writes.h"

#include "platform/widgets/grid_format.h"
#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption.h"
#include "main_window/ado_data_control.h"
#include "main_window/frmCollection.h"
#include "main_window/item_selector.h"
#include "main_window/pictures_tab.h"
#include "platform/widgets/wait_cursor.h"
#include "platform/app_state.h"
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

void showText(QLineEdit* box, const QVariant& v)
{
    const QSignalBlocker blocker(box);
    box->setText(textOf(v));
}

void showText(QPlainTextEdit* box, const QVariant& v)
{
    const QSignalBlocker blocker(box);
    box->setPlainText(textOf(v));
}

void showCombo(QComboBox* combo, const QVariant& v)
{
    setComboText(combo, textOf(v));
}

void showCheck(QCheckBox* box, bool checked)
{
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

void showDate(NullableDatePicker* picker, const QVariant& v)
{
    const QSignalBlocker blocker(picker);
    picker->setValue(dateOfValue(v));
}

// Step 4 of the load: the row's columns into the Description tab. Nothing
// here raises a writer, so the row is not stored again.
void showItemRow(frmCollection* f, const db::Recordset& rs)
{
    auto col = [&rs](const char* name) { return rs.value(QLatin1String(name)); };
    showText(f->tabDescription->txtSeqKey, col("seqKey"));
    showCombo(f->tabDescription->ComboManufacturer, col("Manufacturer"));
    showCombo(f->tabDescription->ComboNationality, col("Nationality"));
    showCombo(f->tabDescription->ComboMetalFinish, col("MetalFinish"));
    showCombo(f->tabDescription->ComboStockOrGripType, col("StockOrGripType"));
    showCombo(f->tabDescription->ComboStorageLocation, col("StorageLocation"));
    showCombo(f->tabDescription->ComboImporter, col("Importer"));
    showCombo(f->tabDescription->ComboModel, col("Model"));
    showText(f->tabDescription->txtSerialNumber, col("SerialNo"));
    showCombo(f->tabDescription->ComboType, col("Type"));
    showCombo(f->tabDescription->ComboCalOrGauge, col("CalOrGauge"));
    showCombo(f->tabDescription->comboCondition, col("ConditionCode"));
    showText(f->tabDescription->txtConditionComments, col("CondComments"));
    showText(f->tabDescription->txtComments, col("Comments"));
    // A C and R of -1 marks a wish-list item: the box shows cleared.
    const QVariant candr = col("CandR");
    showCheck(f->tabDescription->ChkCandR, !candr.isNull() && candr.toLongLong() > 0);
    const QVariant accessory = col("Accessory");
    showCheck(f->tabDescription->ChkAccessory, !accessory.isNull() && accessory.toLongLong() != 0);
    {
        const QSignalBlocker blocker(f->tabDescription->txtAppraisedValue);
        f->tabDescription->txtAppraisedValue->setText(moneyText(col("curValue")));
    }
    {
        const QSignalBlocker blocker(f->tabDescription->txtInsuredValue);
        f->tabDescription->txtInsuredValue->setText(moneyText(col("InsuredValue")));
    }
    showText(f->tabDescription->txtHeadSpace, col("HeadSpace"));
    showText(f->tabDescription->txtCustomTag, col("CustomTag"));
    showCombo(f->tabDescription->comboAppraisedBy, col("AppraisedBy"));
    showDate(f->tabDescription->dtAppraised, col("dateCurValue"));
    showDate(f->tabDescription->dtManufactured, col("DateManufactured"));
}

// Step 6: the key, its bar-code text and the drawn Code 39 symbol.
void showKey(frmCollection* f, const QString& key)
{
    f->tabDescription->lblBarCode->setText(QLatin1Char('(') + key + QLatin1Char(')'));
    const QString code = barCodeText(key.toLongLong());
    f->tabDescription->txtBarCode->setText(code);
    if (f->tabDescription->picBarCode) {
        const QSize size = f->tabDescription->picBarCode->contentsRect().size();
        const QImage image = renderCode39(code, false, size.width() >= 20 && size.height() >= 10 ? size : QSize());
        f->tabDescription->picBarCode->setPixmap(QPixmap::fromImage(image));
    }
    f->tabDescription->txtGoTo->clear();
}

// Step 7: the Pictures tab on the item's pictures.
void showItemPictures(frmCollection* f, qint64 key)
{
    if (f->tabPictures->AdoPictures) {
        f->tabPictures->AdoPictures->setConnectionString(app().gstrConnect);
        f->tabPictures->AdoPictures->setRecordSource(QStringLiteral("Select * from Picture Where ItemSeqKey = ?"), {key});
        f->tabPictures->AdoPictures->refresh();
    }
    if (PicturesTab* pictures = picturesTab(f))
        pictures->checkPictureRows();
    if (f->tabPictures->picPicture)
        f->tabPictures->picPicture->move(0, 0);
    if (f->tabPictures->hslPicPicture)
        f->tabPictures->hslPicPicture->setValue(0);
    if (f->tabPictures->vslPicPicture)
        f->tabPictures->vslPicPicture->setValue(0);
}

// Step 10: the item's updatable Receipt and Disposition rows.
void reopenPartyRows(const frmCollection& w, qint64 key)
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
    reopen(app().adoReceiptRS, QStringLiteral("Select * from Receipt Where Receipt.ItemSeqKey = ?"));
    reopen(app().adoDispositionRS, QStringLiteral("Select * from Disposition Where Disposition.ItemSeqKey = ?"));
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

    showItemRow(f, *rs);
    f->tabDescription->rememberShownValues();

    const qint64 key = rs->value(QStringLiteral("seqKey")).toLongLong();
    showKey(f, textOf(rs->value(QStringLiteral("seqKey"))));
    w.currentItem().shown(key, caption);
    showItemPictures(f, key);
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
