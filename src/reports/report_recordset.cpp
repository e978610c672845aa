#include "reports/report_recordset.h"

#include "platform/widgets/own_dialog.h"
#include "custom_fields/rules/statistics_headings.h"
#include "platform/session.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "platform/update_log.h"
#include "platform/widgets/interruptible_query.h"
#include "reports/frmReportCriteria.h"

#include <QPointer>

namespace arq {

namespace {

void tellInvalidCriteria() { msgBox(reports::kInvalidCriteria); }

void logFailure(const db::DbError& e) { writeUpdateLog(errorLine(QStringLiteral("openReportRecordset"), e.number, e.description)); }

enum class Opened { Yes, No, Cancelled };

// The user can stop the query (runInterruptible), and has then been told.
// Not opened: why, in *error.
Opened openOn(db::Recordset& rs, const reports::ReportQuery& q, const ReportEnvironment& env, db::DbError* error)
{
    if (rs.isOpen())
        rs.close();
    db::Connection* conn = env.session ? env.session->connection() : nullptr;
    if (q.isEmpty() || !conn || !conn->isOpen()) {
        *error = {db::ErrNotOpen, q.isEmpty() ? QStringLiteral("no SELECT for this report")
                                              : QStringLiteral("the collection is not open")};
        writeUpdateLog(errorLine(QStringLiteral("openReportRecordset"), error->number, error->description));
        return Opened::No;
    }
    bool opened = false;
    if (!runInterruptible(*conn, [&] { opened = !rs.open(*conn, q.sql, q.params).failed(); })) {
        rs.close();
        return Opened::Cancelled;
    }
    if (opened)
        return Opened::Yes;
    *error = rs.lastError();
    logFailure(*error);
    return Opened::No;
}

// What the user is told when the report's rows were not read, the cause
// on screen: another program's hold and a collection not open in the
// program's words; any other cause (the collection's own words, for
// support) is in the update log, and the message says where.
RuleNotice rowsNotReadNotice(const db::DbError& error, const ReportEnvironment& env)
{
    QString cause;
    if (error.number == db::ErrInUse)
        cause = error.description;
    else if (error.number == db::ErrNotOpen)
        cause = QStringLiteral("The collection is not open.");
    else
        cause = QStringLiteral("The reason is written to ") + (env.session ? env.session->logFile() : QString())
            + QLatin1Char('.');
    return RuleNotice{QStringLiteral("The rows of this report cannot be read.\n") + cause, Icon::None, QString()};
}

void tellRowsNotRead(const db::DbError& error, const ReportEnvironment& env)
{
    showNotice(rowsNotReadNotice(error, env));
}

QStringList headings(const ReportEnvironment& env)
{
    QStringList h;
    if (!env.itemHeadings.isEmpty()) {
        h = env.itemHeadings;
    } else if (env.customHeadings) {
        const classCFHeadings& headings = env.customHeadings->headings();
        for (int n = 1; n <= kCustomFieldCount; ++n)
            h << headings.columnHeading(n);
    }
    while (h.size() < 8)
        h << QString();
    return h;
}

} // namespace

ReportRecordsetResult openReportRecordset(db::Recordset& rs, const QString& caller, const ReportEnvironment& env)
{
    ReportRecordsetResult result;
    reports::ReportSqlInputs in;
    if (env.session)
        in.firearmExtraFields = env.session->firearmExtraFields();
    if (caller == reports::kCallerDescriptionCustom || caller == reports::kCallerStatistics
        || caller == reports::kCallerDescription || caller == reports::kCallerCandRCriteria)
        in.itemHeadings = headings(env);
    in.currentItemKey = env.currentItemKey;
    if (caller == reports::kCallerStatistics)
        in.statisticsSQL = env.statisticsSQL.isEmpty() && env.customHeadings
                               ? env.customHeadings->headings().strCustomStatsSQL()
                               : env.statisticsSQL;

    const reports::ReportQuery base = reports::reportBaseSelect(caller, in);
    db::DbError notRead;
    const Opened baseOpened = openOn(rs, base, env, &notRead);
    if (baseOpened == Opened::Cancelled) {
        result.interrupted = true;
        return result;
    }
    // Another program's hold on the rows whose fields the criteria offer: the
    // dialog opens all the same, says so and reads them again by itself.
    const bool held =
        baseOpened == Opened::No && notRead.number == db::ErrInUse && reports::callerShowsCriteria(caller);
    if (baseOpened == Opened::No) {
        rs.close();
        if (!held) {
            // Not the user's criteria: the report's own rows cannot be read (a
            // custom heading that names no column, a damaged file).
            tellRowsNotRead(notRead, env);
            return result;
        }
    }
    result.query = base;
    if (!reports::callerShowsCriteria(caller)) {
        result.opened = true;
        return result;
    }

    const auto offeredFields = [&] {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i)
            fields << rs.fieldInfo(i).name;
        return reports::criteriaFieldNames(caller, fields, in.itemHeadings);
    };
    QStringList offered;

    // A fresh dialog at every use: no rows or names left from an earlier call.
    // On the heap: the window it belongs to takes it with it when that window
    // is closed and destroyed while the dialog is open.
    OwnDialog<frmReportCriteria> dialog(env.dialogParent);
    dialog->blnCancel = true;
    const auto connection = [&env] { return env.session ? env.session->connection() : nullptr; };
    if (held) {
        dialog->fieldsNotRead(rowsNotReadNotice(notRead, env), connection, [&]() -> std::optional<QStringList> {
            if (rs.open(*connection(), base.sql, base.params).failed()) {
                rs.close();
                return std::nullopt;
            }
            offered = offeredFields();
            return offered;
        });
    } else {
        offered = offeredFields();
        dialog->setFieldNames(offered);
    }
    dialog.exec();
    if (dialog.gone()) {
        // Its window went away: Cancel, and nothing more is read.
        rs.close();
        result.canceled = true;
        return result;
    }
    const bool cancelled = dialog->blnCancel;
    const reports::CriteriaRows rows = dialog->rows();

    reports::ReportQuery final = base;
    if (!cancelled) {
        const reports::CriteriaClauses clauses =
            reports::buildCriteriaClauses(rows, caller, in.itemHeadings, offered);
        if (!clauses.ok) {
            rs.close();
            writeUpdateLog(QStringLiteral("openReportRecordset; criteria refused: ") + clauses.refusal);
            tellInvalidCriteria();
            return result;
        }
        final = reports::withCriteria(base, clauses);
        result.orderBy = clauses.orderBy;
    } else {
        result.canceled = true;
    }
    result.query = final;
    result.finalQueryBuilt = true;
    const Opened finalOpened = openOn(rs, final, env, &notRead);
    if (finalOpened == Opened::Cancelled) {
        result.interrupted = true;
        return result;
    }
    if (finalOpened == Opened::No) {
        rs.close();
        // A hold or a closed collection is no fault of the criteria.
        if (notRead.number == db::ErrInUse || notRead.number == db::ErrNotOpen)
            tellRowsNotRead(notRead, env);
        else
            tellInvalidCriteria();
        return result;
    }
    result.opened = true;
    return result;
}

} // namespace arq
