/*
 * Opens and closes a set of custom-field recordsets by walking lists of slots, where a slot pairs
 * the address of an owning pointer in the set with the table it reads. The same two lists,
 * headings and values, are joined one way round for opening and the other way round for closing.
 * Both walks go on past a failed step and return no status, so a caller that needs a certain
 * recordset has to test whether it is open. Opening can be repeated, since it only fills the gaps.
 */
#include "custom_fields/rules/aux_recordsets.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/update_log.h"

namespace arq {

namespace {

QList<AuxRecordsetSlot> headingSlots(AuxRecordsets& a)
{
    return {
        {&a.adoAuxPictureHeadingsRS, QStringLiteral("auxPictureHeadings")},
        {&a.adoAuxFirearmHeadingsRS, QStringLiteral("auxFirearmHeadings")},
        {&a.adoAuxPersonHeadingsRS, QStringLiteral("auxPersonHeadings")},
        {&a.adoAuxNRAConditionHeadingsRS, QStringLiteral("auxNRAConditionHeadings")},
        {&a.adoAuxReceiptHeadingsRS, QStringLiteral("auxReceiptHeadings")},
        {&a.adoAuxDispositionHeadingsRS, QStringLiteral("auxDispositionHeadings")},
    };
}

QList<AuxRecordsetSlot> valueSlots(AuxRecordsets& a)
{
    return {
        {&a.adoAuxPictureRS, QStringLiteral("auxPicture")},
        {&a.adoAuxFirearmRS, QStringLiteral("auxFirearm")},
        {&a.adoAuxPersonRS, QStringLiteral("auxPerson")},
        {&a.adoAuxNRAConditionRS, QStringLiteral("auxNRACondition")},
        {&a.adoAuxReceiptRS, QStringLiteral("auxReceipt")},
        {&a.adoAuxDispositionRS, QStringLiteral("auxDisposition")},
    };
}

// Writes the first failure of a run of steps to the update log; the later
// ones of the same run are dropped.
class FirstFailureLog {
public:
    explicit FirstFailureLog(QString procedure) : m_procedure(std::move(procedure)) {}
    void failed(long long number, const QString& description)
    {
        if (m_logged)
            return;
        m_logged = true;
        writeUpdateLog(errorLine(m_procedure, number, description));
    }

private:
    QString m_procedure;
    bool m_logged = false;
};

} // namespace

// Defined here, where db::Recordset is a complete type: the header only declares it, and the
// unique_ptr members cannot destroy an incomplete type.
AuxRecordsets::AuxRecordsets() = default;
AuxRecordsets::~AuxRecordsets() = default;

QList<AuxRecordsetSlot> auxRecordsetsInOpenOrder(AuxRecordsets& recordsets)
{
    return headingSlots(recordsets) + valueSlots(recordsets);
}

QList<AuxRecordsetSlot> auxRecordsetsInCloseOrder(AuxRecordsets& recordsets)
{
    return valueSlots(recordsets) + headingSlots(recordsets);
}

void openAuxRecordsets(AuxRecordsets& recordsets, db::Connection& conn)
{
    FirstFailureLog log(QStringLiteral("openAuxRecordsets"));
    for (const AuxRecordsetSlot& slot : auxRecordsetsInOpenOrder(recordsets)) {
        // An object whose earlier open failed stays in its slot, closed, so calling again retries
        // the open without creating it anew.
        if (!*slot.recordset)
            *slot.recordset = std::make_unique<db::Recordset>();
        db::Recordset& rs = **slot.recordset;
        if (rs.isOpen())
            continue;
        if (rs.open(conn, QStringLiteral("select * from ") + slot.table).failed())
            log.failed(rs.lastError().number, rs.lastError().description);
    }
}

void closeAuxRecordSets(AuxRecordsets& recordsets)
{
    FirstFailureLog log(QStringLiteral("closeAuxRecordSets"));
    const QList<AuxRecordsetSlot> order = auxRecordsetsInCloseOrder(recordsets);
    for (const AuxRecordsetSlot& slot : order) {
        if (!*slot.recordset)
            continue;
        db::Recordset& rs = **slot.recordset;
        if (!rs.isOpen()) {
            log.failed(db::ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed."));
            continue;
        }
        rs.close();
    }
    // Released in a second pass so that the slots skipped above are emptied too. Afterwards every
    // pointer is null, and a second call closes and logs nothing.
    for (const AuxRecordsetSlot& slot : order)
        slot.recordset->reset();
}

} // namespace arq
