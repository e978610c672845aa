/*
 * Works on a flat list of tokens instead of a syntax tree: the text is cut into tokens that carry
 * their parenthesis depth, and the parser looks for clause words at depth 0, so whatever sits in a
 * sub-query or function call is passed over. A statement whose shape rules out extra columns is
 * given up early. The ok flag turns true as the very last step, so the other fields count only
 * when it is set. Sort lists go through the same tokenizer.
 */
#include "platform/db/select_parser.h"
#include <QSet>

namespace arq::db::detail {

namespace {

using Kind = TokenKind;

using Tok = SqlToken;

} // namespace

// Walks the text once; each branch either skips blanks and comments or appends one token with its
// offsets into the original text. Unclosed quotes and block comments run to the end of the text
// without an error.
QVector<SqlToken> tokenizeSql(const QString& s)
{
    QVector<Tok> out;
    int depth = 0;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int e = int(s.indexOf(QStringLiteral("*/"), i + 2));
            i = e < 0 ? n : e + 2;
            continue;
        }
        const int start = i;
        if (c.isLetter() || c == u'_') {
            while (i < n && (s[i].isLetterOrNumber() || s[i] == u'_' || s[i] == u'$')) ++i;
            out.append({Kind::Word, s.mid(start, i - start), start, i, depth});
            continue;
        }
        if (c == u'"' || c == u'`' || c == u'[' || c == u'\'') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString text;
            ++i;
            while (i < n) {
                if (s[i] == close) {
                    // A doubled closing quote stands for one quote character, so 'it''s' yields
                    // it's; brackets have no such escape and end at the first ].
                    if (close != u']' && i + 1 < n && s[i + 1] == close) { text += close; i += 2; continue; }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            out.append({c == u'\'' ? Kind::String : Kind::Ident, text, start, i, depth});
            continue;
        }
        if (c.isDigit()) {
            while (i < n && (s[i].isLetterOrNumber() || s[i] == u'.')) ++i;
            out.append({Kind::Number, s.mid(start, i - start), start, i, depth});
            continue;
        }
        // Depth drops before a closing parenthesis is recorded and rises after an opening one, so
        // both of a pair carry the same depth and their content one more: the tokens of f(x) have
        // depths 0, 0, 1, 0.
        if (c == u')') --depth;
        out.append({Kind::Punct, QString(c), start, i + 1, depth});
        if (c == u'(') ++depth;
        ++i;
    }
    return out;
}

