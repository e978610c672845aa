/*
 * Rewrites a query in two passes over its text, without parsing the SQL. The first copies it into
 * a new string from left to right and converts dates, Like wildcards, IsNull and DISTINCTROW on
 * the way; the second replaces the & signs one by one, with operandStart and operandEnd finding
 * the term on either side. The order matters: a date between # signs must have become a quoted
 * literal before the operand functions can take it as one term. Positions are string indexes, and
 * ends are exclusive.
 */
#include "report_wizard/rules/dialect.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace arq::wizard {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// End (exclusive) of a quoted run or bracket starting at i; -1 when open.
int skipQuoted(const QString& s, int i)
{
    const QChar q = s.at(i);
    // A bracketed name ends at the first ]; doubling is an escape only for the quote characters.
    if (q == QLatin1Char('[')) {
        const int j = s.indexOf(QLatin1Char(']'), i + 1);
        return j < 0 ? -1 : j + 1;
    }
    int j = i + 1;
    while (j < s.size()) {
        if (s.at(j) == q) {
            // A doubled quote is part of the text: for 'it''s' starting at 0 the result is 7.
            if (j + 1 < s.size() && s.at(j + 1) == q) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return -1;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[');
}

// The operand that ends just before position end (exclusive), skipping blanks.
int operandStart(const QString& s, int end)
{
    int i = end;
    while (i > 0 && s.at(i - 1).isSpace())
        --i;
    const int stop = i;
    if (stop == 0)
        return stop;
    const QChar last = s.at(stop - 1);
    if (last == QLatin1Char(')')) {
        int depth = 0;
        for (int j = stop - 1; j >= 0; --j) {
            if (s.at(j) == QLatin1Char(')'))
                ++depth;
            else if (s.at(j) == QLatin1Char('(') && --depth == 0) {
                // A function call: take its name too.
                int k = j;
                while (k > 0 && isWordChar(s.at(k - 1)))
                    --k;
                return k;
            }
        }
        return stop;
    }
    if (last == QLatin1Char('\'') || last == QLatin1Char('"')) {
        for (int j = stop - 2; j >= 0; --j)
            if (s.at(j) == last && (j == 0 || s.at(j - 1) != last))
                return j;
        return stop;
    }
    // Walks back over dotted names and whole brackets, so a blank inside brackets does not end the
    // operand: a.[Bar Length] is one term.
    int j = stop;
    while (j > 0) {
        const QChar c = s.at(j - 1);
        if (isWordChar(c) || c == QLatin1Char('.')) {
            --j;
        } else if (c == QLatin1Char(']')) {
            const int open = s.lastIndexOf(QLatin1Char('['), j - 1);
            if (open < 0)
                break;
            j = open;
        } else {
            break;
        }
    }
    return j;
}

// The operand that starts at or after position start; returns its end.
int operandEnd(const QString& s, int start)
{
    int i = start;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    if (i >= s.size())
        return i;
    if (isQuote(s.at(i)) && s.at(i) != QLatin1Char('[') && s.at(i) != QLatin1Char('`')) {
        const int e = skipQuoted(s, i);
        return e < 0 ? s.size() : e;
    }
    int j = i;
    while (j < s.size()) {
        const QChar c = s.at(j);
        if (isWordChar(c) || c == QLatin1Char('.')) {
            ++j;
        } else if (c == QLatin1Char('[')) {
            const int e = skipQuoted(s, j);
            if (e < 0)
                return s.size();
            j = e;
        } else if (c == QLatin1Char('(')) {
            // The argument list closes the operand, so Left(a, 3) ends just past its parenthesis.
            // translateOlderDialect relies on this for IsNull too, where the operand starts with
            // the parenthesis itself.
            int depth = 0;
            for (; j < s.size(); ++j) {
                if (s.at(j) == QLatin1Char('('))
                    ++depth;
                else if (s.at(j) == QLatin1Char(')') && --depth == 0) {
                    ++j;
                    break;
                }
            }
            break;
        } else {
            break;
        }
    }
    return j;
}

// In SQLite Null || 'x' is Null, whereas & treats Null as empty text; without ifnull one Null
// column would blank the whole joined text.
QString wrapIfnull(const QString& operand)
{
    const QString t = operand.trimmed();
    if (t.startsWith(QLatin1Char('\'')))
        return t;   // a literal is never Null
    return QStringLiteral("ifnull(") + t + QStringLiteral(", '')");
}

// Accepts month/day/year with an optional time, or an ISO date alone, and returns the literal with
// its quotes. *ok is set on every path; a day that does not exist, such as 2/30/2011, fails.
QString translateDate(const QString& inner, bool* ok)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})\s*$)"));
    QDate d;
    QTime t;
    bool hasTime = false;
    if (const auto m = re.match(inner); m.hasMatch()) {
        int year = m.captured(3).toInt();
        // 29 becomes 2029 and 30 becomes 1930, the same span readUserDate uses.
        if (m.captured(3).size() == 2)
            year += year < 30 ? 2000 : 1900;
        d = QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
        if (!m.captured(4).isEmpty()) {
            int h = m.captured(4).toInt();
            const QString ampm = m.captured(7).toUpper();
            // 12 PM stays 12 and 12 AM becomes 0; 2:05 PM gives 14:05:00.
            if (ampm == QLatin1String("PM") && h < 12)
                h += 12;
            if (ampm == QLatin1String("AM") && h == 12)
                h = 0;
            t = QTime(h, m.captured(5).toInt(), m.captured(6).toInt());
            // Midnight counts as no time, so #1/5/2011 12:00 AM# gives '2011-01-05'.
            hasTime = t.isValid() && t != QTime(0, 0);
        }
    } else if (const auto m2 = iso.match(inner); m2.hasMatch()) {
        d = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
    }
    *ok = d.isValid();
    if (!*ok)
        return {};
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd"))
           + (hasTime ? t.toString(QStringLiteral(" HH:mm:ss")) : QString()) + QLatin1Char('\'');
}

