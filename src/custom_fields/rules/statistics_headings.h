#pragma once
// The item custom headings and the statistics table: customStatsTable keeps
// every item's custom values once more as columns named after the item
// headings, so that the statistics SELECT can name them. classCFHeadings
// keeps the two in step: a heading change renames its column, a value
// written in the item window is copied into the item's row, and the repair
// renames every column after the headings again.
#include "custom_fields/rules/custom_headings.h"
#include "platform/db/db_error.h"
#include <QString>
#include <QStringList>
#include <memory>

namespace arq::db {
class Connection;
class Recordset;
}

namespace arq {

class Session;
struct AuxRecordsets;

// The statistics SELECT over the items with their receipt, disposition and
// customStatsTable row: 34 fields, the last eight named by the headings.
// extraFields is the select list of the nine extra item columns (ending in
// ", "). The headings enter the text only as quoted identifiers.
QString buildCustomStatsSQL(const AuxHeadings& headings, const QString& extraFields);

class classCFHeadings {
public:
    // Works on the session's connection and extra item columns; loads the
    // headings and builds the SQL.
    explicit classCFHeadings(Session& session);
    Session& session() const { return m_session; }

    // Heading n (1 … 8); "" when the column key has no heading row.
    QString columnHeading(int n) const;
    AuxHeadings headings() const { return m_headings; }
    QString strCustomStatsSQL() const { return m_sql; }

    // Reads the eight item headings from the heading table by column key
    // and builds the SQL on them; false when they could not be read (the
    // headings held stay, and headingsRead() says so until a read succeeds).
    bool loadCustomFirearmHeadings();
    bool headingsRead() const { return m_headingsRead; }

    // Gives item heading n (1 … 8) a new text: checks it, then renames the
    // statistics column that bears the old heading and stores the heading
    // row in one transaction; rebuilds the SQL, reopens the statistics rows
    // followed when they are open and reads the item heading recordset of
    // the set handed in again. A text equal to the heading held renames
    // nothing. False with the message to show when refused or failed;
    // nothing changes then; cause: the collection's error when it refused
    // the write.
    bool setColumnHeading(int n, const QString& text, QString* message, AuxRecordsets* recordsets = nullptr,
                          db::DbError* cause = nullptr);

    // Copies an item value into the item's customStatsTable row (adding the
    // row when the item has none). A column key whose heading names no
    // column of the table writes nothing. An empty value is stored as Null.
    bool updatecustom(qint64 seqKey, const QString& columnKey, const QString& value, db::DbError* error);

    // Whether customStatsTable has a text column named by each item heading,
    // as the heading table and the table read now: the repair's case is a
    // table out of step. NotRead, with the cause in *error, when either could
    // not be read (another program's hold, say): nothing is known then.
    enum class TableState { InStep, OutOfStep, NotRead };
    TableState statsTableState(db::DbError* error) const;

    // Repairs customStatsTable: reloads the headings from the heading table
    // and gives the k-th text column of the table the k-th heading (the
    // ninth a name no heading uses), in one transaction. Then rebuilds the
    // SQL and reopens the statistics rows on it.
    bool synchCustomStatsTable(db::Recordset& statistics, db::DbError* error = nullptr);

    // Reopens the statistics rows on the SQL text.
    bool refreshAdoStatisticsRS(db::Recordset& statistics, const QString& sql, db::DbError* error = nullptr);

    // The statistics rows that a heading change reopens while they are open
    // (the Statistics page's, which owns them; none once they are gone).
    void followStatisticsRows(const std::weak_ptr<db::Recordset>& statistics) { m_statisticsRows = statistics; }

private:
    db::Connection* connection(db::DbError* error) const;
    bool renameStatsColumn(db::Connection& conn, const QString& from, const QString& to, db::DbError* error);
    void rebuild();

    Session& m_session;
    AuxHeadings m_headings;
    bool m_headingsRead = false;
    QString m_sql;
    std::weak_ptr<db::Recordset> m_statisticsRows;
};

// The item custom headings of one run of the main window, kept by the window
// and handed to those that read or change them: made over the session at the
// first use, dropped when released (the window's unload); the next use makes
// them anew. Headings that could not be read when made are read again at
// each use until they are.
class CustomHeadingsKeeper {
public:
    explicit CustomHeadingsKeeper(Session& session) : m_session(session) {}
    classCFHeadings& headings();
    void release() { m_headings.reset(); }
    // Stores item headings through headings() (setColumnHeading), as
    // classCHeadings::auxUpdateHeadings asks. The item heading recordset of
    // the set handed in is read again.
    StatisticsRenamer renamer(AuxRecordsets* recordsets = nullptr);

private:
    Session& m_session;
    std::unique_ptr<classCFHeadings> m_headings;
};

} // namespace arq
