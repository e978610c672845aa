#pragma once
// The export and import window: writes one of the fifteen kinds of
// collection data to a file, or appends the lines of a delimited text file
// of one kind to the collection. The utilities window opens it in one of its
// two modes.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
namespace arq::db { class Connection; }
namespace arq { class BusyIndicator; }

class frmExpImp : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Export, Import };
    // folder: where the file dialog starts (the export folder setting);
    // a file name typed without a folder is taken from there too.
    frmExpImp(arq::db::Connection& conn, Mode mode, const QString& folder, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }

    QLabel* Label2 = nullptr;
    QLabel* lblAction = nullptr;
    QComboBox* cmbData = nullptr;
    QCheckBox* chkHeadings = nullptr;
    QLabel* lblHeader = nullptr;
    QRadioButton* optXML = nullptr;
    QRadioButton* optCSV2 = nullptr;
    QRadioButton* opttxt = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbSeparator = nullptr;
    QLabel* LblFile = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    arq::BusyIndicator* anmAVI = nullptr;
    QProgressBar* prgProgress = nullptr;

    // The file choice (a click on the file box or Browse).
    void chooseFile();
    // The run (Command1).
    void run();

signals:
    // After an import that completed, and after No to the question of the
    // item kinds: the main window's lists and item selector are to be read
    // again. kind is the imported data kind.
    void imported(const QString& kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void formatChanged();
    void runExport();
    void runImport();
    // The path the run writes or reads: a name without a folder is taken
    // from the export folder.
    QString chosenPath() const;
    // Progress of a run: shows it and lets the Cancel button be pressed.
    bool progress(qint64 done, qint64 total);
    void startRun();
    void endRun();
    QString endMessage() const;

    arq::db::Connection& m_conn;
    Mode m_mode;
    QString m_folder;
    bool m_running = false;
    bool m_cancelRequested = false;
};
