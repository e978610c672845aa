#include "main_window/item_records.h"
#include "core/current_item.h"
#include "core/write_access.h"
#include "core/rules/field_writes.h"

#include "core/rules/access_levels.h"
#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption.h"
#include "lookups/rules/item_caption_list.h"
#include "platform/db/connection.h"
#include "main_window/item_load.h"
#include "main_window/item_selector.h"
#include "main_window/description_fields.h"
#include "main_window/frmCollection.h"
#include "platform/app_state.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "platform/widgets/nullable_date_picker.h"
#include "platform/widgets/wait_cursor.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "transactions/party_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace arq {

namespace {

const QString kNewItem = QStringLiteral("New Item");

bool currentItemUnfinished(const frmCollection& w)
{
    if (!comboText(w.comboItemSelect).startsWith(kNewItem))
        return false;
    msgBox(unfinishedItemNotice(), Buttons::Ok, Icon::Information, QStringLiteral("ARQB Notice"));
    return true;
}

// The first steps of an add or a duplicate: refused for a read-only user
// and while the current item is unfinished; then the Description tab is
// selected. The items recordset, or nullptr when nothing is to be added.
db::Recordset* startNewItem(frmCollection& w)
{
    if (!requireWriteAccess(w.session()) || currentItemUnfinished(w))
        return nullptr;
    db::Recordset* rs = &w.currentItem().row();
    if (!rs->isOpen())
        return nullptr;
    w.SSTab1->setCurrentIndex(1);
    return rs;
}

// The value a Firearm column takes from a remembered text or state: Null
// when the column cannot take it (an empty amount, a text too long).
QVariant columnValue(const QString& column, const QVariant& value)
{
    const db::ColumnDef* def = collectionColumn(QStringLiteral("Firearm"), column);
    if (!def)
        return value;
    QVariant v = value;
    if (v.typeId() == QMetaType::QString)
        v = storedTextValue(def, v.toString());
    if (db::isNullValue(v))
        return QVariant();
    QVariant storage;
    if (!db::toStorageChecked(def->type, v, &storage))
        return QVariant();
    if (def->type == db::FieldType::Text && def->size > 0 && storage.toString().size() > def->size)
        return QVariant();
    return v;
}

// Stores the new row of the current item's row; a refusal is cancelled and reported.
bool storeNewRow(db::Recordset& rs)
{
    WaitCursor wait;   // while another program's lock is waited for
    if (rs.update())
        return true;
    wait.restore();
    const db::DbError error = rs.lastError();
    rs.cancelUpdate();
    showWriteError(QStringLiteral("The new item"), error, QStringLiteral("No item was added."));
    return false;
}

// The selector's list of captions.
const ItemCaptionList& selectorList(frmCollection& w)
{
    return itemSelectorModel(&w)->list();
}

// Selects the first selector entry for which the test holds; true when one did.
template <class Test> bool selectFirstEntry(frmCollection& w, Test test)
{
    const ItemCaptionList& list = selectorList(w);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (test(list.caption(i))) {
            w.setItemSelectListIndex(int(i));
            return true;
        }
    }
    return false;
}

// What follows the first two characters of a caption's first "Bar Code",
// without outer blanks.
QString barCodeEnd(const QString& caption)
{
    const int at = caption.indexOf(QStringLiteral("Bar Code"));
    return at < 0 ? QString() : caption.mid(at + 2).trimmed();
}

// Selects the first selector entry whose bar-code end is wanted. Every
// caption ends with "(Bar Code = " and its own key, so only the caption of
// the item whose key wanted names can have it: that entry is looked up
// instead of every entry being read. A wanted text of another form is
// looked for in every entry.
bool selectBarCodeEntry(frmCollection& w, const QString& wanted)
{
    static const QString head = QStringLiteral("r Code = ");
    std::optional<qint64> key;
    if (wanted.startsWith(head) && wanted.endsWith(QLatin1Char(')')))
        key = keyOfItemCaption(QStringLiteral("(Bar Code = ") + wanted.mid(head.size()));
    if (!key)
        return selectFirstEntry(w, [&wanted](const QString& entry) { return barCodeEnd(entry) == wanted; });
    db::Connection* conn = w.connection();
    const std::optional<QString> caption = conn ? itemCaptionOfKey(*conn, *key) : std::nullopt;
    if (!caption)
        return false;
    const int entry = w.findItemSelectEntry(*caption);
    if (entry < 0 || barCodeEnd(*caption) != wanted)
        return false;
    w.setItemSelectListIndex(entry);
    return true;
}

