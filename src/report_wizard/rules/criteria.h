#pragma once
// The filter and sort clauses of a report from the rows of the criteria
// dialog. Each condition is written against the catalogue's FROM clause.
// Values typed by the user reach the SQL only as validated literals: text
// between single quotes (inner quotes doubled), numbers that read as plain
// numbers, dates read in the user's locale and written in the stored ISO
// form ('YYYY-MM-DD', compared with the date part of the stored value).
#include <QList>
#include <QLocale>
#include <QString>

namespace arq::wizard {

class classReportFields;

struct FilterRow {
    QString field;   // as the list shows it (a fixed name with its leading blank)
    QString op;      // "=", "<", ">", "<>", "Like"
    QString value;   // as typed
    QString andOr;   // "And", "Or" or empty (the connective after this row)
};

struct SortRow {
    QString field;
    QString order;   // "ASC" / "DESC"
};

enum class ValueForm { Text, Number, Date };

// How a field is written: its column in the query and its value form.
struct CriteriaField {
    QString column;     // e.g. "viewReceipts.Date", "customStatsTable.[Finish]"
    ValueForm form = ValueForm::Text;
};
// Recognises a field name (blanks around it ignored; custom headings first).
CriteriaField criteriaField(const QString& listed, const classReportFields& fields);

struct Criteria {
    QString where;     // "" or "Where …"
    QString orderBy;   // "" or " Order By …"
    QString error;     // why the rows cannot be used (nothing built then)
};

// Builds both clauses. A row without a field is passed over; a connective
// is written only between two used rows. A row with a field but no
// comparison, or a value its form does not admit, gives an error naming the
// row and builds nothing.
Criteria buildCriteria(const QList<FilterRow>& filters, const QList<SortRow>& sorts, const classReportFields& fields,
                       const QLocale& locale = QLocale());

// A date typed by the user: the locale's short and long forms, the month/
// day/year form, and the ISO form. Invalid QDate when it is none of them.
QDate readUserDate(const QString& text, const QLocale& locale = QLocale());
// A plain number: optional sign, digits, optional decimal point (the
// locale's or ".") with digits; blanks around. Returns it in SQL's form, or
// empty when the text is no plain number.
QString readPlainNumber(const QString& text, const QLocale& locale = QLocale());

} // namespace arq::wizard
