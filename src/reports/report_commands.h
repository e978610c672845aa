#pragma once
// The Reports menu: every command selects its rows, lays them out on one
// of the printed layouts and opens the print preview, from which the user
// prints or saves a PDF.
#include "reports/report_layouts.h"
#include <QString>
#include <functional>

class QMenu;

namespace arq::db {
class Recordset;
}
namespace arq::report {
class ReportPreview;
}

namespace arq::reports {

// What the commands need of the main window; it sets these when it installs the menu.
struct ReportMenuHooks {
    // The path of the picture the Pictures tab shows ("" when none).
    std::function<QString()> currentPicturePath;
    // Starts the report wizard (the "Rubrion" entry).
    std::function<void()> launchWizard;
    // Fills the Statistics tab again from adoStatisticsRS, after a report
    // reopened that recordset.
    std::function<void()> refillStatistics;
};
ReportMenuHooks& reportMenuHooks();

// Fills the Reports menu with its entries (each QAction's objectName is its
// menu control name, e.g. "mnuCandRAll") and connects them to the commands.
void buildReportsMenu(QMenu* mnuReports);

// Runs the command of a menu control ("mnuDescription", "mnuLabelsAV5961", ...).
// Returns the preview it opened, or nullptr when none opened.
report::ReportPreview* runReportCommand(const QString& menuControl);

// Lays the report out over the rows (none when rows is null) and shows its
// preview. A report that prints a column the rows do not hold is refused: the
// user is told which, the update log gets the line, and nullptr is returned.
report::ReportPreview* showReport(const report::Report& report, const db::Recordset* rows);

// The statistics list over the Statistics tab's rows, in its preview.
report::ReportPreview* showStatisticsReport(const db::Recordset& statistics);

// The owner name, licence number and item custom captions as they are now.
LayoutContext currentLayoutContext();

// The message of a command that found no rows.
inline const QString kNoData = QStringLiteral("No data to display");

} // namespace arq::reports
