/*
 * Takes query texts apart and puts the report query together. The catalogue text supplies the
 * available fields and the FROM clause; the chosen columns, condition and order supply the rest,
 * and the result goes into the format's reportSQL. Opening a definition runs the other way: its
 * query is translated, checked, split into condition and order, and then takes the catalogue's
 * place. Clauses keep their keywords when cut out, so they can be joined again as they are.
 */
#include "report_wizard/rules/report_query.h"

#include "report_wizard/rules/dialect.h"
#include "report_wizard/rules/query_guard.h"
#include "report_wizard/rules/sql_scan.h"

namespace arq::wizard {

bool FieldExpressions::contains(const QString& name) const
{
    for (const auto& it : m_items)
        if (it.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An empty result can mean an unknown name or an empty expression; contains() tells them apart.
QString FieldExpressions::value(const QString& name) const
{
    for (const auto& it : m_items)
        if (it.first.compare(name, Qt::CaseInsensitive) == 0)
            return it.second;
    return {};
}

// Names differing only in case count as the same, and the first expression stays.
bool FieldExpressions::add(const QString& name, const QString& expression)
{
    if (contains(name))
        return false;
    m_items.append({name, expression});
    return true;
}

QStringList FieldExpressions::names() const
{
    QStringList n;
    for (const auto& it : m_items)
        n << it.first;
    return n;
}

// Ends at the first item it can't take instead of skipping it, so the result is an unbroken run
// from the start of the select list. The collection must not hold these names already: a second
// call on a filled one stops at the first item and returns no names.
QStringList fillAvailableFields(ReportDescription& r)
{
    QStringList names;
    const QueryParts parts = splitQuery(r.objReportFields.strCustomReportSQL);
    if (parts.from.isEmpty())
        return names;
    for (const QString& item : splitTopLevel(parts.select)) {
        if (item.isEmpty())
            break;
        const bool custom = item.endsWith(QLatin1Char(']')) || item.endsWith(QLatin1Char('"'));
        const QString name = expressionDisplayName(item);
        // A custom column, known by its closing bracket or quote, may have an empty name; for any
        // other item that ends the list.
        if (name.isEmpty() && !custom)
            break;
        if (!r.colFieldExpressions.add(name, item))
            break;
        names << name;
    }
    return names;
}

QString buildSelectList(const ReportDescription& r)
{
    return QStringLiteral("SELECT ") + r.colReportColumns.join(QStringLiteral(", "));
}

QString getReportFromClause(const ReportDescription& r)
{
    const QString& sql = r.objReportFields.strCustomReportSQL;
    const int from = findTopLevelKeyword(sql, QStringLiteral("FROM"));
    // Without a FROM, the whole text is taken as the clause. The positions below count from the
    // start of f, not of sql.
    QString f = from < 0 ? sql : sql.mid(from);
    int stop = findTopLevelKeyword(f, QStringLiteral("WHERE"));
    const int order = findTopLevelKeyword(f, QStringLiteral("ORDER BY"));
    // The cut falls at whichever of WHERE and ORDER BY comes first; with neither, stop is negative
    // and nothing is cut.
    if (stop < 1 || (order >= 1 && order < stop))
        stop = order;
    if (stop >= 1)
        f = f.left(stop);
    // The clause ends with one blank, whatever joined it to the next.
    while (!f.isEmpty() && f.back().isSpace())
        f.chop(1);
    return f.isEmpty() ? f : f + QLatin1Char(' ');
}

QString getReportWhere(const QString& sql)
{
    // The search starts at FROM, or at 0 when there is none, so that nothing in the select list is
    // taken for the condition. For "SELECT a FROM t WHERE x=1 ORDER BY a", WHERE is at 16, ORDER
    // BY is at 10 within the rest, and "WHERE x=1" remains once the blank is dropped.
    const int where = findTopLevelKeyword(sql, QStringLiteral("WHERE"), qMax(0, findTopLevelKeyword(sql, QStringLiteral("FROM"))));
    if (where < 0)
        return {};
    QString w = sql.mid(where);
    const int order = findTopLevelKeyword(w, QStringLiteral("ORDER BY"));
    if (order >= 1) {
        w = w.left(order);
        for (int i = 0; i < 2 && w.endsWith(QLatin1Char(' ')); ++i)
            w.chop(1);
    }
    return w;
}

// Runs to the end of the text, so a LIMIT after the order stays with it.
QString getReportOrderBy(const QString& sql)
{
    const int order = findTopLevelKeyword(sql, QStringLiteral("ORDER BY"), qMax(0, findTopLevelKeyword(sql, QStringLiteral("FROM"))));
    return order < 0 ? QString() : sql.mid(order);
}

// The catalogue text isn't changed, so the query can be built again after each change of columns,
// condition or order.
QString buildReportSQL(ReportDescription& r)
{
    r.objReportFormat.reportSQL = buildSelectList(r) + QLatin1Char(' ') + getReportFromClause(r) + QLatin1Char(' ')
                                  + r.strReportWhere + QLatin1Char(' ') + r.strReportOrderBy;
    return r.objReportFormat.reportSQL;
}

QString criteriaLabelText(const ReportDescription& r)
{
    return QStringLiteral("Criteria Selected: \r\n") + r.strReportWhere + QStringLiteral("\r\n") + r.strReportOrderBy;
}

// All steps that can fail work on loaded, and r is changed only after the check has passed. The
// query is not run here, and colReportColumns and colFieldExpressions keep their earlier contents.
bool openReportDefinition(ReportDescription& r, const QString& path, db::Connection& conn, QString* error)
{
    classReportFormat loaded = r.objReportFormat;
    loaded.FileName = path;
    if (!loaded.loadFromFile(error))
        return false;
    QString why;
    const QString sql = translateOlderDialect(loaded.reportSQL, &why);
    // The translated text is what gets checked and stored, never the one in the file.
    if (why.isEmpty())
        why = checkReportQuery(conn, sql);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    loaded.reportSQL = sql;
    r.objReportFormat = loaded;
    r.objReportFields.strCustomReportSQL = sql;
    r.strReportWhere = getReportWhere(sql);
    r.strReportOrderBy = getReportOrderBy(sql);
    return true;
}

// Writes reportSQL as it stands, so buildReportSQL() must have run after the last change of
// columns or criteria. The new path is remembered only once the file is written.
bool saveReportDefinition(ReportDescription& r, const QString& path, QString* error)
{
    classReportFormat f = r.objReportFormat;
    f.FileName = path;
    if (!f.saveToFile(error))
        return false;
    r.objReportFormat.FileName = path;
    return true;
}

} // namespace arq::wizard
