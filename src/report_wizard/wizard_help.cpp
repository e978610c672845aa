/*
 * Shows the wizard's help page in a window of its own, which the caller tracks through a QPointer.
 * The window deletes itself when closed, which clears that pointer, so the next openWizardHelp
 * builds a new window, while an open one is moved to the new step and raised.
 */
#include "report_wizard/wizard_help.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// Has to stand outside the namespace, because the macro declares a function that is looked up at
// global scope.
static void initWizardHelpResource() { Q_INIT_RESOURCE(wizard_help); }

namespace arq::wizard {

QString wizardHelpUrl(int step)
{
    // A step out of range goes to the nearest section: 7 leads to "#step5" and -1 to "#step0".
    return QStringLiteral("qrc:/wizard_help/wizard.html#step%1").arg(qBound(0, step, 5));
}

frmWizardHelp::frmWizardHelp(QWidget* parent) : QDialog(parent)
{
    initWizardHelpResource();
    setObjectName(QStringLiteral("frmWizardHelp"));
    setWindowTitle(QStringLiteral("Report Wizard Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 480);
    auto* v = new QVBoxLayout(this);
    txtHelp = new QTextBrowser(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    txtHelp->setOpenExternalLinks(false);
    v->addWidget(txtHelp);
}

void openWizardHelp(QPointer<frmWizardHelp>& help, int step, QWidget* parent)
{
    if (!help)
        help = new frmWizardHelp(parent);
    help->txtHelp->setSource(QUrl(wizardHelpUrl(step)));
    help->show();
    help->raise();
    help->activateWindow();
}

void closeWizardHelp(QPointer<frmWizardHelp>& help)
{
    if (help)
        help->close();
}

} // namespace arq::wizard
