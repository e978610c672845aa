#pragma once
// The wizard's own help: one page with a section per step, shown in a help
// window of the wizard (F1 in the wizard window).
#include <QDialog>

class QTextBrowser;
class QWidget;

namespace arq::wizard {

// The address of a step's section ("qrc:/wizard_help/wizard.html#stepN").
QString wizardHelpUrl(int step);
// Opens (or brings forward) the help window at the step's section.
void openWizardHelp(int step, QWidget* parent = nullptr);
// Closes the help window when it was opened.
void closeWizardHelp(bool opened);

class frmWizardHelp : public QDialog {
    Q_OBJECT
public:
    explicit frmWizardHelp(QWidget* parent = nullptr);
    static frmWizardHelp* current();
    QTextBrowser* txtHelp = nullptr;
};

} // namespace arq::wizard
