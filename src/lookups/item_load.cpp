/*
 * Brings the item named in the item combo box into the main window. The chosen caption is matched
 * to a row of the shared item recordset, which becomes the current row, and that row fills the
 * Description controls. The remembered "old" values are then read back from those controls, so
 * filling has to come first. The row's key next drives the bar code, the pictures, the party tabs
 * and the reopened Receipt and Disposition recordsets. When no row matches, the load stops before
 * a control is touched.
 */
#include "lookups/item_load.h"

#include "core/grid_format.h"
#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption.h"
#include "lookups/party_tabs.h"
#include "main_window/ado_data_control.h"
#include "main_window/frmCollection.h"
#include "main_window/main_window_services.h"
#include "platform/widgets/wait_cursor.h"
#include "platform/app_state.h"
#include "platform/barcode.h"
#include "platform/db/recordset.h"
#include "platform/widgets/nullable_date_picker.h"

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

// An invalid or null value becomes an empty string, so a column without a value clears its control
// instead of leaving the previous item's text there.
QString textOf(const QVariant& v)
{
    return (!v.isValid() || v.isNull()) ? QString() : v.toString();
}

// Moves rs to the first row whose item caption equals caption. Every
// caption ends with its row's key, so only the row with that key can match.
bool findItemRow(db::Recordset& rs, const QString& caption)
{
    const qint64 count = rs.isOpen() ? rs.recordCount() : 0;
    const ItemCaptionBuilder builder(rs);
    if (count <= 0 || !builder.valid())
        return false;
    // A caption that yields no key is still searched for: the key test below is then skipped and
    // the whole caption is compared on every row until one matches.
    const std::optional<qint64> key = keyOfItemCaption(caption);
    for (qint64 row = 0; row < count; ++row) {
        if (key) {
            // Comparing keys first means the caption has to be built only for a row whose key
            // already matches. A row with a null key is passed over.
            const QVariant k = builder.keyAt(row);
            if (k.isNull() || k.toLongLong() != *key)
                continue;
        }
        if (builder.atRow(row) == caption) {
            // The loop counts rows from 0 while absolute positions count from 1, so a match at row
            // 0 sets position 1.
            rs.setAbsolutePosition(row + 1);
            return true;
        }
    }
    return false;
}

// The box's signals are held back while it is filled, so handlers connected to them don't take the
// load for the user's typing. The blocker ends with the function, and later edits signal as usual.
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
    // Columns are read by name from the recordset's current row, so findItemRow must have moved it
    // to the item before this runs.
    auto col = [&rs](const char* name) { return rs.value(QLatin1String(name)); };
    showText(f->txtSeqKey, col("seqKey"));
    showCombo(f->ComboManufacturer, col("Manufacturer"));
    showCombo(f->ComboNationality, col("Nationality"));
    showCombo(f->ComboMetalFinish, col("MetalFinish"));
    showCombo(f->ComboStockOrGripType, col("StockOrGripType"));
    showCombo(f->ComboStorageLocation, col("StorageLocation"));
    showCombo(f->ComboImporter, col("Importer"));
    showCombo(f->ComboModel, col("Model"));
    showText(f->txtSerialNumber, col("SerialNo"));
    showCombo(f->ComboType, col("Type"));
    showCombo(f->ComboCalOrGauge, col("CalOrGauge"));
    showCombo(f->comboCondition, col("ConditionCode"));
    showText(f->txtConditionComments, col("CondComments"));
    showText(f->txtComments, col("Comments"));
    // A C and R of -1 marks a wish-list item: the box shows cleared.
    const QVariant candr = col("CandR");
    showCheck(f->ChkCandR, !candr.isNull() && candr.toLongLong() > 0);
    const QVariant accessory = col("Accessory");
    // Unlike the C and R box, any value other than zero ticks this one: -1 shows ticked here and
    // cleared there. Null clears both.
    showCheck(f->ChkAccessory, !accessory.isNull() && accessory.toLongLong() != 0);
    {
        const QSignalBlocker blocker(f->txtAppraisedValue);
        f->txtAppraisedValue->setText(moneyText(col("curValue")));
    }
    {
        const QSignalBlocker blocker(f->txtInsuredValue);
        f->txtInsuredValue->setText(moneyText(col("InsuredValue")));
    }
    showText(f->txtHeadSpace, col("HeadSpace"));
    showText(f->txtCustomTag, col("CustomTag"));
    showCombo(f->comboAppraisedBy, col("AppraisedBy"));
    showDate(f->dtAppraised, col("dateCurValue"));
    showDate(f->dtManufactured, col("DateManufactured"));
}

