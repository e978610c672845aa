#pragma once
// The fillers of the Description page's look-up combos (see
// lookups/lookup_fillers.h for what a filler does), each on the page it is
// handed.

namespace arq {

class DescriptionPage;

bool loadComboManufacturer(DescriptionPage& page);
bool loadComboImporter(DescriptionPage& page);
bool loadComboModel(DescriptionPage& page);
bool loadComboType(DescriptionPage& page);
bool loadComboCalOrGauge(DescriptionPage& page);
bool loadComboNationality(DescriptionPage& page);
bool loadComboMetalFinish(DescriptionPage& page);
bool loadComboStockOrGripType(DescriptionPage& page);
bool loadComboStorageLocation(DescriptionPage& page);
bool loadComboAppraisedBy(DescriptionPage& page);
// comboCondition, unsorted, with its tool tip (fillConditionList).
bool loadComboCondition(DescriptionPage& page);

} // namespace arq
