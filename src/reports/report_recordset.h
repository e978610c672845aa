#pragma once
// The report recordset builder: every report command and the Statistics
// tab's Criteria button get their rows here. It opens the caller's base
// SELECT, offers its fields in a fresh criteria dialog, and opens the
// recordset again with the user's filter and sort.
#include "reports/rules/report_criteria.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace arq::db {
class Recordset;
}

namespace arq {

class Session;
class CustomHeadingsKeeper;

// What the builder reads of its caller, as it is when the rows are asked for.
struct ReportEnvironment {
    // The session with the collection's connection, its extra item fields
    // and the update log's name (nothing opens without it).
    const Session* session = nullptr;
    // The item custom headings of the caller's window (read when
    // itemHeadings is empty, and for the custom statistics SELECT).
    CustomHeadingsKeeper* customHeadings = nullptr;
    QStringList itemHeadings;     // the eight item custom headings (customHeadings' when empty)
    QString statisticsSQL;        // the statistics SELECT without criteria (the custom one when empty)
    std::optional<qint64> currentItemKey;   // the current item's key (none while no item is shown)
    QWidget* dialogParent = nullptr;
};

struct ReportRecordsetResult {
    bool opened = false;          // the recordset is open on the final SELECT
    bool canceled = false;        // the dialog was left without OK
    bool interrupted = false;     // the user stopped a query (and was told so)
    bool finalQueryBuilt = false; // the SELECT with the user's clauses was made (opened or not)
    reports::ReportQuery query;   // that SELECT (the base SELECT after Cancel)
    QString orderBy;              // its ORDER BY clause ("" after Cancel or without sort rows)
};

// Opens rs for the caller (one of the five caller names). Failures are told
// to the user here ("Invalid Criteria.  Please re-enter criteria." for
// criteria that cannot select rows; a report whose rows cannot be read says
// so) and leave rs closed; the database's own error goes to the update log.
// The user can stop either query while it runs (runInterruptible): rs is
// then closed and result.interrupted set, with nothing more said.
// A caller prints nothing unless result.opened. When the dialog's parent
// window is closed and destroyed while the dialog is open, the dialog goes
// with it: that counts as Cancel, rs is left closed and nothing more is read.
ReportRecordsetResult openReportRecordset(db::Recordset& rs, const QString& caller, const ReportEnvironment& env);

} // namespace arq
