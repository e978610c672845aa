#include "main_window/item_records.h"
#include "core/current_item.h"
#include "core/write_access.h"
#include "core/rules/field_writes.h"

#include "core/rules/access_levels.h"
#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption_list.h"
#include "platform/db/connection.h"
#include "main_window/item_load.h"
#include "main_window/item_selector.h"
#include "main_window/description_fields.h"
#include "main_window/frmCollection.h"
#include "platform/session.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "platform/widgets/nullable_date_picker.h"
#include "platform/widgets/wait_cursor.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "transactions/party_page.h"
#include "platform/prompts_about.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <optional>

namespace arq {

namespace {

const QString kNewItem = QStringLiteral("New Item");

bool currentItemUnfinished(frmCollection& w)
{
    if (!w.currentItem().caption().startsWith(kNewItem))
        return false;
    msgBox(unfinishedItemNotice(), Buttons::Ok, Icon::Information, QStringLiteral("ARQB Notice"));
    return true;
}

// The first steps of an add or a duplicate: refused for a read-only user
// and while the current item is unfinished; the values typed for the
// item shown are stored on it (one refused: nothing is added); then the
// Description tab is selected. False when nothing is to be added.
bool startNewItem(frmCollection& w)
{
    if (!requireWriteAccess(w.session()) || currentItemUnfinished(w))
        return false;
    if (!w.currentItem().row().isOpen())
        return false;
    if (!w.storeBeforeLeavingItem())
        return false;
    w.SSTab1->setCurrentIndex(1);
    return true;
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

// Adds the new item's row, its columns set by fill; a refusal is reported.
// The new row's key, or nullopt.
std::optional<qint64> storeNewRow(frmCollection& w, const std::function<void(db::Recordset&)>& fill)
{
    WaitCursor wait;   // while another program's lock is waited for
    db::DbError error;
    if (const std::optional<qint64> added = w.currentItem().addRow(fill, error))
        return added;
    wait.restore();
    showWriteError(QStringLiteral("The new item"), error, QStringLiteral("No item was added."));
    return std::nullopt;
}

// Whether the new item's entry could not be read (the item is saved): the
// owner is told why, and the item shown stays shown, named by the selector.
bool newItemNotRead(frmCollection& w, qint64 key, const db::ReadResult<int>& entry)
{
    if (!entry.failed())
        return false;
    showNotice(itemNotReadNotice(QString(), key, entry.error(), w.currentItem().caption()), &w);
    return true;
}

// The window without any item: its item fields emptied.
void clearItemFields(frmCollection& w)
{
    w.currentItem().clear();
    w.tabDescription->clear();
    w.tabPictures->clear();
    w.tabReceipt->clear();
    w.tabDisposition->clear();
}

} // namespace

QString unfinishedItemNotice()
{
    return QStringLiteral(
        "Please complete the last added item before adding another (at least change the manufacturer :).");
}

} // namespace arq

using arq::db::Recordset;

// Selects the first item by maker, the one a new read of the items stands on.
void frmCollection::showFirstItem()
{
    qint64 position = 0;
    if (addedItemWaiting()) {
        reselectComboItem(position);
        return;
    }
    arq::db::Connection* conn = connection();
    // The first item by maker unread: the selector's first entry, whose
    // load reads it (and tells when it cannot).
    const arq::db::ReadResult<qint64> first = conn ? arq::firstItemKey(*conn) : arq::db::noneFound;
    selectEntry(QString(), first.found() ? std::optional<qint64>(first.value()) : std::nullopt, position);
}

void frmCollection::addItem()
{
    addNewItem(false, QString(), QString(), QString(), QString(), QString(), false);
}

void frmCollection::addItemFromWishList(const QString& manufacturer, const QString& model, const QString& type,
                                        const QString& calOrGauge, const QString& conditionCode, bool candR)
{
    addNewItem(true, manufacturer, model, type, calOrGauge, conditionCode, candR);
}

// An item "New Item" alone, or (blnFrmWishList) with the wish-list row's
// manufacturer, model, type, calibre or gauge, condition and C and R.
void frmCollection::addNewItem(bool blnFrmWishList, const QString& Manufacturer, const QString& Model,
                               const QString& Type1, const QString& CalOrGauge, const QString& ConditionCode,
                               bool CandR)
{
    using namespace arq;
    frmCollection& w = *this;
    if (!startNewItem(w))
        return;

    const std::optional<qint64> newKey = storeNewRow(w, [&](db::Recordset& rs) {
        rs.setValue(QStringLiteral("Manufacturer"), kNewItem);
        if (blnFrmWishList) {
            rs.setValue(QStringLiteral("Manufacturer"), columnValue(QStringLiteral("Manufacturer"), Manufacturer));
            rs.setValue(QStringLiteral("Model"), columnValue(QStringLiteral("Model"), Model));
            rs.setValue(QStringLiteral("Type"), columnValue(QStringLiteral("Type"), Type1));
            rs.setValue(QStringLiteral("CalOrGauge"), columnValue(QStringLiteral("CalOrGauge"), CalOrGauge));
            rs.setValue(QStringLiteral("ConditionCode"), columnValue(QStringLiteral("ConditionCode"), ConditionCode));
            rs.setValue(QStringLiteral("CandR"), CandR ? -1 : 0);
        }
    });
    if (!newKey)
        return;

    // The new row goes into the selector where a new read would put it;
    // nothing else is read again. The selection falls back on the last
    // entry, the position of the last of all items. A read of its caption
    // that fails is told, and the item shown stays shown.
    const db::ReadResult<int> entry = addItemSelectEntry(*newKey);
    if (newItemNotRead(w, *newKey, entry))
        return;
    const int added = entry.found() ? entry.value() : -1;
    enableItemCommands();
    setAddedItemWaiting(true);
    qint64 position = selectorModel()->list().size() - 1;
    reselectComboItem(position);

    const QString search = blnFrmWishList
        ? Manufacturer + QLatin1Char(' ') + Model + QLatin1Char(' ') + Type1 + QLatin1Char(' ') + CalOrGauge
        : kNewItem;
    // When the new entry holds the text, no entry after it can be the first.
    const ItemCaptionList& list = selectorModel()->list();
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
    focusCurrentTab();
}

void frmCollection::duplicateItem()
{
    using namespace arq;
    frmCollection& w = *this;
    if (!startNewItem(w))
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
    const std::optional<qint64> copyKey = storeNewRow(w, [&](db::Recordset& rs) {
        for (const auto& [column, value] : copied)
            rs.setValue(QLatin1String(column), columnValue(QLatin1String(column), value));
        if (!noAppraisal)
            rs.setValue(QStringLiteral("dateCurValue"), r.appraised.date());
        if (!noManufacture)
            rs.setValue(QStringLiteral("DateManufactured"), r.manufactured.date().toString(Qt::ISODate));
    });
    if (!copyKey)
        return;

    if (newItemNotRead(w, *copyKey, addItemSelectEntry(*copyKey)))
        return;
    enableItemCommands();
    tabDescription->showNoDates(noAppraisal, noManufacture);
    // The copy is shown; without its entry the selection falls back on the
    // first item by maker, as after a new read of the items.
    if (!selectItemOfKey(*copyKey))
        showFirstItem();
    focusCurrentTab();
}

void frmCollection::deleteItem()
{
    using namespace arq;
    if (!requireWriteAccess(session()))
        return;
    // The item's row closed by a read that failed is read again; a read
    // that fails again refuses the delete, with its cause.
    db::Recordset& row = currentItem().row();
    if (!row.isOpen() && row.requery().failed()) {
        const db::DbError error = row.lastError();
        if (error.number != db::ErrNotOpen)
            msgBox(db::writeFailureText(QStringLiteral("The item was not deleted."), error,
                                        QStringLiteral("The item is kept.")),
                   Buttons::Ok, Icon::Critical, QStringLiteral("ARQB Delete Error"));
        return;
    }
    if (selectorModel()->list().size() == 1) {
        msgBox(QStringLiteral("Can not delete last item!"), Buttons::Ok, Icon::Information,
               QStringLiteral("ARQB No Items to Delete"));
        return;
    }
    // What was typed for the item is stored on it before anything is asked;
    // a value refused keeps the item, undeleted, with it.
    if (!storeBeforeLeavingItem())
        return;
    const Answer answer = msgBox(QStringLiteral("Preparing to delete the current item.  Do you want to continue?"),
                                 Buttons::YesNo, Icon::Question, QStringLiteral("Delete Item?"));
    if (answer == Answer::Yes) {
        deleteShownItem();
        return;
    }
    if (selectorModel()->list().size() > 0) {
        showFirstItem();
    } else {
        clearItemFields(*this);
        enableItemCommands();
    }
}

// Deletes the item shown and shows the first item by maker of the others
// in its place. The item shown next is read before the delete; a read
// that fails refuses the delete, with its cause, as a write refused does.
// True once the item is deleted.
bool frmCollection::deleteShownItem()
{
    using namespace arq;
    const qint64 deleted = currentItem().keyOrZero();
    db::Connection* conn = connection();
    const db::ReadResult<qint64> next = conn && conn->isOpen()
        ? firstItemKey(*conn, deleted)
        : db::ReadResult<qint64>(db::ReadFailed{db::DbError(db::ErrNotOpen, QStringLiteral("The collection is not open."))});
    if (next.none()) {
        msgBox(QStringLiteral("Can not delete last item!"), Buttons::Ok, Icon::Information,
               QStringLiteral("ARQB No Items to Delete"));
        return false;
    }
    db::DbError error;
    if (next.failed()) {
        error = next.error();
    } else {
        // Its caption as the selector names it, or read when it names none.
        const int entry = itemSelectEntryOfKey(next.value());
        const db::ReadResult<QString> caption = entry >= 0
            ? db::ReadResult<QString>(selectorModel()->list().caption(entry))
            : itemCaptionOfKey(*conn, next.value());
        if (caption.failed()) {
            error = caption.error();
        } else if (currentItem().deleteShown(next.value(), caption.found() ? caption.value() : QString(), error)) {
            // The row leaves the selector; the next item, read before the
            // delete, is named and shown without reading its row again.
            removeItemSelectEntry(deleted);
            showPagesOfShownItem();
            return true;
        }
    }
    msgBox(db::writeFailureText(QStringLiteral("The item was not deleted."), error,
                                QStringLiteral("The item is kept.")),
           Buttons::Ok, Icon::Critical, QStringLiteral("ARQB Delete Error"));
    return false;
}

void frmCollection::connectItemRecords()
{
    connect(cmdNew, &QPushButton::clicked, this, [this] { requestMove([this] { addItem(); }); });
    connect(cmdDuplicate, &QPushButton::clicked, this, [this] { requestMove([this] { duplicateItem(); }); });
    connect(CommandDeleteRecord, &QPushButton::clicked, this, [this] { requestMove([this] { deleteItem(); }); });
}
