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
}

namespace arq {

struct AppState;

// The statistics SELECT over the items with their receipt, disposition and
// customStatsTable row: 34 fields, the last eight named by the headings.
// extraFields is the select list of the nine extra item columns (ending in
// ", "). The headings enter the text only as quoted identifiers.
QString buildCustomStatsSQL(const AuxHeadings& headings, const QString& extraFields);

class classCFHeadings {
public:
    // Works on the state's adoMainConn and adoStatisticsRS; loads the
    // headings and builds the SQL.
    explicit classCFHeadings(AppState& state);
    AppState& state() const { return m_state; }

    // Heading n (1 … 8); "" when the column key has no heading row.
    QString columnHeading(int n) const;
    AuxHeadings headings() const { return m_headings; }
    QString strCustomStatsSQL() const { return m_sql; }

    // Reads the eight item headings from the heading table by column key.
    void loadCustomFirearmHeadings();

    // Gives item heading n (1 … 8) a new text: checks it, then renames the
    // statistics column that bears the old heading and stores the heading
    // row in one transaction; rebuilds the SQL and reopens the statistics
    // recordset. A text equal to the heading held renames nothing. False
    // with the message to show when refused or failed; nothing changes then.
    bool setColumnHeading(int n, const QString& text, QString* message);

    // Copies an item value into the item's customStatsTable row (adding the
    // row when the item has none). A column key whose heading names no
    // column of the table writes nothing. An empty value is stored as Null.
    bool updatecustom(qint64 seqKey, const QString& columnKey, const QString& value,
                      db::DbError* error = nullptr);

    // Repairs customStatsTable: reloads the headings from the heading table
    // and gives the k-th text column of the table the k-th heading (the
    // ninth a name no heading uses), in one transaction. Then rebuilds the
    // SQL and reopens the statistics recordset.
    bool synchCustomStatsTable(db::DbError* error = nullptr);

    // Reopens the state's adoStatisticsRS on the SQL text.
    bool refreshAdoStatisticsRS(const QString& sql, db::DbError* error = nullptr);

private:
    db::Connection* connection(db::DbError* error) const;
    bool renameStatsColumn(db::Connection& conn, const QString& from, const QString& to, db::DbError* error);
    void rebuild();

    AppState& m_state;
    AuxHeadings m_headings;
    QString m_sql;
};

// The item custom headings of one run of the main window, kept by the window
// and handed to those that read or change them: made over the state at the
// first use, dropped when released (the window's unload); the next use makes
// them anew.
class CustomHeadingsKeeper {
public:
    explicit CustomHeadingsKeeper(AppState& state) : m_state(state) {}
    classCFHeadings& headings();
    void release() { m_headings.reset(); }
    // Stores item headings through headings() (setColumnHeading), as
    // classCHeadings::auxUpdateHeadings asks.
    StatisticsRenamer renamer();

private:
    AppState& m_state;
    std::unique_ptr<classCFHeadings> m_headings;
};

} // namespace arq
