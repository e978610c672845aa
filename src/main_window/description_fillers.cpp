/*
 * Fills the Description page's combo boxes from the page's lookup lists. Each loader pairs a
 * combo's object name with a list and the column to show, and returns what the shared filler
 * returns. The same pairs stand in the field table behind descriptionFields, from which
 * DescriptionPage::fillList works, so a renamed combo or column has to change in both places.
 */
#include "main_window/description_fillers.h"

#include "lookups/lookup_fillers.h"
#include "main_window/description_page.h"
#include "lookups/lookup_lists.h"

#include <QComboBox>

namespace arq {

namespace {

// The page's combo is found by its objectName, as its writer finds it.
bool fillSorted(DescriptionPage& page, const char* combo, LookupList list, const char* column)
{
    // A name that matches no combo on the page is passed on to the filler as nullptr.
    return fillSortedLookup(page.findChild<QComboBox*>(QLatin1String(combo)), page.lookupLists().recordset(list),
                            column);
}

} // namespace

bool loadComboManufacturer(DescriptionPage& page)
{
    return fillSorted(page, "ComboManufacturer", LookupList::Manufacturer, "MFGCode");
}
bool loadComboImporter(DescriptionPage& page) { return fillSorted(page, "ComboImporter", LookupList::Importer, "IMPCode"); }
bool loadComboModel(DescriptionPage& page) { return fillSorted(page, "ComboModel", LookupList::Model, "Model"); }
bool loadComboType(DescriptionPage& page) { return fillSorted(page, "ComboType", LookupList::Type, "Type"); }
bool loadComboCalOrGauge(DescriptionPage& page)
{
    return fillSorted(page, "ComboCalOrGauge", LookupList::CalOrGauge, "CalOrGauge");
}
// The combo and its list differ in name here: nationalities are the long names of the Country
// list.
bool loadComboNationality(DescriptionPage& page)
{
    return fillSorted(page, "ComboNationality", LookupList::Country, "LongName");
}
bool loadComboMetalFinish(DescriptionPage& page)
{
    return fillSorted(page, "ComboMetalFinish", LookupList::MetalFinish, "Finish");
}
bool loadComboStockOrGripType(DescriptionPage& page)
{
    return fillSorted(page, "ComboStockOrGripType", LookupList::StockOrGripType, "Type");
}
bool loadComboStorageLocation(DescriptionPage& page)
{
    return fillSorted(page, "ComboStorageLocation", LookupList::StorageLocation, "Location");
}
bool loadComboAppraisedBy(DescriptionPage& page)
{
    return fillSorted(page, "comboAppraisedBy", LookupList::Appraiser, "appraiser");
}

// Condition bypasses fillSorted, because its entries keep the order of their list.
bool loadComboCondition(DescriptionPage& page)
{
    return fillConditionList(page.findChild<QComboBox*>(QStringLiteral("comboCondition")), page.lookupLists().recordset(LookupList::Condition));
}

} // namespace arq
