#pragma once
// The fillers of the Description page's look-up combos (see
// lookups/lookup_fillers.h for what a filler does).

namespace arq {

bool loadComboManufacturer();
bool loadComboImporter();
bool loadComboModel();
bool loadComboType();
bool loadComboCalOrGauge();
bool loadComboNationality();
bool loadComboMetalFinish();
bool loadComboStockOrGripType();
bool loadComboStorageLocation();
bool loadComboAppraisedBy();
// comboCondition, unsorted, with its tool tip (fillConditionList).
bool loadComboCondition();

} // namespace arq
