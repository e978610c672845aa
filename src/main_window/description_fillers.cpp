#include "main_window/description_fillers.h"

#include "lookups/lookup_fillers.h"
#include "main_window/description_page.h"
#include "main_window/frmCollection.h"

namespace arq {

namespace {

bool fillSorted(QComboBox* DescriptionPage::*combo, std::unique_ptr<db::Recordset> AppState::*rs, const char* column)
{
    return fillSortedLookup(frmCollection::instance()->tabDescription->*combo, rs, column);
}

} // namespace

bool loadComboManufacturer()
{
    return fillSorted(&DescriptionPage::ComboManufacturer, &AppState::adoManufacturerRS, "MFGCode");
}
bool loadComboImporter() { return fillSorted(&DescriptionPage::ComboImporter, &AppState::adoImporterRS, "IMPCode"); }
bool loadComboModel() { return fillSorted(&DescriptionPage::ComboModel, &AppState::adoModelRS, "Model"); }
bool loadComboType() { return fillSorted(&DescriptionPage::ComboType, &AppState::adoTypeRS, "Type"); }
bool loadComboCalOrGauge()
{
    return fillSorted(&DescriptionPage::ComboCalOrGauge, &AppState::adoCalOrGaugeRS, "CalOrGauge");
}
bool loadComboNationality()
{
    return fillSorted(&DescriptionPage::ComboNationality, &AppState::adoCountryRS, "LongName");
}
bool loadComboMetalFinish()
{
    return fillSorted(&DescriptionPage::ComboMetalFinish, &AppState::adoMetalFinishRS, "Finish");
}
bool loadComboStockOrGripType()
{
    return fillSorted(&DescriptionPage::ComboStockOrGripType, &AppState::adoStockOrGripTypeRS, "Type");
}
bool loadComboStorageLocation()
{
    return fillSorted(&DescriptionPage::ComboStorageLocation, &AppState::adoStorageLocationRS, "Location");
}
bool loadComboAppraisedBy()
{
    return fillSorted(&DescriptionPage::comboAppraisedBy, &AppState::adoAppraiserRS, "appraiser");
}

bool loadComboCondition()
{
    return fillConditionList(frmCollection::instance()->tabDescription->comboCondition);
}

} // namespace arq
