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
    std::unique_ptr<db::Recordset> adoBoundBookRS;
    std::unique_ptr<db::Recordset> adoReportRS;
    std::unique_ptr<db::Recordset> adoDefaultTabRS;
    std::unique_ptr<db::Recordset> adoFirearmRS;
    std::unique_ptr<db::Recordset> adoStatisticsRS;

    // The custom-field recordsets (opened and closed by the custom-field code).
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

    // The shared recordsets in closeDatabase's closing order: the security
    // recordset, the bound book, report and max-key recordsets, the system
    // recordset, then the rest in the order listed above. Null past the end.
    std::unique_ptr<db::Recordset>* closingOrder(int i);
    static int closingOrderCount();
    // The place in that order of the rows held outside the state (the main
    // window's look-up lists and party rows): they close just before the
    // recordset at this place, after the item's row, before the statistics.
    static int ownedRowsPlace();

    // Resets every value to its start-of-run state (tests).
    void reset();
};

} // namespace arq