namespace {

// Matches bare words only, so a quoted name such as [From] is not taken for a keyword.
bool isWord(const Tok& t, const char* w)
{
    return t.kind == Kind::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

bool isPunct(const Tok& t, char c)
{
    return t.kind == Kind::Punct && t.text.size() == 1 && t.text[0] == QLatin1Char(c);
}

// Holds words that can follow a source and must not be read as its alias: without LEFT here, "a
// LEFT JOIN b" would give a the alias LEFT.
const QSet<QString>& reserved()
{
    static const QSet<QString> words = {
        QStringLiteral("ON"), QStringLiteral("USING"), QStringLiteral("JOIN"), QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"), QStringLiteral("FULL"), QStringLiteral("INNER"), QStringLiteral("OUTER"),
        QStringLiteral("CROSS"), QStringLiteral("NATURAL"), QStringLiteral("INDEXED"), QStringLiteral("NOT"),
        QStringLiteral("WHERE"), QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("ORDER"),
        QStringLiteral("LIMIT"), QStringLiteral("WINDOW"), QStringLiteral("UNION"), QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"), QStringLiteral("AS"), QStringLiteral("FROM"), QStringLiteral("SELECT")};
    return words;
}

bool isReserved(const Tok& t)
{
    return t.kind == Kind::Word && reserved().contains(t.text.toUpper());
}

// OUTER is absent because it does not begin a join operator; readJoin steps over it separately.
bool isJoinWord(const Tok& t)
{
    return isWord(t, "JOIN") || isWord(t, "LEFT") || isWord(t, "RIGHT") || isWord(t, "FULL")
           || isWord(t, "INNER") || isWord(t, "CROSS") || isWord(t, "NATURAL");
}

bool isName(const Tok& t)
{
    return t.kind == Kind::Ident || (t.kind == Kind::Word && !isReserved(t));
}

bool isSubqueryStart(const Tok& t)
{
    return isWord(t, "SELECT") || isWord(t, "WITH") || isWord(t, "VALUES");
}

// Reads the sources of a join from *k: the FROM clause's own (depth 0, up
// to the clause's end) or those of a join in parentheses (depth > 0, up to
// its closing parenthesis, left at *k). False when a source is no name, no
// sub-query and no join in parentheses.
bool readJoin(const QVector<Tok>& t, int* k, int depth, ParsedSelect* p)
{
    const auto atEnd = [&](int x) {
        if (x >= t.size())
            return true;
        if (depth > 0)
            return isPunct(t[x], ')') && t[x].depth == depth - 1;
        // GROUP, WINDOW and the set operators need no test here, since parseSelect turns such
        // statements down before it calls readJoin.
        return t[x].depth == 0 && (isWord(t[x], "WHERE") || isWord(t[x], "HAVING") || isWord(t[x], "ORDER")
                                   || isWord(t[x], "LIMIT") || isPunct(t[x], ';'));
    };
    while (!atEnd(*k)) {
        // one source
        if (isPunct(t[*k], '(') && *k + 1 < t.size() && !isSubqueryStart(t[*k + 1])) {
            ++*k;   // a join in parentheses: its tables are named in this FROM clause
            // The nested call stops on the closing parenthesis, which is then stepped over;
            // running out of tokens instead means the parenthesis was not closed.
            if (!readJoin(t, k, depth + 1, p) || *k >= t.size())
                return false;
            ++*k;
        } else if (isPunct(t[*k], '(')) {
            ++p->sources;   // a sub-query: its tables stay inside it
            ++*k;
            while (*k < t.size() && !(isPunct(t[*k], ')') && t[*k].depth == depth)) ++*k;
            ++*k;
        } else if (isName(t[*k])) {
            ++p->sources;
            QString name = t[*k].text;
            ++*k;
            if (*k + 1 < t.size() && isPunct(t[*k], '.') && isName(t[*k + 1])) {
                name = t[*k + 1].text;   // schema.table
                *k += 2;
            }
            // The function has been counted in sources but gets no entry in from, so sources can
            // exceed the size of from, as it does with sub-queries.
            if (*k < t.size() && isPunct(t[*k], '('))
                name.clear();            // table-valued function
            QString alias = name;
            if (*k < t.size() && isWord(t[*k], "AS")) ++*k;
            if (*k < t.size() && isName(t[*k]) && t[*k].depth == depth) {
                alias = t[*k].text;
                ++*k;
            }
            if (!name.isEmpty())
                p->from.append({name, alias, depth > 0});
        } else {
            return false;
        }
        // skip to the next source: ON/USING clauses, INDEXED BY, function args
        while (!atEnd(*k) && !(t[*k].depth == depth && (isPunct(t[*k], ',') || isJoinWord(t[*k])))) ++*k;
        // Takes the whole join operator, three rounds for LEFT OUTER JOIN, and leaves *k on the
        // next source.
        while (!atEnd(*k) && t[*k].depth == depth && (isPunct(t[*k], ',') || isJoinWord(t[*k]) || isWord(t[*k], "OUTER"))) {
            if (isPunct(t[*k], ','))
                p->commaJoin = true;
            ++*k;
        }
    }
    return true;
}

} // namespace

ParsedSelect parseSelect(const QString& sql)
{
    ParsedSelect p;
    const QVector<Tok> t = tokenizeSql(sql);
    if (t.isEmpty() || !isWord(t[0], "SELECT"))
        return p;
    int i = 1;
    if (i < t.size() && isWord(t[i], "DISTINCT"))
        return p;   // extra columns would change which rows are distinct
    if (i < t.size() && isWord(t[i], "ALL"))
        ++i;
    const int listStart = i;
    int from = -1;
    // A FROM inside a select-list sub-query lies at depth 1 or more and does not count.
    for (int k = listStart; k < t.size(); ++k)
        if (t[k].depth == 0 && isWord(t[k], "FROM")) { from = k; break; }
    if (from < 0)
        return p;
    // In a union an added column would have to appear in every branch, and a grouped row can stand
    // for several source rows, so neither is accepted. Sub-queries may still use both, as they lie
    // deeper.
    for (int k = from; k < t.size(); ++k) {
        if (t[k].depth != 0)
            continue;
        if (isWord(t[k], "UNION") || isWord(t[k], "INTERSECT") || isWord(t[k], "EXCEPT")
            || isWord(t[k], "GROUP") || isWord(t[k], "WINDOW"))
            return p;
    }

    // select-list items
    int itemStart = listStart;
    // Runs up to and including FROM, which closes the last item as a comma would. "SELECT a.x, b.*
    // FROM" gives one item with qualifier a and one with qualifier b and star set.
    for (int k = listStart; k <= from; ++k) {
        if (k < from && !(t[k].depth == 0 && isPunct(t[k], ',')))
            continue;
        // An expression such as a.x + 1 fits none of the shapes below and keeps an empty
        // qualifier, but is still appended, so items stay in step with the select list.
        SelectItem item;
        const int len = k - itemStart;
        if (len == 1 && isPunct(t[itemStart], '*'))
            item.star = true;
        else if (len == 3 && isName(t[itemStart]) && isPunct(t[itemStart + 1], '.') && isPunct(t[itemStart + 2], '*'))
            item = {t[itemStart].text, true};
        else if (len >= 3 && isName(t[itemStart]) && isPunct(t[itemStart + 1], '.') && isName(t[itemStart + 2])
                 && (len == 3 || isWord(t[itemStart + 3], "AS") || (len == 4 && isName(t[itemStart + 3]))))
            item.qualifier = t[itemStart].text;
        p.items.append(item);
        itemStart = k + 1;
    }

    // FROM clause
    int k = from + 1;
    if (!readJoin(t, &k, 0, &p))
        return p;
    // In "SELECT a FROM t" this is 9, the F of FROM, so text inserted here must end with a blank.
    p.selectListEnd = t[from].start;
    p.ok = true;
    return p;
}

// The two lists are cleared first and grow together, one entry per term. On a false return they
// keep the terms read so far, so check the result before using them. Empty text gives true with
// empty lists, and a trailing comma is accepted.
bool parseSortSpec(const QString& spec, QStringList* names, QVector<bool>* descending)
{
    names->clear();
    descending->clear();
    const QVector<Tok> t = tokenizeSql(spec);
    int i = 0;
    while (i < t.size()) {
        if (!(t[i].kind == Kind::Word || t[i].kind == Kind::Ident))
            return false;
        QString name = t[i].text;
        ++i;
        // a bare name may hold blanks when written without brackets
        while (i < t.size() && t[i].kind == Kind::Word && !isWord(t[i], "ASC") && !isWord(t[i], "DESC")) {
            // Words are joined by one blank whatever the spacing was: Last   Name DESC gives "Last
            // Name", descending.
            name += u' ' + t[i].text;
            ++i;
        }
        bool desc = false;
        if (i < t.size() && (isWord(t[i], "ASC") || isWord(t[i], "DESC"))) {
            desc = isWord(t[i], "DESC");
            ++i;
        }
        names->append(name);
        descending->append(desc);
        if (i < t.size()) {
            // A term ends only at a comma or the end of the text, so a qualified name such as a.x
            // is refused at its dot.
            if (!isPunct(t[i], ','))
                return false;
            ++i;
        }
    }
    return true;
}

} // namespace arq::db::detail
