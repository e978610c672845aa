#pragma once
// The field catalogue: one SELECT text whose select list names every column
// a report can show and whose FROM clause joins the item with its
// acquisition, disposition and custom values. It is never run; the field
// lists read its select list and the report query takes its FROM clause.
#include "report_wizard/rules/wizard_profile.h"
#include <QString>
#include <QStringList>
#include <array>

namespace arq::db {
class Recordset;
}

namespace arq::wizard {

// The FROM clause of the catalogue (it ends with a blank).
QString catalogueFromClause();
// The eleven item columns that lead the select list, and the 29 that follow
// the extra item columns (items 21 to 49).
QStringList catalogueLeadingItems();
QStringList catalogueTrailingItems();
// The column expression of a custom heading: customStatsTable.[heading].
QString customColumnExpression(const QString& heading);

class classReportFields {
public:
    // The catalogue text (or, after a saved definition was opened, its query).
    QString strCustomReportSQL;

    QString columnHeading(int n) const;   // 1 … 8
    QString column1Heading() const { return columnHeading(1); }
    QString column2Heading() const { return columnHeading(2); }
    QString column3Heading() const { return columnHeading(3); }
    QString column4Heading() const { return columnHeading(4); }
    QString column5Heading() const { return columnHeading(5); }
    QString column6Heading() const { return columnHeading(6); }
    QString column7Heading() const { return columnHeading(7); }
    QString column8Heading() const { return columnHeading(8); }
    const std::array<QString, 8>& headings() const { return m_headings; }

    // Takes the headings from the rows of auxFirearmHeadings in the order the
    // recordset delivers them (columnHeading of row N is heading N; rows
    // after the eighth are passed over). No rows: nothing changes. Reading
    // leaves the recordset's current row where it was and writes nothing.
    void loadCustomFirearmHeadings(db::Recordset& headingsRS);
    void setHeadings(const QStringList& headings);

    // The catalogue text of the profile with the current headings; the
    // program's build inserts extraFields (the nine extra item columns, each
    // followed by ", ") after the eleventh item.
    QString updateStrCustomReportSQL(Profile profile, const QString& extraFields) const;

private:
    std::array<QString, 8> m_headings;
};

} // namespace arq::wizard
