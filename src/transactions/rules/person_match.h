#pragma once
// Person matching and name parts: finding a Person row again from the values
// that identify it, and splitting a person display name into its five parts.
#include "platform/db/read_result.h"

#include <QString>
#include <QtGlobal>

namespace arq::db { class Recordset; }

namespace arq {

// Removes leading and trailing blanks (space characters only; tabs and other
// white space stay).
QString trimBlanks(const QString& s);
// The comparison rule of the person look-ups: equal after removing outer
// blanks and converting to upper case. Inner blanks count.
bool samePersonText(const QString& a, const QString& b);

// Finds the first row of the person recordset (requeried first when its
// rows changed, in its own order) whose non-empty licence number equals the given one, or whose prefix,
// first name, middle initial, last name, suffix, business name and street 1
// all equal the given ones. Returns the 1-based row number and leaves the
// recordset on that row; none found, and the recordset after its last row,
// when none matches. A recordset an earlier read left closed with its
// cause is read again. A read of the persons that fails (the recordset
// closed, or its requery refused) is no "no match": its cause is handed
// back. Null columns count as empty text; nothing is
// written.
db::ReadResult<qint64> findPerson(db::Recordset& persons, const QString& lastName, const QString& firstName,
                  const QString& busName, const QString& street1, const QString& licenseNo,
                  const QString& prefix, const QString& mi, const QString& suffix);

// Splits a person display name ("last, prefix, first, mi, suffix") into its
// parts. The text is replaced by its trimmed form. Returns false, touching no
// part, when the trimmed text has fewer than two characters. A malformed text
// is split as far as it goes; each failed step keeps the part it was to set
// and is logged to the update log ("Error, extractNames; ...").
bool extractNames(QString& text, QString& lastName, QString& prefix, QString& firstName,
                  QString& mi, QString& suffix);

} // namespace arq
