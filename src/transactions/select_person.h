#pragma once
// Choosing the party among namesakes. Each look-up requeries the person
// recordset and compares every row; a single match is taken at once, several
// are listed in frmSelectPerson for the user to pick one. The result is the
// chosen row's 1-based number in the recordset, which then stands on that
// row (its seqKey is the chosen person's key), or -1 when nobody was chosen,
// or kPersonsUnread when the recordset could not be read again (closed, or
// its read failed: its lastError() says why), which is no absence.
#include <QString>
#include <QtGlobal>

namespace arq::db { class Recordset; }

namespace arq {

inline constexpr qint64 kPersonsUnread = -2;

qint64 selectPersonByName(db::Recordset& persons, const QString& lastName, const QString& firstName,
                          const QString& prefix, const QString& mi, const QString& suffix);
qint64 selectPersonByBusName(db::Recordset& persons, const QString& busName);

// The namesake list entry of the current row: "row, prefix first mi last, suffix bus, licence, street 1".
QString namesakeEntry(qint64 row, const db::Recordset& persons);

} // namespace arq
