#pragma once
// The List Edits tab of the main window: the list selector cmbSelectTable
// binds the grid DataGridTableEdits to the shared recordset of one of the
// seventeen editable lists. What the user changes, adds or deletes in the
// grid goes straight into the database; when the grid loses the focus each
// changed list is requeried and marked for the refill of its combo boxes
// (the person combo boxes are refilled at once).
#include "platform/app_state.h"

#include <QList>
#include <QMap>
#include <QString>
#include <memory>


namespace arq {
class ListEditsPage;

namespace db {
class Recordset;
class RecordsetModel;
}

using SharedRecordsetSlot = std::unique_ptr<db::Recordset> AppState::*;

// One list of the selector.
struct EditableList {
    QString entry;               // the selector's entry, also the grid's caption
    SharedRecordsetSlot recordset;
    QString startingSort;
    bool keyColumnHidden;        // the first column (seqKey) is hidden
    bool rowsMayBeAdded;
};

// The seventeen lists, in the selector's order.
const QList<EditableList>& editableLists();
// The list whose entry equals the text exactly (letter case counts), or nullptr.
const EditableList* editableList(const QString& entry);

// The hint above the grid while rows may be added.
QString insertRowHint();
// The refusal shown when the user deletes a person who is the party of an
// acquisition or disposition.
QString personInUseText();

// The event handlers of the tab.
void cmbSelectTable_Click();
void DataGridTableEdits_AfterColUpdate();
void DataGridTableEdits_AfterDelete();
void DataGridTableEdits_BeforeInsert();
void DataGridTableEdits_HeadClick(int colIndex);
void DataGridTableEdits_LostFocus();

// The Delete key in the grid: deletes the rows the user selected.
void deleteSelectedListRows();

// What the tab keeps.
bool listEdited(const QString& entry);      // blnListEdited of a list
QString listEditsCaption();                 // the grid's caption ("" before a list is chosen)
db::Recordset* adoTableEditsRS();           // the recordset the grid shows, or nullptr
db::RecordsetModel* listEditsModel();       // the grid's model

// Connects the handlers to the page's selector and grid (once per page).
void connectListEdits(ListEditsPage& page);

} // namespace arq
