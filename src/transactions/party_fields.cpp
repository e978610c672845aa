#include "transactions/party_fields.h"
#include "core/rules/access_levels.h"
#include "lookups/combo_lists.h"
#include "transactions/party_fillers.h"
#include "transactions/party_tabs.h"
#include "transactions/person_lists.h"
#include "core/rules/field_writes.h"
#include "transactions/party_page.h"
#include "platform/app_state.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "platform/widgets/focus_commit.h"
#include "platform/widgets/nullable_date_picker.h"
#include "transactions/party_side.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace arq {

namespace {

const QString kPerson = QStringLiteral("Person");

// One party field and how it writes.
struct PartyField {
    PartySide side;
    QWidget* control = nullptr;
    QString column;                      // the Person column written
    QString caption;                     // the field's label, for messages
    QString PartyTabMemory::*remembered = nullptr;
    QString notFound;                    // told when the party's row is missing; empty: nothing
    int cacheColumn = 0;                 // street 1 or licence number: cache column and mirroring
    bool setsChangedFlag = true;
    // The lookup list that grows by new values (combo boxes only).
    std::unique_ptr<db::Recordset> AppState::*listRs = nullptr;
    QString listTable;
    QString listColumn;
    QList<bool (*)()> refill;
};

const QString kNotFound = QStringLiteral("Error finding current person");
const QString kNotFoundStop = QStringLiteral("Error finding current person.");

PartyField textField(const PartySide& side, QLineEdit* box, const char* column, const char* caption,
                     QString PartyTabMemory::*remembered, int cacheColumn)
{
    PartyField f;
    f.side = side;
    f.control = box;
    f.column = QLatin1String(column);
    f.caption = QLatin1String(caption);
    f.remembered = remembered;
    f.cacheColumn = cacheColumn;
    // The street-2 writers stop silently when the person is missing.
    f.notFound = cacheColumn ? kNotFound : QString();
    return f;
}

PartyField listField(const PartySide& side, QComboBox* combo, const char* column, const char* caption,
                     QString PartyTabMemory::*remembered, std::unique_ptr<db::Recordset> AppState::*listRs,
                     const char* listTable, const char* listColumn, QList<bool (*)()> refill)
{
    PartyField f;
    f.side = side;
    f.control = combo;
    f.column = QLatin1String(column);
    f.caption = QLatin1String(caption);
    f.remembered = remembered;
    f.listRs = listRs;
    f.listTable = QLatin1String(listTable);
    f.listColumn = QLatin1String(listColumn);
    f.refill = std::move(refill);
    return f;
}

// The identification and residence document: a message when the person is
// missing, and no changed flag (the Receipt tab shows neither).
PartyField dispositionOnly(PartyField f)
{
    f.notFound = kNotFoundStop;
    f.setsChangedFlag = false;
    return f;
}

using M = PartyTabMemory;
using S = AppState;

PartyField recLic() { return textField(receiptParty(), receiptPage()->txtLic, "LicenseNo", "License Number", &M::gstrOldRecLic, CacheLicenseNo); }
PartyField recStreet1() { return textField(receiptParty(), receiptPage()->txtStreet1, "Street1", "Street1", &M::gstrOldRecStreet1, CacheStreet1); }
PartyField recStreet2() { return textField(receiptParty(), receiptPage()->txtStreet2, "Street2", "Street2", &M::gstrOldRecStreet2, 0); }
PartyField dispLic() { return textField(dispositionParty(), dispositionPage()->txtLic, "LicenseNo", "License Number", &M::gstrOldDispLic, CacheLicenseNo); }
PartyField dispStreet1() { return textField(dispositionParty(), dispositionPage()->txtStreet1, "Street1", "Street1", &M::gstrOldDispStreet1, CacheStreet1); }
PartyField dispStreet2() { return textField(dispositionParty(), dispositionPage()->txtStreet2, "Street2", "Street2", &M::gstrOldDispStreet2, 0); }

PartyField city(const PartySide& s)
{
    return listField(s, s.city, "City", "City", s.receipt ? &M::gstrOldRecCity : &M::gstrOldDispCity, &S::adoCityRS,
                     "City", "City", {&loadComboRecCity, &loadComboDispCity});
}
PartyField state(const PartySide& s)
{
    return listField(s, s.state, "State", "State", s.receipt ? &M::gstrOldRecState : &M::gstrOldDispState,
                     &S::adoStateRS, "State", "State", {&loadComboRecState, &loadComboDispState});
}
PartyField zip(const PartySide& s)
{
    return listField(s, s.zip, "Zip", "Zip", s.receipt ? &M::gstrOldRecZip : &M::gstrOldDispZip, &S::adoZipRS,
                     "Zip", "Zip", {&loadComboRecZip, &loadComboDispZip});
}
PartyField dispId()
{
    return dispositionOnly(listField(dispositionParty(), dispositionPage()->ComboID, "nonLicenseID",
                                     "I. D.", &M::gstrOldDispID, &S::adoDispIDRS, "DispID", "DispID",
                                     {&loadComboDispID}));
}
PartyField dispAlienRes()
{
    return dispositionOnly(listField(dispositionParty(), dispositionPage()->ComboAlienRes,
                                     "AlienResidenceDoc", "Alien Residency Documentation", &M::gstrOldDispAlienRes,
                                     &S::adoAlienRS, "Alien", "ResDOC", {&loadComboDispAlienRes}));
}

QString shownText(const QWidget* control)
{
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return comboText(combo);
    return static_cast<const QLineEdit*>(control)->text();
}

void showText(QWidget* control, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(control))
        setComboText(combo, text);
    else
        static_cast<QLineEdit*>(control)->setText(text);
}

