#pragma once
// The seventeen lists the List Edits page edits (list_edits_page.h): each
// list's entry in the selector, its shared recordset and how the grid shows it.
#include "platform/app_state.h"

#include <QList>
#include <QMap>
#include <QString>
#include <memory>


namespace arq {

namespace db {
class Recordset;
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

} // namespace arq
