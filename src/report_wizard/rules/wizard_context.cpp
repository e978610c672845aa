#include "report_wizard/rules/wizard_context.h"

#include "core/rules/aux_recordsets.h"
#include "platform/app_state.h"
#include "platform/data_folder.h"
#include "platform/owner_file.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "platform/update_log.h"

#include <QDir>
#include <QFile>

namespace arq::wizard {

WizardContext& wizardContext()
{
    static WizardContext c;
    return c;
}

namespace {

// The context's state; the program's when none was handed (taken at the
// first use, not when the context is made, so that the program's state
// outlives no part of Qt SQL).
AppState& wizardState()
{
    WizardContext& c = wizardContext();
    return c.state ? *c.state : app();
}

} // namespace

db::Connection* wizardConnection()
{
    db::Connection* c = wizardState().adoMainConn.get();
    return c && c->isOpen() ? c : nullptr;
}

QString wizardLogPath()
{
    const QString folder = wizardContext().folder.isEmpty() ? dataFolder() : wizardContext().folder;
    return QDir(folder).filePath(QStringLiteral("arqbReportWriter.log"));
}

bool logWrite(const QString& text)
{
    QFile f(wizardLogPath());
    // A line the disk takes only in part is a failure, told with its cause.
    const bool ok = f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)
                    && writeWhole(f, (text + QStringLiteral("\r\n")).toUtf8());
    if (!ok && wizardContext().profile == Profile::Program)
        msgBox(f.errorString(), Buttons::Ok);
    return ok;
}

bool openXTAuxRecordsets(QString* error)
{
    db::Connection* conn = wizardConnection();
    for (const AuxRecordsetSlot& slot : auxRecordsetsInOpenOrder(wizardState())) {
        if (!*slot.recordset)
            *slot.recordset = std::make_unique<db::Recordset>();
        db::Recordset& rs = **slot.recordset;
        if (rs.isOpen())
            continue;
        db::DbError e;
        if (!conn)
            e = {db::ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")};
        else if (!rs.open(*conn, QStringLiteral("select * from ") + slot.table))
            e = rs.lastError();
        if (e.isError()) {
            logWrite(errorLine(auxOpenerName(wizardContext().profile), e.number, e.description));
            if (error)
                *error = e.description;
            return false;
        }
    }
    return true;
}

void rebuildCatalogue(ReportDescription& r)
{
    db::Recordset* headings = wizardState().adoAuxFirearmHeadingsRS.get();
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

bool startNewReport(QString* error)
{
    if (!wizardConnection()) {
        if (error)
            *error = QStringLiteral("The collection is not open.");
        return false;
    }
    if (!openXTAuxRecordsets(error))
        return false;
    ReportDescription& r = wizardContext().report;
    r.objReportFields = classReportFields();
    r.objReportFormat = classReportFormat();
    rebuildCatalogue(r);
    return true;
}

} // namespace arq::wizard
