#pragma once
// A small reader of SELECT statements: enough to tell which tables the FROM
// clause names (with their aliases), what each select-list item qualifies,
// and where hidden columns can be added to the select list.
#include <QString>
#include <QStringList>
#include <QVector>

namespace arq::db::detail {

// A token of SQL text.
enum class TokenKind { Word, Ident, String, Number, Punct };
struct SqlToken {
    TokenKind kind;
    QString text;     // as written; identifiers and strings without their quotes
    int start;
    int end;
    int depth;        // parenthesis depth before the token
};
// Splits SQL text into tokens, comments left out; each punctuation
// character is a token of its own.
QVector<SqlToken> tokenizeSql(const QString& sql);

struct FromTable {
    QString table;   // name as written (unquoted, schema prefix dropped)
    QString alias;   // alias, or the table name when none
    bool grouped = false;   // joined inside parentheses: "FROM (a JOIN b ON ...) JOIN c ON ..."
};

struct SelectItem {
    QString qualifier;   // "a" of "a.x" ("" when none)
    bool star = false;   // "*" or "a.*"
};

struct ParsedSelect {
    bool ok = false;              // a plain SELECT we can add columns to
    int selectListEnd = -1;       // offset where ", extra" can be inserted
    QVector<FromTable> from;      // every table the FROM clause names, in its order
    int sources = 0;              // the FROM clause's tables, sub-queries and table-valued functions
    bool commaJoin = false;       // some of them are joined with a comma
    QVector<SelectItem> items;
};

ParsedSelect parseSelect(const QString& sql);

// Splits "col [ASC|DESC], ..." into names and descending flags. Names may be
// quoted with [] or "". Returns false when the text is malformed.
bool parseSortSpec(const QString& spec, QStringList* names, QVector<bool>* descending);

} // namespace arq::db::detail
