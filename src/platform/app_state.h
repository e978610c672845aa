#pragma once
// The application state that lives for the whole run: the program makes one
// (src/app) and hands it down, mostly inside the Session. Every item starts
// empty, False or closed.
#include "db/connection.h"
#include "db/recordset.h"
#include <QString>
#include <memory>

namespace arq {

struct AppState {
    QString gstrFirearmExtraFields;
    QString gstrLogFile;
    bool gblnSecurityEnabled = false;
    QString gstrAccessLevel;
    QString gstrUserID;
    QString gstrOwnerName;
    bool gblnShowBasicInstr = false;
    bool gblnUpgradeFailed = false;
    bool gblnUpgradePrompted = false;
    bool gblnPicturesOpen = false;
    QString gstrConnect;          // path of the collection database
    QString gstrSQL;

    std::unique_ptr<db::Connection> adoMainConn;
    std::unique_ptr<db::Connection> adoSecurityConn;
    std::unique_ptr<db::Recordset> adoSecurityRS;
    std::unique_ptr<db::Recordset> adoSystemRS;

    // The shared recordsets of the main window. closeDatabase closes them, with
    // the security and system recordsets above, in the order of closingOrder.
    std::unique_ptr<db::Recordset> adoManufacturerRS;
    std::unique_ptr<db::Recordset> adoCountryRS;
    std::unique_ptr<db::Recordset> adoMetalFinishRS;
    std::unique_ptr<db::Recordset> adoStockOrGripTypeRS;
    std::unique_ptr<db::Recordset> adoStorageLocationRS;
    std::unique_ptr<db::Recordset> adoImporterRS;
    std::unique_ptr<db::Recordset> adoTypeRS;
    std::unique_ptr<db::Recordset> adoCalOrGaugeRS;
    std::unique_ptr<db::Recordset> adoNRAConditionsRS;
    std::unique_ptr<db::Recordset> adoModelRS;
    std::unique_ptr<db::Recordset> adoQryReceiptsRS;
    std::unique_ptr<db::Recordset> adoReceiptRS;
    std::unique_ptr<db::Recordset> adoQryDispositionsRS;
    std::unique_ptr<db::Recordset> adoDispositionRS;
    std::unique_ptr<db::Recordset> adoPersonRS;
    std::unique_ptr<db::Recordset> adoAppraiserRS;
    std::unique_ptr<db::Recordset> adoCityRS;
    std::unique_ptr<db::Recordset> adoDispIDRS;
    std::unique_ptr<db::Recordset> adoStateRS;
    std::unique_ptr<db::Recordset> adoZipRS;
    std::unique_ptr<db::Recordset> adoAlienRS;

    // The shared recordsets in closeDatabase's closing order: the security
    // recordset (the report rows, which the reports code owns, close after
    // it), the system recordset, then the rest in the order listed above (the
    // statistics rows, which the Statistics page owns, close after them).
    // Null past the end.
    std::unique_ptr<db::Recordset>* closingOrder(int i);
    static int closingOrderCount();
    // The place in that order where the main window's own rows close (the
    // start tab's row, then the current item's row): before the entry at
    // this position, after the system recordset.
    static int windowRowsClosingAt();

    // Resets every value to its start-of-run state (tests).
    void reset();
};

} // namespace arq