enum class Store { NotFound, Failed, Stored };

// Stores one column of the Person row with this key. A failure is reported.
Store storePersonColumn(qint64 key, const QString& column, const QVariant& value, const QString& caption)
{
    db::Connection* conn = app().adoMainConn.get();
    if (key <= 0 || !conn || !conn->isOpen())
        return Store::NotFound;
    bool ok = false;
    const QVariant count = conn->scalar(QStringLiteral("SELECT count(*) FROM Person WHERE seqKey = ?"), {key}, &ok);
    if (!ok || count.toLongLong() == 0)
        return Store::NotFound;
    if (!conn->execute(QStringLiteral("UPDATE Person SET %1 = ? WHERE seqKey = ?").arg(db::quoteIdent(column)),
                       {value, key})) {
        showWriteError(caption, conn->lastError());
        return Store::Failed;
    }
    return Store::Stored;
}

void refreshCache(const PartySide& s, int column, const QString& text)
{
    PersonListState& lists = personLists();
    PersonCache& cache = s.receipt ? lists.gstrRecPersons : lists.gstrDispPersons;
    const qint64 row = s.receipt ? lists.gintRecPersonRow : lists.gintDispPersonRow;
    if (row >= 1 && row < cache.size())
        cache[row][column] = text;
}

// Adds the value the combo box shows, as stored, to its lookup list when the
// list lacks it (compared exactly), then refills the list's combo boxes.
void growList(const PartyField& f)
{
    auto* combo = static_cast<QComboBox*>(f.control);
    const QString text = comboText(combo);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return;
    db::Recordset* rs = (app().*(f.listRs)).get();
    if (!rs || !rs->isOpen())
        return;
    if (rs->recordCount() > 0) {
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QVariant v = rs->value(f.listColumn);
            if (!db::isNullValue(v) && v.toString() == text)
                return;
        }
    }
    const QVariant stored = storedTextValue(collectionColumn(f.listTable, f.listColumn), text);
    if (db::isNullValue(stored))
        return;   // a list holds no Null entry
    rs->addNew();
    rs->setValue(f.listColumn, stored);
    if (!rs->update()) {
        const db::DbError e = rs->lastError();
        rs->cancelUpdate();
        showWriteError(QStringLiteral("The new entry of the %1 list").arg(f.caption), e);
    }
    rs->requery();
    for (bool (*fill)() : f.refill)
        fill();
}

void mirror(const PartySide& from, int column)
{
    if (from.receipt)
        mirrorToDisposition(column);
    else
        mirrorToReceipt(column);
}

// The party field writer. True when the value was stored.
bool writePartyField(const PartyField& f)
{
    const PartySide& s = f.side;
    if (!anyNameEntered(comboText(s.name), comboText(s.busName)))
        return false;
    const QString text = shownText(f.control);
    const QString& remembered = partyTabMemory().*(f.remembered);
    if (text == remembered)
        return false;
    if (!requireWriteAccess()) {
        showText(f.control, remembered);
        return false;
    }
    const QVariant value = storedTextValue(collectionColumn(kPerson, f.column), text);
    switch (storePersonColumn(s.personKey(), f.column, value, f.caption)) {
    case Store::NotFound:
        if (!f.notFound.isEmpty())
            msgBox(f.notFound);
        return false;
    case Store::Failed:
        return false;   // told; the box keeps the typed text, the remembered value stays
    case Store::Stored:
        break;
    }
    if (f.cacheColumn)
        refreshCache(s, f.cacheColumn, text);
    if (f.setsChangedFlag)
        s.changed() = true;
    s.load(currentItemKey());
    if (f.listRs)
        growList(f);
    if (f.cacheColumn)
        mirror(s, f.cacheColumn);
    return true;
}

void mirrorTo(const PartySide& target, int column)
{
    static bool mirroring = false;
    if (mirroring)
        return;
    const PartySide source = otherParty(target);
    const qint64 key = source.personKey();
    if (key <= 0 || key != target.personKey() || !target.removeRecord->isEnabled())
        return;
    mirroring = true;
    if (column == CacheStreet1) {
        target.street1->setText(source.street1->text());
        writePartyField(target.receipt ? recStreet1() : dispStreet1());
    } else if (column == CacheLicenseNo) {
        target.licence->setText(source.licence->text());
        writePartyField(target.receipt ? recLic() : dispLic());
    }
    mirroring = false;
}

