#pragma once
// The fillers of the main window's lookup combo boxes. Each keeps its combo
// box's text, lists one column of its shared recordset (a Null value as " "),
// leaves the recordset after its last row and puts the text back. All but
// comboCondition are sorted without regard to letter case. A filler returns
// false when its recordset is missing or closed (the combo is left alone).
#include <QString>

class QComboBox;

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
bool loadComboRecCity();
bool loadComboDispCity();
bool loadComboRecState();
bool loadComboDispState();
bool loadComboRecZip();
bool loadComboDispZip();
bool loadComboDispID();
bool loadComboDispAlienRes();

// comboCondition in the order of adoNRAConditionsRS; while filling, its tool
// tip becomes the Description of a row whose ConditionCode equals the shown
// text exactly (a later row overrides an earlier one; a Null description
// never counts; with no such row the tool tip stays).
bool loadComboCondition();

// The Description of the first row of adoNRAConditionsRS whose ConditionCode
// equals the code exactly and whose Description is not Null; empty text when
// none. Leaves the recordset on that row, or after its last row.
QString getConditionDescription(const QString& code);

} // namespace arq
