/*
 * Fills the city, state, zip, identification and residence document combo boxes of the party
 * pages; each loader picks a page, box, recordset and column, and one shared helper does the rest.
 */
#include "transactions/party_fillers.h"

#include "lookups/lookup_fillers.h"
#include "transactions/party_page.h"

namespace arq {

namespace {

bool fillSorted(PartyPage* page, QComboBox* PartyPage::*combo, std::unique_ptr<db::Recordset>* PartySources::*rs,
                const char* column)
{
    // Without a page there is no box to fill, so the loader reports false before either member
    // pointer is applied.
    if (!page)
        return false;
    // PartySources holds a pointer to the recordset's owner, so both that pointer and the
    // unique_ptr behind it can be empty; either case passes on a null recordset, and ownership
    // stays put.
    std::unique_ptr<db::Recordset>* slot = page->sources().*rs;
    return fillSortedLookup(page->*combo, slot ? slot->get() : nullptr, column);
}

} // namespace

bool loadComboRecCity() { return fillSorted(receiptPage(), &PartyPage::ComboCity, &PartySources::cities, "City"); }
bool loadComboDispCity() { return fillSorted(dispositionPage(), &PartyPage::ComboCity, &PartySources::cities, "City"); }
bool loadComboRecState() { return fillSorted(receiptPage(), &PartyPage::ComboState, &PartySources::states, "State"); }
bool loadComboDispState() { return fillSorted(dispositionPage(), &PartyPage::ComboState, &PartySources::states, "State"); }
bool loadComboRecZip() { return fillSorted(receiptPage(), &PartyPage::ComboZip, &PartySources::zips, "Zip"); }
bool loadComboDispZip() { return fillSorted(dispositionPage(), &PartyPage::ComboZip, &PartySources::zips, "Zip"); }
// Disposition only, like the residence documents below: the Receipt page has no box for these
// lists.
bool loadComboDispID() { return fillSorted(dispositionPage(), &PartyPage::ComboID, &PartySources::identifications, "DispID"); }
bool loadComboDispAlienRes()
{
    return fillSorted(dispositionPage(), &PartyPage::ComboAlienRes, &PartySources::residenceDocuments, "ResDOC");
}

} // namespace arq
