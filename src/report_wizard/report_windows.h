#pragma once
// What the wizard window opens: the preview of the report's rows, the
// criteria, format and export dialogs. Each works on the wizard's context,
// handed to it.
#include "report_wizard/rules/wizard_context.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace arq {
class Session;
class PreviewGridKeeper;
struct AuxRecordsets;
}

namespace arq::wizard {

class RowSource;
class classReportFormat;
class frmWizard;

// What the opener of the wizard keeps (the program's main window, the
// library's own object): the wizard's context and its one window, and the
// opener's preview grid window that the wizard's previews show in.
struct WizardHolder {
    explicit WizardHolder(PreviewGridKeeper& previewGrid) : previewGrid(previewGrid) {}
    WizardContext context;
    QPointer<frmWizard> window;
    PreviewGridKeeper& previewGrid;
};

// Starts the wizard in the program (Reports ▸ Rubrion): a new report on the
// session's connection in the holder's context, the holder's wizard window
// shown (built when it holds none) or brought forward. The wizard opens and
// reads the custom-field recordsets handed in (the main window's), or a set
// of its own. A failure is told to the user and no window is shown.
void launchWizard(Session& session, WizardHolder& holder, QWidget* parent = nullptr,
                  std::shared_ptr<AuxRecordsets> customFields = nullptr);

// Hands use() the report query's rows read straight from the database
// (checked first, read-only, counted first), one row held at a time; the
// user can stop a long query (runInterruptible), use()'s work included.
// False with the reason in *error, or with *cancelled set when the user
// stopped it (and has been told).
bool readReportRows(const WizardContext& context, const std::function<void(RowSource&)>& use, QString* error,
                    bool* cancelled);

// How writing the report's web page ended.
enum class PageOutcome {
    Written,
    NoRows,        // the query read no rows: nothing is written
    Cancelled,     // the user stopped the reading (and has been told)
    ReadFailed,    // the query was refused or could not be read; *error tells why
    WriteFailed    // the page stopped (see writeHtmlReport); *error tells why
};
// Writes the report's rows as its web page, laid out by format, to path:
// the rows are read straight from the database and written as they are
// read, where the user can stop it, so a page of any size holds one row at
// a time; a page stopped or failed leaves no file.
PageOutcome writeReportPage(const WizardContext& context, const classReportFormat& format, const QString& path,
                            QString* error);

// Shows the rows of the query in the preview grid window previewGrid keeps,
// modeless. A failure is told to the user. Returns whether the preview is shown.
bool showReportPreview(PreviewGridKeeper& previewGrid, const WizardContext& context, const QString& sql,
                       QWidget* parent);

// The criteria dialog over the report's columns (display names in report
// order). Returns the new criteria label text after OK (the context's report
// takes the clauses), nothing after Cancel (the clauses are then left as
// they were) or when refused.
std::optional<QString> setReportCriteria(WizardContext& context, const QStringList& columns, QWidget* parent);

// The message of an output that stopped: the reason, as a sentence, and
// what was abandoned ("  Export aborted."), as abortedText says it.
QString abortMessage(const QString& reason, const QString& abandoned);

// The format window over the context's report, modal.
void showFormatWindow(WizardContext& context, QWidget* parent);
// The export dialog, modal.
void showExportWindow(const WizardContext& context, QWidget* parent);

} // namespace arq::wizard
