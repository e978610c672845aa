#include "main_window/description_fillers.h"

#include "lookups/lookup_fillers.h"
#include "main_window/description_page.h"
#include "core/item_shell.h"
#include "platform/app_state.h"
#include "platform/session.h"

namespace arq {

namespace {

bool fillSorted(DescriptionPage& page, QComboBox* DescriptionPage::*combo, std::unique_ptr<db::Recordset> AppState::*rs, const char* column)
{
    return fillSortedLookup(page.*combo, (page.shell().session().state().*rs).get(), column);
}

} // namespace

bool loadComboManufacturer(DescriptionPage& page)
{
    return fillSorted(page, &DescriptionPage::ComboManufacturer, &AppState::adoManufacturerRS, "MFGCode");
}
bool loadComboImporter(DescriptionPage& page) { return fillSorted(page, &DescriptionPage::ComboImporter, &AppState::adoImporterRS, "IMPCode"); }
bool loadComboModel(DescriptionPage& page) { return fillSorted(page, &DescriptionPage::ComboModel, &AppState::adoModelRS, "Model"); }
bool loadComboType(DescriptionPage& page) { return fillSorted(page, &DescriptionPage::ComboType, &AppState::adoTypeRS, "Type"); }
bool loadComboCalOrGauge(DescriptionPage& page)
{
    return fillSorted(page, &DescriptionPage::ComboCalOrGauge, &AppState::adoCalOrGaugeRS, "CalOrGauge");
}
bool loadComboNationality(DescriptionPage& page)
{
    return fillSorted(page, &DescriptionPage::ComboNationality, &AppState::adoCountryRS, "LongName");
}
bool loadComboMetalFinish(DescriptionPage& page)
{
    return fillSorted(page, &DescriptionPage::ComboMetalFinish, &AppState::adoMetalFinishRS, "Finish");
}
bool loadComboStockOrGripType(DescriptionPage& page)
{
    return fillSorted(page, &DescriptionPage::ComboStockOrGripType, &AppState::adoStockOrGripTypeRS, "Type");
}
bool loadComboStorageLocation(DescriptionPage& page)
{
    return fillSorted(page, &DescriptionPage::ComboStorageLocation, &AppState::adoStorageLocationRS, "Location");
}
bool loadComboAppraisedBy(DescriptionPage& page)
{
    return fillSorted(page, &DescriptionPage::comboAppraisedBy, &AppState::adoAppraiserRS, "appraiser");
}

bool loadComboCondition(DescriptionPage& page)
{
    return fillConditionList(page.comboCondition, page.shell().session().state().adoNRAConditionsRS.get());
}

} // namespace arq
