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

    // The state's recordsets in closeDatabase's closing order: the security
    // recordset, then the system recordset (the rows of the collection's
    // other owners close at their places between and after them). Null past
    // the end.
    std::unique_ptr<db::Recordset>* closingOrder(int i);
    static int closingOrderCount();

    // Resets every value to its start-of-run state (tests).
    void reset();
};

} // namespace arq
