#pragma once
// The custom values of one record: eight texts stored per owner key and
// column key ("Column1" … "Column8") in the kind's value table, reached
// through the kind's shared value recordset.
#include "schema/custom_field_tables.h"
#include "platform/db/db_error.h"
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace arq::db {
class Recordset;
}

namespace arq {

struct AuxRecordsets;

inline constexpr int kCustomFieldCount = 8;

// "Column1" for index 0 … "Column8" for index 7.
QString customColumnKey(int index);
// The index of an exact column key "Column1" … "Column8", else -1.
int customColumnIndex(const QString& columnKey);

// The custom-field recordsets of a kind (slots of the set).
std::unique_ptr<db::Recordset>& auxValueRecordset(AuxRecordsets& recordsets, CustomFieldKind kind);
std::unique_ptr<db::Recordset>& auxHeadingRecordset(AuxRecordsets& recordsets, CustomFieldKind kind);

// Moves to the first row of that owner and column key (exact, with case);
// false when there is none (the recordset then stands past its last row,
// or is not moved when it has no rows).
bool findAuxRecord(qint64 ownerKey, db::Recordset& rs, const QString& columnKey);
// Moves to the first heading row of that column key; false when none.
bool findAuxHeading(db::Recordset& rs, const QString& columnKey);

// The stored values of one owner by column index; a column without a row is
// nullopt, a Null value reads as "". Reads only.
using AuxFieldValues = std::array<std::optional<QString>, kCustomFieldCount>;
// False when the owner has no row at all.
bool loadAuxFields(qint64 ownerKey, db::Recordset& rs, AuxFieldValues* values);

enum class AuxStoreResult { Failed, Updated, Added };

// Stores one value: updates the owner's row of that column key, or adds the
// row. The value is stored as given, an empty one as the empty text (not
// Null). A failure is written to the update log, the pending change is
// cancelled and the reason returned in error.
AuxStoreResult auxUpdate(const QString& columnKey, qint64 ownerKey, db::Recordset& rs, const QString& value,
                         db::DbError* error);

} // namespace arq
