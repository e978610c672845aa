/*
 * Lets the user choose a data kind, format, separator and file, then runs one export or import in
 * the window's own thread. The mode given at construction decides the texts, the visible formats
 * and which run the action button starts. Each run goes through startRun and endRun, which lock
 * and unlock the controls. In between, the progress callback keeps the window responsive and hands
 * a cancel request back to the running job. The window stays open after a run, so another can
 * follow.
 */
#include "export_import/frmExpImp.h"

#include "core/busy_indicator.h"
#include "platform/widgets/wait_cursor.h"
#include "export_import/rules/data_kinds.h"
#include "export_import/rules/import_rules.h"
#include "platform/prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace arq;

namespace {
const QString kClickToSelect = QStringLiteral("Click to select file");

// Returns the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

frmExpImp::frmExpImp(db::Connection& conn, Mode mode, const QString& folder, QWidget* parent)
    : QDialog(parent)
    , m_conn(conn)
    , m_mode(mode)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("frmExpImp"));
    const bool exporting = mode == Mode::Export;
    const QString action = exporting ? QStringLiteral("Export") : QStringLiteral("Import");
    setWindowTitle(exporting ? QStringLiteral("Export Data") : QStringLiteral("Import Data"));

    auto* top = new QVBoxLayout(this);
    Label2 = named(new QLabel(exporting ? QStringLiteral("Select type of Data to Export, Field Separator, and File to "
                                                          "Export Data To then click Export button to begin process.")
                                        : QStringLiteral("Select type of Data to Import, Field Separator, and File to "
                                                          "Import Data From then click Import button to begin process."),
                              this),
                   "Label2");
    Label2->setWordWrap(true);
    top->addWidget(Label2);

    auto* grid = new QGridLayout;
    top->addLayout(grid);
    lblAction = named(new QLabel(exporting ? QStringLiteral("Data To Export:") : QStringLiteral("Data To Import:"), this),
                      "lblAction");
    cmbData = named(new QComboBox(this), "cmbData");
    // Editable without insertion: a typed text is what currentText() gives, but it does not join
    // the list.
    cmbData->setEditable(true);
    cmbData->setInsertPolicy(QComboBox::NoInsert);
    cmbData->addItems(expimp::dataKinds());
    cmbData->setCurrentIndex(0);
    grid->addWidget(lblAction, 0, 0);
    grid->addWidget(cmbData, 0, 1);

    chkHeadings = named(new QCheckBox(this), "chkHeadings");
    lblHeader = named(new QLabel(exporting ? QStringLiteral("Check to Export Headings")
                                           : QStringLiteral("Check if Import File Has Headings"),
                                 this),
                      "lblHeader");
    lblHeader->setBuddy(chkHeadings);
    auto* headings = new QHBoxLayout;
    headings->addWidget(chkHeadings);
    headings->addWidget(lblHeader, 1);
    grid->addLayout(headings, 1, 1);

    optXML = named(new QRadioButton(QStringLiteral("XML file "), this), "optXML");
    optCSV2 = named(new QRadioButton(QStringLiteral("CSV file (with quotes ... Best for Excel)"), this), "optCSV2");
    opttxt = named(new QRadioButton(QStringLiteral("Text File"), this), "opttxt");
    auto* formats = new QButtonGroup(this);
    auto* formatBox = new QVBoxLayout;
    for (QRadioButton* o : {optXML, optCSV2, opttxt}) {
        formats->addButton(o);
        formatBox->addWidget(o);
    }
    grid->addLayout(formatBox, 2, 1);
    // XML and the quoted CSV are export formats; an import reads delimited text.
    optXML->setVisible(exporting);
    optCSV2->setVisible(exporting);
    (exporting ? optXML : opttxt)->setChecked(true);

    Label1 = named(new QLabel(QStringLiteral("Field Separator:"), this), "Label1");
    cmbSeparator = named(new QComboBox(this), "cmbSeparator");
    cmbSeparator->setEditable(true);
    cmbSeparator->setInsertPolicy(QComboBox::NoInsert);
    cmbSeparator->addItems({QStringLiteral(","), QStringLiteral(";"), QStringLiteral(":"), QStringLiteral("'"),
                            QStringLiteral("\""), QStringLiteral("|"), QStringLiteral("\\"), QStringLiteral("/"),
                            QStringLiteral("^"), QStringLiteral("~"), QStringLiteral("*")});
    // Index 1 makes the semicolon the starting separator.
    cmbSeparator->setCurrentIndex(1);
    grid->addWidget(Label1, 3, 0);
    grid->addWidget(cmbSeparator, 3, 1);

    LblFile = named(new QLabel(exporting ? QStringLiteral("Export Data To:") : QStringLiteral("Import Data From:"), this),
                    "LblFile");
    // The hint is no file name: a run without a chosen file asks for one.
    txtFileName = named(new QLineEdit(this), "txtFileName");
    txtFileName->setPlaceholderText(kClickToSelect);
    // QLineEdit has no clicked signal, so mouse releases are caught by the event filter to open
    // the file dialog.
    txtFileName->installEventFilter(this);
    cmdBrowse = named(new QPushButton(QStringLiteral("Browse"), this), "cmdBrowse");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the file
    // field would then press one of them.
    cmdBrowse->setAutoDefault(false);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmExpImp::chooseFile);
    auto* file = new QHBoxLayout;
    file->addWidget(txtFileName, 1);
    file->addWidget(cmdBrowse);
    grid->addWidget(LblFile, 4, 0);
    grid->addLayout(file, 4, 1);

    anmAVI = named(new BusyIndicator(this), "anmAVI");
    anmAVI->hide();
    top->addWidget(anmAVI);
    prgProgress = named(new QProgressBar(this), "prgProgress");
    // Progress is shown in thousandths, whatever the number of records; progress() scales to this
    // range.
    prgProgress->setRange(0, 1000);
    prgProgress->hide();
    top->addWidget(prgProgress);

    Command1 = named(new QPushButton(action, this), "Command1");
    Command1->setAutoDefault(false);
    Command2 = named(new QPushButton(QStringLiteral("Cancel"), this), "Command2");
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmExpImp::run);
    connect(Command2, &QPushButton::clicked, this, &frmExpImp::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    top->addLayout(buttons);
    // Connected after the starting format was checked, so the first state has to be applied by the
    // direct call below. A switch toggles two buttons and calls the slot twice, which does no harm
    // because it only reads the current state.
    for (QRadioButton* o : {optXML, optCSV2, opttxt})
        connect(o, &QRadioButton::toggled, this, [this] { formatChanged(); });
    formatChanged();
}

