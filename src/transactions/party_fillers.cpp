#include "transactions/party_fillers.h"

#include "lookups/lookup_fillers.h"
#include "transactions/party_page.h"

namespace arq {

namespace {

bool fillSorted(PartyPage* page, QComboBox* PartyPage::*combo, std::unique_ptr<db::Recordset> AppState::*rs,
                const char* column)
{
    return page && fillSortedLookup(page->*combo, rs, column);
}

} // namespace

bool loadComboRecCity() { return fillSorted(receiptPage(), &PartyPage::ComboCity, &AppState::adoCityRS, "City"); }
bool loadComboDispCity() { return fillSorted(dispositionPage(), &PartyPage::ComboCity, &AppState::adoCityRS, "City"); }
bool loadComboRecState() { return fillSorted(receiptPage(), &PartyPage::ComboState, &AppState::adoStateRS, "State"); }
bool loadComboDispState() { return fillSorted(dispositionPage(), &PartyPage::ComboState, &AppState::adoStateRS, "State"); }
bool loadComboRecZip() { return fillSorted(receiptPage(), &PartyPage::ComboZip, &AppState::adoZipRS, "Zip"); }
bool loadComboDispZip() { return fillSorted(dispositionPage(), &PartyPage::ComboZip, &AppState::adoZipRS, "Zip"); }
bool loadComboDispID() { return fillSorted(dispositionPage(), &PartyPage::ComboID, &AppState::adoDispIDRS, "DispID"); }
bool loadComboDispAlienRes()
{
    return fillSorted(dispositionPage(), &PartyPage::ComboAlienRes, &AppState::adoAlienRS, "ResDOC");
}

} // namespace arq
