#pragma once
// The eight custom headings of a record kind: read from the kind's heading
// table by column key, checked, and stored one at a time.
#include "schema/custom_field_tables.h"
#include "custom_fields/rules/custom_values.h"
#include "platform/db/db_error.h"
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace arq::db {
class Connection;
class Recordset;
}

namespace arq {

struct AuxRecordsets;

// Headings by column index ("Column1" is index 0); nullopt where the column
// key has no heading row.
using AuxHeadings = std::array<std::optional<QString>, kCustomFieldCount>;

inline constexpr int kMaxHeadingLength = 50;

// Gives item heading n (1 … 8) a new text together with the statistics
// column that bears the heading (CustomHeadingsKeeper::renamer, statistics_headings.h);
// false with the message to show when refused or failed, and its cause
// when the collection refused the write.
using StatisticsRenamer = std::function<bool(int n, const QString& text, QString* message, db::DbError* cause)>;

// True when the heading holds none of the characters that cannot stand in a
// column name: ! ` [ ] . " ' and control characters (line breaks among them).
bool validColumnName(const QString& heading);

// The message that refuses a heading for the column at index, or "" when it
// may be stored. A heading must be non-empty, at most 50 characters long,
// free of the characters above, not "seqKey", and not the heading of another
// column of the kind, letter case aside.
QString headingRefusal(const QString& heading, int index, const AuxHeadings& current);
// What a heading that could not be stored leaves, told when the disk is full.
inline const QString kHeadingsKept = QStringLiteral("The headings are kept as they were.");

class classCHeadings {
public:
    // The headings of a shared heading recordset, mapped by column key.
    static AuxHeadings loadAuxHeadings(db::Recordset& rs);
    // The headings as the heading table holds them now; false with the
    // cause in *error when they could not be read (another program's hold,
    // say): *headings is then left as it was.
    static bool readHeadings(db::Connection& conn, CustomFieldKind kind, AuxHeadings* headings, db::DbError* error);

    // Checks and stores the heading of the column key for a kind and
    // re-reads the kind's heading recordset of the set (when one is
    // handed in). Item headings are
    // stored by renameStatistics, which renames their statistics column too.
    // False with the message to show when the heading was refused or could
    // not be stored; nothing is changed then. cause: the collection's error
    // when it refused the write (none when the heading itself was refused).
    static bool auxUpdateHeadings(AuxRecordsets* recordsets, db::Connection& conn, CustomFieldKind kind, const QString& columnKey,
                                  const QString& value, QString* message, const StatisticsRenamer& renameStatistics,
                                  db::DbError* cause = nullptr);

    // Writes the heading row of a column key (updating it, or adding it when
    // the key has none) inside the caller's transaction.
    static bool writeHeadingRow(db::Connection& conn, CustomFieldKind kind, const QString& columnKey,
                                const QString& value, db::DbError* error);
    // Re-reads the kind's heading recordset of the set when it is open; a
    // re-read that fails is logged.
    static void requeryHeadings(AuxRecordsets* recordsets, CustomFieldKind kind);
};

} // namespace arq
