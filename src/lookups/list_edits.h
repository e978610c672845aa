#pragma once
// The seventeen lists the List Edits page edits (list_edits_page.h): each
// list's entry in the selector, its look-up list and how the grid shows it.
#include "lookups/lookup_lists.h"

#include <QList>
#include <QMap>
#include <QString>
#include <memory>


namespace arq {

// One list of the selector.
struct EditableList {
    QString entry;               // the selector's entry, also the grid's caption
    LookupList list;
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
