#include "core/rules/field_writes.h"
#include "lookups/combo_lists.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "platform/widgets/nullable_date_picker.h"
#include "transactions/party_page.h"
#include "transactions/rules/person_match.h"
#include "platform/widgets/value_start.h"
#include "platform/widgets/focus_commit.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace arq {

namespace {

void clearPicker(NullableDatePicker* picker)
{
    if (!picker)
        return;
    picker->setValue(std::nullopt);   // today's date, no date set
    picker->setEnabled(false);
}

void clearBox(QWidget* w)
{
    if (!w)
        return;
    w->setEnabled(false);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        setComboText(combo, QString());
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->clear();
}

// A stored date as a picker takes it; nothing for Null.
std::optional<QDateTime> dateOf(const QVariant& value)
{
    const QVariant v = db::fromStorage(db::FieldType::Date, value);
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt;
}

QString priceText(const QVariant& amount)
{
    return amount.isNull() ? QStringLiteral("0") : moneyText(amount);
}

QDateTime rememberedDate(const NullableDatePicker* picker)
{
    const auto value = picker->value();
    return value ? *value : noDateRemembered();
}

// Opens the query recordset of a page on the item's record; false when it
// holds none (or cannot be opened).
bool openRecord(std::unique_ptr<db::Recordset>& rs, db::Connection* conn, const QString& query, qint64 itemKey)
{
    if (!rs)
        rs = std::make_unique<db::Recordset>();
    if (rs->isOpen())
        rs->close();
    if (!conn || rs->open(*conn, query, {itemKey}).failed())
        return false;
    if (rs->recordCount() <= 0)
        return false;
    rs->moveFirst();
    return true;
}

qint64 partyKeyOf(const db::Recordset& rs)
{
    return rs.value(QStringLiteral("PersonSeqKey")).toLongLong();   // Null reads as 0
}

} // namespace

bool anyNameEntered(const QString& name, const QString& busName)
{
    return !trimBlanks(name).isEmpty() || !trimBlanks(busName).isEmpty();
}

void PartyPage::enableFields()
{
    if (!editAllowed())
        return;
    for (QWidget* w : {static_cast<QWidget*>(ComboName), static_cast<QWidget*>(ComboBusName),
                       static_cast<QWidget*>(cmdNewPerson)})
        w->setEnabled(true);
    // Enabling never disables: without a party shown the data fields keep their state.
    if (!anyNameEntered(comboText(ComboName), comboText(ComboBusName)))
        return;
    for (QWidget* w : {static_cast<QWidget*>(DTPickerDate), static_cast<QWidget*>(txtPrice),
                       static_cast<QWidget*>(ComboCity), static_cast<QWidget*>(txtLic),
                       static_cast<QWidget*>(ComboState), static_cast<QWidget*>(txtStreet1),
                       static_cast<QWidget*>(txtStreet2), static_cast<QWidget*>(ComboZip),
                       static_cast<QWidget*>(DTPickerDOB), static_cast<QWidget*>(ComboID),
                       static_cast<QWidget*>(ComboAlienRes)})
        if (w)
            w->setEnabled(true);
}

void PartyPage::clearFields()
{
    clearPicker(DTPickerDate);
    for (QWidget* w : {static_cast<QWidget*>(ComboName), static_cast<QWidget*>(txtPrice),
                       static_cast<QWidget*>(ComboCity), static_cast<QWidget*>(txtLic),
                       static_cast<QWidget*>(ComboBusName), static_cast<QWidget*>(ComboState),
                       static_cast<QWidget*>(txtStreet1), static_cast<QWidget*>(txtStreet2),
                       static_cast<QWidget*>(ComboZip)})
        clearBox(w);
    clearPicker(DTPickerDOB);
    clearBox(ComboID);
    clearBox(ComboAlienRes);
    cmdNewPerson->setEnabled(false);
}

namespace {

// A value typed into a field of the page and not stored yet (its store
// refused), as the field shows it.
struct KeptValue {
    QWidget* box;
    std::optional<QDateTime> date;   // a date picker's
    QString text;                    // a box's
    bool personValue;                // of the party's Person row (else of the record)
};

void showKept(const KeptValue& kept)
{
    if (auto* picker = qobject_cast<NullableDatePicker*>(kept.box))
        picker->setValue(kept.date);
    else if (auto* combo = qobject_cast<QComboBox*>(kept.box))
        setComboText(combo, kept.text);
    else if (auto* edit = qobject_cast<QLineEdit*>(kept.box))
        showValue(edit, kept.text);
}

} // namespace

