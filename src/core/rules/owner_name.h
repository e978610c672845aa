#pragma once
// The owner's name: System.UserName of the collection database.
#include "platform/db/db_error.h"
#include <QString>

namespace arq::db {
class Recordset;
}

namespace arq {

// "Welcome Back " followed by the name's first word and one blank (the name
// followed by a blank, cut after its first blank).
QString welcomeCaption(const QString& ownerName);

// Writes the name into UserName of the System row (the collection's
// adoSystemRS, standing on its row). On a refused write the change is
// cancelled, the stored name stays, and false is returned with the error.
bool writeOwnerName(db::Recordset* system, const QString& name, db::DbError* error);

} // namespace arq
