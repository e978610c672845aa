/*
 * Shows a query's rows in the opener's preview grid: it takes the wizard's connection, packs the
 * query into a hand-off and lets the keeper show it.
 */
#include "report_wizard/frmGridArray.h"
#include "report_wizard/report_windows.h"
#include "report_wizard/rules/wizard_context.h"

#include "platform/prompt.h"

namespace arq::wizard {

namespace {
const QString kDataError = QStringLiteral("Data error.  Please report error to support@arquebelsoftware.com.\r\n");
}

bool showReportPreview(PreviewGridKeeper& previewGrid, const WizardContext& context, const QString& sql, QWidget*)
{
    db::Connection* conn = wizardConnection(context);
    if (!conn) {
        msgBox(kDataError + QStringLiteral("The collection is not open."));
        return false;
    }
    frmGridArray::HandOff h;
    h.sql = sql;
    h.reportQuery = true;
    h.failureText = kDataError;
    h.profile = context.profile;
    // A null window from the keeper means no preview is shown.
    return previewGrid.showRows(*conn, h) != nullptr;
}

} // namespace arq::wizard
