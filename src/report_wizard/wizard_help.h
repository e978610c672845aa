#pragma once
// The wizard's own help: one page with a section per step, shown in a help
// window of the wizard (F1 in the wizard window), which the wizard window
// keeps.
#include <QDialog>
#include <QPointer>

class QTextBrowser;
class QWidget;

namespace arq::wizard {

class frmWizardHelp;

// The address of a step's section ("qrc:/wizard_help/wizard.html#stepN").
QString wizardHelpUrl(int step);
// Opens (or brings forward) the help window kept in help at the step's
// section: a new one over parent when help keeps none.
void openWizardHelp(QPointer<frmWizardHelp>& help, int step, QWidget* parent = nullptr);
// Closes the help window kept in help, when there is one.
void closeWizardHelp(QPointer<frmWizardHelp>& help);

class frmWizardHelp : public QDialog {
    Q_OBJECT
public:
    explicit frmWizardHelp(QWidget* parent = nullptr);
    QTextBrowser* txtHelp = nullptr;
};

} // namespace arq::wizard
