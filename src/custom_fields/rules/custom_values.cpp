/*
 * Finds, loads and stores custom-field values in recordsets whose rows hold an owner key, a column
 * key and the data, and maps column keys and record kinds to their places. A store first runs a
 * search that leaves the cursor on the matching row when there is one; that row is then edited,
 * and otherwise a new one is added. Failures of a store go through one helper that takes the
 * recordset out of edit mode and passes the cause on.
 */
#include "custom_fields/rules/custom_values.h"

#include "custom_fields/rules/aux_recordsets.h"
#include "platform/db/recordset.h"
#include "platform/update_log.h"

namespace arq {

namespace {

const QString kSeqKey = QStringLiteral("seqKey");
const QString kColumnKey = QStringLiteral("columnKey");
const QString kColumnData = QStringLiteral("columnData");

// The key of a row as a number; false for Null or a text that is no number.
bool rowKey(const QVariant& v, qint64* key)
{
    if (v.isNull())
        return false;
    bool ok = false;
    *key = v.toLongLong(&ok);
    return ok;
}

// Cancels a half-made edit or new row first, so that the recordset can take another store. Without
// an error pointer an in-use refusal is logged as well, since the caller would not learn the
// cause.
AuxStoreResult failStore(db::Recordset& rs, const db::DbError& e, db::DbError* error)
{
    if (rs.editMode() != db::EditMode::None)
        rs.cancelUpdate();
    // A store another program's hold refused is the caller's to tell (at
    // the end, in the update log in the notice's words): the value waits.
    if (!(error && e.number == db::ErrInUse))
        writeUpdateLog(errorLine(QStringLiteral("auxUpdate"), e.number, e.description));
    if (error)
        *error = e;
    return AuxStoreResult::Failed;
}

} // namespace

QString customColumnKey(int index)
{
    return QStringLiteral("Column") + QString::number(index + 1);
}

// The match is exact, letter case included: "Column1" gives 0 and "Column8" gives 7, while
// "column1" and "Column9" give -1.
int customColumnIndex(const QString& columnKey)
{
    for (int i = 0; i < kCustomFieldCount; ++i)
        if (columnKey == customColumnKey(i))
            return i;
    return -1;
}

// Hands out the slot itself, which may still be null, so a caller tests it before use. The return
// after the switch serves only a value that no case names.
std::unique_ptr<db::Recordset>& auxValueRecordset(AuxRecordsets& a, CustomFieldKind kind)
{
    switch (kind) {
    case CustomFieldKind::Disposition: return a.adoAuxDispositionRS;
    case CustomFieldKind::Firearm: return a.adoAuxFirearmRS;
    case CustomFieldKind::NRACondition: return a.adoAuxNRAConditionRS;
    case CustomFieldKind::Person: return a.adoAuxPersonRS;
    case CustomFieldKind::Picture: return a.adoAuxPictureRS;
    case CustomFieldKind::Receipt: return a.adoAuxReceiptRS;
    }
    return a.adoAuxFirearmRS;
}

std::unique_ptr<db::Recordset>& auxHeadingRecordset(AuxRecordsets& a, CustomFieldKind kind)
{
    switch (kind) {
    case CustomFieldKind::Disposition: return a.adoAuxDispositionHeadingsRS;
    case CustomFieldKind::Firearm: return a.adoAuxFirearmHeadingsRS;
    case CustomFieldKind::NRACondition: return a.adoAuxNRAConditionHeadingsRS;
    case CustomFieldKind::Person: return a.adoAuxPersonHeadingsRS;
    case CustomFieldKind::Picture: return a.adoAuxPictureHeadingsRS;
    case CustomFieldKind::Receipt: return a.adoAuxReceiptHeadingsRS;
    }
    return a.adoAuxFirearmHeadingsRS;
}

// The cursor position is part of the result: auxUpdate edits whichever row is current after a
// successful find. With no rows the cursor is not moved.
bool findAuxRecord(qint64 ownerKey, db::Recordset& rs, const QString& columnKey)
{
    const qint64 rows = rs.recordCount();
    if (rows <= 0)
        return false;
    const int keyField = rs.fieldIndex(kSeqKey);
    const int columnField = rs.fieldIndex(kColumnKey);
    if (keyField < 0 || columnField < 0) {
        rs.moveLast();
        rs.moveNext();
        return false;
    }
    for (qint64 row = 0; row < rows; ++row) {
        qint64 key = 0;
        if (rowKey(rs.valueAt(row, keyField), &key) && key == ownerKey
            && rs.valueAt(row, columnField).toString() == columnKey) {
            // Rows are read from 0 but positions count from 1, so a match in row 0 sets position
            // 1.
            rs.setAbsolutePosition(row + 1);
            return true;
        }
    }
    rs.moveLast();
    rs.moveNext();
    return false;
}

bool findAuxHeading(db::Recordset& rs, const QString& columnKey)
{
    const qint64 rows = rs.recordCount();
    if (rows <= 0)
        return false;
    const int columnField = rs.fieldIndex(kColumnKey);
    for (qint64 row = 0; columnField >= 0 && row < rows; ++row) {
        if (rs.valueAt(row, columnField).toString() == columnKey) {
            rs.setAbsolutePosition(row + 1);
            return true;
        }
    }
    rs.moveLast();
    rs.moveNext();
    return false;
}

// Only entries with a row are written, so a caller reusing *values has to empty it first. True
// means that the owner has a row, even one whose column key names no custom column.
bool loadAuxFields(qint64 ownerKey, db::Recordset& rs, AuxFieldValues* values)
{
    bool found = false;
    const qint64 rows = rs.recordCount();
    const int keyField = rs.fieldIndex(kSeqKey);
    const int columnField = rs.fieldIndex(kColumnKey);
    const int dataField = rs.fieldIndex(kColumnData);
    if (rows <= 0 || keyField < 0 || columnField < 0 || dataField < 0)
        return false;
    // A second row of the same owner and column key shows over the first,
    // as the later row in table order.
    for (qint64 row = 0; row < rows; ++row) {
        qint64 key = 0;
        if (!rowKey(rs.valueAt(row, keyField), &key) || key != ownerKey)
            continue;
        found = true;
        const int index = customColumnIndex(rs.valueAt(row, columnField).toString());
        if (index >= 0)
            (*values)[index] = rs.valueAt(row, dataField).toString();
    }
    return found;
}

AuxStoreResult auxUpdate(const QString& columnKey, qint64 ownerKey, db::Recordset& rs, const QString& value,
                         db::DbError* error)
{
    if (!rs.isOpen()) {
        db::DbError e{db::ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")};
        return failStore(rs, e, error);
    }
    // Tested before the search, so that a missing record (key 0) never leads to an added row that
    // belongs to nothing.
    if (ownerKey <= 0) {
        db::DbError e{db::ErrBofEof, QStringLiteral("There is no record to store the custom value for.")};
        return failStore(rs, e, error);
    }
    // The value as typed: an emptied box stores the empty text, never Null.
    const QVariant stored = QVariant(value.isNull() ? QStringLiteral("") : value);
    if (findAuxRecord(ownerKey, rs, columnKey)) {
        rs.setValue(kColumnData, stored);
        if (!rs.update())
            return failStore(rs, rs.lastError(), error);
        return AuxStoreResult::Updated;
    }
    // The search found no row for this owner and column. Both keys are set along with the data,
    // because a later search matches on the pair.
    rs.addNew();
    rs.setValue(kSeqKey, ownerKey);
    rs.setValue(kColumnKey, columnKey);
    rs.setValue(kColumnData, stored);
    if (!rs.update())
        return failStore(rs, rs.lastError(), error);
    return AuxStoreResult::Added;
}

} // namespace arq