// An empty picker sets isNull and puts the current time in date merely as a filler. The date means
// something only while isNull is false, so the two must be read together.
void rememberDate(const NullableDatePicker* picker, QDateTime& date, bool& isNull)
{
    const std::optional<QDateTime> v = picker->value();
    isNull = !v.has_value();
    date = v ? *v : QDateTime::currentDateTime();
}

// Step 5: the remembered values, read back from the controls.
void rememberShownValues(frmCollection* f)
{
    // Taken from the controls and not from the row, these values have the form the controls give
    // them: an amount stored as 450.0000 is remembered as 450, and a C and R of -1 as 0.
    f->gstrOldManufacturer = comboText(f->ComboManufacturer);
    f->gstrOldNationality = comboText(f->ComboNationality);
    f->gstrOldMetalFinish = comboText(f->ComboMetalFinish);
    f->gstrOldStockOrGripType = comboText(f->ComboStockOrGripType);
    f->gstrOldStorageLocation = comboText(f->ComboStorageLocation);
    f->gstrOldImporter = comboText(f->ComboImporter);
    f->gstrOldModel = comboText(f->ComboModel);
    f->gstrOldSerialNo = f->txtSerialNumber->text();
    f->gstrOldType = comboText(f->ComboType);
    f->gstrOldCalOrGauge = comboText(f->ComboCalOrGauge);
    f->gstrOldCondition = comboText(f->comboCondition);
    f->gstrOldCondComments = f->txtConditionComments->toPlainText();
    f->gstrOldComments = f->txtComments->toPlainText();
    f->gintOldCandR = f->ChkCandR->isChecked() ? 1 : 0;
    f->gintOldAccessory = f->ChkAccessory->isChecked() ? 1 : 0;
    f->gstrOldAppraisedValue = f->txtAppraisedValue->text();
    f->gstrOldInsuredValue = f->txtInsuredValue->text();
    f->gstrOldHeadSpace = f->txtHeadSpace->text();
    f->gstrOldCustomTag = f->txtCustomTag->text();
    f->gstrOldAppraisedBy = comboText(f->comboAppraisedBy);
    rememberDate(f->dtAppraised, f->gdtOldAppraised, f->gblnOldAppraisedNull);
    rememberDate(f->dtManufactured, f->gdtOldManufactured, f->gblnOldManufacturedNull);
}

// Step 6: the key, its bar-code text and the drawn Code 39 symbol.
void showKey(frmCollection* f, const QString& key)
{
    f->strCurrentItemKey = key;
    f->lblBarCode->setText(QLatin1Char('(') + key + QLatin1Char(')'));
    const QString code = barCodeText(key.toLongLong());
    f->txtBarCode->setText(code);
    if (f->picBarCode) {
        const QSize size = f->picBarCode->contentsRect().size();
        // A label smaller than 20 by 10 pixels gives no useful size to draw for, so an invalid
        // QSize is passed in place of its own.
        const QImage image = renderCode39(code, false, size.width() >= 20 && size.height() >= 10 ? size : QSize());
        f->picBarCode->setPixmap(QPixmap::fromImage(image));
    }
    f->txtGoTo->clear();
}