// Selects the first item by maker, the one a new read of the items stands on.
void showFirstItem(frmCollection& w)
{
    db::Connection* conn = w.connection();
    const std::optional<qint64> first = conn ? firstItemKey(*conn) : std::nullopt;
    if (first)
        openItemRow(w, *first);
    qint64 position = 0;
    reselectComboItem(w, position);
}

void showNoDateOf(NullableDatePicker* picker)
{
    picker->setValue(QDateTime::currentDateTime());
    picker->setValue(std::nullopt);
}

// The window without any item: its item fields emptied.
void clearItemFields(frmCollection& w)
{
    w.currentItem().clear();
    w.CommandDeleteRecord->setEnabled(false);
    w.tabDescription->clear();
    w.tabPictures->clear();
    for (QComboBox* c : {w.tabReceipt->ComboName, w.tabReceipt->ComboBusName, w.tabReceipt->ComboCity, w.tabReceipt->ComboState, w.tabReceipt->ComboZip})
        setComboText(c, QString());
    showNoDateOf(w.tabReceipt->DTPickerDate);
    for (QLineEdit* e : {w.tabReceipt->txtPrice, w.tabReceipt->txtLic, w.tabReceipt->txtStreet1, w.tabReceipt->txtStreet2})
        e->clear();
    for (QComboBox* c : {w.tabDisposition->ComboName, w.tabDisposition->ComboBusName})
        setComboText(c, QString());
    w.tabDisposition->txtLic->clear();
    showNoDateOf(w.tabDisposition->DTPickerDate);
    showNoDateOf(w.tabDisposition->DTPickerDOB);
    setComboText(w.tabDisposition->ComboID, QString());
    for (QLineEdit* e : {w.tabDisposition->txtStreet1, w.tabDisposition->txtStreet2, w.tabDisposition->txtPrice})
        e->clear();
    for (QComboBox* c : {w.tabDisposition->ComboAlienRes, w.tabDisposition->ComboCity, w.tabDisposition->ComboZip})
        setComboText(c, QString());
}

} // namespace

QString unfinishedItemNotice()
{
    return QStringLiteral(
        "Please complete the last added item before adding another (at least change the manufacturer :).");
}

void frmCollectionAddNew(frmCollection& w, bool blnFrmWishList, const QString& Manufacturer, const QString& Model,
                         const QString& Type1, const QString& CalOrGauge, const QString& ConditionCode,
                         bool CandR)
{
        db::Recordset* rs = startNewItem(w);
    if (!rs)
        return;

    rs->addNew();
    rs->setValue(QStringLiteral("Manufacturer"), kNewItem);
    if (blnFrmWishList) {
        rs->setValue(QStringLiteral("Manufacturer"), columnValue(QStringLiteral("Manufacturer"), Manufacturer));
        rs->setValue(QStringLiteral("Model"), columnValue(QStringLiteral("Model"), Model));
        rs->setValue(QStringLiteral("Type"), columnValue(QStringLiteral("Type"), Type1));
        rs->setValue(QStringLiteral("CalOrGauge"), columnValue(QStringLiteral("CalOrGauge"), CalOrGauge));
        rs->setValue(QStringLiteral("ConditionCode"), columnValue(QStringLiteral("ConditionCode"), ConditionCode));
        rs->setValue(QStringLiteral("CandR"), CandR ? -1 : 0);
    }
    if (!storeNewRow(*rs))
        return;

    // The new row goes into the selector where a new read would put it;
    // nothing else is read again. The selection falls back on the last
    // entry, the position of the last of all items.
    const int added = addItemSelectEntry(w);
    w.CommandDeleteRecord->setEnabled(true);
    w.gblnNewItemAdded = true;
    qint64 position = selectorList(w).size() - 1;
    reselectComboItem(w, position);

    const QString search = blnFrmWishList
        ? Manufacturer + QLatin1Char(' ') + Model + QLatin1Char(' ') + Type1 + QLatin1Char(' ') + CalOrGauge
        : kNewItem;
    // When the new entry holds the text, no entry after it can be the first.
    const ItemCaptionList& list = selectorList(w);
    const qsizetype searched = added >= 0 && added < list.size() && list.caption(added).contains(search)
        ? added + 1 : list.size();
    const qsizetype first = list.firstContaining(search, searched);
    if (first >= 0)
        w.setItemSelectListIndex(int(first));

    if (blnFrmWishList) {
        w.tabDescription->setCandR(false);
        if (CandR)
            w.tabDescription->setCandR(true);
    }
    focusCurrentTab(w);
}

void cmdNew_Click(frmCollection& w) { frmCollectionAddNew(w, false, QString(), QString(), QString(), QString(), QString(), false); }

