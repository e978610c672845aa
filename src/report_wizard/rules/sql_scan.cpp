/*
 * Finds keywords, separators and statement ends in SQL text by walking its characters and ignoring
 * what is quoted, bracketed or in parentheses. One walker does the skipping and hands the
 * remaining positions to a visitor; keyword search, list splitting and the single-statement test
 * are visitors on it. Query splitting and display names are built on the keyword search. The two
 * quoting functions at the end write names and texts in forms the walker skips whole.
 */
#include "report_wizard/rules/sql_scan.h"

namespace arq::wizard {

namespace {

// Walks the text and calls visit(i) for every character that stands at the
// top level (outside quotes, brackets and parentheses). visit returns false
// to stop. Returns false when the text ends inside a quote or bracket.
template <typename Visit>
bool walkTopLevel(const QString& s, int from, Visit visit)
{
    // Counts open parentheses only; quotes and square brackets are jumped over in one go and never
    // change it.
    int depth = 0;
    const int n = s.size();
    for (int i = from; i < n; ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A quote ends at its partner; a doubled partner stands for itself.
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    return false;
                if (s.at(j) == c) {
                    // In 'it''s' the pair in the middle is stepped over together, so the quote
                    // closes at the last character.
                    if (j + 1 < n && s.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j;
            continue;
        }
        if (c == QLatin1Char('[')) {
            // A square bracket closes at the first "]"; there is no doubled form as with quotes.
            const int j = s.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0)
                return false;
            i = j;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
            continue;
        }
        if (c == QLatin1Char(')')) {
            // A stray ")" must not take the depth below 0, or the text after it would no longer
            // count as top level.
            if (depth > 0)
                --depth;
            continue;
        }
        // A visitor that stops the walk still yields true: the text up to there was well closed,
        // and what follows is not examined.
        if (depth == 0 && !visit(i))
            return true;
    }
    return true;
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Length of the keyword's match at pos, 0 when it does not match there.
int matchAt(const QString& s, int pos, const QStringList& words)
{
    // Together with the test at the end this admits whole words only: FROM matches neither in
    // "DATEFROM" nor in "FROMAGE".
    if (pos > 0 && isWordChar(s.at(pos - 1)))
        return 0;
    int i = pos;
    for (int w = 0; w < words.size(); ++w) {
        if (w > 0) {
            // At least one blank must separate the words: "ORDER   BY" matches with length 10,
            // "ORDERBY" does not.
            const int start = i;
            while (i < s.size() && s.at(i).isSpace())
                ++i;
            if (i == start)
                return 0;
        }
        const QString& word = words.at(w);
        if (s.mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return 0;
        i += word.size();
    }
    if (i < s.size() && isWordChar(s.at(i)))
        return 0;
    return i - pos;
}

} // namespace

int findTopLevelKeyword(const QString& sql, const QString& keyword, int from)
{
    const QStringList words = keyword.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int found = -1;
    // The depth starts at 0 wherever the walk starts, so from must itself be a top-level position.
    walkTopLevel(sql, qMax(0, from), [&](int i) {
        if (matchAt(sql, i, words) > 0) {
            found = i;
            return false;
        }
        return true;
    });
    return found;
}

QStringList splitTopLevel(const QString& text, QChar separator)
{
    QStringList parts;
    int start = 0;
    walkTopLevel(text, 0, [&](int i) {
        if (text.at(i) == separator) {
            parts << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
        return true;
    });
    // The last part has no separator behind it. Empty text gives an empty list, while "a," gives
    // "a" and an empty part.
    const QString last = text.mid(start).trimmed();
    if (!last.isEmpty() || !parts.isEmpty())
        parts << last;
    return parts;
}

bool isSingleStatement(const QString& sql)
{
    bool single = true;
    int depthFreeSemicolon = -1;
    const bool closed = walkTopLevel(sql, 0, [&](int i) {
        if (sql.at(i) == QLatin1Char(';')) {
            depthFreeSemicolon = i;
            return false;
        }
        return true;
    });
    if (!closed)
        return false;
    // A semicolon at the very end is allowed: "SELECT 1;" passes, "SELECT 1; x" does not.
    if (depthFreeSemicolon >= 0 && !sql.mid(depthFreeSemicolon + 1).trimmed().isEmpty())
        single = false;
    return single;
}

// Each keyword is looked for from the previous clause onward. "SELECT a FROM t WHERE x=1 ORDER BY
// a" has them at 0, 9, 16 and 26, which gives "a", "FROM t ", "WHERE x=1 " and "ORDER BY a". Only
// the column list is trimmed and loses its keyword.
QueryParts splitQuery(const QString& sql)
{
    QueryParts p;
    const int sel = findTopLevelKeyword(sql, QStringLiteral("SELECT"));
    const int from = findTopLevelKeyword(sql, QStringLiteral("FROM"), sel < 0 ? 0 : sel);
    const int where = findTopLevelKeyword(sql, QStringLiteral("WHERE"), from < 0 ? 0 : from);
    const int order = findTopLevelKeyword(sql, QStringLiteral("ORDER BY"), qMax(from, where) < 0 ? 0 : qMax(from, where));
    const int end = sql.size();
    // Cuts up to the nearest clause that begins after start; an absent clause is -1 and so never
    // stops the cut.
    auto cut = [&](int start, std::initializer_list<int> stops) {
        int stop = end;
        for (int s : stops)
            if (s > start && s < stop)
                stop = s;
        return sql.mid(start, stop - start);
    };
    if (sel >= 0)
        p.select = cut(sel + 6, {from, where, order}).trimmed();
    if (from >= 0)
        p.from = cut(from, {where, order});
    if (where >= 0)
        p.where = cut(where, {order});
    if (order >= 0)
        p.orderBy = sql.mid(order);
    return p;
}

QString expressionDisplayName(const QString& expression)
{
    const QString e = expression.trimmed();
    // An alias: the text after the last top-level AS.
    int as = -1;
    int pos = 0;
    // Searching on behind each hit leaves the last AS. The one in CAST(x AS TEXT) stands in
    // parentheses and is not seen.
    while ((pos = findTopLevelKeyword(e, QStringLiteral("AS"), pos)) >= 0) {
        as = pos;
        pos += 2;
    }
    if (as >= 0) {
        QString name = e.mid(as + 2);   // keeps the blank after AS
        const QString bare = name.trimmed();
        // The delimiters are dropped but the leading blank is put back, so x AS [Unit Price] and x
        // AS Unit both give a name that starts with a blank.
        if (bare.size() >= 2 && ((bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
                                 || (bare.startsWith(QLatin1Char('"')) && bare.endsWith(QLatin1Char('"')))))
            return QLatin1Char(' ') + bare.mid(1, bare.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return name;
    }
    // A custom column: table.[heading] or table."heading".
    if (e.endsWith(QLatin1Char(']'))) {
        const int open = e.indexOf(QLatin1Char('['));
        if (open >= 0)
            return e.mid(open + 1, e.size() - open - 2);
    }
    if (e.endsWith(QLatin1Char('"'))) {
        const int open = e.indexOf(QLatin1Char('"'));
        // The opening quote has to be a different character from the closing one, so a lone quote
        // yields no name.
        if (open >= 0 && open < e.size() - 1)
            return e.mid(open + 1, e.size() - open - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return {};
}

QString quoteIdentifier(const QString& name)
{
    // Square brackets offer no way to write "]" inside them, hence the change to double quotes:
    // a]b"c becomes "a]b""c".
    if (!name.contains(QLatin1Char(']')))
        return QLatin1Char('[') + name + QLatin1Char(']');
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString quoteText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace arq::wizard
