#pragma once
// The Reports menu: every command selects its rows, lays them out on one
// of the printed layouts and opens the print preview, from which the user
// prints or saves a PDF.
#include "reports/report_layouts.h"
#include "reports/report_recordset.h"
#include <QObject>
#include <QString>

class QMenu;

namespace arq::db {
class Recordset;
}
namespace arq::report {
class ReportPreview;
}

namespace arq::reports {

// What a command reads of the window that runs it, as it is when it runs.
struct ReportRun {
    // The application state the commands read and write their recordsets
    // in, and what the report recordset builder reads (its state is set to
    // the same).
    AppState* state = nullptr;
    ReportEnvironment environment;
    // The path of the picture the Pictures tab shows ("" when none).
    QString currentPicturePath;
    // The licence number of the window's licence data, printed on the
    // layouts that show it.
    QString licenseNumber;
};

// The Reports menu's commands. The menu asks the window for what a command
// needs (commandChosen) and the window runs it with that (run); the Rubrion
// entry asks for the report wizard; a command that reopened the statistics
// rows tells so, for the Statistics tab to show them again.
class ReportCommands : public QObject {
    Q_OBJECT
public:
    explicit ReportCommands(QObject* parent = nullptr) : QObject(parent) {}

    // Fills the Reports menu with its entries (each QAction's objectName is
    // its menu control name, e.g. "mnuCandRAll"). The Rubrion entry is
    // enabled while something listens to wizardRequested.
    void buildMenu(QMenu* mnuReports);

    // Runs the command of a menu control ("mnuDescription", "mnuLabelsAV5961", ...).
    // Returns the preview it opened, or nullptr when none opened.
    report::ReportPreview* run(const QString& menuControl, const ReportRun& run);

signals:
    void commandChosen(const QString& menuControl);
    void wizardRequested();
    // The statistics rows (adoStatisticsRS) were opened again.
    void statisticsReopened();
};

// Lays the report out over the rows (none when rows is null) and shows its
// preview. A report that prints a column the rows do not hold is refused: the
// user is told which, the update log gets the line, and nullptr is returned.
report::ReportPreview* showReport(const report::Report& report, const db::Recordset* rows);

// The statistics list over the Statistics tab's rows, in its preview, with
// the owner's name in its heading.
report::ReportPreview* showStatisticsReport(const db::Recordset& statistics, const QString& ownerName);

// The owner name, licence number and item custom captions as they are now.
LayoutContext currentLayoutContext(const ReportRun& run);

// The message of a command that found no rows.
inline const QString kNoData = QStringLiteral("No data to display");

} // namespace arq::reports
