#include "transactions/party_page.h"
#include "core/item_shell.h"
#include "core/write_access.h"
#include "lookups/lookup_fillers.h"
#include "core/rules/access_levels.h"
#include "core/rules/field_writes.h"
#include "lookups/combo_lists.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "platform/refused_value.h"
#include "platform/widgets/focus_commit.h"
#include "platform/widgets/nullable_date_picker.h"
#include "platform/widgets/value_start.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace arq {

namespace {

const QString kPerson = QStringLiteral("Person");

// How one party field writes.
struct FieldRule {
    const char* column;                  // the Person column written
    const char* caption;                 // the field's label, for messages
    QString PartyMemory::*remembered;
    int cacheColumn;                     // street 1 or licence number: cache column and mirroring
    std::optional<PartyList> list;       // the lookup list that grows by new values (combo boxes only)
};

FieldRule ruleOf(PartyField field)
{
    using M = PartyMemory;
    switch (field) {
    case PartyField::Licence: return {"LicenseNo", "License Number", &M::licence, CacheLicenseNo, std::nullopt};
    case PartyField::Street1: return {"Street1", "Street1", &M::street1, CacheStreet1, std::nullopt};
    case PartyField::Street2: return {"Street2", "Street2", &M::street2, 0, std::nullopt};
    case PartyField::City: return {"City", "City", &M::city, 0, PartyList::City};
    case PartyField::State: return {"State", "State", &M::state, 0, PartyList::State};
    case PartyField::Zip: return {"Zip", "Zip", &M::zip, 0, PartyList::Zip};
    case PartyField::Id: return {"nonLicenseID", "I. D.", &M::id, 0, PartyList::Id};
    case PartyField::AlienRes:
        return {"AlienResidenceDoc", "Alien Residency Documentation", &M::alienRes, 0, PartyList::AlienRes};
    }
    return {};
}

// Where one lookup list lives: the window's list, its table and column.
struct ListRule {
    LookupList list;
    const char* table;
    const char* column;
};

ListRule listRuleOf(PartyList list)
{
    using L = LookupList;
    switch (list) {
    case PartyList::City: return {L::City, "City", "City"};
    case PartyList::State: return {L::State, "State", "State"};
    case PartyList::Zip: return {L::Zip, "Zip", "Zip"};
    case PartyList::Id: return {L::Identification, "DispID", "DispID"};
    case PartyList::AlienRes: return {L::ResidenceDocument, "Alien", "ResDOC"};
    }
    return {};
}

// The identification and residence document (Disposition side only): a
// message when the person is missing, and no changed flag.
bool dispositionOnly(PartyField field)
{
    return field == PartyField::Id || field == PartyField::AlienRes;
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
        showValue(static_cast<QLineEdit*>(control), text);
}

// Reads one value of the Person row with this key (the first column of
// the SELECT). A read that failed (another program holds the collection,
// the collection is closed) is no absence: nullopt, with its cause.
std::optional<QVariant> readPerson(db::Connection* conn, const QString& select, qint64 key, db::DbError& cause)
{
    if (!conn || !conn->isOpen()) {
        cause = {db::ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")};
        return std::nullopt;
    }
    const db::ReadResult<QVariant> read = conn->scalar(select, {key});
    if (read.failed()) {
        cause = read.error();
        return std::nullopt;
    }
    return read.value();
}

// Whether the Person row with this key is there; nullopt when the read failed.
std::optional<bool> personThere(db::Connection* conn, qint64 key, db::DbError& cause)
{
    const std::optional<QVariant> count =
        readPerson(conn, QStringLiteral("SELECT count(*) FROM Person WHERE seqKey = ?"), key, cause);
    if (!count)
        return std::nullopt;
    return count->toLongLong() > 0;
}

// Stores one column of the Person row with this key: nothing when the row
// was read and is not there (false, the cause empty); the cause of a read
// or a write that failed (false).
bool storePersonColumn(db::Connection* conn, qint64 key, const QString& column, const QVariant& value,
                       db::DbError& cause)
{
    const std::optional<bool> there = personThere(conn, key, cause);
    if (!there || !*there)
        return false;
    if (!conn->execute(QStringLiteral("UPDATE Person SET %1 = ? WHERE seqKey = ?").arg(db::quoteIdent(column)),
                       {value, key})) {
        cause = conn->lastError();
        return false;
    }
    return true;
}

// Why a value of the party's Person row was not stored when the row was
// read and is not there.
db::DbError personMissing()
{
    return {0, QStringLiteral("The record's person is not in the collection.")};
}

// The stored birth date (an invalid date when there is none, or no row);
// nullopt, with its cause, when it could not be read.
std::optional<QDate> storedDateOfBirth(db::Connection* conn, qint64 key, db::DbError& cause)
{
    const std::optional<QVariant> read =
        readPerson(conn, QStringLiteral("SELECT nonLicenseDOB FROM Person WHERE seqKey = ?"), key, cause);
    if (!read)
        return std::nullopt;
    const QVariant v = db::fromStorage(db::FieldType::Date, *read);
    if (db::isNullValue(v))
        return QDate();
    return v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
}

} // namespace

QWidget* PartyPage::fieldControl(PartyField field) const
{
    switch (field) {
    case PartyField::Licence: return txtLic;
    case PartyField::Street1: return txtStreet1;
    case PartyField::Street2: return txtStreet2;
    case PartyField::City: return ComboCity;
    case PartyField::State: return ComboState;
    case PartyField::Zip: return ComboZip;
    case PartyField::Id: return ComboID;
    case PartyField::AlienRes: return ComboAlienRes;
    }
    return nullptr;
}

// Adds the value the combo box shows, as stored, to its lookup list when the
// list lacks it (compared exactly), then refills the list's combo boxes.
void PartyPage::growList(PartyField field)
{
    const FieldRule rule = ruleOf(field);
    const ListRule list = listRuleOf(*rule.list);
    auto* combo = listCombo(*rule.list);
    const QString text = comboText(combo);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return;
    db::Recordset* rs = m_lists.recordset(list.list);
    if (!rs || !rs->isOpen())
        return;
    const QString listColumn = QLatin1String(list.column);
    if (rs->recordCount() > 0) {
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QVariant v = rs->value(listColumn);
            if (!db::isNullValue(v) && v.toString() == text)
                return;
        }
    }
    const QVariant stored = storedTextValue(collectionColumn(QLatin1String(list.table), listColumn), text);
    if (db::isNullValue(stored))
        return;   // a list holds no Null entry
    rs->addNew();
    rs->setValue(listColumn, stored);
    if (!rs->update()) {
        const db::DbError e = rs->lastError();
        rs->cancelUpdate();
        showWriteError(QStringLiteral("The new entry of the %1 list").arg(QLatin1String(rule.caption)), e, kListKept);
    }
    // A list not read again keeps the entries its combo boxes show; its
    // recordset stays closed with the cause until its next read.
    if (rs->requery().failed())
        return;
    // The list's combo boxes on both pages, the Receipt side's first.
    PartyPage* partner = m_partner.data();
    for (PartyPage* page : {isReceipt() ? this : partner, isReceipt() ? partner : this})
        if (page)
            page->fillList(*rule.list);
}

