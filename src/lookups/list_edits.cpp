#include "lookups/list_edits.h"

namespace arq {

const QList<EditableList>& editableLists()
{
    using S = AppState;
    static const QList<EditableList> lists = {
        {QStringLiteral("Appraiser"), &S::adoAppraiserRS, QStringLiteral("appraiser ASC"), false, true},
        {QStringLiteral("Caliber Or Gauge"), &S::adoCalOrGaugeRS, QStringLiteral("CalOrGauge ASC"), false, true},
        {QStringLiteral("City"), &S::adoCityRS, QStringLiteral("City ASC"), false, true},
        {QStringLiteral("Disposition Alien Residence"), &S::adoAlienRS, QStringLiteral("ResDOC ASC"), false, true},
        {QStringLiteral("Disposition ID"), &S::adoDispIDRS, QStringLiteral("DispID ASC"), false, true},
        {QStringLiteral("Importer"), &S::adoImporterRS, QStringLiteral("IMPCode ASC"), false, true},
        {QStringLiteral("Manufacturer"), &S::adoManufacturerRS, QStringLiteral("MFGCode ASC"), false, true},
        {QStringLiteral("MetalFinish"), &S::adoMetalFinishRS, QStringLiteral("Finish ASC"), true, true},
        {QStringLiteral("Model"), &S::adoModelRS, QStringLiteral("Model ASC"), false, true},
        {QStringLiteral("Nationality"), &S::adoCountryRS, QStringLiteral("LongName ASC"), true, true},
        {QStringLiteral("NRA Condition"), &S::adoNRAConditionsRS, QStringLiteral("ConditionCode ASC"), false, true},
        {QStringLiteral("Person"), &S::adoPersonRS, QStringLiteral("busName DESC"), true, false},
        {QStringLiteral("State"), &S::adoStateRS, QStringLiteral("State ASC"), false, true},
        {QStringLiteral("StockOrGripType"), &S::adoStockOrGripTypeRS, QStringLiteral("Type ASC"), true, true},
        {QStringLiteral("StorageLocation"), &S::adoStorageLocationRS, QStringLiteral("Location ASC"), true, true},
        {QStringLiteral("Type"), &S::adoTypeRS, QStringLiteral("Type ASC"), false, true},
        {QStringLiteral("Zip"), &S::adoZipRS, QStringLiteral("Zip ASC"), false, true},
    };
    return lists;
}

const EditableList* editableList(const QString& entry)
{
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
