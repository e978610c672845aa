#pragma once
// Report queries saved by earlier versions of the program are written in
// the older database dialect. This turns them into SQLite's:
//   IsNull(x)            -> (x IS NULL)
//   #m/d/yyyy#           -> 'yyyy-mm-dd'   (with a time: 'yyyy-mm-dd hh:mm:ss')
//   a & b                -> ifnull(a, '') || ifnull(b, '')
//   Like '*x?'           -> Like '%x_'
//   DISTINCTROW          -> DISTINCT
// Text between quotes and brackets is left alone (but for the wildcards of
// a Like pattern). A query in SQLite's dialect passes through unchanged.
#include <QString>

namespace arq::wizard {

// The translated query; *error is set (and the text returned unchanged)
// when a date between # signs is no date.
QString translateOlderDialect(const QString& sql, QString* error = nullptr);

} // namespace arq::wizard
