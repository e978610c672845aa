#pragma once
// The rows of a report: the base SELECT of each report command, the field
// names the criteria dialog offers, and the WHERE and ORDER BY clauses made
// from the dialog's filter and sort rows. Every value the user typed reaches
// the database as a bound parameter (numbers and dates only after they read
// as such; dates in the stored ISO form); custom headings and field names
// enter the SQL only as quoted identifiers.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace arq::reports {

// The names of the commands that ask for report rows.
inline const QString kCallerDescription = QStringLiteral("mnuDescription");
inline const QString kCallerDescriptionSingle = QStringLiteral("mnuDescriptionSingle");
inline const QString kCallerDescriptionCustom = QStringLiteral("mnuDescriptionCustom");
inline const QString kCallerCandRCriteria = QStringLiteral("mnuCandRCriteria");
inline const QString kCallerStatistics = QStringLiteral("cmdCriteria");

// The message for criteria that cannot select rows.
inline const QString kInvalidCriteria = QStringLiteral("Invalid Criteria.  Please re-enter criteria.");

// An SQL text with the values bound to its "?" placeholders, in order.
struct ReportQuery {
    QString sql;
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
    bool operator==(const ReportQuery&) const = default;
};

// What the base SELECTs are made of.
struct ReportSqlInputs {
    QString firearmExtraFields;   // the select-list fragment of the nine extra item columns
    QStringList itemHeadings;     // the eight item custom headings, field 1 first
    std::optional<qint64> currentItemKey;   // the current item's key (none while no item is shown)
    QString statisticsSQL;        // the statistics SELECT without criteria
};

// The base SELECT of a caller. Empty for a name that is none of the five
// callers, and for the single-item report when no item key is given.
ReportQuery reportBaseSelect(const QString& caller, const ReportSqlInputs& in);

// Whether the caller shows the criteria dialog (all but the single-item report).
bool callerShowsCriteria(const QString& caller);

// The names the dialog's field lists offer, in the order of the recordset's
// fields: the bound book leaves out DispNonLicDOB and DispAlienResDoc; every
// other caller leaves out netValue and realizedValue and offers Cust1..Cust8
// under the item custom headings.
QStringList criteriaFieldNames(const QString& caller, const QStringList& recordsetFields,
                               const QStringList& itemHeadings);

// One filter row of the dialog: field, operator ("=", "<", ">", "<>", "Like"),
// the value as typed, and the word ("And", "Or") joining it to the next row.
struct CriteriaFilterRow {
    QString field;
    QString op;
    QString value;
    QString joiner;
};

// One sort row: field and order ("ASC", "DESC").
struct CriteriaSortRow {
    QString field;
    QString order;
};

struct CriteriaRows {
    QList<CriteriaFilterRow> filters;   // rows 0 to 3
    QList<CriteriaSortRow> sorts;       // rows 0 to 3
};

// The clauses to append to a base SELECT. When ok is false the criteria are
// refused (a value that is no date or number, a row without operator, a
// joining word with nothing after it, a field the SELECT does not offer) and
// nothing is to be opened; refusal says why, for the update log.
struct CriteriaClauses {
    bool ok = true;
    QString refusal;
    QString where;       // "" or " Where ..."
    QString orderBy;     // "" or " Order By ..."
    QVariantList params; // for the placeholders of where
};

// Builds the clauses. offeredFields are the names the dialog offered (a
// field outside them is refused); itemHeadings the eight custom headings.
CriteriaClauses buildCriteriaClauses(const CriteriaRows& rows, const QString& caller,
                                     const QStringList& itemHeadings, const QStringList& offeredFields);

// The base SELECT with the clauses appended.
ReportQuery withCriteria(const ReportQuery& base, const CriteriaClauses& clauses);

} // namespace arq::reports
