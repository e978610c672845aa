/*
 * Starts the wizard on a session and runs its report query for the outputs that read rows.
 * launchWizard must fill the holder's context before a new report is started on it, and shows the
 * window only if that succeeds. The readers share one path: runReportQuery finds the connection
 * and makes the work stoppable, readReportRows hands over the rows, and writeReportPage turns the
 * results into one PageOutcome.
 */
#include "custom_fields/rules/aux_recordsets.h"
#include "platform/data_folder.h"
#include "platform/prompt.h"
#include "platform/session.h"
#include "platform/widgets/interruptible_query.h"
#include "report_wizard/frmWizard.h"
#include "report_wizard/report_windows.h"
#include "report_wizard/rules/export_writers.h"
#include "report_wizard/rules/html_report.h"
#include "report_wizard/rules/query_guard.h"
#include "report_wizard/rules/row_source.h"
#include "report_wizard/rules/wizard_context.h"

namespace arq::wizard {

void launchWizard(Session& session, WizardHolder& holder, QWidget* parent, std::shared_ptr<AuxRecordsets> customFields)
{
    WizardContext& c = holder.context;
    c.databases = &session.databases();
    // Without a set from the caller the wizard gets an empty one of its own, so the context's
    // pointer is never null.
    c.customFields = customFields ? std::move(customFields) : std::make_shared<AuxRecordsets>();
    if (c.profile == Profile::Program) {
        c.folder = dataFolder();
        c.extraFields = session.firearmExtraFields();
    }
    QString error;
    RuleNotices notices;
    const bool started = startNewReport(c, &error, &notices);
    // Shown before the result is looked at, so notices reach the user even when the start failed.
    showNotices(notices);
    if (!started) {
        msgBox(QStringLiteral("The Report Wizard cannot start.\r\n") + error, Buttons::Ok, Icon::Critical,
               QStringLiteral("ARQB Report Wizard"));
        return;
    }
    frmWizard::showWizard(holder, parent);
}

QString abortMessage(const QString& reason, const QString& abandoned)
{
    return abortedText(reason, abandoned);
}

namespace {

// Runs work on the wizard's connection with the report's query, where the
// user can stop it. False with the reason in *error, or with *cancelled set
// when the user stopped it (and has been told).
bool runReportQuery(const WizardContext& context, const std::function<bool(db::Connection&, const QString&)>& work,
                    QString* error, bool* cancelled)
{
    // Cleared first, so that after a false return the flag alone tells a stop from a failure.
    if (cancelled)
        *cancelled = false;
    db::Connection* conn = wizardConnection(context);
    if (!conn) {
        if (error)
            *error = QStringLiteral("The collection is not open.");
        return false;
    }
    bool done = false;
    const bool ran = runInterruptible(*conn, [&] {
        done = work(*conn, context.report.objReportFormat.reportSQL);
    });
    if (!ran && cancelled)
        *cancelled = true;
    // ran is false when the user stopped the query, done when the work itself failed; only both
    // together count as success.
    return ran && done;
}

} // namespace

bool readReportRows(const WizardContext& context, const std::function<void(RowSource&)>& use, QString* error,
                    bool* cancelled)
{
    return runReportQuery(
        context, [&](db::Connection& conn, const QString& sql) { return readReportQuery(conn, sql, use, error); }, error,
        cancelled);
}

PageOutcome writeReportPage(const WizardContext& context, const classReportFormat& format, const QString& path,
                            QString* error)
{
    // Stands if the rows are never handed over, as when the query is refused.
    PageOutcome outcome = PageOutcome::ReadFailed;
    bool cancelled = false;
    const bool read = readReportRows(
        context,
        [&](RowSource& rows) {
            // Checked before the writer is called, so a report without rows creates no file.
            if (rows.rowCount() <= 0) {
                outcome = PageOutcome::NoRows;
                return;
            }
            db::Connection* conn = wizardConnection(context);
            outcome = writeHtmlReportFile(format, rows, path, conn ? pictureLookup(*conn) : PictureLookup(), error)
                          ? PageOutcome::Written
                          : PageOutcome::WriteFailed;
        },
        error, &cancelled);
    // Comes first because the user can also stop while the page is being written, when outcome no
    // longer tells what happened.
    if (cancelled)
        return PageOutcome::Cancelled;
    // A failed read outranks what the writer reported.
    return read ? outcome : PageOutcome::ReadFailed;
}

} // namespace arq::wizard
