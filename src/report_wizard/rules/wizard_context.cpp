#include "report_wizard/rules/wizard_context.h"

#include "custom_fields/rules/aux_recordsets.h"
#include "platform/app_state.h"
#include "platform/data_folder.h"
#include "platform/owner_file.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/update_log.h"

#include <QDir>
#include <QFile>

namespace arq::wizard {

WizardContext& wizardContext()
{
    static WizardContext c;
    return c;
}

db::Connection* wizardConnection()
{
    const AppState* state = wizardContext().state;
    db::Connection* c = state ? state->adoMainConn.get() : nullptr;
    return c && c->isOpen() ? c : nullptr;
}

QString wizardLogPath()
{
    const QString folder = wizardContext().folder.isEmpty() ? dataFolder() : wizardContext().folder;
    return QDir(folder).filePath(QStringLiteral("arqbReportWriter.log"));
}

std::optional<RuleNotice> logWrite(const QString& text)
{
    QFile f(wizardLogPath());
    // A line the disk takes only in part is a failure, told with its cause.
    const bool ok = f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)
                    && writeWhole(f, (text + QStringLiteral("\r\n")).toUtf8());
    if (ok || wizardContext().profile != Profile::Program)
        return std::nullopt;
    return RuleNotice{f.errorString(), Icon::None, {}};
}

bool openXTAuxRecordsets(QString* error, RuleNotices* notices)
{
    db::Connection* conn = wizardConnection();
    const db::DbError closed{db::ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")};
    auto fail = [&](const db::DbError& e) {
        if (const std::optional<RuleNotice> unlogged =
                logWrite(errorLine(auxOpenerName(wizardContext().profile), e.number, e.description));
            unlogged && notices)
            notices->append(*unlogged);
        if (error)
            *error = e.description;
        return false;
    };
    WizardContext& c = wizardContext();
    if (!c.state)
        return fail(closed);
    if (!c.customFields)
        c.customFields = std::make_shared<AuxRecordsets>();
    for (const AuxRecordsetSlot& slot : auxRecordsetsInOpenOrder(*c.customFields)) {
        if (!*slot.recordset)
            *slot.recordset = std::make_unique<db::Recordset>();
        db::Recordset& rs = **slot.recordset;
        if (rs.isOpen())
            continue;
        if (!conn)
            return fail(closed);
        if (!rs.open(*conn, QStringLiteral("select * from ") + slot.table))
            return fail(rs.lastError());
    }
    return true;
}

void rebuildCatalogue(ReportDescription& r)
{
    const std::shared_ptr<AuxRecordsets>& customFields = wizardContext().customFields;
    db::Recordset* headings = customFields ? customFields->adoAuxFirearmHeadingsRS.get() : nullptr;
    if (headings && headings->isOpen()) {
        r.objReportFields.loadCustomFirearmHeadings(*headings);
    } else if (db::Connection* conn = wizardConnection()) {
        db::Recordset rs;
        if (rs.open(*conn, QStringLiteral("select * from auxFirearmHeadings")))
            r.objReportFields.loadCustomFirearmHeadings(rs);
    }
    const WizardContext& c = wizardContext();
    r.objReportFields.strCustomReportSQL = r.objReportFields.updateStrCustomReportSQL(
        c.profile, c.profile == Profile::Program ? c.extraFields : QString());
}

bool startNewReport(QString* error, RuleNotices* notices)
{
    if (!wizardConnection()) {
        if (error)
            *error = QStringLiteral("The collection is not open.");
        return false;
    }
    if (!openXTAuxRecordsets(error, notices))
        return false;
    ReportDescription& r = wizardContext().report;
    r.objReportFields = classReportFields();
    r.objReportFormat = classReportFormat();
    rebuildCatalogue(r);
    return true;
}

} // namespace arq::wizard
