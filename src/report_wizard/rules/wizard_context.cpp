/*
 * Prepares the shared state the wizard works with: its connection, its log, the custom-field
 * recordsets and the field catalogue. Starting a new report checks the connection, opens the
 * recordsets that are still closed, replaces the field and format objects and then builds the
 * catalogue from the headings. Failures while opening recordsets go to the log and back to the
 * caller as text.
 */
#include "report_wizard/rules/wizard_context.h"

#include "custom_fields/rules/aux_recordsets.h"
#include "platform/databases.h"
#include "platform/data_folder.h"
#include "platform/owner_file.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/update_log.h"

#include <QDir>
#include <QFile>

namespace arq::wizard {

db::Connection* wizardConnection(const WizardContext& context)
{
    const Databases* databases = context.databases;
    db::Connection* c = databases ? databases->adoMainConn.get() : nullptr;
    // A closed connection is reported as null too, so callers need only one test.
    return c && c->isOpen() ? c : nullptr;
}

QString wizardLogPath(const WizardContext& context)
{
    const QString folder = context.folder.isEmpty() ? dataFolder() : context.folder;
    return QDir(folder).filePath(QStringLiteral("arqbReportWriter.log"));
}

std::optional<RuleNotice> logWrite(const WizardContext& context, const QString& text)
{
    QFile f(wizardLogPath(context));
    // A line the disk takes only in part is a failure, told with its cause.
    const bool ok = f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)
                    && writeWhole(f, (text + QStringLiteral("\r\n")).toUtf8());
    // Only the program profile tells the user about a failed log line; elsewhere the failure is
    // dropped so that the work goes on.
    if (ok || context.profile != Profile::Program)
        return std::nullopt;
    return RuleNotice{f.errorString(), Icon::None, {}};
}

bool openXTAuxRecordsets(WizardContext& context, QString* error, RuleNotices* notices)
{
    db::Connection* conn = wizardConnection(context);
    const db::DbError closed{db::ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")};
    // The common way out on failure: writes the log line, passes on the notice if that could not
    // be written, hands over the reason and returns false.
    auto fail = [&](const db::DbError& e) {
        if (const std::optional<RuleNotice> unlogged =
                logWrite(context, errorLine(auxOpenerName(context.profile), e.number, e.description));
            unlogged && notices)
            notices->append(*unlogged);
        if (error)
            *error = e.description;
        return false;
    };
    if (!context.databases)
        return fail(closed);
    // The new set is kept in the context, so later calls and the catalogue find the same
    // recordsets.
    if (!context.customFields)
        context.customFields = std::make_shared<AuxRecordsets>();
    for (const AuxRecordsetSlot& slot : auxRecordsetsInOpenOrder(*context.customFields)) {
        if (!*slot.recordset)
            *slot.recordset = std::make_unique<db::Recordset>();
        db::Recordset& rs = **slot.recordset;
        // Recordsets already open are left alone. After a failure the ones opened so far stay
        // open, and a repeated call carries on with the rest.
        if (rs.isOpen())
            continue;
        // Tested inside the loop, so a missing connection matters only when something still has to
        // be opened.
        if (!conn)
            return fail(closed);
        if (rs.open(*conn, QStringLiteral("select * from ") + slot.table).failed())
            return fail(rs.lastError());
    }
    return true;
}

void rebuildCatalogue(const WizardContext& context, ReportDescription& r)
{
    const std::shared_ptr<AuxRecordsets>& customFields = context.customFields;
    db::Recordset* headings = customFields ? customFields->adoAuxFirearmHeadingsRS.get() : nullptr;
    // The open recordset is preferred; otherwise the table is read through a temporary one. If
    // that cannot be opened either, the headings r already holds stay, and the text below is built
    // from them.
    if (headings && headings->isOpen()) {
        r.objReportFields.loadCustomFirearmHeadings(*headings);
    } else if (db::Connection* conn = wizardConnection(context)) {
        db::Recordset rs;
        if (!rs.open(*conn, QStringLiteral("select * from auxFirearmHeadings")).failed())
            r.objReportFields.loadCustomFirearmHeadings(rs);
    }
    const WizardContext& c = context;
    // The extra columns are passed on for the program profile only; another profile gets an empty
    // string.
    r.objReportFields.strCustomReportSQL = r.objReportFields.updateStrCustomReportSQL(
        c.profile, c.profile == Profile::Program ? c.extraFields : QString());
}

bool startNewReport(WizardContext& context, QString* error, RuleNotices* notices)
{
    if (!wizardConnection(context)) {
        if (error)
            *error = QStringLiteral("The collection is not open.");
        return false;
    }
    // Both checks come before the report is touched, so a failed start leaves the previous
    // description as it was.
    if (!openXTAuxRecordsets(context, error, notices))
        return false;
    ReportDescription& r = context.report;
    r.objReportFields = classReportFields();
    r.objReportFormat = classReportFormat();
    // Has to follow the replacement above, which discards the loaded headings along with the old
    // field object.
    rebuildCatalogue(context, r);
    return true;
}

} // namespace arq::wizard
