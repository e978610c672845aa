/*
 * Works out field types for the result columns of a prepared statement. A column that SQLite can
 * trace to a table, or for which it knows a declared type, is typed from the schema registry or
 * from that declaration. The others are computed: their text is cut out of the select list and
 * read by a small precedence parser that derives a type from operators, functions and operands. A
 * column named inside such an expression is typed by preparing, but never running, a one-column
 * SELECT over the same FROM clause. Where the parser meets something it does not know, the column
 * keeps ColumnType's default.
 */
#include "platform/db/column_types.h"

#include "platform/db/select_parser.h"

#include <QHash>
#include <functional>
#include <optional>
#include <sqlite3.h>

namespace arq::db {

using detail::SqlToken;
using detail::TokenKind;

namespace {

// The type of a sub-expression while it is read.
struct Typed {
    // Unknown is not a failure: reading goes on, and "(SELECT ...) = 1" still becomes Long because
    // a comparison's type does not depend on its operands. Null gives way to the type it is
    // combined with. The type field counts only when kind is Known.
    enum Kind { Unknown, Null, Known } kind = Unknown;
    FieldType type = FieldType::Text;
    // Stays true through arithmetic only when both operands are literal, and read() gives no type
    // for such a result: "1 + 2" gets none, "Qty + 2" does.
    bool literal = false;   // a value written in the text, no column read
};

Typed unknown() { return {}; }
Typed null() { return {Typed::Null, FieldType::Text, true}; }
Typed known(FieldType t, bool literal = false) { return {Typed::Known, t, literal}; }
// SQLite has no boolean type; a comparison or logical test yields the whole number 0 or 1.
Typed boolean() { return known(FieldType::Long); }

bool isWhole(FieldType t)
{
    return t == FieldType::Byte || t == FieldType::Integer || t == FieldType::Long || t == FieldType::AutoNumber
           || t == FieldType::YesNo;
}

// The order in which numbers take the wider type: whole numbers, single,
// double, money (money is kept exact, so it wins).
int numericRank(FieldType t)
{
    if (isWhole(t))
        return 1;
    switch (t) {
    case FieldType::Single: return 2;
    case FieldType::Double: return 3;
    case FieldType::Currency: return 4;
    // Rank 0 marks a type that is not a number, such as text; callers test for it before they use
    // ofRank.
    default: return 0;
    }
}

FieldType ofRank(int rank)
{
    switch (rank) {
    // The narrower whole types are not kept: Byte combined with Integer comes out as Long.
    case 1: return FieldType::Long;
    case 2: return FieldType::Single;
    case 3: return FieldType::Double;
    default: return FieldType::Currency;
    }
}

// Arithmetic on two operands; op is one of + - * / %.
Typed arithmetic(const Typed& a, const Typed& b, QChar op)
{
    if (a.kind == Typed::Unknown || b.kind == Typed::Unknown)
        return unknown();
    // The other operand decides the type, so "Price + NULL" is typed like Price.
    if (a.kind == Typed::Null)
        return b;
    if (b.kind == Typed::Null)
        return a;
    const int ra = numericRank(a.type), rb = numericRank(b.type);
    if (ra == 0 || rb == 0)
        return unknown();
    const bool literal = a.literal && b.literal;
    // The remainder is Long whatever the operands' ranks, so this comes before the widening.
    if (op == u'%')
        return known(FieldType::Long, literal);
    // The wider rank wins: Long (1) times Currency (4) gives Currency, Single (2) plus Double (3)
    // gives Double.
    int rank = std::max(ra, rb);
    if (op == u'/' && rank == 1)
        return known(FieldType::Long, literal);   // SQLite divides whole numbers as whole numbers
    return known(ofRank(rank), literal);
}

// The type of values that stand for one another (CASE branches, IFNULL).
Typed common(const QVector<Typed>& values)
{
    // Starting from Null lets the first typed value set the result; if all the values are Null the
    // result is Null, and read() then gives no type.
    Typed out = null();
    for (const Typed& v : values) {
        // One value of unknown type spoils the whole, since it could be the one returned.
        if (v.kind == Typed::Unknown)
            return unknown();
        if (v.kind == Typed::Null)
            continue;
        if (out.kind == Typed::Null) {
            out = v;
            continue;
        }
        // One value read from a column is enough to make the result count as not literal.
        out.literal = out.literal && v.literal;
        if (out.type == v.type)
            continue;
        const int ra = numericRank(out.type), rb = numericRank(v.type);
        // Numbers widen as in arithmetic, and Text with Memo becomes Memo. Any other mix, such as
        // Text with Long, has no common type.
        if (ra > 0 && rb > 0)
            out.type = ofRank(std::max(ra, rb));
        else if ((out.type == FieldType::Text || out.type == FieldType::Memo)
                 && (v.type == FieldType::Text || v.type == FieldType::Memo))
            out.type = FieldType::Memo;
        else
            return unknown();
    }
    return out;
}

// Reads one expression of a select list (a small precedence parser).
class ExpressionReader {
public:
    using Resolver = std::function<std::optional<FieldType>(const QString&, const QString&)>;
    // Both arguments are held by reference and must outlive the reader. The position is never set
    // back, so one reader reads one expression.
    ExpressionReader(const QVector<SqlToken>& tokens, const Resolver& resolve) : t(tokens), resolve(resolve) {}

