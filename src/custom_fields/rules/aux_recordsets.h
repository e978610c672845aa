#pragma once
// The twelve custom-field recordsets: one heading and one value recordset for
// each of the six record kinds (picture, item, person, NRA condition,
// receipt, disposition). The main window holds one set, open for as long as
// it is loaded, and hands it to the custom-field windows and the report
// wizard; the Rubrion library holds its own.
#include <QList>
#include <QString>
#include <memory>

namespace arq::db {
class Connection;
class Recordset;
}

namespace arq {

struct AuxRecordsets {
    AuxRecordsets();
    ~AuxRecordsets();
    AuxRecordsets(const AuxRecordsets&) = delete;
    AuxRecordsets& operator=(const AuxRecordsets&) = delete;

    std::unique_ptr<db::Recordset> adoAuxFirearmRS;
    std::unique_ptr<db::Recordset> adoAuxFirearmHeadingsRS;
    std::unique_ptr<db::Recordset> adoAuxPictureRS;
    std::unique_ptr<db::Recordset> adoAuxPictureHeadingsRS;
    std::unique_ptr<db::Recordset> adoAuxReceiptRS;
    std::unique_ptr<db::Recordset> adoAuxReceiptHeadingsRS;
    std::unique_ptr<db::Recordset> adoAuxDispositionRS;
    std::unique_ptr<db::Recordset> adoAuxDispositionHeadingsRS;
    std::unique_ptr<db::Recordset> adoAuxPersonRS;
    std::unique_ptr<db::Recordset> adoAuxPersonHeadingsRS;
    std::unique_ptr<db::Recordset> adoAuxNRAConditionRS;
    std::unique_ptr<db::Recordset> adoAuxNRAConditionHeadingsRS;
};

// Creates the missing recordsets and opens those that are closed, each over
// its whole table on the given connection. An open recordset is left alone.
// The first failure is written to the update log; the other steps still run.
void openAuxRecordsets(AuxRecordsets& recordsets, db::Connection& conn);

// Closes the six value recordsets and then the six heading recordsets, and
// releases all twelve. Closing one that exists but is not open fails; the
// first failure is written to the update log. Nothing reaches the caller.
void closeAuxRecordSets(AuxRecordsets& recordsets);

// One custom-field recordset: its slot in the set and its table.
struct AuxRecordsetSlot {
    std::unique_ptr<db::Recordset>* recordset;
    QString table;
};

// The twelve in opening order (the six heading tables, then the six value tables).
QList<AuxRecordsetSlot> auxRecordsetsInOpenOrder(AuxRecordsets& recordsets);
// The twelve in closing order (the six value tables, then the six heading tables).
QList<AuxRecordsetSlot> auxRecordsetsInCloseOrder(AuxRecordsets& recordsets);

} // namespace arq

using arq::closeAuxRecordSets;
using arq::openAuxRecordsets;
