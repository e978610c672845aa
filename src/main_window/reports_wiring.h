#pragma once
// Connects the report recordset builder and the Statistics tab to a newly
// built main window.
class frmCollection;

namespace arq {
void installReportHandlers(frmCollection* w);
}
