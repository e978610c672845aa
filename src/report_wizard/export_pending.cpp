/*
 * Answers a request for the export window with a not-available message.
 */
#include "platform/prompt.h"
#include "report_wizard/report_windows.h"

namespace arq::wizard {

void showExportWindow(QWidget*)
{
    msgBox(QStringLiteral("Export Report is not available in this build."));
}

} // namespace arq::wizard
