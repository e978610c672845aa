/*
 * Lets the user pick a format and a file, then writes the report's rows to that file. A click on
 * the file box runs chooseFile, which asks for a path and only then enables the Export button;
 * that button calls runExport. HTML pages are written by writeReportPage, while the other formats
 * get their rows through a callback given to readReportRows. Both ways fill the same few flags,
 * from which one set of messages at the end is chosen. The context is held by reference and must
 * outlive the window.
 */
#include "report_wizard/frmExportReport.h"

#include "platform/widgets/own_dialog.h"
#include "platform/data_folder.h"
#include "platform/prompt.h"
#include "platform/widgets/dialog_layout.h"
#include "platform/widgets/wait_cursor.h"
#include "report_wizard/report_windows.h"
#include "report_wizard/rules/export_writers.h"
#include "report_wizard/rules/row_source.h"
#include "report_wizard/rules/wizard_context.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arq::wizard {

namespace {
// Shown in the file box until a path is chosen, and compared in runExport to tell that none was.
// Both uses must keep the same text.
const QString kClickToSelect = QStringLiteral("Click to select file");
}

frmExportReport::frmExportReport(const WizardContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmExportReport"));
    setWindowTitle(QStringLiteral("Export Report"));
    auto* v = new QVBoxLayout(this);
    Label2 = new QLabel(QStringLiteral("Select Field Separator and File to Export Data To then click Export button to "
                                       "begin process."),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    v->addWidget(Label2);
    auto* box = new QGroupBox(this);
    auto* bv = new QVBoxLayout(box);
    optXML = new QRadioButton(QStringLiteral("XML file "), box);
    optXML->setObjectName(QStringLiteral("optXML"));
    optHTML = new QRadioButton(QStringLiteral("HTML file "), box);
    optHTML->setObjectName(QStringLiteral("optHTML"));
    optCSV2 = new QRadioButton(QStringLiteral("CSV file (with quotes ... Best for Excel)"), box);
    optCSV2->setObjectName(QStringLiteral("optCSV2"));
    opttxt = new QRadioButton(QStringLiteral("Text File"), box);
    opttxt->setObjectName(QStringLiteral("opttxt"));
    for (QRadioButton* b : {optXML, optHTML, optCSV2, opttxt}) {
        bv->addWidget(b);
        // A change of choice toggles two buttons, one off and one on, so formatChanged runs twice.
        // That does no harm, as it only sets visibility from the current state.
        connect(b, &QRadioButton::toggled, this, [this] { formatChanged(); });
    }
    // The button is hidden rather than left out, so chosenFormat can test it in either profile.
    optHTML->setVisible(exportOffersHtml(m_context.profile));
    v->addWidget(box);
    auto* g = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("Field Separator:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbSeparator = new QComboBox(this);
    cmbSeparator->setObjectName(QStringLiteral("cmbSeparator"));
    // A separator that is not in the list can be typed; runExport takes the text of the box as it
    // stands.
    cmbSeparator->setEditable(true);
    cmbSeparator->addItems({QStringLiteral(","), QStringLiteral(";"), QStringLiteral(":"), QStringLiteral("'"),
                            QStringLiteral("\""), QStringLiteral("|"), QStringLiteral("\\"), QStringLiteral("/"),
                            QStringLiteral("^"), QStringLiteral("~"), QStringLiteral("*")});
    cmbSeparator->setCurrentText(QStringLiteral(";"));
    g->addWidget(Label1, 0, 0);
    g->addWidget(cmbSeparator, 0, 1);
    LblFile = new QLabel(QStringLiteral("Export Report To:"), this);
    LblFile->setObjectName(QStringLiteral("LblFile"));
    LblFile->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtFileName = new QLineEdit(kClickToSelect, this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    // The path cannot be typed. The event filter turns a click on the box into the file dialog,
    // which is the one source of a path.
    txtFileName->setReadOnly(true);
    txtFileName->installEventFilter(this);
    g->addWidget(LblFile, 1, 0);
    g->addWidget(txtFileName, 1, 1);
    v->addLayout(g);
    v->addStretch();
    auto* h = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("Export"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command1->setEnabled(false);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    h->addStretch();
    h->addWidget(Command1);
    h->addWidget(Command2);
    v->addLayout(h);
    // The window closes whatever runExport returns, so a failed export is started again from a
    // newly opened window.
    connect(Command1, &QPushButton::clicked, this, [this] {
        runExport();
        accept();
    });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    // The format is chosen and the separator row hidden before the window's size is settled in the
    // next step.
    optXML->setChecked(true);
    formatChanged();
    fixSizeToContents(this, 7620, 5100);
}

frmExportReport::Format frmExportReport::chosenFormat() const
{
    if (optHTML->isChecked())
        return Format::Html;
    if (optCSV2->isChecked())
        return Format::QuotedCsv;
    if (opttxt->isChecked())
        return Format::Text;
    // XML is the answer when none of the other three is checked, so it needs no test of its own.
    return Format::Xml;
}

void frmExportReport::formatChanged()
{
    const bool text = opttxt->isChecked();
    Label1->setVisible(text);
    cmbSeparator->setVisible(text);
}

void frmExportReport::chooseFile()
{
    struct Kind {
        const char* ext;
        const char* filter;
    };
    // Starts as XML, which is why the Xml case below only breaks. The extension serves the
    // suggested name and also a name typed without one.
    Kind k{"xml", "XML (*.xml)"};
    switch (chosenFormat()) {
    case Format::Html: k = {"html", "HTML (*.html)"}; break;
    case Format::QuotedCsv: k = {"csv", "CSV (*.csv)"}; break;
    case Format::Text: k = {"txt", "Text (*.txt)"}; break;
    case Format::Xml: break;
    }
    // The context's folder is where the dialog starts; an empty one falls back to the data folder.
    const QString folder = m_context.folder.isEmpty() ? dataFolder() : m_context.folder;
    const QPointer<frmExportReport> self(this);
    QString path = prompts().saveFile(QStringLiteral("Export Report"),
                                      QDir(folder).filePath(QStringLiteral("exportReport.") + QLatin1String(k.ext)),
                                      QLatin1String(k.filter));
    if (!self)
        return;   // the window went away while the dialog was open
    if (path.isEmpty())
        return;   // cancelled: the box and the Export button stay as they were
    // Only the part after the last slash is searched, so a dot in a folder name does not count.
    // For CSV, /a.b/sales becomes /a.b/sales.csv, while /a.b/sales.old stays as it is.
    if (!path.section(QLatin1Char('/'), -1).contains(QLatin1Char('.')))
        path += QLatin1Char('.') + QLatin1String(k.ext);
    txtFileName->setText(path);
    Command1->setEnabled(true);
}

bool frmExportReport::runExport()
{
    const QString path = txtFileName->text();
    // Needed because the method can be called without the button, which is disabled until a path
    // is there.
    if (path.isEmpty() || path == kClickToSelect)
        return false;
    WaitCursor wait;
    QString error;
    bool cancelled = false;
    bool empty = false;
    ExportResult result;
    const Format format = chosenFormat();
    bool read = false;
    if (format == Format::Html) {
        const PageOutcome page = writeReportPage(m_context, m_context.report.objReportFormat, path, &error);
        cancelled = page == PageOutcome::Cancelled;
        // Written, NoRows and WriteFailed all mean that the rows could be read. A write failure is
        // told later through result.message, a read failure through error.
        read = page != PageOutcome::Cancelled && page != PageOutcome::ReadFailed;
        empty = page == PageOutcome::NoRows;
        result.completed = page == PageOutcome::Written;
        if (page == PageOutcome::WriteFailed)
            result.message = abortMessage(error, QStringLiteral("  Export aborted."));
    } else {
        // The rows go to the file as SQLite reads them, whatever their number.
        const QString separator = cmbSeparator->currentText();
        read = readReportRows(
            m_context,
            [&](RowSource& rows) {
                // Checked before exportToFile is called, so a report without rows does not reach
                // the file in these formats. The callback's results come back through empty and
                // result.
                empty = rows.rowCount() <= 0;
                if (empty)
                    return;
                result = exportToFile(path, [&](QIODevice& out) {
                    switch (format) {
                    case Format::QuotedCsv: return exportQuotedCsv(out, rows, true);
                    case Format::Text: return exportDelimitedText(out, separator, rows, true);
                    // Covers Xml. Html cannot get here, having taken the branch above, but the
                    // switch still needs a return for it.
                    default: return exportXml(out, rows, true);
                    }
                });
            },
            &error, &cancelled);
    }
    // The wait cursor ends before a message box waits for the user.
    wait.restore();
    // The order of the checks matters: without a completed read, empty and result still hold their
    // starting values and say nothing about the report. A cancelled read ends without a message,
    // as the user asked for it.
    if (!read) {
        if (!cancelled)
            msgBox(abortMessage(error, QStringLiteral("  Export aborted.")));
        return false;
    }
    if (empty) {
        msgBox(QStringLiteral("No data to export."));
        return false;
    }
    if (!result.completed) {
        msgBox(result.message);
        return false;
    }
    // A note from the writer does not make the export a failure; it is added below the success
    // text.
    msgBox(result.note.isEmpty() ? QStringLiteral("Report Export Successful!")
                                 : QStringLiteral("Report Export Successful!\r\n") + result.note);
    return true;
}

bool frmExportReport::eventFilter(QObject* watched, QEvent* e)
{
    // Acts on the release, when the click is complete. Returning true keeps the event from the
    // line edit; other events go on to the base class.
    if (watched == txtFileName && e->type() == QEvent::MouseButtonRelease) {
        chooseFile();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void showExportWindow(const WizardContext& context, QWidget* parent)
{
    // On the heap: the wizard takes the window with it when it is closed and
    // destroyed while the export window is open.
    execOwnDialog(new frmExportReport(context, parent));
}

} // namespace arq::wizard
