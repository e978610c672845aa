#pragma once
// The wizard's plain description of the report being built, filled by the
// steps of the wizard window: the field catalogue, the columns in report
// order with their expressions, the filter and sort clauses and the format.
// The query is composed from it and split back into it here.
#include "report_wizard/rules/report_fields.h"
#include "report_wizard/rules/report_format.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace arq::db {
class Connection;
}

namespace arq::wizard {

// Column expressions keyed by display name; keys compare without letter
// case; insertion order is kept.
class FieldExpressions {
public:
    bool contains(const QString& name) const;
    QString value(const QString& name) const;   // empty when absent
    // False (and nothing added) when the name is already a key.
    bool add(const QString& name, const QString& expression);
    void clear() { m_items.clear(); }
    int size() const { return int(m_items.size()); }
    QStringList names() const;

private:
    QList<QPair<QString, QString>> m_items;
};

struct ReportDescription {
    classReportFields objReportFields;
    classReportFormat objReportFormat;
    FieldExpressions colFieldExpressions;
    QStringList colReportColumns;   // column expressions, leftmost first
    QString strReportWhere;         // "" or "Where …"
    QString strReportOrderBy;       // "" or " Order By …" / "Order By …"
    bool blnNewReport = false;
};

// The display names of the catalogue's columns, in order, with their
// expressions put into colFieldExpressions. Stops at the first name that is
// already a key (in any letter case) or at an item that names nothing.
QStringList fillAvailableFields(ReportDescription& r);

QString buildSelectList(const ReportDescription& r);   // "SELECT a, b"
QString getReportFromClause(const ReportDescription& r);
QString getReportWhere(const QString& reportSQL);
QString getReportOrderBy(const QString& reportSQL);
// Composes the report query into objReportFormat.reportSQL and returns it:
// the select list, a blank, the FROM clause, a blank, the filter clause, a
// blank, the sort clause.
QString buildReportSQL(ReportDescription& r);

// The criteria label text: "Criteria Selected: ", CR LF, filter, CR LF, sort.
QString criteriaLabelText(const ReportDescription& r);

// Opens a definition file: the file must be a whole definition (see
// classReportFormat::loadFromFile), its query is turned into SQLite's
// dialect and must be one SELECT over the collection (checkReportQuery on
// conn). Only then does it replace the definition, the catalogue text and
// the two clauses. Returns false with the reason; the description is then
// unchanged.
bool openReportDefinition(ReportDescription& r, const QString& path, db::Connection& conn, QString* error);
// Writes the definition to the path; false with the reason.
bool saveReportDefinition(ReportDescription& r, const QString& path, QString* error);

} // namespace arq::wizard
