#pragma once
// The format window: the look of the report's web page (title, page
// background, header and body colours and fonts, table border, pictures).
// Every change goes straight into the wizard's report definition; View
// Report writes the page to "test.htm" in the wizard's folder and opens it
// in the user's browser.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arq::wizard {

class classReportFormat;

// Colours are held with red in the lowest byte.
QColor colourFromBgr(qint64 value);
qint32 bgrFromColour(const QColor& c);

struct WizardContext;

class frmFormat : public QDialog {
    Q_OBJECT
public:
    // The format of a report of the context (its profile, its folder, its
    // rows for the page).
    frmFormat(const WizardContext& context, classReportFormat& format, QWidget* parent = nullptr);

    QLineEdit* txtReportTitle = nullptr;
    QLabel* lblBGColor = nullptr;
    QLabel* lblTitleTextColor = nullptr;
    QLineEdit* txtSetTitleFont = nullptr;
    QLabel* lblHeaderColor = nullptr;
    QLabel* lblHeaderTextColor = nullptr;
    QLineEdit* txtHeaderFont = nullptr;
    QLabel* lblBodyColor = nullptr;
    QLabel* lblTextColor = nullptr;
    QLineEdit* txtBodyFont = nullptr;
    QLabel* lblBorderColor = nullptr;
    QComboBox* cmbBorderThickness = nullptr;
    QLabel* lblInsideBorderColor = nullptr;
    QComboBox* cmbInsideBorderThickness = nullptr;
    QCheckBox* cbPictures = nullptr;
    QPushButton* cmdViewReport = nullptr;
    QPushButton* cmdClose = nullptr;

    // Click handlers, callable from tests as the controls are.
    void chooseColour(QLabel* label);
    void chooseFont(QLineEdit* box);   // txtBodyFont, txtHeaderFont or txtSetTitleFont
    // Writes and opens the page; returns whether the browser was asked to open it.
    bool viewReport();

    static QColor labelColour(const QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    const WizardContext& m_context;
    void loadFromDefinition();
    void applySampleFont(QLineEdit* box);
    void setLabelColour(QLabel* label, const QColor& c);
    void applySampleColours();
    qint32& propertyOf(QLabel* label);

    classReportFormat& m_format;
};

} // namespace arq::wizard
