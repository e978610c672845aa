#pragma once
// The export dialog of the wizard: the report's rows written to a file as
// XML, quoted CSV or delimited text (and, in the server profile, as the
// HTML page), always with a heading of field names.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace arq::wizard {

struct WizardContext;

class frmExportReport : public QDialog {
    Q_OBJECT
public:
    // Exports the rows of the context's report.
    explicit frmExportReport(const WizardContext& context, QWidget* parent = nullptr);

    enum class Format { Xml, Html, QuotedCsv, Text };
    Format chosenFormat() const;

    // Click handlers, callable from tests as the controls are.
    void chooseFile();
    // Runs the export; returns whether a file was completed.
    bool runExport();

    QLabel* Label2 = nullptr;
    QRadioButton* optXML = nullptr;
    QRadioButton* optHTML = nullptr;   // the server profile only
    QRadioButton* optCSV2 = nullptr;
    QRadioButton* opttxt = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbSeparator = nullptr;
    QLabel* LblFile = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* Command1 = nullptr;   // Export
    QPushButton* Command2 = nullptr;   // Cancel

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void formatChanged();

    const WizardContext& m_context;
};

} // namespace arq::wizard