bool frmExpImp::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on afterwards, so the field keeps its normal mouse handling.
    // During a run a click opens no dialog.
    if (watched == txtFileName && event->type() == QEvent::MouseButtonRelease && !m_running)
        chooseFile();
    return QDialog::eventFilter(watched, event);
}

void frmExpImp::reject()
{
    // During a run, Cancel stops the run; otherwise it closes the window.
    if (m_running) {
        // Only a request: progress() returns it to the job at its next report. Escape and the
        // window's close button also come through reject(), so they do not close the window during
        // a run either.
        m_cancelRequested = true;
        return;
    }
    QDialog::reject();
}

void frmExpImp::formatChanged()
{
    // The separator applies to delimited text alone, so its label and box are hidden for the other
    // formats.
    const bool text = opttxt->isChecked();
    Label1->setVisible(text);
    cmbSeparator->setVisible(text);
}

void frmExpImp::chooseFile()
{
    QString extension = QStringLiteral("txt");
    if (optXML->isChecked())
        extension = QStringLiteral("xml");
    else if (optCSV2->isChecked())
        extension = QStringLiteral("csv");
    const QString filter = QStringLiteral("Text (*.%1)").arg(extension);
    // The proposed name joins "export", the kind and the extension, such as "export" + kind +
    // ".csv" for the quoted format.
    const QString name = QStringLiteral("export") + cmbData->currentText() + u'.' + extension;
    const QString start = QDir(m_folder).filePath(name);
    QString chosen = m_mode == Mode::Export ? prompts().saveFile(QString(), start, filter)
                                            : prompts().openFile(QString(), start, filter);
    // A cancelled dialog puts the proposed name into the field, replacing what stood there. It has
    // no folder; chosenPath() adds it.
    if (chosen.isEmpty()) {
        txtFileName->setText(name);
        return;
    }
    // An export to "list" in CSV format becomes "list.csv", while "list.txt" keeps its ending. An
    // import takes the name as chosen, since it must match an existing file.
    if (m_mode == Mode::Export && QFileInfo(chosen).suffix().isEmpty())
        chosen += u'.' + extension;
    txtFileName->setText(QDir::toNativeSeparators(chosen));
}

QString frmExpImp::chosenPath() const
{
    // The field can be edited by hand, so a relative name is taken as lying in m_folder and not in
    // the process's working directory. An absolute path is used as typed.
    const QString typed = txtFileName->text();
    return QFileInfo(typed).isAbsolute() ? typed : QDir(m_folder).filePath(typed);
}

QString frmExpImp::endMessage() const
{
    // The button's text, "Export" or "Import", doubles as the verb, so changing the caption
    // changes this message too.
    const QString a = Command1->text();
    return a + QStringLiteral(" Successful!  Select another file to ") + a + QStringLiteral(" or click Cancel to exit ") + a
        + QStringLiteral(" utility.");
}