// Looks for LIKE as a whole word in any letter case, so a name such as Dislike before the quote
// does not count.
bool precededByLike(const QString& s, int pos)
{
    int i = pos;
    while (i > 0 && s.at(i - 1).isSpace())
        --i;
    return i >= 4 && s.mid(i - 4, 4).compare(QStringLiteral("LIKE"), Qt::CaseInsensitive) == 0
           && (i == 4 || !isWordChar(s.at(i - 5)));
}

} // namespace

QString translateOlderDialect(const QString& sql, QString* error)
{
    QString s = sql;
    // Pass 1: dates, wildcards, IsNull and DISTINCTROW, left to right.
    QString out;
    out.reserve(s.size() + 16);
    int i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (isQuote(c)) {
            const int e = skipQuoted(s, i);
            const int end = e < 0 ? s.size() : e;
            QString lit = s.mid(i, end - i);
            if (c == QLatin1Char('\'') && precededByLike(out, out.size())) {
                lit.replace(QLatin1Char('*'), QLatin1Char('%'));
                lit.replace(QLatin1Char('?'), QLatin1Char('_'));
            }
            out += lit;
            i = end;
            continue;
        }
        if (c == QLatin1Char('#')) {
            const int e = s.indexOf(QLatin1Char('#'), i + 1);
            bool ok = false;
            // Without a closing # the date counts as unreadable, and the message shows the text
            // from the first # on.
            const QString date = e < 0 ? QString() : translateDate(s.mid(i + 1, e - i - 1), &ok);
            if (!ok) {
                if (error)
                    *error = QStringLiteral("The date %1 in the report query is not a date.")
                                 .arg(e < 0 ? s.mid(i) : s.mid(i, e - i + 1));
                return sql;
            }
            out += date;
            i = e + 1;
            continue;
        }
        // Only the whole word followed by a parenthesis is converted; SQLite's own form x ISNULL
        // stays as it is.
        if ((i == 0 || !isWordChar(s.at(i - 1))) && s.mid(i, 6).compare(QStringLiteral("IsNull"), Qt::CaseInsensitive) == 0) {
            int j = i + 6;
            while (j < s.size() && s.at(j).isSpace())
                ++j;
            if (j < s.size() && s.at(j) == QLatin1Char('(') && !(i + 6 < s.size() && isWordChar(s.at(i + 6)))) {
                const int end = operandEnd(s, j);   // the parenthesised argument
                // Strips both parentheses: in IsNull(a.b) at 0, j is 6 and end is 11, so 3
                // characters from 7 give a.b.
                const QString arg = s.mid(j + 1, end - j - 2);
                // The loop jumps past the argument, so it gets a call of its own, which handles a
                // nested IsNull or & inside it.
                out += QLatin1Char('(') + translateOlderDialect(arg, error).trimmed() + QStringLiteral(" IS NULL)");
                i = end;
                continue;
            }
        }
        if ((i == 0 || !isWordChar(s.at(i - 1)))
            && s.mid(i, 11).compare(QStringLiteral("DISTINCTROW"), Qt::CaseInsensitive) == 0
            && !(i + 11 < s.size() && isWordChar(s.at(i + 11)))) {
            out += QStringLiteral("DISTINCT");
            i += 11;
            continue;
        }
        out += c;
        ++i;
    }
    s = out;

    // Pass 2: & joins, one at a time.
    for (;;) {
        // The search starts over each time because the replacement shifts positions. Each turn
        // replaces one & with ||, so the loop ends.
        int amp = -1;
        for (int k = 0; k < s.size(); ++k) {
            if (isQuote(s.at(k))) {
                const int e = skipQuoted(s, k);
                if (e < 0)
                    break;
                k = e - 1;
                continue;
            }
            if (s.at(k) == QLatin1Char('&')) {
                amp = k;
                break;
            }
        }
        if (amp < 0)
            break;
        const int ls = operandStart(s, amp);
        const int re = operandEnd(s, amp + 1);
        const QString left = s.mid(ls, amp - ls);
        const QString right = s.mid(amp + 1, re - amp - 1);
        // In a & b & c the second turn takes ifnull(b, '') as its left operand and wraps it again,
        // which does not change the value.
        const QString joined = wrapIfnull(left) + QStringLiteral(" || ") + wrapIfnull(right);
        s = s.left(ls) + joined + (re < s.size() && !s.at(re).isSpace() ? QStringLiteral("") : QString()) + s.mid(re);
    }
    return s;
}

} // namespace arq::wizard