QComboBox* PartyPage::listCombo(PartyList list) const
{
    switch (list) {
    case PartyList::City: return ComboCity;
    case PartyList::State: return ComboState;
    case PartyList::Zip: return ComboZip;
    case PartyList::Id: return ComboID;
    case PartyList::AlienRes: return ComboAlienRes;
    }
    return nullptr;
}

bool PartyPage::fillList(PartyList list)
{
    QComboBox* combo = listCombo(list);
    if (!combo)
        return false;   // the Receipt side has no documents' lists
    const ListRule rule = listRuleOf(list);
    return fillSortedLookup(combo, m_lists.recordset(rule.list), rule.column);
}

bool PartyPage::fillList(LookupList list)
{
    for (PartyList p : {PartyList::City, PartyList::State, PartyList::Zip, PartyList::Id, PartyList::AlienRes})
        if (listRuleOf(p).list == list)
            return fillList(p);
    return false;
}

void PartyPage::writeField(PartyField field)
{
    if (QWidget* box = fieldControl(field))
        FocusCommit::of(box)->storeAndTell();
}

StoreResult PartyPage::storeField(PartyField field)
{
    QWidget* box = fieldControl(field);
    return box ? FocusCommit::of(box)->store() : StoreResult();
}

StoreResult PartyPage::writeColumn(PartyField field)
{
    const FieldRule rule = ruleOf(field);
    QWidget* box = fieldControl(field);
    if (!box || !anyNameEntered(comboText(ComboName), comboText(ComboBusName)))
        return {};
    const QString text = shownText(box);
    const QString& remembered = m_memory.*(rule.remembered);
    if (text == remembered)
        return {};
    if (!requireWriteAccess(m_shell.session())) {
        showText(box, remembered);
        return {};
    }
    const QString column = QLatin1String(rule.column);
    const QVariant value = storedTextValue(collectionColumn(kPerson, column), text);
    db::DbError cause;
    if (!storePersonColumn(connection(), m_memory.personKey, column, value, cause))
        // The box keeps the typed text, the remembered value stays.
        return refusal(QLatin1String(rule.caption), text, cause.isError() ? cause : personMissing());
    if (rule.cacheColumn && m_memory.personRow >= 1 && m_memory.personRow < m_memory.persons.size())
        m_memory.persons[m_memory.personRow][rule.cacheColumn] = text;
    if (!dispositionOnly(field))
        personChanged = true;
    load(currentItemKey());
    if (rule.list)
        growList(field);
    if (rule.cacheColumn && m_partner)
        m_partner->mirrorFromPartner(rule.cacheColumn);
    return {};
}