// The stored birth date; an invalid date when there is none.
QDate storedDateOfBirth(qint64 key)
{
    db::Connection* conn = app().adoMainConn.get();
    if (!conn)
        return {};
    const QVariant v = db::fromStorage(db::FieldType::Date,
                                       conn->scalar(QStringLiteral("SELECT nonLicenseDOB FROM Person WHERE seqKey = ?"),
                                                    {key}));
    if (db::isNullValue(v))
        return {};
    return v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
}

} // namespace

void txtRecLic_LostFocus() { writePartyField(recLic()); }
void txtRecStreet1_LostFocus() { writePartyField(recStreet1()); }
void txtRecStreet2_LostFocus() { writePartyField(recStreet2()); }
void txtDispLic_LostFocus() { writePartyField(dispLic()); }
void txtDispStreet1_LostFocus() { writePartyField(dispStreet1()); }
void txtDispStreet2_LostFocus() { writePartyField(dispStreet2()); }
void ComboRecCity_LostFocus() { writePartyField(city(receiptParty())); }
void ComboRecState_LostFocus() { writePartyField(state(receiptParty())); }
void ComboRecZip_LostFocus() { writePartyField(zip(receiptParty())); }
void ComboDispCity_LostFocus() { writePartyField(city(dispositionParty())); }
void ComboDispState_LostFocus() { writePartyField(state(dispositionParty())); }
void ComboDispZip_LostFocus() { writePartyField(zip(dispositionParty())); }
void ComboDispID_LostFocus() { writePartyField(dispId()); }
void ComboDispAlienRes_LostFocus() { writePartyField(dispAlienRes()); }

void DTPickerDispDOB_LostFocus()
{
    const qint64 key = partyTabMemory().dispPersonKey;
    const std::optional<QDateTime> value = dispositionPage()->DTPickerDOB->value();
    const QDate shown = value ? value->date() : QDate();
    db::Connection* conn = app().adoMainConn.get();
    const bool found = key > 0 && conn
                       && conn->scalar(QStringLiteral("SELECT count(*) FROM Person WHERE seqKey = ?"), {key})
                                  .toLongLong() > 0;
    if (!found) {
        msgBox(kNotFoundStop);
        return;
    }
    // Passing through the picker without changing it stores nothing.
    const QDate stored = storedDateOfBirth(key);
    if (shown == stored)
        return;
    if (!requireWriteAccess()) {
        dispositionPage()->DTPickerDOB->setValue(stored.isValid() ? std::optional<QDateTime>(stored.startOfDay()) : std::nullopt);
        return;
    }
    const QVariant v = shown.isValid() ? db::toStorage(db::FieldType::Date, shown) : QVariant();
    if (storePersonColumn(key, QStringLiteral("nonLicenseDOB"), v, QStringLiteral("D. O. B.")) != Store::Stored)
        return;
    loadDisposition(currentItemKey());
}

void mirrorToDisposition(int column) { mirrorTo(dispositionParty(), column); }
void mirrorToReceipt(int column) { mirrorTo(receiptParty(), column); }

void installPartyFieldHandlers(PartyPage& receipt, PartyPage& disposition)
{
    const QList<std::pair<QWidget*, void (*)()>> writers = {
        {receipt.txtLic, &txtRecLic_LostFocus},           {receipt.txtStreet1, &txtRecStreet1_LostFocus},
        {receipt.txtStreet2, &txtRecStreet2_LostFocus},   {disposition.txtLic, &txtDispLic_LostFocus},
        {disposition.txtStreet1, &txtDispStreet1_LostFocus}, {disposition.txtStreet2, &txtDispStreet2_LostFocus},
        {receipt.ComboCity, &ComboRecCity_LostFocus},     {receipt.ComboState, &ComboRecState_LostFocus},
        {receipt.ComboZip, &ComboRecZip_LostFocus},       {disposition.ComboCity, &ComboDispCity_LostFocus},
        {disposition.ComboState, &ComboDispState_LostFocus}, {disposition.ComboZip, &ComboDispZip_LostFocus},
        {disposition.ComboID, &ComboDispID_LostFocus},       {disposition.ComboAlienRes, &ComboDispAlienRes_LostFocus},
    };
    for (const auto& [field, writer] : writers) {
        new FocusCommit(field, writer);
        installTabOnReturn(field);
        if (auto* combo = qobject_cast<QComboBox*>(field))
            installAutoDropDown(combo);
    }
    new FocusCommit(disposition.DTPickerDOB, &DTPickerDispDOB_LostFocus);
}

} // namespace arq
