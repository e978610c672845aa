#pragma once
// The rows of a recordset, copied for a report: the preview stays open
// while the recordset is reopened by the next command.
#include "platform/db/recordset.h"
#include "reports/engine/report.h"
#include <memory>

namespace arq::report {

// The named columns of every row of the recordset (in its current order);
// a name the recordset lacks is left out, so that laying a report out over
// the rows finds the missing column. A closed recordset gives no rows.
std::shared_ptr<ReportTable> rowsOf(const db::Recordset& rs, const QStringList& fields);

} // namespace arq::report