void PartyPage::mirrorFromPartner(int column)
{
    // Never re-entered: the copy's own write would mirror it back.
    if (m_mirroring || !m_partner || m_partner->m_mirroring)
        return;
    const qint64 key = m_partner->m_memory.personKey;
    if (key <= 0 || key != m_memory.personKey || !cmdRemove->isEnabled())
        return;
    m_mirroring = true;
    // The copy is stored as a part of the partner's store, the request
    // running now.
    if (column == CacheStreet1) {
        showValue(txtStreet1, m_partner->txtStreet1->text());
        tellRefusedValue(storeField(PartyField::Street1));
    } else if (column == CacheLicenseNo) {
        showValue(txtLic, m_partner->txtLic->text());
        tellRefusedValue(storeField(PartyField::Licence));
    }
    m_mirroring = false;
}

StoreResult PartyPage::writeDateOfBirth()
{
    if (!DTPickerDOB)
        return {};
    const qint64 key = m_memory.personKey;
    if (DTPickerDOB->shows(m_memory.dateOfBirth))
        return {};
    const std::optional<QDateTime> value = DTPickerDOB->value();
    const QDate shown = value ? value->date() : QDate();
    auto refused = [&](const db::DbError& cause) {
        return refusal(QStringLiteral("D. O. B."), shown.isValid() ? QVariant(shown.toString(Qt::ISODate)) : QVariant(),
                       cause);
    };
    db::Connection* conn = connection();
    db::DbError cause;
    // Passing through the picker without changing it stores nothing; a
    // stored date that cannot be read refuses the store.
    const std::optional<QDate> stored = key > 0 ? storedDateOfBirth(conn, key, cause) : QDate();
    if (!stored)
        return refused(cause);
    if (shown == *stored)
        return {};
    if (!requireWriteAccess(m_shell.session())) {
        DTPickerDOB->setValue(stored->isValid() ? std::optional<QDateTime>(stored->startOfDay()) : std::nullopt);
        return {};
    }
    const QVariant v = shown.isValid() ? db::toStorage(db::FieldType::Date, shown) : QVariant();
    if (key <= 0 || !storePersonColumn(conn, key, QStringLiteral("nonLicenseDOB"), v, cause))
        return refused(cause.isError() ? cause : personMissing());
    load(currentItemKey());
    return {};
}

StoreResult PartyPage::storePersonFields()
{
    QList<QWidget*> fields;
    for (PartyField field : {PartyField::Licence, PartyField::Street1, PartyField::Street2, PartyField::City,
                             PartyField::State, PartyField::Zip, PartyField::Id, PartyField::AlienRes})
        fields << fieldControl(field);
    fields << DTPickerDOB;
    for (QWidget* box : fields) {
        FocusCommit* store = box ? FocusCommit::of(box) : nullptr;
        if (!store || !store->isPending())
            continue;
        if (StoreResult refused = store->store())
            return refused;
    }
    return {};
}

void PartyPage::installFieldHandlers()
{
    for (PartyField field : {PartyField::Licence, PartyField::Street1, PartyField::Street2, PartyField::City,
                             PartyField::State, PartyField::Zip, PartyField::Id, PartyField::AlienRes}) {
        QWidget* box = fieldControl(field);
        if (!box)
            continue;   // the Disposition side's documents
        limitToColumn(box, collectionColumn(kPerson, QLatin1String(ruleOf(field).column)));
        auto* store = new FocusCommit(box, [this, field] { return writeColumn(field); });
        store->takesBackWith([this, field, box] { showText(box, m_memory.*(ruleOf(field).remembered)); });
        store->comparedBy([this, field, box] { return shownText(box) == m_memory.*(ruleOf(field).remembered); });
        installTabOnReturn(m_shell.options(), box);
        if (auto* combo = qobject_cast<QComboBox*>(box))
            installAutoDropDown(m_shell.options(), combo);
    }
    if (DTPickerDOB) {
        // Escape shows the date of birth stored again; the picker is pending
        // only while it shows another date than that.
        auto* store = new FocusCommit(DTPickerDOB, [this] { return writeDateOfBirth(); });
        store->takesBackWith([this] { DTPickerDOB->setValue(m_memory.dateOfBirth); });
        store->comparedBy([this] { return DTPickerDOB->shows(m_memory.dateOfBirth); });
    }
}

} // namespace arq
