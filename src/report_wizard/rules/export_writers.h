#pragma once
// The export writers: the rows of a row source as a small XML document, as
// comma-separated values with every value quoted, or as values joined by a
// separator of the caller's choice. They take any row source and any output
// device, write no widgets and show nothing: they return what happened and
// the caller tells the user.
#include "report_wizard/rules/row_source.h"
#include <QString>
#include <functional>

class QIODevice;

namespace arq::wizard {

struct ExportResult {
    bool completed = false;     // the whole file was written
    bool cancelled = false;     // the caller's progress function asked to stop
    qint64 rows = 0;            // data rows written
    qint64 quotedValues = 0;    // delimited text: values written between quotes
    QString message;            // why it did not complete ("Error 70: ... occurred.  Export aborted.")
    QString note;               // something the user should be told after a completed file
};

// Told after every block of rows with the rows written and the row count
// (-1 when unknown); returning false stops the export as cancelled.
using ExportProgress = std::function<bool(qint64 written, qint64 total)>;

// What a plain delimited export does with a value that holds the separator
// or a line break (which would shift the columns of every line after it).
enum class DelimitedValues {
    QuoteWhenNeeded,   // such a value is written between double quotes, inner quotes doubled
    Refuse             // the export stops and says which value
};

// <?xml version="1.0" encoding="UTF-8"?> then document / row / Col0, Col1 …
// With headings, the first row holds the column names.
ExportResult exportXml(QIODevice& out, RowSource& rows, bool headings, const ExportProgress& progress = {});
// The heading line (names joined by ","), then every value between double
// quotes, inner double quotes doubled. Lines end in CR LF.
ExportResult exportQuotedCsv(QIODevice& out, RowSource& rows, bool headings, const ExportProgress& progress = {});
// Values joined by the separator, taken whole; lines end in CR LF.
ExportResult exportDelimitedText(QIODevice& out, const QString& separator, RowSource& rows, bool headings,
                                 DelimitedValues values = DelimitedValues::QuoteWhenNeeded,
                                 const ExportProgress& progress = {});

// Writes a file through one of the writers above: the rows go to a temporary
// file beside the target, which replaces the target only when the writer
// completed, so a failed or cancelled export leaves no file and an existing
// file untouched.
ExportResult exportToFile(const QString& path, const std::function<ExportResult(QIODevice&)>& writer);

// The message of an output that stopped: why, as a sentence in the
// program's words (no error number first), then what was abandoned
// ("Export aborted."), or why alone when nothing is named.
//   "The collection is in use by another program.  Try again when that
//    program has finished with it.  Export aborted."
QString abortedText(const QString& cause, const QString& abandoned);
// The message of a failed export: the error's description (db::errorDetail)
// then "Export aborted."
QString exportErrorMessage(long long number, const QString& description);

} // namespace arq::wizard