bool frmExpImp::progress(qint64 done, qint64 total)
{
    // The bar appears with the first report, so a job that reports nothing does not show it.
    if (!prgProgress->isVisible())
        prgProgress->show();
    // 30 of 120 gives 250 of 1000. A total of 0 shows an empty bar instead of dividing by zero.
    prgProgress->setValue(total > 0 ? int(done * 1000 / total) : 0);
    // The job runs in the same thread, so a click on Cancel is delivered only here. The flag is
    // read afterwards, so that click already counts for this report.
    QCoreApplication::processEvents();
    return !m_cancelRequested;
}

void frmExpImp::startRun()
{
    // Set before events are processed below, so that whatever they trigger already finds a run in
    // progress. The cancel flag is cleared because one left from an earlier run would stop this
    // one at its first report.
    m_running = true;
    m_cancelRequested = false;
    // Command2 is left out on purpose: it has to stay enabled for the run to be cancelled.
    // endRun() must enable the same list again.
    for (QWidget* w : {static_cast<QWidget*>(cmbData), static_cast<QWidget*>(chkHeadings), static_cast<QWidget*>(optXML),
                       static_cast<QWidget*>(optCSV2), static_cast<QWidget*>(opttxt), static_cast<QWidget*>(cmbSeparator),
                       static_cast<QWidget*>(txtFileName), static_cast<QWidget*>(cmdBrowse), static_cast<QWidget*>(Command1)})
        w->setEnabled(false);
    QCoreApplication::processEvents();
    holdWaitCursor();
    anmAVI->show();
    anmAVI->start();
    prgProgress->setValue(0);
}

void frmExpImp::endRun()
{
    anmAVI->stop();
    anmAVI->hide();
    prgProgress->hide();
    releaseWaitCursor();
    for (QWidget* w : {static_cast<QWidget*>(cmbData), static_cast<QWidget*>(chkHeadings), static_cast<QWidget*>(optXML),
                       static_cast<QWidget*>(optCSV2), static_cast<QWidget*>(opttxt), static_cast<QWidget*>(cmbSeparator),
                       static_cast<QWidget*>(txtFileName), static_cast<QWidget*>(cmdBrowse), static_cast<QWidget*>(Command1)})
        w->setEnabled(true);
    // Cleared last; from here on reject() closes the window again.
    m_running = false;
}

void frmExpImp::run()
{
    // Events are processed during a run, so a second start could arrive while the first is still
    // working.
    if (m_running)
        return;
    if (txtFileName->text().isEmpty()) {
        msgBox(m_mode == Mode::Export ? QStringLiteral("Please enter a file name to export to.")
                                      : QStringLiteral("Please enter a file name to import from."));
        releaseWaitCursor();
        return;
    }
    if (m_mode == Mode::Export)
        runExport();
    else
        runImport();
}

void frmExpImp::runExport()
{
    // The whole request is filled from the controls before the run starts, so the job does not
    // depend on them later.
    expimp::ExportRequest request;
    request.kind = cmbData->currentText();
    request.format = optXML->isChecked()    ? expimp::ExportFormat::Xml
                     : optCSV2->isChecked() ? expimp::ExportFormat::QuotedCsv
                                            : expimp::ExportFormat::DelimitedText;
    request.separator = cmbSeparator->currentText();
    request.headings = chkHeadings->isChecked();
    request.path = chosenPath();
    startRun();
    const wizard::ExportResult r =
        expimp::exportKind(m_conn, request, [this](qint64 done, qint64 total) { return progress(done, total); });
    // Ended before any message, so the box appears with the normal cursor and the controls are
    // ready again.
    endRun();
    // Tested before completed, because a cancelled run has its own text and does not use
    // r.message.
    if (r.cancelled) {
        msgBox(QStringLiteral("Export cancelled.  No file was written."));
        return;
    }
    if (!r.completed) {
        msgBox(r.message);
        return;
    }
    msgBox(r.note.isEmpty() ? endMessage() : r.note + QStringLiteral("\n\n") + endMessage());
}

void frmExpImp::runImport()
{
    expimp::ImportRequest request;
    request.kind = cmbData->currentText();
    request.separator = cmbSeparator->currentText();
    request.headings = chkHeadings->isChecked();
    // The question comes only for kinds that ask, and any answer but Yes counts as No. It precedes
    // startRun(), so declining has no run to end.
    if (expimp::asksBeforeImport(request.kind)
        && msgBox(expimp::duplicateItemsQuestion(), Buttons::YesNo) != Answer::Yes) {
        // No imports nothing and ends the run as an import does: the item
        // selector is refilled and the end message shown.
        emit imported(request.kind);
        msgBox(endMessage());
        return;
    }
    startRun();
    const expimp::ImportOutcome out = expimp::importFile(
        m_conn, request, chosenPath(), [this](qint64 done, qint64 total) { return progress(done, total); });
    endRun();
    // The outcome's message is shown whether or not the import completed. Listeners hear of a
    // completed import only after the user has closed it.
    msgBox(out.message);
    if (out.completed)
        emit imported(request.kind);
}
