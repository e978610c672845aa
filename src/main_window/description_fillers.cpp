#include "main_window/description_fillers.h"

#include "lookups/lookup_fillers.h"
#include "main_window/description_page.h"
#include "core/item_shell.h"
#include "platform/app_state.h"
#include "platform/session.h"

#include <QComboBox>

namespace arq {

namespace {

// The page's combo is found by its objectName, as its writer finds it.
bool fillSorted(DescriptionPage& page, const char* combo, std::unique_ptr<db::Recordset> AppState::*rs, const char* column)
{
    return fillSortedLookup(page.findChild<QComboBox*>(QLatin1String(combo)), (page.shell().session().state().*rs).get(),
                            column);
}

} // namespace

bool loadComboManufacturer(DescriptionPage& page)
{
    return fillSorted(page, "ComboManufacturer", &AppState::adoManufacturerRS, "MFGCode");
}
bool loadComboImporter(DescriptionPage& page) { return fillSorted(page, "ComboImporter", &AppState::adoImporterRS, "IMPCode"); }
bool loadComboModel(DescriptionPage& page) { return fillSorted(page, "ComboModel", &AppState::adoModelRS, "Model"); }
bool loadComboType(DescriptionPage& page) { return fillSorted(page, "ComboType", &AppState::adoTypeRS, "Type"); }
bool loadComboCalOrGauge(DescriptionPage& page)
{
    return fillSorted(page, "ComboCalOrGauge", &AppState::adoCalOrGaugeRS, "CalOrGauge");
}
bool loadComboNationality(DescriptionPage& page)
{
    return fillSorted(page, "ComboNationality", &AppState::adoCountryRS, "LongName");
}
bool loadComboMetalFinish(DescriptionPage& page)
{
    return fillSorted(page, "ComboMetalFinish", &AppState::adoMetalFinishRS, "Finish");
}
bool loadComboStockOrGripType(DescriptionPage& page)
{
    return fillSorted(page, "ComboStockOrGripType", &AppState::adoStockOrGripTypeRS, "Type");
}
bool loadComboStorageLocation(DescriptionPage& page)
{
    return fillSorted(page, "ComboStorageLocation", &AppState::adoStorageLocationRS, "Location");
}
bool loadComboAppraisedBy(DescriptionPage& page)
{
    return fillSorted(page, "comboAppraisedBy", &AppState::adoAppraiserRS, "appraiser");
}

bool loadComboCondition(DescriptionPage& page)
{
    return fillConditionList(page.findChild<QComboBox*>(QStringLiteral("comboCondition")), page.shell().session().state().adoNRAConditionsRS.get());
}

} // namespace arq
