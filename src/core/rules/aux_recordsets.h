#pragma once
// The twelve custom-field recordsets: one heading and one value recordset for
// each of the six record kinds (picture, item, person, NRA condition,
// receipt, disposition). They live in the application state and stay open
// for as long as the main window is loaded.
#include <QList>
#include <QString>
#include <memory>

namespace arq::db {
class Connection;
class Recordset;
}

namespace arq {

struct AppState;

// Creates the missing recordsets and opens those that are closed, each over
// its whole table on the given connection. An open recordset is left alone.
// The first failure is written to the update log; the other steps still run.
void openAuxRecordsets(AppState& state, db::Connection& conn);

// Closes the six value recordsets and then the six heading recordsets, and
// releases all twelve. Closing one that exists but is not open fails; the
// first failure is written to the update log. Nothing reaches the caller.
void closeAuxRecordSets(AppState& state);

// One custom-field recordset: the application state's slot and its table.
struct AuxRecordsetSlot {
    std::unique_ptr<db::Recordset>* recordset;
    QString table;
};

// The twelve in opening order (the six heading tables, then the six value tables).
QList<AuxRecordsetSlot> auxRecordsetsInOpenOrder(AppState& state);
// The twelve in closing order (the six value tables, then the six heading tables).
QList<AuxRecordsetSlot> auxRecordsetsInCloseOrder(AppState& state);

} // namespace arq

using arq::closeAuxRecordSets;
using arq::openAuxRecordsets;
