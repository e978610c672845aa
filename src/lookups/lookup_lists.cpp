/*
 * Holds one recordset per look-up list in an array indexed by the list's enum value, and reads
 * each with its own fixed SELECT. The opening calls renew and then open for a list; from then on
 * refresh requeries the same object and emits changed, which sends pages such as those with a
 * ListRefills back to the rows. The closing calls close and then release, after which recordset
 * gives nullptr until a new opening.
 */
#include "lookups/lookup_lists.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace arq {

LookupLists::LookupLists(QObject* parent) : QObject(parent) {}

LookupLists::~LookupLists() = default;

const QList<LookupList>& LookupLists::all()
{
    using L = LookupList;
    // ListRefills fills its waiting lists in this order. A list added to the enum but not here
    // would never leave its waiting set.
    static const QList<LookupList> lists = {
        L::Manufacturer, L::Country, L::MetalFinish, L::StockOrGripType, L::StorageLocation, L::Importer,
        L::Type,         L::CalOrGauge, L::Condition, L::Model,          L::Person,          L::Appraiser,
        L::City,         L::Identification, L::State, L::Zip,            L::ResidenceDocument,
    };
    return lists;
}

QString LookupLists::sql(LookupList list)
{
    switch (list) {
    case LookupList::Manufacturer: return QStringLiteral("Select * From Manufacturer Order by MFGCode");
    case LookupList::Country:
        return QStringLiteral("Select seqKey, LongName, ShortName, Notes  From Country Order by LongName");
    case LookupList::MetalFinish: return QStringLiteral("Select seqKey, Finish, Notes  From MetalFinish Order by Finish");
    case LookupList::StockOrGripType:
        return QStringLiteral("Select seqKey, Type, Notes  From StockOrGripType Order by Type");
    case LookupList::StorageLocation:
        return QStringLiteral("Select seqKey, Location, Notes  From StorageLocation Order by Location");
    case LookupList::Importer: return QStringLiteral("Select * From Importer Order by IMPCode");
    case LookupList::Type: return QStringLiteral("Select * From Type Order by Type");
    case LookupList::CalOrGauge: return QStringLiteral("Select * From CalOrGauge Order by CalOrGauge");
    // The rows come in seqKey order, though seqKey itself is not selected; fillConditionList asks
    // for no sorting and relies on it.
    case LookupList::Condition:
        return QStringLiteral("Select ConditionCode, Description From NRAConditions Order by seqKey");
    case LookupList::Model: return QStringLiteral("Select Model, Description From Model Order By Model");
    case LookupList::Person:
        return QStringLiteral("Select seqKey, prefix, firstName, mi, lastName, suffix, "
                              "busName, Street1, Street2, City, State, Zip, Country, "
                              "LicenseNo, nonLicenseID, nonLicenseDOB, AlienResidenceDoc, Known "
                              "From Person Order By lastName, firstName, BusName");
    case LookupList::Appraiser: return QStringLiteral("Select * From Appraiser Order by Appraiser");
    case LookupList::City: return QStringLiteral("Select * From City Order By City");
    case LookupList::Identification: return QStringLiteral("Select * From DispID Order By DispID");
    case LookupList::State: return QStringLiteral("Select * From State Order By State");
    case LookupList::Zip: return QStringLiteral("Select * From Zip Order By Zip");
    case LookupList::ResidenceDocument: return QStringLiteral("Select * From Alien Order By ResDOC");
    }
    // Reached only by a value outside the enum, which gives an empty text.
    return {};
}

// The enum's value is the index: Manufacturer is 0 and ResidenceDocument 16, so the array's size
// of 17 must grow with the enum.
std::unique_ptr<db::Recordset>& LookupLists::slot(LookupList list) { return m_rows[std::size_t(list)]; }

const std::unique_ptr<db::Recordset>& LookupLists::slot(LookupList list) const { return m_rows[std::size_t(list)]; }

db::Recordset* LookupLists::recordset(LookupList list) const { return slot(list).get(); }

void LookupLists::renew()
{
    // The old recordsets are destroyed here, so a pointer taken earlier from recordset() must not
    // be used afterwards.
    for (auto& rs : m_rows)
        rs = std::make_unique<db::Recordset>();
}

bool LookupLists::open(LookupList list, db::Connection& conn)
{
    std::unique_ptr<db::Recordset>& rs = slot(list);
    // An existing object is opened again rather than replaced, so pointers to it stay good; only
    // an empty slot gets a new one.
    if (!rs)
        rs = std::make_unique<db::Recordset>();
    return !rs->open(conn, sql(list)).failed();
}

bool LookupLists::refresh(LookupList list)
{
    db::Recordset* rs = recordset(list);
    // The requery must succeed before changed goes out, since the slots connected to it read the
    // rows straight away.
    if (!rs || !rs->isOpen() || rs->requery().failed())
        return false;
    emit changed(list);
    return true;
}

void LookupLists::close(LookupList list)
{
    if (db::Recordset* rs = recordset(list); rs && rs->isOpen())
        rs->close();
}

// Destroys the recordset and leaves the slot null, so a later refresh returns false.
void LookupLists::release(LookupList list) { slot(list).reset(); }

} // namespace arq
