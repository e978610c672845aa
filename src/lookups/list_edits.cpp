/*
 * Holds the fixed table behind the list selector, and the texts shown with it. A selector entry is
 * looked up here by its exact text, and the row found tells the page which look-up list to open,
 * how to sort it and whether to hide its key column.
 */
#include "lookups/list_edits.h"

namespace arq {

// The entry texts serve as keys elsewhere: ListEditsPage::listEditsLists repeats them for the
// selector, and the page tests for "Person" by name. A text changed only here would no longer be
// found when chosen.
const QList<EditableList>& editableLists()
{
    using L = LookupList;
    // Built once, on the first call, and never changed, so pointers into it stay good while the
    // program runs.
    static const QList<EditableList> lists = {
        {QStringLiteral("Appraiser"), L::Appraiser, QStringLiteral("appraiser ASC"), false, true},
        {QStringLiteral("Caliber Or Gauge"), L::CalOrGauge, QStringLiteral("CalOrGauge ASC"), false, true},
        {QStringLiteral("City"), L::City, QStringLiteral("City ASC"), false, true},
        {QStringLiteral("Disposition Alien Residence"), L::ResidenceDocument, QStringLiteral("ResDOC ASC"), false, true},
        {QStringLiteral("Disposition ID"), L::Identification, QStringLiteral("DispID ASC"), false, true},
        {QStringLiteral("Importer"), L::Importer, QStringLiteral("IMPCode ASC"), false, true},
        {QStringLiteral("Manufacturer"), L::Manufacturer, QStringLiteral("MFGCode ASC"), false, true},
        {QStringLiteral("MetalFinish"), L::MetalFinish, QStringLiteral("Finish ASC"), true, true},
        {QStringLiteral("Model"), L::Model, QStringLiteral("Model ASC"), false, true},
        {QStringLiteral("Nationality"), L::Country, QStringLiteral("LongName ASC"), true, true},
        {QStringLiteral("NRA Condition"), L::Condition, QStringLiteral("ConditionCode ASC"), false, true},
        {QStringLiteral("Person"), L::Person, QStringLiteral("busName DESC"), true, false},
        {QStringLiteral("State"), L::State, QStringLiteral("State ASC"), false, true},
        {QStringLiteral("StockOrGripType"), L::StockOrGripType, QStringLiteral("Type ASC"), true, true},
        {QStringLiteral("StorageLocation"), L::StorageLocation, QStringLiteral("Location ASC"), true, true},
        {QStringLiteral("Type"), L::Type, QStringLiteral("Type ASC"), false, true},
        {QStringLiteral("Zip"), L::Zip, QStringLiteral("Zip ASC"), false, true},
    };
    return lists;
}

const EditableList* editableList(const QString& entry)
{
    // The loop variable must be a reference: the address returned is that of the table's own
    // element, where a copy's would dangle.
    for (const EditableList& l : editableLists())
        if (l.entry == entry)
            return &l;
    return nullptr;
}

QString insertRowHint()
{
    return QStringLiteral("To Insert a row, type in the bottom row marked with an asterisk (*)");
}

QString personInUseText()
{
    return QStringLiteral("This person is the party of an acquisition or disposition and cannot be deleted.");
}

} // namespace arq