    // Gives a type only if the whole token list is used up; a leftover token means the text was
    // not understood, and a type from its first part could be wrong.
    std::optional<FieldType> read()
    {
        const Typed e = expression(0);
        if (failed)
            return std::nullopt;
        // What may follow: an alias, with or without AS.
        if (i < t.size() && word("AS"))
            ++i;
        // A string may be an alias as well, as in "Price * 2 'Total'".
        if (i < t.size() && (t[i].kind == TokenKind::Ident || t[i].kind == TokenKind::Word
                             || t[i].kind == TokenKind::String))
            ++i;
        if (i != t.size() || e.kind != Typed::Known || e.literal)
            return std::nullopt;
        return e.type;
    }

private:
    // Depth comparisons below rely on an opening bracket and its closing one carrying the same
    // depth.
    const QVector<SqlToken>& t;
    const Resolver& resolve;
    int i = 0;
    bool failed = false;

    bool word(const char* w, int at = -1) const
    {
        const int k = at < 0 ? i : at;
        return k < t.size() && t[k].kind == TokenKind::Word
               && t[k].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool punct(char c, int at = -1) const
    {
        const int k = at < 0 ? i : at;
        return k < t.size() && t[k].kind == TokenKind::Punct && t[k].text.at(0) == QLatin1Char(c);
    }
    // Whether the token after k touches it (two-character operators).
    bool joined(int k) const { return k + 1 < t.size() && t[k].end == t[k + 1].start; }
    Typed fail()
    {
        // Sets a flag that the loops test, so an error deep in the recursion ends the whole
        // reading without exceptions.
        failed = true;
        return unknown();
    }
    // Skips a bracketed group starting at i ("(" ... ")").
    void skipGroup()
    {
        if (!punct('('))
            return;
        const int depth = t[i].depth;
        ++i;
        // The depth test passes over the closing brackets of inner groups: in "(a, (b), c)" only
        // the last one ends the skip.
        while (i < t.size() && !(punct(')') && t[i].depth == depth))
            ++i;
        if (i < t.size())
            ++i;
        else
            failed = true;
    }
    bool isName(int k) const { return k < t.size() && (t[k].kind == TokenKind::Word || t[k].kind == TokenKind::Ident); }

    // The binary operator at i: its precedence (0 when none) and length in tokens.
    int precedence(int* length, QString* op) const
    {
        *length = 1;
        // A result of 0 makes expression() stop, so AS, THEN, END, a comma or a closing bracket
        // ends an operand without being consumed.
        if (i >= t.size())
            return 0;
        const SqlToken& k = t[i];
        if (k.kind == TokenKind::Word) {
            const QString w = k.text.toUpper();
            *op = w;
            if (w == u"OR") return 1;
            // Level 3 is left out because it belongs to the prefix NOT, read in unary().
            if (w == u"AND") return 2;
            if (w == u"IS" || w == u"IN" || w == u"LIKE" || w == u"GLOB" || w == u"MATCH" || w == u"REGEXP"
                || w == u"BETWEEN" || w == u"ISNULL" || w == u"NOTNULL" || w == u"NOT")
                return 4;
            if (w == u"COLLATE") return 10;
            return 0;
        }
        if (k.kind != TokenKind::Punct)
            return 0;
        const QChar c = k.text.at(0);
        // The two characters of an operator arrive as separate tokens and form one operator only
        // when they touch: "<=" does, "< =" does not.
        const QChar next = joined(i) && t[i + 1].kind == TokenKind::Punct ? t[i + 1].text.at(0) : QChar();
        auto two = [&](QChar second) {
            if (next == second) {
                *length = 2;
                *op = QString(c) + second;
                return true;
            }
            *op = QString(c);
            return false;
        };
        switch (c.unicode()) {
        case '=': two(u'='); return 4;
        case '!': return two(u'=') ? 4 : 0;
        case '<':
            if (two(u'>'))
                return 4;   // <>
            if (two(u'<'))
                return 6;
            two(u'=');
            return 5;
        case '>':
            if (two(u'>'))
                return 6;
            two(u'=');
            return 5;
        case '&': *op = QString(c); return 6;
        // "||" joins text and binds tighter than arithmetic, while a single "|" is the bitwise
        // operator.
        case '|': return two(u'|') ? 9 : 6;
        case '+': *op = QString(c); return 7;
        // "->" is the JSON operator; expression() gives it an unknown type.
        case '-': return two(u'>') ? 9 : 7;
        case '*': case '/': case '%': *op = QString(c); return 8;
        default: return 0;
        }
    }

    // Reads operators that bind tighter than minimum. The right side is read with the operator's
    // own level, so equal levels group from the left: in "a - b + c" the right side of "-" stops
    // at "+", and the loop then adds c to the difference.
    Typed expression(int minimum)
    {
        Typed left = unary();
        while (!failed) {
            int length = 1;
            QString op;
            const int prec = precedence(&length, &op);
            if (prec == 0 || prec <= minimum)
                break;
            i += length;
            if (op == u"COLLATE") {
                // COLLATE changes how text compares and not its type, so only the collation name
                // is skipped and left is kept.
                if (!isName(i))
                    return fail();
                ++i;
                continue;
            }
            if (op == u"ISNULL" || op == u"NOTNULL") {
                left = boolean();
                continue;
            }
            if (op == u"NOT") {
                // "x NOT NULL" is a complete test with no right side.
                if (word("NULL")) {
                    ++i;
                    left = boolean();
                    continue;
                }
                if (!(word("LIKE") || word("GLOB") || word("MATCH") || word("REGEXP") || word("IN")
                      || word("BETWEEN")))
                    return fail();
                // The second word takes over as the operator, so "NOT IN" and "NOT LIKE" go
                // through the same branches as the plain forms; prec stays 4.
                op = t[i].text.toUpper();
                ++i;
            }
            if (op == u"IN") {
                if (punct('('))
                    skipGroup();
                else if (isName(i)) {
                    // The right side of IN may also be a table, schema.table or a table-valued
                    // function with its arguments.
                    ++i;
                    if (punct('.') && isName(i + 1))
                        i += 2;
                    if (punct('('))
                        skipGroup();
                } else {
                    return fail();
                }
                left = boolean();
                continue;
            }
            if (op == u"BETWEEN") {
                // Level 4 leaves the AND (level 2) unread, so it can serve as the separator of
                // BETWEEN. In "x BETWEEN 1 AND 2 AND y" the second AND is then read by this loop
                // as the logical one.
                expression(4);
                if (!word("AND"))
                    return fail();
                ++i;
                expression(4);
                left = boolean();
                continue;
            }
            if (op == u"IS") {
                // "IS NOT", "IS DISTINCT FROM" and "IS NOT DISTINCT FROM" are passed over here,
                // leaving just the operand to read.
                if (word("NOT"))
                    ++i;
                if (word("DISTINCT") && word("FROM", i + 1))
                    i += 2;
            }
            // The operand must be read even where its type is not used, to move the position past
            // it.
            const Typed right = expression(prec);
            if (op == u"LIKE" || op == u"GLOB" || op == u"MATCH" || op == u"REGEXP") {
                if (word("ESCAPE")) {
                    ++i;
                    expression(prec);
                }
            }
            if (prec == 7 || prec == 8)
                left = arithmetic(left, right, op.at(0));
            else if (op == u"||")
                left = known(FieldType::Text, left.literal && right.literal);
            else if (op == u"->")
                left = unknown();
            else
                left = boolean();
        }
        return failed ? unknown() : left;
    }

    Typed unary()
    {
        if (i >= t.size())
            return fail();
        if (punct('-') || punct('+')) {
            ++i;
            const Typed v = unary();
            // A sign before something that is not a number gives no type; Null and unknown
            // operands pass through.
            return v.kind == Typed::Known && numericRank(v.type) == 0 ? unknown() : v;
        }
        if (punct('~')) {
            ++i;
            unary();
            return known(FieldType::Long);
        }
        if (word("NOT")) {
            ++i;
            // Level 3 takes in comparisons but stops at AND: "NOT a = b AND c" reads as "(NOT a =
            // b) AND c".
            expression(3);
            return boolean();
        }
        return primary();
    }

    Typed primary()
    {
        // Reads t[i] without a bounds test; unary(), the only caller, has made sure that a token
        // is there.
        const SqlToken& k = t[i];
        switch (k.kind) {
        case TokenKind::Number: {
            ++i;
            bool whole = false;
            // Base 0 also accepts hexadecimal, so 0x10 is whole; "1.5" does not convert and
            // becomes Double.
            k.text.toLongLong(&whole, 0);
            return known(whole ? FieldType::Long : FieldType::Double, true);
        }
        case TokenKind::String:
            ++i;
            return known(FieldType::Text, true);
        case TokenKind::Punct:
            if (punct('(')) {
                // A subquery is skipped and not typed, but the expression around it can still get
                // a type.
                if (word("SELECT", i + 1) || word("WITH", i + 1) || word("VALUES", i + 1)) {
                    skipGroup();
                    return unknown();
                }
                ++i;
                const Typed inner = expression(0);
                if (!punct(')'))
                    return fail();   // a row value, or what this reader does not know
                ++i;
                return inner;
            }
            if (punct('?') || punct(':') || punct('@') || punct('$')) {
                ++i;
                // A parameter's name or number must touch its sign: ":id" and "?1" are taken
                // whole. The value is bound later, so the type is unknown.
                if (i < t.size() && (t[i].kind == TokenKind::Word || t[i].kind == TokenKind::Number)
                    && t[i - 1].end == t[i].start)
                    ++i;
                return unknown();
            }
            return fail();
        default:
            break;
        }
        const QString w = k.text.toUpper();
        if (k.kind == TokenKind::Word) {
            if (w == u"NULL") { ++i; return null(); }
            if (w == u"TRUE" || w == u"FALSE") { ++i; return known(FieldType::Long, true); }
            if (w == u"CURRENT_DATE" || w == u"CURRENT_TIMESTAMP") { ++i; return known(FieldType::Date); }
            if (w == u"CURRENT_TIME") { ++i; return known(FieldType::Text); }
            if (w == u"CASE") return caseExpression();
            if (w == u"CAST") return castExpression();
            if (w == u"EXISTS") {
                ++i;
                skipGroup();
                return boolean();
            }
        }
        // Tested before the column case, since a function name looks like a column until the
        // bracket is seen.
        if (punct('(', i + 1))
            return function(k.text.toLower());
        // A column: name, table.name or schema.table.name.
        QString qualifier, name = k.text;
        ++i;
        // Only the last two parts are kept: "main.Guns.Price" ends with qualifier Guns and name
        // Price.
        while (punct('.') && isName(i + 1)) {
            qualifier = name;
            name = t[i + 1].text;
            i += 2;
        }
        const std::optional<FieldType> type = resolve ? resolve(qualifier, name) : std::nullopt;
        return type ? known(*type) : unknown();
    }

    Typed caseExpression()
    {
        ++i;   // CASE
        // In "CASE x WHEN ..." the compared value comes first; it and the conditions are read only
        // to get past them, and the THEN and ELSE values alone decide the type.
        if (!word("WHEN"))
            expression(0);
        QVector<Typed> results;
        while (!failed && word("WHEN")) {
            ++i;
            expression(0);
            if (!word("THEN"))
                return fail();
            ++i;
            results << expression(0);
        }
        // Without ELSE the result may be NULL, which would not change the common type, so nothing
        // is added.
        if (word("ELSE")) {
            ++i;
            results << expression(0);
        }
        if (!word("END"))
            return fail();
        ++i;
        return common(results);
    }

    Typed castExpression()
    {
        ++i;   // CAST
        if (!punct('('))
            return fail();
        // Remembered so that the bracket in a type such as DECIMAL(10,2) does not end the CAST.
        const int open = t[i].depth;
        ++i;
        expression(0);
        if (!word("AS"))
            return fail();
        ++i;
        QString declared;
        while (i < t.size() && !(punct(')') && t[i].depth == open)) {
            declared += t[i].text + u' ';
            ++i;
        }
        if (i >= t.size())
            return fail();
        ++i;
        // Not marked literal, so "CAST(0 AS REAL)" gives the column a type although no column is
        // read.
        return known(fieldTypeFromDeclared(declared));
    }

    // The arguments of a call at i ("(" ...): their types.
    QVector<Typed> arguments(bool* star)
    {
        QVector<Typed> out;
        ++i;   // (
        *star = false;
        if (punct(')')) {
            ++i;
            return out;
        }
        if (punct('*')) {
            *star = true;
            ++i;
        } else {
            // DISTINCT or ALL before the first argument affects which rows count, not the type.
            if (word("DISTINCT") || word("ALL"))
                ++i;
            out << expression(0);
            while (!failed && punct(',')) {
                ++i;
                out << expression(0);
            }
            if (word("ORDER")) {   // group_concat(x ORDER BY ...)
                while (i < t.size() && !punct(')'))
                    ++i;
            }
        }
        if (!punct(')')) {
            fail();
            return out;
        }
        ++i;
        // FILTER (WHERE ...) and OVER (...) or OVER name do not change the type.
        if (word("FILTER")) {
            ++i;
            skipGroup();
        }
        if (word("OVER")) {
            ++i;
            if (punct('('))
                skipGroup();
            else if (isName(i))
                ++i;
        }
        return out;
    }

    Typed function(const QString& name)
    {
        ++i;   // the name
        bool star = false;
        const QVector<Typed> args = arguments(&star);
        // Must come before the name lookups: a fixed result type would otherwise be returned for
        // arguments that were not read properly.
        if (failed)
            return unknown();
        auto first = [&] { return args.isEmpty() ? unknown() : args.first(); };
        // An aggregate or rounding of money stays money; of whole numbers
        // stays whole where SQLite keeps it whole.
        auto numeric = [&](const Typed& v, bool keepWhole) {
            if (v.kind != Typed::Known)
                return v;
            const int rank = numericRank(v.type);
            if (rank == 0)
                return unknown();
            // sum and abs keep Long for whole numbers; avg, total and round turn them into Double.
            // Single, Double and Currency keep their type either way.
            return known(rank == 1 && !keepWhole ? FieldType::Double : ofRank(rank), v.literal);
        };
        static const QStringList whole = {"count", "length", "octet_length", "instr", "unicode", "sign", "random",
                                          "changes", "total_changes", "last_insert_rowid", "unixepoch"};
        static const QStringList text = {"lower", "upper", "trim", "ltrim", "rtrim", "substr", "substring",
                                         "replace", "printf", "format", "group_concat", "string_agg", "quote",
                                         "hex", "char", "typeof", "strftime", "time", "soundex", "concat",
                                         "concat_ws", "zeroblob"};
        if (whole.contains(name))
            return known(FieldType::Long);
        if (text.contains(name))
            return known(FieldType::Text);
        if (name == u"date" || name == u"datetime")
            return known(FieldType::Date);
        if (name == u"julianday")
            return known(FieldType::Double);
        if (name == u"sum" || name == u"abs")
            return numeric(first(), true);
        if (name == u"total" || name == u"avg")
            return numeric(first(), false);
        if (name == u"round")
            return numeric(first(), false);
        if (name == u"min" || name == u"max" || name == u"coalesce" || name == u"ifnull")
            return common(args);
        if (name == u"nullif" || name == u"likely" || name == u"unlikely" || name == u"likelihood")
            return first();
        // The first argument is the condition and is left out of the common type.
        if (name == u"iif" || name == u"if")
            return common(args.mid(1));
        return unknown();
    }
};

// A select list's items as token ranges, and the text of its FROM clause.
struct SelectShape {
    QVector<QVector<SqlToken>> items;
    QString prefix;       // a WITH clause before the SELECT
    QString fromClause;   // "FROM ..." up to WHERE, GROUP, ORDER and the like; "" when none
};

SelectShape shapeOf(const QString& sql)
{
    SelectShape shape;
    const QVector<SqlToken> t = detail::tokenizeSql(sql);
    auto isWord = [&](int k, const char* w) {
        return k < t.size() && t[k].kind == TokenKind::Word
               && t[k].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    int select = -1;
    for (int k = 0; k < t.size() && select < 0; ++k)
        if (t[k].depth == 0 && isWord(k, "SELECT"))
            select = k;
    if (select < 0)
        return shape;
    shape.prefix = sql.left(t[select].start);
    int k = select + 1;
    if (isWord(k, "DISTINCT") || isWord(k, "ALL"))
        ++k;
    QVector<SqlToken> item;
    int from = -1;
    for (; k < t.size(); ++k) {
        const SqlToken& tok = t[k];
        if (tok.depth == 0 && tok.kind == TokenKind::Word
            && (isWord(k, "FROM") || isWord(k, "WHERE") || isWord(k, "GROUP") || isWord(k, "ORDER")
                || isWord(k, "LIMIT") || isWord(k, "UNION") || isWord(k, "WINDOW") || isWord(k, "HAVING")
                || isWord(k, "EXCEPT") || isWord(k, "INTERSECT"))) {
            if (isWord(k, "FROM"))
                from = k;
            // The first clause word outside brackets ends the list. For a UNION this means that
            // the first SELECT alone supplies the items.
            break;
        }
        if (tok.depth == 0 && tok.kind == TokenKind::Punct && tok.text == u";")
            break;
        // Commas inside brackets, as in "round(a, 2)", have a greater depth and do not split an
        // item.
        if (tok.depth == 0 && tok.kind == TokenKind::Punct && tok.text == u",") {
            shape.items << item;
            item.clear();
            continue;
        }
        item << tok;
    }
    // The last item has no comma after it. An empty list also leaves one empty item here, which
    // resultColumnTypes skips.
    shape.items << item;
    if (from < 0)
        return shape;
    int end = from + 1;
    for (; end < t.size(); ++end) {
        if (t[end].depth != 0)
            continue;
        if (isWord(end, "WHERE") || isWord(end, "GROUP") || isWord(end, "ORDER") || isWord(end, "LIMIT")
            || isWord(end, "UNION") || isWord(end, "WINDOW") || isWord(end, "HAVING") || isWord(end, "EXCEPT")
            || isWord(end, "INTERSECT") || (t[end].kind == TokenKind::Punct && t[end].text == u";"))
            break;
    }
    // Cut from the original text and not rebuilt from tokens, so quoting and joins stay exactly as
    // written.
    const int stop = end < t.size() ? t[end].start : int(sql.size());
    shape.fromClause = sql.mid(t[from].start, stop - t[from].start);
    return shape;
}

bool isStar(const QVector<SqlToken>& item)
{
    // Matches "*" and "t.*" only; "count(*)" ends in a bracket and stays an ordinary item.
    return !item.isEmpty() && item.last().kind == TokenKind::Punct && item.last().text == u"*"
           && (item.size() == 1 || (item.size() == 3 && item[1].text == u"."));
}

ColumnType typeOfOrigin(const SchemaRegistry* registry, const char* table, const char* column, const char* declared)
{
    ColumnType out;
    // The registry comes first, as it can hold a definition for the column; the declared type
    // serves when no table, registry or entry is there.
    if (table && registry)
        if (const ColumnDef* def = registry->column(QString::fromUtf8(table), QString::fromUtf8(column))) {
            out.type = def->type;
            out.size = def->size;
            return out;
        }
    out.type = fieldTypeFromDeclared(QString::fromUtf8(declared ? declared : ""), &out.size);
    return out;
}

} // namespace

std::optional<FieldType> expressionType(
    const QString& expression,
    const std::function<std::optional<FieldType>(const QString& qualifier, const QString& column)>& columnType)
{
    // Kept in a local because the reader only refers to the tokens.
    const QVector<SqlToken> tokens = detail::tokenizeSql(expression);
    return ExpressionReader(tokens, columnType).read();
}

QVector<ColumnType> resultColumnTypes(sqlite3_stmt* st, const QString& sql, const SchemaRegistry* registry,
                                      int columns)
{
    QVector<ColumnType> out(columns);
    QVector<int> computed;
    for (int c = 0; c < columns; ++c) {
        const char* declared = sqlite3_column_decltype(st, c);
        const char* table = sqlite3_column_table_name(st, c);
        // SQLite gives neither a table nor a declared type for a computed column.
        if (!table && !declared)
            computed << c;
        else
            out[c] = typeOfOrigin(registry, table, sqlite3_column_origin_name(st, c), declared);
    }
    // Plain columns need no parsing of the statement's text.
    if (computed.isEmpty())
        return out;

    // Each computed column is typed from its item of the select list; the
    // items line up with the columns, a "*" standing for columns not counted.
    const SelectShape shape = shapeOf(sql);
    int firstStar = -1, lastStar = -1;
    for (int k = 0; k < shape.items.size(); ++k)
        if (isStar(shape.items[k])) {
            lastStar = k;
            if (firstStar < 0)
                firstStar = k;
        }
    auto itemOf = [&](int column) -> const QVector<SqlToken>* {
        // Without a star the items must match the columns one to one; a different count means the
        // list was not understood, and no item is used.
        if (firstStar < 0)
            return shape.items.size() == columns ? &shape.items[column] : nullptr;
        if (column < firstStar)
            return &shape.items[column];
        // Items after the last star are counted from the end. In "SELECT a+1, t.*, b*2" with three
        // columns in t, there are 5 columns and 3 items: column 4 gives k = 3 - 1 = 2, which is
        // "b*2", while column 2 gives k = 0 and has no item. Items between two stars cannot be
        // placed and are left out too.
        const int fromEnd = columns - column;
        const int k = int(shape.items.size()) - fromEnd;
        return k > lastStar && k < shape.items.size() ? &shape.items[k] : nullptr;
    };
    // A column the expression reads: typed as a SELECT of it alone over the
    // same FROM clause types it.
    sqlite3* handle = sqlite3_db_handle(st);
    // Keeps failed probes as well, so a column used in several expressions is prepared once. The
    // key is lower case because SQLite compares column names without regard to case.
    QHash<QString, std::optional<FieldType>> known;
    auto resolve = [&](const QString& qualifier, const QString& column) -> std::optional<FieldType> {
        if (shape.fromClause.isEmpty())
            return std::nullopt;
        // Quoted so that names with spaces or reserved words still form a valid SELECT.
        const QString ref = qualifier.isEmpty() ? quoteIdent(column) : quoteIdent(qualifier) + u'.' + quoteIdent(column);
        if (auto it = known.constFind(ref.toLower()); it != known.cend())
            return *it;
        std::optional<FieldType> type;
        // The WITH text goes in front because the FROM clause may name its tables. The WHERE part
        // is not needed, since the probe is only prepared to learn the column's type.
        const QByteArray text = (shape.prefix + QStringLiteral("SELECT ") + ref + u' ' + shape.fromClause).toUtf8();
        sqlite3_stmt* probe = nullptr;
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &probe, nullptr) == SQLITE_OK && probe
            && sqlite3_column_count(probe) == 1) {
            const char* table = sqlite3_column_table_name(probe, 0);
            const char* declared = sqlite3_column_decltype(probe, 0);
            // A column that is itself computed in a subquery has neither, so it stays untyped.
            if (table || declared)
                type = typeOfOrigin(registry, table, sqlite3_column_origin_name(probe, 0), declared).type;
        }
        // Comes after the type is read, because the table and declared names belong to the probe
        // statement. Finalizing a null probe after a failed prepare does nothing.
        sqlite3_finalize(probe);
        known.insert(ref.toLower(), type);
        return type;
    };
    for (int c : computed) {
        const QVector<SqlToken>* item = itemOf(c);
        if (!item || item->isEmpty())
            continue;
        // Taken from the source text between the first and last token, then tokenized again, so
        // that depths in the item start afresh.
        const QString itemText = sql.mid(item->first().start, item->last().end - item->first().start);
        // Only the type is filled in; a computed column has no declared size to take over.
        if (const auto type = expressionType(itemText, resolve))
            out[c].type = *type;
    }
    return out;
}

} // namespace arq::db
