#pragma once
// The Reports menu: every command selects its rows, lays them out on one
// of the printed layouts and opens the print preview, from which the user
// prints or saves a PDF.
#include "reports/report_layouts.h"
#include "reports/report_recordset.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QMenu;

namespace arq::db {
class Recordset;
}
namespace arq::report {
class ReportPreview;
}

namespace arq {
class StatisticsPage;
}

namespace arq::reports {

// What a command reads of the window that runs it, as it is when it runs.
struct ReportRun {
    // The session the commands open their rows on and read the owner's
    // name and the extra item columns of; the report recordset builder reads
    // the same (its session is set to this one).
    const Session* session = nullptr;
    ReportEnvironment environment;
    // The path of the picture the Pictures tab shows ("" when none).
    QString currentPicturePath;
    // The Statistics page, whose rows name the custom columns and which the
    // description with custom fields has open its rows again without
    // criteria (null once the page is gone).
    QPointer<StatisticsPage> statistics;
    // The licence number of the window's licence data, printed on the
    // layouts that show it.
    QString licenseNumber;
};

// The Reports menu's commands. The menu asks the window for what a command
// needs (commandChosen) and the window runs it with that (run); the Rubrion
// entry asks for the report wizard; a command that reopened the statistics
// rows tells so, for the Statistics tab to show them again. The commands own
// the rows they print: the report's (adoReportRS) and the bound book's
// (adoBoundBookRS).
class ReportCommands : public QObject {
    Q_OBJECT
public:
    explicit ReportCommands(QObject* parent = nullptr);
    ~ReportCommands() override;

    // The rows of the last report and of the last bound book (nullptr before
    // the first, and after closeRecordsets).
    const db::Recordset* reportRows() const { return adoReportRS.get(); }
    const db::Recordset* boundBookRows() const { return adoBoundBookRS.get(); }
    // New, closed rows in place of those held (the window opens its collection).
    void renewRecordsets();
    // Closes and releases the bound book's rows, then the report's (the
    // collection closes).
    void closeRecordsets();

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
    // The statistics rows (the Statistics page's) were opened again.
    void statisticsReopened();

private:
    report::ReportPreview* runCommand(const QString& control, const ReportRun& run,
                                      std::shared_ptr<db::Recordset>& report, std::shared_ptr<db::Recordset>& boundBook);

    // Shared with the command that runs: a window closed while a criteria
    // dialog is open takes the commands with it, and the command goes on
    // with its rows until it returns.
    std::shared_ptr<db::Recordset> adoReportRS;
    std::shared_ptr<db::Recordset> adoBoundBookRS;
};

// Lays the report out over the rows (none when rows is null) and shows its
// preview. A report that prints a column the rows do not hold is refused: the
// user is told which, the update log gets the line, and nullptr is returned.
report::ReportPreview* showReport(const report::Report& report, const db::Recordset* rows);

// The statistics list over the Statistics tab's rows, in its preview, with
// the owner's name in its heading.
report::ReportPreview* showStatisticsReport(const db::Recordset& statistics, const QString& ownerName);

// The owner name, licence number and item custom captions as they are now
// (the captions are the statistics rows' custom columns when they are open).
LayoutContext currentLayoutContext(const ReportRun& run);

// The message of a command that found no rows.
inline const QString kNoData = QStringLiteral("No data to display");

} // namespace arq::reports
