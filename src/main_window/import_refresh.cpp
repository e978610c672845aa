// Bringing the main window up to date after rows were added to the
// collection from outside it (an import): the shared recordsets of the items,
// the persons and the lookup lists are read again, and the combo boxes, the
// person lists and the item selector refilled.
// The current item of the window stays selected when it is still there;
// otherwise the first item is. Does nothing for recordsets that are not
// open.
#include "core/current_item.h"

#include "main_window/description_page.h"
#include "main_window/frmCollection.h"
#include "main_window/item_selector.h"
#include "lookups/lookup_fillers.h"
#include "main_window/description_fillers.h"
#include "transactions/party_page.h"
#include "lookups/lookup_lists.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <memory>
#include <optional>

void frmCollection::reloadListsAfterImport()
{
    using namespace arq;
    frmCollection& w = *this;
    LookupLists& a = w.lookupLists();
    // The shown item's row read again as the import left it (the first item
    // by maker is selected when it is gone), and the selector rebuilt.
    db::Recordset& row = w.currentItem().row();
    if (row.isOpen() && w.connection()
        && w.connection()->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Firearm)")).toBool()) {
        row.requery();
        if (row.recordCount() > 0)
            row.moveFirst();
        qint64 position = 0;
        w.loadComboItemSelect(position);
    }
    // Each list's fillers: the Description page's, or the party tabs' (each
    // tab fills its own box of the list; the Receipt tab has no identifications).
    const struct {
        LookupList list;
        bool (*description)(DescriptionPage&);
        std::optional<PartyList> party;
    } lists[] = {
        {LookupList::Manufacturer, loadComboManufacturer, {}},
        {LookupList::Importer, loadComboImporter, {}},
        {LookupList::Type, loadComboType, {}},
        {LookupList::CalOrGauge, loadComboCalOrGauge, {}},
        {LookupList::Appraiser, loadComboAppraisedBy, {}},
        {LookupList::Condition, loadComboCondition, {}},
        {LookupList::Model, loadComboModel, {}},
        {LookupList::City, nullptr, PartyList::City},
        {LookupList::State, nullptr, PartyList::State},
        {LookupList::Zip, nullptr, PartyList::Zip},
        {LookupList::Identification, nullptr, PartyList::Id},
    };
    for (const auto& l : lists) {
        if (!a.refresh(l.list))
            continue;
        if (l.description)
            l.description(*w.tabDescription);
        if (l.party) {
            w.tabReceipt->fillList(*l.party);
            w.tabDisposition->fillList(*l.party);
        }
    }
    // The party pages read their person lists again as the persons' list says changed.
    a.refresh(LookupList::Person);
}