// Step 7: the Pictures tab on the item's pictures.
void showItemPictures(frmCollection* f, qint64 key)
{
    if (f->AdoPictures) {
        f->AdoPictures->setConnectionString(app().gstrConnect);
        // The key is bound to the question mark as a parameter. The source has to be set before
        // the refresh, which would otherwise run with the previous item's key.
        f->AdoPictures->setRecordSource(QStringLiteral("Select * from Picture Where ItemSeqKey = ?"), {key});
        f->AdoPictures->refresh();
    }
    if (mainWindowServices().checkPictureRows)
        mainWindowServices().checkPictureRows();
    // The picture and both scroll bars go back to the start together, so an item opened after a
    // scrolled picture shows its own from the top left corner.
    if (f->picPicture)
        f->picPicture->move(0, 0);
    if (f->hslPicPicture)
        f->hslPicPicture->setValue(0);
    if (f->vslPicPicture)
        f->vslPicPicture->setValue(0);
}

// Step 10: the item's updatable Receipt and Disposition rows.
void reopenPartyRows(qint64 key)
{
    db::Connection* conn = app().adoMainConn.get();
    if (!conn)
        return;
    // Each recordset is created on first use and afterwards closed and opened again with the new
    // key. The same object is kept from item to item, while its rows are replaced.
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

// Formats an amount with up to four decimals and no trailing zeros: 1234.5 becomes 1234.5000 and
// then 1234.5. Null gives an empty string, and a value that is not a number comes back as its own
// text.
QString moneyText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    bool ok = false;
    const double amount = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    // The fixed four decimals guarantee a point in an ordinary number, and the zero trimming stops
    // at it. So 100 becomes 100.0000, then 100. with its point, then 100, and keeps the zeros
    // before the point.
    QString text = QString::number(amount, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative amount such as -0.00001 rounds to -0.0000 and is trimmed to -0, which is
    // shown as a plain 0.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

void comboItemSelect_Click()
{
    frmCollection* f = frmCollection::instance();
    const WaitCursor hourglass(f);

    // These are cleared ahead of the search, so they are reset even when the caption matches no
    // row.
    f->gblnNewItemAdded = false;
    f->gblnRecPersonChanged = false;
    f->gblnDispPersonChanged = false;

    db::Recordset* rs = app().adoFirearmRS.get();
    if (!rs || !rs->isOpen())
        return;
    const qint64 before = rs->absolutePosition();
    const QString caption = comboText(f->comboItemSelect);
    if (!findItemRow(*rs, caption)) {
        // No row has this caption: the window goes on showing its item.
        if (before > 0)
            rs->setAbsolutePosition(before);
        return;
    }

    // The order matters: rememberShownValues reads the controls that showItemRow has just filled.
    // Swapped, it would remember the previous item's values as this one's.
    showItemRow(f, *rs);
    rememberShownValues(f);
    f->gstrCurrentItemCaption = caption;

    // Read from the row findItemRow made current. This one number selects the pictures, both party
    // tabs and the reopened recordsets, so they all belong to the same item.
    const qint64 key = rs->value(QStringLiteral("seqKey")).toLongLong();
    showKey(f, textOf(rs->value(QStringLiteral("seqKey"))));
    showItemPictures(f, key);
    loadReceipt(key);
    loadDisposition(key);
    f->runTabClick(0);
    reopenPartyRows(key);
    focusCurrentTab();
}

// Puts the focus on a fixed control of the current tab. Tab 1 and any index not listed have no
// target, and a disabled target is passed over; in both cases the focus stays where it was.
void focusCurrentTab()
{
    frmCollection* f = frmCollection::instance();
    QWidget* target = nullptr;
    switch (f->SSTab1->currentIndex()) {
    case 0: target = f->txtPictureNote; break;
    case 2: target = f->cmdNewRec; break;
    case 3: target = f->cmdNewDisp; break;
    case 4: target = f->cmbSelectTable; break;
    case 5: target = f->cmdCriteria; break;
    default: break;
    }
    if (target && target->isEnabled())
        target->setFocus();
}

} // namespace arq
