/*
 * Builds a greeting from the first word of a name, and stores a name through a recordset that must
 * already stand on a row.
 */
#include "core/rules/owner_name.h"

#include "platform/db/recordset.h"

namespace arq {

QString welcomeCaption(const QString& ownerName)
{
    // The added blank means indexOf always finds one: "Ann Lee" is cut to "Ann ", and an empty
    // name leaves one blank.
    const QString padded = ownerName + QLatin1Char(' ');
    return QStringLiteral("Welcome Back ") + padded.left(padded.indexOf(QLatin1Char(' ')) + 1);
}

bool writeOwnerName(db::Recordset* rs, const QString& name, db::DbError* error)
{
    if (!rs || !rs->isOpen() || rs->eof() || rs->bof()) {
        if (error)
            *error = db::DbError{db::ErrBofEof, QStringLiteral("The System row of the collection database cannot be read.")};
        return false;
    }
    rs->setValue(QStringLiteral("UserName"), name);
    if (rs->update())
        return true;
    if (error)
        *error = rs->lastError();
    rs->cancelUpdate();
    return false;
}

} // namespace arq