void cmdDuplicate_Click(frmCollection& w)
{
    db::Recordset* rs = startNewItem(w);
    if (!rs)
        return;

    const DescriptionValues& r = w.tabDescription->remembered();
    const std::pair<const char*, QVariant> copied[] = {
        {"Manufacturer", r.manufacturer},   {"Nationality", r.nationality},
        {"MetalFinish", r.metalFinish},     {"StockOrGripType", r.stockOrGripType},
        {"StorageLocation", r.storageLocation}, {"Importer", r.importer},
        {"Model", r.model},                 {"SerialNo", r.serialNo},
        {"Type", r.type},                   {"CalOrGauge", r.calOrGauge},
        {"ConditionCode", r.condition},     {"CondComments", r.condComments},
        {"Comments", r.comments},           {"CandR", r.candR},
        {"Accessory", r.accessory},         {"curValue", r.appraisedValue},
        {"InsuredValue", r.insuredValue},   {"HeadSpace", r.headSpace},
        {"CustomTag", r.customTag},         {"AppraisedBy", r.appraisedBy},
    };
    const bool noAppraisal = r.appraisedNull;
    const bool noManufacture = r.manufacturedNull;
    rs->addNew();
    for (const auto& [column, value] : copied)
        rs->setValue(QLatin1String(column), columnValue(QLatin1String(column), value));
    if (!noAppraisal)
        rs->setValue(QStringLiteral("dateCurValue"), r.appraised.date());
    if (!noManufacture)
        rs->setValue(QStringLiteral("DateManufactured"), r.manufactured.date().toString(Qt::ISODate));
    if (!storeNewRow(*rs))
        return;

    // The copy's caption as the remembered values give it; only its bar-code
    // end is compared.
    const QString copyCaption = r.manufacturer + QLatin1Char(' ') + r.importer + QLatin1Char(' ')
        + r.model + QLatin1Char(' ') + r.type + QLatin1Char(' ') + r.calOrGauge
        + QLatin1Char(' ') + r.serialNo + QLatin1Char(' ');
    // The copy's key, as it was stored.
    const QString copyKey = rs->text(QStringLiteral("seqKey"));

    addItemSelectEntry(w);
    w.CommandDeleteRecord->setEnabled(true);
    w.tabDescription->showNoDates(noAppraisal, noManufacture);
    // The selection falls back on the first item by maker, as after a new
    // read of the items.
    showFirstItem(w);

    const QString wanted =
        barCodeEnd(copyCaption + QStringLiteral("(Bar Code = ") + copyKey + QLatin1Char(')'));
    selectBarCodeEntry(w, wanted);
    focusCurrentTab(w);
}

void CommandDeleteRecord_Click(frmCollection& w)
{
    if (!requireWriteAccess(w.session()))
        return;
    db::Recordset* rs = &w.currentItem().row();
    if (!rs->isOpen())
        return;
    if (selectorList(w).size() == 1) {
        msgBox(QStringLiteral("Can not delete last item!"), Buttons::Ok, Icon::Information,
               QStringLiteral("ARQB No Items to Delete"));
        return;
    }
    const Answer answer = msgBox(QStringLiteral("Preparing to delete the current item.  Do you want to continue?"),
                                 Buttons::YesNo, Icon::Question, QStringLiteral("Delete Item?"));
    if (answer == Answer::Yes) {
        const std::optional<qint64> key = w.currentItem().key();
        // The row of the item shown, wherever the recordset stands.
        if (key && (rs->bof() || rs->eof() || rs->value(QStringLiteral("seqKey")).toLongLong() != *key))
            openItemRow(w, *key);
        const QString caption = rs->bof() || rs->eof() ? QString() : itemSelectCaption(*rs);
        if (!rs->deleteCurrent()) {
            const db::DbError error = rs->lastError();
            msgBox(db::writeFailureText(QString(), error, QStringLiteral("The item is kept; nothing was deleted."),
                                        QString::number(error.number) + QLatin1Char('\n') + error.description),
                   Buttons::Ok, Icon::Critical, QStringLiteral("ARQB Delete Error"));
            return;
        }
        // The row leaves the selector; nothing else is read again.
        removeItemSelectEntry(w, caption);
    }
    if (selectorList(w).size() > 0)
        showFirstItem(w);
    else
        clearItemFields(w);
}

void connectItemRecords(frmCollection& w)
{
    QObject::connect(w.cmdNew, &QPushButton::clicked, &w, [&w] { cmdNew_Click(w); });
    QObject::connect(w.cmdDuplicate, &QPushButton::clicked, &w, [&w] { cmdDuplicate_Click(w); });
    QObject::connect(w.CommandDeleteRecord, &QPushButton::clicked, &w, [&w] { CommandDeleteRecord_Click(w); });
}

} // namespace arq
