#include "report_wizard/wizard_help.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

static void initWizardHelpResource() { Q_INIT_RESOURCE(wizard_help); }

namespace arq::wizard {

namespace {
QPointer<frmWizardHelp> g_help;
}

QString wizardHelpUrl(int step)
{
    return QStringLiteral("qrc:/wizard_help/wizard.html#step%1").arg(qBound(0, step, 5));
}

frmWizardHelp* frmWizardHelp::current() { return g_help; }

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

void openWizardHelp(int step, QWidget* parent)
{
    if (!g_help)
        g_help = new frmWizardHelp(parent);
    g_help->txtHelp->setSource(QUrl(wizardHelpUrl(step)));
    g_help->show();
    g_help->raise();
    g_help->activateWindow();
}

void closeWizardHelp(bool opened)
{
    if (opened && g_help)
        g_help->close();
}

} // namespace arq::wizard
