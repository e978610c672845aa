#pragma once
// The fifteen kinds of collection data the export and import window writes
// and reads, and the export of one kind to a file.
#include "report_wizard/rules/export_writers.h"
#include <QString>
#include <QStringList>

namespace arq::db { class Connection; }

namespace arq::expimp {

// The kind texts, in the order the window lists them.
QStringList dataKinds();

// A lookup list: its table, the column its duplicate test compares, and the
// description column of a code list (empty for a one-value list).
struct LookupList {
    QString kind;
    QString table;
    QString column;
    QString description;
};
// The eleven lookup lists, in the order of dataKinds().
const QList<LookupList>& lookupLists();
const LookupList* lookupList(const QString& kind);

// The SELECT an export of the kind reads: the columns and row order of the
// main window's list of that kind (the items with their acquisition and
// disposition dates for "BoundBookFirearm"). Empty for an unknown kind.
QString exportQuery(const QString& kind);

enum class ExportFormat { Xml, QuotedCsv, DelimitedText };

struct ExportRequest {
    QString kind;
    ExportFormat format = ExportFormat::Xml;
    QString separator;         // delimited text only
    bool headings = false;
    QString path;
};

// Exports one kind through the writers, on its own query, so the main
// window's recordsets stay where they were. A kind without rows writes no
// file and says "No <kind> records to Export"; an unknown kind says
// "<kind> Export not implemented yet.".
wizard::ExportResult exportKind(db::Connection& conn, const ExportRequest& request,
                                const wizard::ExportProgress& progress = {});

} // namespace arq::expimp
