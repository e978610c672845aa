#pragma once
// Reading and composing the report query as SQL text. Every search here
// skips what stands between quotes ('…', "…", `…`), square brackets and
// parentheses, so a value or a heading holding "from", "where", "order by"
// or a comma never moves a clause boundary.
#include <QString>
#include <QStringList>

namespace arq::wizard {

// Position (0-based) of the first keyword at the top level of the text, at
// or after `from`; a keyword of several words ("ORDER BY") matches with any
// blanks between them. Letter case is ignored. -1 when there is none.
int findTopLevelKeyword(const QString& sql, const QString& keyword, int from = 0);

// Cuts a list at its top-level commas; the parts are trimmed.
QStringList splitTopLevel(const QString& text, QChar separator = QLatin1Char(','));

// Whether the text holds a top-level ';' that ends one statement and has
// more after it, or any unterminated quote or bracket.
bool isSingleStatement(const QString& sql);

// The parts of a report query. `select` is the column list without
// "SELECT "; `from` starts with "FROM", `where` with "Where"/"WHERE",
// `orderBy` with "Order By"; each is empty when absent.
struct QueryParts {
    QString select;
    QString from;
    QString where;
    QString orderBy;
};
QueryParts splitQuery(const QString& sql);

// The name a report shows for a column expression: the alias after the last
// top-level " AS " (with the blank that follows AS, as the field lists show
// it), or the identifier between the brackets or double quotes that end a
// custom column. Empty when neither is present.
QString expressionDisplayName(const QString& expression);

// An identifier written so that SQLite reads it whole: between square
// brackets when it holds no "]", else between double quotes with inner
// double quotes doubled.
QString quoteIdentifier(const QString& name);
// A text literal: between single quotes, inner quotes doubled.
QString quoteText(const QString& text);

} // namespace arq::wizard
