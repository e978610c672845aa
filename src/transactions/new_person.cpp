#include "transactions/new_person.h"
#include "core/rules/access_levels.h"
#include "lookups/combo_lists.h"
#include "transactions/person_lists.h"
#include "transactions/party_page.h"
#include "platform/app_state.h"
#include "platform/db/recordset.h"
#include "transactions/frmNewName.h"
#include "transactions/party_choice.h"
#include "transactions/party_fields.h"
#include "transactions/party_side.h"
#include "transactions/rules/person_match.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace arq {

namespace {

void newPerson(const PartySide& s)
{
    if (!requireWriteAccess())
        return;
    const std::optional<NewPersonEntry> entry = enterNewPerson(receiptPage() ? receiptPage()->window() : nullptr);
    if (!entry)
        return;   // cancelled: the tab's party and person row stay

    // The person row of the tab; the look-up also requeries adoPersonRS for the lists.
    PersonListState& lists = personLists();
    (s.receipt ? lists.gintRecPersonRow : lists.gintDispPersonRow)
        = findPerson(entry->lastName, entry->firstName, entry->busName, entry->street1, entry->licenseNo,
                     entry->prefix, entry->mi, entry->suffix);
    setComboText(s.name, entry->displayText());
    setComboText(s.busName, entry->busName);
    s.loadPersonLists();

    // The new person is the record's party by its key, whoever shares its name.
    assignParty(s, entry->seqKey);
    s.enable();

    otherParty(s).loadPersonLists();
    if (s.receipt)
        txtRecStreet1_LostFocus();
    else
        txtDispStreet1_LostFocus();
    s.name->setFocus();
}

} // namespace

void cmdRecNewPerson_Click() { newPerson(receiptParty()); }
void cmdDispNewPers_Click() { newPerson(dispositionParty()); }

void installNewPersonHandlers(PartyPage& receipt, PartyPage& disposition)
{
    QObject::connect(receipt.cmdNewPerson, &QPushButton::clicked, &receipt, [] { cmdRecNewPerson_Click(); });
    QObject::connect(disposition.cmdNewPerson, &QPushButton::clicked, &receipt, [] { cmdDispNewPers_Click(); });
}

} // namespace arq
