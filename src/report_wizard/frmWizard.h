#pragma once
// The report wizard's window: six steps (introduction, new or saved report,
// fields, column order, criteria, finish) that fill the wizard's report
// description; from the last step the report is previewed, shown as a web
// page, saved and exported. Modeless; one at a time, kept by its opener.
#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace arq {
class PreviewGridKeeper;
}

namespace arq::wizard {

struct WizardContext;
struct WizardHolder;
class frmWizardHelp;

class frmWizard : public QDialog {
    Q_OBJECT
public:
    // The window over the context its opener keeps (and hands to the windows
    // this one opens); its previews show in the preview grid window
    // previewGrid keeps.
    frmWizard(WizardContext& context, PreviewGridKeeper& previewGrid, QWidget* parent = nullptr);
    ~frmWizard() override;

    // Shows the holder's window (built on the holder's context when it holds
    // none) modeless and brings it forward.
    static frmWizard* showWizard(WizardHolder& holder, QWidget* parent = nullptr);

    WizardContext& context() const { return m_context; }
    // The help window F1 opened, while it is open.
    frmWizardHelp* helpWindow() const;

    int currentStep() const { return m_step; }
    void setStep(int n);
    bool finishFlag() const { return m_finish; }

    // The Click handlers, callable from tests as the buttons are.
    void navigate(int index);   // cmdNav: 0 Help, 1 Cancel, 2 Back, 3 Next, 4 Finish
    void help();
    void chooseExisting(bool existing);
    void chooseFile();
    void preview();
    void webPage();
    void saveReport();
    void exportReport();
    void setCriteria();

    QList<QFrame*> fraStep;
    QList<QPushButton*> cmdNav;
    QCheckBox* chkShowIntro = nullptr;
    QRadioButton* optExisting = nullptr;   // Option1(0)
    QRadioButton* optNew = nullptr;        // Option1(1)
    QLineEdit* txtOpenFile = nullptr;
    QListWidget* listAvailable = nullptr;
    QListWidget* listSelected = nullptr;
    QListWidget* listColumnOrder = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdSelectAll = nullptr;
    QPushButton* cmdDeselect = nullptr;
    QPushButton* cmdDeselectAll = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QPushButton* cmdSetCriteria = nullptr;
    QLabel* lblCriteria = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdWebPage = nullptr;
    QPushButton* cmdSaveReport = nullptr;
    QPushButton* cmdExport = nullptr;
    QList<QLabel*> lblStepText;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildSteps();
    void setStepCaption(int n);
    void setNavButtons(int n);
    void enterFieldStep();
    void unloadWindow();

    WizardContext& m_context;
    PreviewGridKeeper& m_previewGrid;
    int m_step = 0;
    // The help window this window opened (F1), closed with it.
    QPointer<frmWizardHelp> m_help;
    bool m_finish = false;
    bool m_back = false;
    bool m_opened = false;
    bool m_fieldsListed = false;   // the field step has filled its lists
};

// The list procedures of the field and column steps.
void moveListItems(QListWidget* source, QListWidget* target, bool all, bool remove);
void removeListItems(QListWidget* list, bool all);
void copyListItems(QListWidget* source, QListWidget* target);
void moveListItemUp(QListWidget* list);
void moveListItemDown(QListWidget* list);

} // namespace arq::wizard