void PartyPage::load(qint64 itemKey)
{
    // What was typed for this item and not stored yet stays shown: loading
    // the same record again (after another value's store) shows the stored
    // values of the other fields only. Values of the party's Person row
    // stay while the record names the same person.
    QList<KeptValue> kept;
    const qint64 shownPerson = m_memory.personKey;
    if (itemKey == m_loadedItem) {
        auto keep = [&](QWidget* box, bool personValue) {
            const FocusCommit* store = box ? FocusCommit::of(box) : nullptr;
            if (!store || !store->isPending())
                return;
            KeptValue k{box, std::nullopt, QString(), personValue};
            if (auto* picker = qobject_cast<NullableDatePicker*>(box))
                k.date = picker->value();
            else if (auto* combo = qobject_cast<QComboBox*>(box))
                k.text = comboText(combo);
            else
                k.text = static_cast<QLineEdit*>(box)->text();
            kept << k;
        };
        keep(txtPrice, false);
        keep(DTPickerDate, false);
        for (QWidget* box : std::initializer_list<QWidget*>{txtLic, txtStreet1, txtStreet2, ComboCity, ComboState,
                                                            ComboZip, ComboID, ComboAlienRes, DTPickerDOB})
            keep(box, true);
    }
    m_loadedItem = itemKey;
    loadRecord(itemKey);
    for (const KeptValue& k : kept)
        if (!k.personValue || (m_memory.personKey == shownPerson && shownPerson > 0))
            showKept(k);
}

void PartyPage::loadRecord(qint64 itemKey)
{
    std::unique_ptr<db::Recordset>& rs = m_query;
    const QString query = isReceipt() ? QStringLiteral("Select * from qryReceipts Where ItemSeqKey = ?")
                                      : QStringLiteral("Select * from qryDispositions Where ItemSeqKey = ?");
    if (!openRecord(rs, connection(), query, itemKey)) {
        m_memory.personKey = -1;   // no record: no party to write to
        clearFields();
        return;
    }
    if (editAllowed() && partyKeyOf(*rs) != 0)
        enableFields();
    showValue(txtPrice, priceText(rs->value(isReceipt() ? QStringLiteral("purchPrice") : QStringLiteral("salePrice"))));
    DTPickerDate->setValue(dateOf(rs->value(QStringLiteral("Date"))));
    if (DTPickerDOB)
        DTPickerDOB->setValue(dateOf(rs->value(QStringLiteral("nonLicenseDOB"))));
    showParty();
}

void PartyPage::showParty()
{
    const db::Recordset* rs = query();
    if (!rs || !rs->isOpen() || rs->eof())
        return;
    // The party's name shown in the name combo: from the Person row itself,
    // and only when the record's party has a first or last name.
    const bool hasName = !trimBlanks(rs->text(QStringLiteral("lastName"))).isEmpty()
                         || !trimBlanks(rs->text(QStringLiteral("firstName"))).isEmpty();
    setComboText(ComboName, hasName ? personDisplayName(persons(), rs->value(QStringLiteral("PersonSeqKey")))
                                    : QString());
    showValue(txtStreet1, rs->text(QStringLiteral("Street1")));
    showValue(txtStreet2, rs->text(QStringLiteral("Street2")));
    setComboText(ComboCity, rs->text(QStringLiteral("City")));
    setComboText(ComboState, rs->text(QStringLiteral("State")));
    setComboText(ComboZip, rs->text(QStringLiteral("Zip")));
    showValue(txtLic, rs->text(QStringLiteral("LicenseNo")));
    if (!isReceipt()) {
        setComboText(ComboID, rs->text(QStringLiteral("nonLicenseID")));
        DTPickerDOB->setValue(dateOf(rs->value(QStringLiteral("nonLicenseDOB"))));
    }
    setComboText(ComboBusName, rs->text(QStringLiteral("BusName")));
    if (!isReceipt())
        setComboText(ComboAlienRes, rs->text(QStringLiteral("AlienResidenceDoc")));
    PartyMemory& m = m_memory;
    m.personKey = partyKeyOf(*rs);
    m.name = comboText(ComboName);
    m.licence = txtLic->text();
    m.busName = comboText(ComboBusName);
    m.street1 = txtStreet1->text();
    m.street2 = txtStreet2->text();
    m.city = comboText(ComboCity);
    m.state = comboText(ComboState);
    m.zip = comboText(ComboZip);
    if (!isReceipt()) {
        m.id = comboText(ComboID);
        m.alienRes = comboText(ComboAlienRes);
        m.dateOfBirth = DTPickerDOB->value();
    }
    m.price = txtPrice->text();
    findPersonRow(m.name, m.busName, m.street1, m.licence);
    m.date = rememberedDate(DTPickerDate);
    // A party chosen for this item and not stored yet stays shown in its box.
    if (m_pendingParty && m_pendingParty->itemKey == rs->value(QStringLiteral("ItemSeqKey")).toLongLong())
        setComboText(m_pendingParty->byBusName ? ComboBusName : ComboName, m_pendingParty->shown);
}

void PartyPage::findPersonRow(QString& nameText, const QString& busName, const QString& street1,
                              const QString& licenseNo)
{
    db::Recordset* rs = persons();
    if (!rs) {
        nameText = trimBlanks(nameText);
        m_memory.personRow = -1;
        return;
    }
    // A read of the persons that failed leaves the row unknown (-1) until
    // the next load; the page's load tells a read it could not make.
    const db::ReadResult<qint64> row = findPartyRow(*rs, nameText, busName, street1, licenseNo);
    m_memory.personRow = row.found() ? row.value() : -1;
}

void PartyPage::loadPersonLists()
{
    db::Recordset* rs = persons();
    if (!rs || !rs->isOpen())
        return;
    m_memory.personRow = fillPersonLists(*rs, m_personLists->of(*rs),
                                         {ComboName, !isReceipt(), ComboBusName, txtStreet1->text(), txtLic->text()},
                                         m_memory.persons);
}

} // namespace arq
