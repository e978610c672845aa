#include "transactions/party_page.h"
#include "core/item_shell.h"
#include "core/current_item.h"
#include "core/write_access.h"
#include "core/rules/access_levels.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "platform/request_runner.h"
#include "platform/session.h"
#include "platform/refused_value.h"
#include "platform/widgets/focus_commit.h"
#include "platform/widgets/nullable_date_picker.h"
#include "platform/widgets/value_start.h"
#include <QLineEdit>
#include <QSignalBlocker>
#include <QLocale>
#include <QPushButton>
#include <optional>

namespace arq {

namespace {

// The add of a record that failed: what was not done, why, what stays.
void reportAddFailure(const db::DbError& e, bool receipt)
{
    showNotice({db::writeFailureText(receipt ? QStringLiteral("The receipt was not added.")
                                             : QStringLiteral("The disposition was not added."),
                                     e, QStringLiteral("The item is kept as it was.")),
                Icon::Critical, QString()});
}

// Moves the record recordset, requeried, to the item's row; when it cannot,
// why: the recordset closed, its read failed, or the item has no record.
std::optional<db::DbError> toRecordRow(db::Recordset* rs, bool receipt)
{
    if (!rs)
        return db::DbError(db::ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed."));
    if (rs->requery().failed())
        return rs->lastError();   // closed, or its read failed
    if (rs->recordCount() <= 0)
        return db::DbError(0, receipt ? QStringLiteral("The item has no receipt.")
                                      : QStringLiteral("The item has no disposition."));
    rs->moveFirst();
    return std::nullopt;
}

void requeryQuery(db::Recordset* query)
{
    // A re-read that fails leaves the query closed with its cause, which
    // its readers tell and read again.
    if (query && query->isOpen())
        static_cast<void>(query->requery());
}

// The key field of the current row of a recordset; 0 when there is none.
qint64 currentKey(const db::Recordset* rs, const QString& field)
{
    if (!rs || !rs->isOpen() || rs->bof() || rs->eof())
        return 0;
    return rs->value(field).toLongLong();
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

} // namespace

void PartyPage::setRecordButtons(bool recordExists)
{
    cmdAdd->setEnabled(!recordExists);
    cmdRemove->setEnabled(recordExists);
    cmdCustom->setEnabled(recordExists);
}

void PartyPage::addRecord()
{
    if (!requireWriteAccess(m_shell.session()))
        return;
    db::Recordset* rs = records();
    if (!rs || !rs->isOpen() || rs->recordCount() != 0) {
        msgBox(isReceipt() ? QStringLiteral("Database error.  There is already a Receipt record for this item.")
                            : QStringLiteral("Database error.  There is already a Disposition record for this item."));
        return;
    }
    const qint64 key = currentItemKey();
    setRecordButtons(true);
    rs->addNew();
    rs->setValue(QStringLiteral("Date"), QDateTime::currentDateTime());
    rs->setValue(QStringLiteral("ItemSeqKey"), key);
    if (!rs->update()) {
        const db::DbError e = rs->lastError();
        rs->cancelUpdate();
        setRecordButtons(false);
        reportAddFailure(e, isReceipt());
        return;
    }
    requeryQuery(query());
    DTPickerDate->setValue(QDateTime::currentDateTime());
    m_memory.date = DTPickerDate->value().value_or(noDateRemembered());
    enableFields();
    load(key);
}

void PartyPage::removeRecord()
{
    if (!requireWriteAccess(m_shell.session()))
        return;
    auto fail = [this](const db::DbError& e) {
        msgBox(db::writeFailureText(isReceipt() ? QStringLiteral("The receipt was not removed.")
                                                : QStringLiteral("The disposition was not removed."),
                                    e,
                                    isReceipt() ? QStringLiteral("The receipt is kept.")
                                                : QStringLiteral("The disposition is kept.")),
               Buttons::Ok, Icon::None, QStringLiteral("ARQB Delete Error"));
    };
    db::Recordset* rs = records();
    if (!rs || !rs->isOpen()) {
        fail({db::ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")});
        return;
    }
    if (rs->requery().failed()) {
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
    // A re-read that fails leaves the record closed with its cause until
    // its next read.
    static_cast<void>(rs->requery());
    requeryQuery(query());
    setRecordButtons(false);
    clearFields();
    load(key);
}

namespace {

// Whether a price box shows the remembered price: the same text, or the
// same amount ("1900.00" shows 1900).
bool samePrice(const QString& shown, const QString& remembered)
{
    if (shown == remembered)
        return true;
    const std::optional<double> amount = parseAmount(shown);
    const std::optional<double> before = parseAmount(remembered);
    return amount && before && *amount == *before;
}

} // namespace

RefusedValue PartyPage::refusal(const QString& what, const QVariant& typed, const db::DbError& cause) const
{
    return {what, m_shell.currentItem().caption().trimmed(), typed, cause};
}

StoreResult PartyPage::writePrice()
{
    const QString text = txtPrice->text();
    if (samePrice(text, m_memory.price))
        return {};
    if (!requireWriteAccess(m_shell.session()))
        return {};
    const std::optional<double> amount = parseAmount(text);
    if (!amount) {
        // The box keeps the typed text and the remembered price stays.
        msgBox(invalidPriceText());
        return {};
    }
    const QString what = isReceipt() ? QStringLiteral("Purchase Price") : QStringLiteral("Sales Price");
    db::Recordset* rs = records();
    if (const std::optional<db::DbError> notOnRow = toRecordRow(rs, isReceipt()))
        return refusal(what, text, *notOnRow);
    rs->setValue(isReceipt() ? QStringLiteral("purchPrice") : QStringLiteral("salePrice"), *amount);
    if (!rs->update()) {
        const db::DbError e = rs->lastError();
        rs->cancelUpdate();
        return refusal(what, text, e);
    }
    load(currentItemKey());
    return {};
}

StoreResult PartyPage::writeDate()
{
    const std::optional<QDateTime> value = DTPickerDate->value();
    if (DTPickerDate->shows(pickerDateOf(m_memory.date)))
        return {};
    if (!requireWriteAccess(m_shell.session()))
        return {};
    const QString what = isReceipt() ? QStringLiteral("The receipt date") : QStringLiteral("The disposition date");
    const QVariant typed = value ? QVariant(value->date().toString(Qt::ISODate)) : QVariant();
    db::Recordset* rs = records();
    if (const std::optional<db::DbError> notOnRow = toRecordRow(rs, isReceipt()))
        return refusal(what, typed, *notOnRow);
    rs->setValue(QStringLiteral("Date"), value ? QVariant(*value) : QVariant());
    if (!rs->update()) {
        const db::DbError e = rs->lastError();
        rs->cancelUpdate();
        return refusal(what, typed, e);
    }
    requeryQuery(query());
    return {};
}

QString invalidPriceText()
{
    return QStringLiteral("Please enter the price as a number.");
}

void PartyPage::installRecordHandlers()
{
    // Add and Remove are saves of the owner's: each runs as a request,
    // after the one running.
    connect(cmdAdd, &QPushButton::clicked, this, [this] {
        m_shell.session().requests().runOrQueue(RequestKind::Save, this, [this] { addRecord(); });
    });
    connect(cmdRemove, &QPushButton::clicked, this, [this] {
        m_shell.session().requests().runOrQueue(RequestKind::Save, this, [this] { removeRecord(); });
    });
    connect(cmdCustom, &QPushButton::clicked, this,
            [this] { emit customFieldsRequested(currentKey(query(), QStringLiteral("ItemSeqKey"))); });
    // Escape in a pending price or date shows the stored one again; either
    // is pending only while it shows other than the stored one (the price
    // as an amount, the date as the picker shows it).
    auto* price = new FocusCommit(txtPrice, [this] { return writePrice(); });
    price->takesBackWith([this] {
        const QSignalBlocker blocker(txtPrice);
        showValue(txtPrice, m_memory.price);
    });
    price->comparedBy([this] { return samePrice(txtPrice->text(), m_memory.price); });
    auto* date = new FocusCommit(DTPickerDate, [this] { return writeDate(); });
    date->takesBackWith([this] { DTPickerDate->setValue(pickerDateOf(m_memory.date)); });
    date->comparedBy([this] { return DTPickerDate->shows(pickerDateOf(m_memory.date)); });
    installTabOnReturn(m_shell.options(), txtPrice);
}

} // namespace arq
