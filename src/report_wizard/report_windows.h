#pragma once
// What the wizard window opens: the preview of the report's rows, the
// criteria, format and export dialogs. Each works on the wizard's context.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace arq {
class Session;
namespace db {
class Recordset;
}
}

namespace arq::wizard {

class RowSource;

// Starts the wizard in the program (Reports ▸ Rubrion): a new report on the
// session's connection, the wizard window shown (or brought forward).
// A failure is told to the user and no window is shown.
void launchWizard(Session& session, QWidget* parent = nullptr);

// Opens the report query's rows (read-only, checked first); the user can
// stop a long query (runInterruptible). False with the reason in *error, or
// with *cancelled set when the user stopped it (and has been told).
bool openReportRows(db::Recordset& rs, QString* error, bool* cancelled);

// Hands use() the report query's rows read straight from the database
// (checked first, read-only, counted first), one row held at a time; the
// user can stop the reading, use()'s work included. False as openReportRows.
bool readReportRows(const std::function<void(RowSource&)>& use, QString* error, bool* cancelled);

// Shows the rows of the query in the preview grid, modeless. A failure is
// told to the user. Returns whether the preview is shown.
bool showReportPreview(const QString& sql, QWidget* parent);

// The criteria dialog over the report's columns (display names in report
// order). Returns the new criteria label text after OK, nothing after
// Cancel (the clauses are then left as they were) or when refused.
std::optional<QString> setReportCriteria(const QStringList& columns, QWidget* parent);

// The message of an output that stopped: "Error: ", the reason, " occurred."
// and what was abandoned ("  Export aborted.").
QString abortMessage(const QString& reason, const QString& abandoned);

// The format window, modal.
void showFormatWindow(QWidget* parent);
// The export dialog, modal.
void showExportWindow(QWidget* parent);

} // namespace arq::wizard
