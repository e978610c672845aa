#pragma once
// The person lists of the Receipt and Disposition tabs: the person display
// name, the name and business-name combo boxes, and each tab's person cache
// with the row number of the person the tab shows.
#include "platform/db/read_result.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QtGlobal>
#include <array>

class QComboBox;
namespace arq::db { class Recordset; }

namespace arq {

// One cache row: cells 1..8 hold lastName, firstName, BusName, Street1,
// LicenseNo, prefix, mi, suffix (the argument order of findPerson); cell 0
// stays empty.
using PersonCacheRow = std::array<QString, 9>;
// Row 0 is empty; row i describes the i-th row of the person recordset when
// the cache was built.
using PersonCache = QVector<PersonCacheRow>;

enum PersonCacheColumn {
    CacheLastName = 1, CacheFirstName, CacheBusName, CacheStreet1, CacheLicenseNo,
    CachePrefix, CacheMi, CacheSuffix
};

// "last, prefix, first, mi, suffix" of the current row, values as stored,
// Null contributing nothing.
QString personDisplayName(const db::Recordset& persons);
// The display name of the Person row with this key, from the person
// recordset (requeried when its rows changed), which is left on that row. A failure (no such row,
// no key, no recordset, a read that failed) is shown in a message box and gives empty text.
QString personDisplayName(db::Recordset* persons, const QVariant& seqKey);

// The row number of the person identified by a shown display name, business
// name, street 1 and licence number (findPerson over the name parts; an
// empty name gives empty parts). nameText is left trimmed.
db::ReadResult<qint64> findPartyRow(db::Recordset& persons, QString& nameText, const QString& busName,
                    const QString& street1, const QString& licenseNo);

// How a tab lists its persons.
struct PersonListTargets {
    QComboBox* nameCombo = nullptr;
    bool sortNames = false;         // the Disposition tab sorts its name list
    QComboBox* busNameCombo = nullptr;   // always sorted
    QString street1;                // the tab's shown street 1 and licence number
    QString licenseNo;
};

// What the tabs' lists show, read from the person recordset in one walk:
// the cache, the display names of the persons with a first or last name
// (in the recordset's order and sorted) and the business names (sorted).
struct PersonListsRead {
    PersonCache cache;
    QStringList names;
    QStringList sortedNames;
    QStringList sortedBusNames;
};
PersonListsRead readPersonLists(const db::Recordset& persons);

// One read of the person lists for both tabs: read again only when the
// person recordset's rows changed (a person added, renamed or deleted, an
// import, the collection opened again), so that the second tab, and a tab
// filled again while nothing changed, reuses the lists (their texts shared,
// not copied).
class SharedPersonLists {
public:
    const PersonListsRead& of(const db::Recordset& persons);
    // How many times the rows were walked.
    int reads() const { return m_reads; }

private:
    PersonListsRead m_read;
    quint64 m_version = 0;   // the recordset's rowsVersion() at the read; 0: none
    int m_reads = 0;
};

// Rebuilds a tab's two combo boxes and its cache from the person recordset
// (opened or requeried by the caller), keeps the texts the combo boxes
// showed, and returns the row number of the shown person (-1: none, or the
// persons could not be read again). Reads only.
qint64 fillPersonLists(db::Recordset& persons, const PersonListTargets& targets, PersonCache& cache);
// The same from lists already read from the recordset.
qint64 fillPersonLists(db::Recordset& persons, const PersonListsRead& read, const PersonListTargets& targets,
                       PersonCache& cache);

} // namespace arq
