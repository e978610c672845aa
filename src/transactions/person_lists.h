#pragma once
// The person lists of the Receipt and Disposition tabs: the person display
// name, the name and business-name combo boxes, and each tab's person cache
// with the row number of the person the tab shows.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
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

// The caches and row numbers of the two tabs (-1: no person row matches).
struct PersonListState {
    PersonCache gstrRecPersons;
    PersonCache gstrDispPersons;
    qint64 gintRecPersonRow = -1;
    qint64 gintDispPersonRow = -1;
};
PersonListState& personLists();

// "last, prefix, first, mi, suffix" of the current row, values as stored,
// Null contributing nothing.
QString personDisplayName(const db::Recordset& persons);
// The display name of the Person row with this key, from the shared
// adoPersonRS (requeried), which is left on that row. A failure (no such row,
// no key) is shown in a message box and gives empty text.
QString personDisplayName(const QVariant& seqKey);

// The row number of the person identified by a shown display name, business
// name, street 1 and licence number (findPerson over the name parts; an
// empty name gives empty parts). nameText is left trimmed.
qint64 findPartyRow(db::Recordset& persons, QString& nameText, const QString& busName,
                    const QString& street1, const QString& licenseNo);

// Set the tab's row number from what the tab shows (over adoPersonRS; -1
// when it is not open). nameText is left trimmed.
void findRecPersonRow(QString& nameText, const QString& busName, const QString& street1,
                      const QString& licenseNo);
void findDispPersonRow(QString& nameText, const QString& busName, const QString& street1,
                       const QString& licenseNo);

// How a tab lists its persons.
struct PersonListTargets {
    QComboBox* nameCombo = nullptr;
    bool sortNames = false;         // the Disposition tab sorts its name list
    QComboBox* busNameCombo = nullptr;   // always sorted
    QString street1;                // the tab's shown street 1 and licence number
    QString licenseNo;
};

// Rebuilds a tab's two combo boxes and its cache from the person recordset
// (opened or requeried by the caller), keeps the texts the combo boxes
// showed, and returns the row number of the shown person. Reads only.
qint64 fillPersonLists(db::Recordset& persons, const PersonListTargets& targets, PersonCache& cache);

} // namespace arq
