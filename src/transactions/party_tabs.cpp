#include "transactions/party_tabs.h"
#include "lookups/combo_lists.h"
#include "core/rules/field_writes.h"
#include "transactions/person_lists.h"
#include "core/item_shell.h"
#include "transactions/party_page.h"
#include "core/rules/access_levels.h"
#include "platform/app_state.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "platform/widgets/nullable_date_picker.h"
#include "transactions/rules/person_match.h"
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace arq {

PartyTabMemory& partyTabMemory()
{
    static PartyTabMemory memory;
    return memory;
}

QDateTime noDateRemembered()
{
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
}

namespace {

// The controls of one party tab. The Disposition tab has three more.
struct PartyTab {
    QComboBox* name = nullptr;
    QComboBox* busName = nullptr;
    QPushButton* newPerson = nullptr;
    NullableDatePicker* date = nullptr;
    QLineEdit* price = nullptr;
    QLineEdit* street1 = nullptr;
    QLineEdit* street2 = nullptr;
    QLineEdit* licence = nullptr;
    QComboBox* city = nullptr;
    QComboBox* state = nullptr;
    QComboBox* zip = nullptr;
    NullableDatePicker* dob = nullptr;
    QComboBox* id = nullptr;
    QComboBox* alienRes = nullptr;
};

PartyTab receiptTab()
{
    PartyTab t;
    t.name = receiptPage()->ComboName; t.busName = receiptPage()->ComboBusName; t.newPerson = receiptPage()->cmdNewPerson;
    t.date = receiptPage()->DTPickerDate; t.price = receiptPage()->txtPrice;
    t.street1 = receiptPage()->txtStreet1; t.street2 = receiptPage()->txtStreet2; t.licence = receiptPage()->txtLic;
    t.city = receiptPage()->ComboCity; t.state = receiptPage()->ComboState; t.zip = receiptPage()->ComboZip;
    return t;
}

PartyTab dispositionTab()
{
    PartyTab t;
    t.name = dispositionPage()->ComboName; t.busName = dispositionPage()->ComboBusName; t.newPerson = dispositionPage()->cmdNewPerson;
    t.date = dispositionPage()->DTPickerDate; t.price = dispositionPage()->txtPrice;
    t.street1 = dispositionPage()->txtStreet1; t.street2 = dispositionPage()->txtStreet2; t.licence = dispositionPage()->txtLic;
    t.city = dispositionPage()->ComboCity; t.state = dispositionPage()->ComboState; t.zip = dispositionPage()->ComboZip;
    t.dob = dispositionPage()->DTPickerDOB; t.id = dispositionPage()->ComboID; t.alienRes = dispositionPage()->ComboAlienRes;
    return t;
}

void enableTab(const PartyTab& t)
{
    if (!editRuleAllows())
        return;
    for (QWidget* w : {static_cast<QWidget*>(t.name), static_cast<QWidget*>(t.busName),
                       static_cast<QWidget*>(t.newPerson)})
        w->setEnabled(true);
    // Enabling never disables: without a party shown the data fields keep their state.
    if (!anyNameEntered(comboText(t.name), comboText(t.busName)))
        return;
    for (QWidget* w : {static_cast<QWidget*>(t.date), static_cast<QWidget*>(t.price),
                       static_cast<QWidget*>(t.city), static_cast<QWidget*>(t.licence),
                       static_cast<QWidget*>(t.state), static_cast<QWidget*>(t.street1),
                       static_cast<QWidget*>(t.street2), static_cast<QWidget*>(t.zip),
                       static_cast<QWidget*>(t.dob), static_cast<QWidget*>(t.id),
                       static_cast<QWidget*>(t.alienRes)})
        if (w)
            w->setEnabled(true);
}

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

void clearTab(const PartyTab& t)
{
    clearPicker(t.date);
    for (QWidget* w : {static_cast<QWidget*>(t.name), static_cast<QWidget*>(t.price),
                       static_cast<QWidget*>(t.city), static_cast<QWidget*>(t.licence),
                       static_cast<QWidget*>(t.busName), static_cast<QWidget*>(t.state),
                       static_cast<QWidget*>(t.street1), static_cast<QWidget*>(t.street2),
                       static_cast<QWidget*>(t.zip)})
        clearBox(w);
    clearPicker(t.dob);
    clearBox(t.id);
    clearBox(t.alienRes);
    t.newPerson->setEnabled(false);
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

// Opens the query recordset of a tab on the item's record; false when it
// holds none (or cannot be opened).
bool openRecord(std::unique_ptr<db::Recordset>& rs, const QString& query, qint64 itemKey)
{
    db::Connection* conn = app().adoMainConn.get();
    if (!rs)
        rs = std::make_unique<db::Recordset>();
    if (rs->isOpen())
        rs->close();
    if (!conn || !rs->open(*conn, query, {itemKey}))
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

void showRecord(const PartyTab& t, const db::Recordset& rs, const char* priceColumn)
{
    if (editRuleAllows() && partyKeyOf(rs) != 0)
        enableTab(t);
    t.price->setText(priceText(rs.value(QString::fromLatin1(priceColumn))));
    t.date->setValue(dateOf(rs.value(QStringLiteral("Date"))));
}

// The party's name shown in the name combo: from the Person row itself, and
// only when the record's party has a first or last name.
QString shownPartyName(const db::Recordset& rs)
{
    const bool hasName = !trimBlanks(rs.text(QStringLiteral("lastName"))).isEmpty()
                         || !trimBlanks(rs.text(QStringLiteral("firstName"))).isEmpty();
    return hasName ? personDisplayName(rs.value(QStringLiteral("PersonSeqKey"))) : QString();
}

void showPartyAddress(const PartyTab& t, const db::Recordset& rs)
{
    t.street1->setText(rs.text(QStringLiteral("Street1")));
    t.street2->setText(rs.text(QStringLiteral("Street2")));
    setComboText(t.city, rs.text(QStringLiteral("City")));
    setComboText(t.state, rs.text(QStringLiteral("State")));
    setComboText(t.zip, rs.text(QStringLiteral("Zip")));
    t.licence->setText(rs.text(QStringLiteral("LicenseNo")));
}

} // namespace

bool editRuleAllows()
{
    if (!userIsReadOnly())
        return true;
    const PartyPage* page = receiptPage();
    return page && page->shell().securityLocked();
}

bool anyNameEntered(const QString& name, const QString& busName)
{
    return !trimBlanks(name).isEmpty() || !trimBlanks(busName).isEmpty();
}

void showInvalidNameMessage()
{
    msgBox(QStringLiteral("Invalid name selection.  Must select existing name or use New Person button to add a new name."));
}

void enableReceiptFields() { enableTab(receiptTab()); }
void enableDispositionFields() { enableTab(dispositionTab()); }
void clearReceiptFields() { clearTab(receiptTab()); }
void clearDispositionFields() { clearTab(dispositionTab()); }

void loadReceipt(qint64 itemKey)
{
    const PartyTab t = receiptTab();
    auto& rs = app().adoQryReceiptsRS;
    if (!openRecord(rs, QStringLiteral("Select * from qryReceipts Where ItemSeqKey = ?"), itemKey)) {
        partyTabMemory().recPersonKey = -1;   // no record: no party to write to
        clearTab(t);
        return;
    }
    showRecord(t, *rs, "purchPrice");
    loadPartyFields(QStringLiteral("rec"));
}

void loadDisposition(qint64 itemKey)
{
    const PartyTab t = dispositionTab();
    auto& rs = app().adoQryDispositionsRS;
    if (!openRecord(rs, QStringLiteral("Select * from qryDispositions Where ItemSeqKey = ?"), itemKey)) {
        partyTabMemory().dispPersonKey = -1;
        clearTab(t);
        return;
    }
    showRecord(t, *rs, "salePrice");
    t.dob->setValue(dateOf(rs->value(QStringLiteral("nonLicenseDOB"))));
    loadPartyFields(QStringLiteral("disp"));
}

void loadPartyFields(const QString& side)
{
    PartyTabMemory& m = partyTabMemory();
    if (side == QLatin1String("rec")) {
        const db::Recordset* rs = app().adoQryReceiptsRS.get();
        if (!rs || !rs->isOpen() || rs->eof())
            return;
        const PartyTab t = receiptTab();
        setComboText(t.name, shownPartyName(*rs));
        showPartyAddress(t, *rs);
        setComboText(t.busName, rs->text(QStringLiteral("BusName")));
        m.recPersonKey = partyKeyOf(*rs);
        m.gstrOldRecName = comboText(t.name);
        m.gstrOldRecLic = t.licence->text();
        m.gstrOldRecBusName = comboText(t.busName);
        m.gstrOldPurchPrice = t.price->text();
        m.gstrOldRecStreet1 = t.street1->text();
        m.gstrOldRecStreet2 = t.street2->text();
        m.gstrOldRecCity = comboText(t.city);
        m.gstrOldRecState = comboText(t.state);
        m.gstrOldRecZip = comboText(t.zip);
        findRecPersonRow(m.gstrOldRecName, m.gstrOldRecBusName, m.gstrOldRecStreet1, m.gstrOldRecLic);
        m.gdtOldRecDate = rememberedDate(t.date);
    } else if (side == QLatin1String("disp")) {
        const db::Recordset* rs = app().adoQryDispositionsRS.get();
        if (!rs || !rs->isOpen() || rs->eof())
            return;
        const PartyTab t = dispositionTab();
        setComboText(t.name, shownPartyName(*rs));
        showPartyAddress(t, *rs);
        setComboText(t.id, rs->text(QStringLiteral("nonLicenseID")));
        t.dob->setValue(dateOf(rs->value(QStringLiteral("nonLicenseDOB"))));
        setComboText(t.busName, rs->text(QStringLiteral("BusName")));
        setComboText(t.alienRes, rs->text(QStringLiteral("AlienResidenceDoc")));
        m.dispPersonKey = partyKeyOf(*rs);
        m.gstrOldDispName = comboText(t.name);
        m.gstrOldDispLic = t.licence->text();
        m.gstrOldDispID = comboText(t.id);
        m.gstrOldDispBusName = comboText(t.busName);
        m.gstrOldDispStreet1 = t.street1->text();
        m.gstrOldDispStreet2 = t.street2->text();
        m.gstrOldDispCity = comboText(t.city);
        m.gstrOldDispState = comboText(t.state);
        m.gstrOldDispZip = comboText(t.zip);
        findDispPersonRow(m.gstrOldDispName, m.gstrOldDispBusName, m.gstrOldDispStreet1, m.gstrOldDispLic);
        m.gstrOldDispAlienRes = comboText(t.alienRes);
        m.gstrOldSalePrice = t.price->text();
        m.gdtOldDispDate = rememberedDate(t.date);
    }
}

namespace {

void loadPersonLists(QComboBox* name, bool sortNames, QComboBox* busName, const QLineEdit* street1,
                     const QLineEdit* licence, PersonCache& cache, qint64& row)
{
    db::Recordset* persons = app().adoPersonRS.get();
    if (!persons || !persons->isOpen())
        return;
    row = fillPersonLists(*persons, {name, sortNames, busName, street1->text(), licence->text()}, cache);
}

} // namespace

void loadComboRecName()
{
    PersonListState& s = personLists();
    loadPersonLists(receiptPage()->ComboName, false, receiptPage()->ComboBusName, receiptPage()->txtStreet1, receiptPage()->txtLic,
                    s.gstrRecPersons, s.gintRecPersonRow);
}

void loadComboDispName()
{
    PersonListState& s = personLists();
    loadPersonLists(dispositionPage()->ComboName, true, dispositionPage()->ComboBusName, dispositionPage()->txtStreet1, dispositionPage()->txtLic,
                    s.gstrDispPersons, s.gintDispPersonRow);
}

} // namespace arq
