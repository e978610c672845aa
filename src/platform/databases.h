#pragma once
// The run's two databases: the collection's connection with its System row,
// and the security database's connection with the row of the security
// switch. The session owns one; the connection code opens and closes it.
#include "db/connection.h"
#include "db/recordset.h"

#include <QString>
#include <memory>

namespace arq {

struct Databases {
    // The path of the collection database.
    QString collectionPath;
    std::unique_ptr<db::Connection> adoMainConn;
    std::unique_ptr<db::Connection> adoSecurityConn;
    // The security database's switch ("select enabled from System").
    std::unique_ptr<db::Recordset> adoSecurityRS;
    // The collection's System row.
    std::unique_ptr<db::Recordset> adoSystemRS;
};

} // namespace arq
