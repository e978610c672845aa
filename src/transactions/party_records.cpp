#include "transactions/party_records.h"
#include "core/rules/access_levels.h"
#include "transactions/party_tabs.h"
#include "transactions/new_person.h"
#include "transactions/party_choice.h"
#include "transactions/party_fields.h"
#include "transactions/party_side.h"
#include "transactions/party_page.h"
#include "core/options.h"
#include "platform/app_state.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "platform/widgets/focus_commit.h"
#include "platform/widgets/nullable_date_picker.h"
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <optional>

namespace arq {

namespace {

// One tab's record: its recordsets, controls, messages and tab routines.
struct RecordSide {
    std::unique_ptr<db::Recordset>& records;
    std::unique_ptr<db::Recordset>& query;
    QPushButton* add;
    QPushButton* remove;
    QPushButton* custom;
    NullableDatePicker* date;
    QLineEdit* price;
    QString priceColumn;
    QString existsMessage;
    void (*load)(qint64);
    void (*enable)();
    void (*clear)();
    QString& oldPrice;
    QDateTime& oldDate;
};

RecordSide receiptSide()
{
    PartyTabMemory& m = partyTabMemory();
    return {app().adoReceiptRS, app().adoQryReceiptsRS, receiptPage()->cmdAdd, receiptPage()->cmdRemove, receiptPage()->cmdCustom,
            receiptPage()->DTPickerDate, receiptPage()->txtPrice, QStringLiteral("purchPrice"),
            QStringLiteral("Database error.  There is already a Receipt record for this item."),
            &loadReceipt, &enableReceiptFields, &clearReceiptFields, m.gstrOldPurchPrice, m.gdtOldRecDate};
}

RecordSide dispositionSide()
{
    PartyTabMemory& m = partyTabMemory();
    return {app().adoDispositionRS, app().adoQryDispositionsRS, dispositionPage()->cmdAdd, dispositionPage()->cmdRemove,
            dispositionPage()->cmdCustom, dispositionPage()->DTPickerDate, dispositionPage()->txtPrice, QStringLiteral("salePrice"),
            QStringLiteral("Database error.  There is already a Disposition record for this item."),
            &loadDisposition, &enableDispositionFields, &clearDispositionFields, m.gstrOldSalePrice,
            m.gdtOldDispDate};
}

void setRecordButtons(const RecordSide& s, bool recordExists)
{
    s.add->setEnabled(!recordExists);
    s.remove->setEnabled(recordExists);
    s.custom->setEnabled(recordExists);
}

void reportWriteFailure(const db::DbError& e)
{
    msgBox(e.description.isEmpty() ? QStringLiteral("The change could not be saved.") : e.description,
           Buttons::Ok, Icon::Critical);
}

// Moves the record recordset, requeried, to the item's row; false when it has none.
bool toRecordRow(db::Recordset* rs)
{
    if (!rs || !rs->isOpen())
        return false;
    rs->requery();
    if (rs->recordCount() <= 0)
        return false;
    rs->moveFirst();
    return true;
}

void requeryQuery(const RecordSide& s)
{
    if (s.query && s.query->isOpen())
        s.query->requery();
}

void addRecord(const RecordSide& s)
{
    if (!requireWriteAccess())
        return;
    db::Recordset* rs = s.records.get();
    if (!rs || !rs->isOpen() || rs->recordCount() != 0) {
        msgBox(s.existsMessage);
        return;
    }
    const qint64 key = currentItemKey();
    setRecordButtons(s, true);
    rs->addNew();
    rs->setValue(QStringLiteral("Date"), QDateTime::currentDateTime());
    rs->setValue(QStringLiteral("ItemSeqKey"), key);
    if (!rs->update()) {
        const db::DbError e = rs->lastError();
        rs->cancelUpdate();
        setRecordButtons(s, false);
        reportWriteFailure(e);
        return;
    }
    requeryQuery(s);
    s.date->setValue(QDateTime::currentDateTime());
    s.oldDate = s.date->value().value_or(noDateRemembered());
    s.enable();
    s.load(key);
}

void removeRecord(const RecordSide& s)
{
    if (!requireWriteAccess())
        return;
    auto fail = [](const db::DbError& e) {
        msgBox(QString::number(e.number) + QStringLiteral("\r\n") + e.description, Buttons::Ok, Icon::None,
               QStringLiteral("ARQB Delete Error"));
    };
    db::Recordset* rs = s.records.get();
    if (!rs || !rs->isOpen()) {
        fail({db::ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")});
        return;
    }
    if (!rs->requery()) {
        fail(rs->lastError());
        return;
    }
    if (rs->recordCount() <= 0) {
        fail({db::ErrBofEof, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                            "Requested operation requires a current record.")});
        return;
    }
    if (rs->bof() || rs->eof())
        rs->moveFirst();
    const qint64 key = currentItemKey();
    if (rs->value(QStringLiteral("ItemSeqKey")).toLongLong() == key && !rs->deleteCurrent()) {
        fail(rs->lastError());
        return;
    }
    rs->requery();
    requeryQuery(s);
    setRecordButtons(s, false);
    s.clear();
    s.load(key);
}

std::optional<double> parseAmount(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = QLocale::system().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // An amount no Currency column holds is refused here with the price's
    // own message, as text that is no number is.
    if (!ok || !db::currencyInRange(v))
        return std::nullopt;
    return v;
}

void writePrice(const RecordSide& s)
{
    const QString text = s.price->text();
    if (text == s.oldPrice)
        return;
    if (!requireWriteAccess())
        return;
    const std::optional<double> amount = parseAmount(text);
    if (!amount) {
        // The box keeps the typed text and the remembered price stays.
        msgBox(invalidPriceText());
        return;
    }
    db::Recordset* rs = s.records.get();
    if (!toRecordRow(rs))
        return;
    rs->setValue(s.priceColumn, *amount);
    if (!rs->update()) {
        const db::DbError e = rs->lastError();
        rs->cancelUpdate();
        reportWriteFailure(e);
        return;
    }
    s.load(currentItemKey());
}

void writeDate(const RecordSide& s)
{
    const std::optional<QDateTime> value = s.date->value();
    if (value && *value == s.oldDate)
        return;
    if (!requireWriteAccess())
        return;
    db::Recordset* rs = s.records.get();
    if (!toRecordRow(rs))
        return;
    rs->setValue(QStringLiteral("Date"), value ? QVariant(*value) : QVariant());
    if (!rs->update()) {
        const db::DbError e = rs->lastError();
        rs->cancelUpdate();
        reportWriteFailure(e);
        return;
    }
    requeryQuery(s);
}

} // namespace

QString invalidPriceText()
{
    return QStringLiteral("Please enter the price as a number.");
}

void cmdNewRec_Click() { addRecord(receiptSide()); }
void cmdNewDisp_Click() { addRecord(dispositionSide()); }
void cmdRemoveRec_Click() { removeRecord(receiptSide()); }
void cmdRemoveDisp_Click() { removeRecord(dispositionSide()); }
void txtPurchPrice_LostFocus() { writePrice(receiptSide()); }
void txtSalesPrice_LostFocus() { writePrice(dispositionSide()); }
void DTPickerRecDate_LostFocus() { writeDate(receiptSide()); }
void DTPickerDispDate_LostFocus() { writeDate(dispositionSide()); }

void installPartyRecordHandlers(PartyPage& receipt, PartyPage& disposition)
{
    QObject::connect(receipt.cmdAdd, &QPushButton::clicked, &receipt, [] { cmdNewRec_Click(); });
    QObject::connect(disposition.cmdAdd, &QPushButton::clicked, &receipt, [] { cmdNewDisp_Click(); });
    QObject::connect(receipt.cmdRemove, &QPushButton::clicked, &receipt, [] { cmdRemoveRec_Click(); });
    QObject::connect(disposition.cmdRemove, &QPushButton::clicked, &receipt, [] { cmdRemoveDisp_Click(); });
    new FocusCommit(receipt.txtPrice, [] { txtPurchPrice_LostFocus(); });
    new FocusCommit(disposition.txtPrice, [] { txtSalesPrice_LostFocus(); });
    new FocusCommit(receipt.DTPickerDate, [] { DTPickerRecDate_LostFocus(); });
    new FocusCommit(disposition.DTPickerDate, [] { DTPickerDispDate_LostFocus(); });
    installTabOnReturn(receipt.txtPrice);
    installTabOnReturn(disposition.txtPrice);
    installPartyChoiceHandlers(receipt, disposition);
    installPartyFieldHandlers(receipt, disposition);
    installNewPersonHandlers(receipt, disposition);
}

} // namespace arq
