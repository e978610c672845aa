/*
 * Turns the person rows into a text cache and the entries of the name and business name combos,
 * and finds the row of the person shown. readPersonLists does the reading, SharedPersonLists keeps
 * its result until the recordset's version changes, and fillPersonLists puts it into the combos
 * and the caller's cache. The display name functions build the same five-part name text that the
 * list entries have, so the two forms must change together.
 */
#include "transactions/person_lists.h"
#include "lookups/combo_lists.h"
#include "transactions/rules/person_match.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include <QComboBox>

namespace arq {

// Empty parts keep their commas, which holds each part at its place: last name Smith and first
// name John alone give "Smith, , John, , ".
QString personDisplayName(const db::Recordset& persons)
{
    auto t = [&](const char* column) { return persons.text(QString::fromLatin1(column)); };
    return QStringList{t("lastName"), t("prefix"), t("firstName"), t("mi"), t("suffix")}.join(QStringLiteral(", "));
}

// Moves the current row of persons: onto the person found, or past the last row when the key is
// missing. Each failure shows a message and returns empty text. Rows that are not current are read
// again before the search.
QString personDisplayName(db::Recordset* persons, const QVariant& seqKey)
{
    QString failure;
    bool keyOk = false;
    const qint64 key = seqKey.toLongLong(&keyOk);
    if (!persons) {
        failure = QStringLiteral("Operation is not allowed when the object is closed.");
    } else if (seqKey.isNull() || !keyOk) {
        failure = QStringLiteral("Arguments are of the wrong type, are out of acceptable range, "
                                 "or are in conflict with one another.");
    } else if (!persons->rowsCurrent() && persons->requery().failed()) {
        // The persons not read: told as such, never as a person not there.
        failure = persons->lastError().description;
    } else {
        // The first row holding the key, found through the key's table.
        const qint64 position = persons->positionOf(QStringLiteral("seqKey"), key);
        if (position >= 0) {
            // positionOf counts from 0 and the absolute position from 1, so position 4 becomes 5.
            persons->setAbsolutePosition(position + 1);
            return personDisplayName(*persons);
        }
        if (persons->recordCount() > 0) {   // left after the last row, as a search that fails leaves it
            persons->moveLast();
            persons->moveNext();
        }
        failure = QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                 "Requested operation requires a current record.");
    }
    msgBox(failure);
    return {};
}

// nameText is split by extractNames through a non-const reference, so a caller that needs the text
// as shown should use it before this call.
db::ReadResult<qint64> findPartyRow(db::Recordset& persons, QString& nameText, const QString& busName,
                                    const QString& street1, const QString& licenseNo)
{
    QString lastName, prefix, firstName, mi, suffix;
    extractNames(nameText, lastName, prefix, firstName, mi, suffix);
    return findPerson(persons, lastName, firstName, busName, street1, licenseNo, prefix, mi, suffix);
}

namespace {

// A cell of the person rows (all text columns): Null as empty text.
QString cellText(const db::Recordset& persons, qint64 row, int field)
{
    // A negative field index, as for a column not found, also gives empty text.
    const QVariant v = field < 0 ? QVariant() : persons.valueAt(row, field);
    return db::isNullValue(v) ? QString() : v.toString();
}

} // namespace

PersonListsRead readPersonLists(const db::Recordset& persons)
{
    PersonListsRead read;
    const qint64 count = persons.isOpen() ? qMax<qint64>(persons.recordCount(), 0) : 0;
    // Cache row i holds recordset row i - 1, so row 0 stays unfilled: three persons need four
    // entries and fill 1 to 3. A closed recordset or a negative count leaves that one entry.
    read.cache = PersonCache(count + 1);
    static const std::pair<int, const char*> columns[] = {
        {CacheLastName, "lastName"}, {CacheFirstName, "firstName"}, {CacheBusName, "BusName"},
        {CacheStreet1, "Street1"},   {CacheLicenseNo, "LicenseNo"}, {CachePrefix, "prefix"},
        {CacheMi, "mi"},             {CacheSuffix, "suffix"},
    };
    // Indexed by the cache cell constants, which must therefore stay below 9.
    std::array<int, 9> field{};
    for (const auto& [cell, column] : columns)
        field[cell] = persons.fieldIndex(QLatin1String(column));
    QStringList busNames;
    for (qint64 i = 1; i <= count; ++i) {
        PersonCacheRow& row = read.cache[i];
        for (const auto& [cell, column] : columns)
            row[cell] = cellText(persons, i - 1, field[cell]);
        // Null reads as empty text; the person rows are left as stored.
        if (!trimBlanks(row[CacheFirstName]).isEmpty() || !trimBlanks(row[CacheLastName]).isEmpty())
            read.names.append(QStringList{row[CacheLastName], row[CachePrefix], row[CacheFirstName], row[CacheMi],
                                          row[CacheSuffix]}
                                  .join(QStringLiteral(", ")));
        if (!trimBlanks(row[CacheBusName]).isEmpty())
            busNames.append(row[CacheBusName]);
    }
    // names keeps the row order and only its copy is sorted. Persons with neither first nor last
    // name have no entry, so a list index is not a cache row.
    read.sortedNames = read.names;
    sortWithoutLetterCase(read.sortedNames);
    sortWithoutLetterCase(busNames);
    read.sortedBusNames = busNames;
    return read;
}

// Version 0 counts as nothing read yet. The returned reference stays the same object, but its
// contents are replaced when a later call sees another version.
const PersonListsRead& SharedPersonLists::of(const db::Recordset& persons)
{
    const quint64 version = persons.rowsVersion();
    if (m_version == 0 || version != m_version) {
        m_read = readPersonLists(persons);
        m_version = version;
        ++m_reads;
    }
    return m_read;
}

// Reads all persons anew on each call; the overload below takes a read already made.
qint64 fillPersonLists(db::Recordset& persons, const PersonListTargets& targets, PersonCache& cache)
{
    return fillPersonLists(persons, readPersonLists(persons), targets, cache);
}

qint64 fillPersonLists(db::Recordset& persons, const PersonListsRead& read, const PersonListTargets& targets,
                       PersonCache& cache)
{
    // Both texts are taken before the entries are replaced, as they are put back afterwards and
    // also identify the person to find. A null combo counts as empty text.
    QString shownName = targets.nameCombo ? comboText(targets.nameCombo) : QString();
    const QString shownBusName = targets.busNameCombo ? comboText(targets.busNameCombo) : QString();
    cache = read.cache;   // shared until a tab writes into its copy

    // The lists change without a choice being signalled; the texts stay.
    auto refill = [](QComboBox* combo, const QStringList& list, const QString& text) {
        if (!combo)
            return;
        replaceComboEntries(combo, list, false);
        setComboText(combo, text);
    };
    // The Disposition page asks for sorted names and the Receipt page for row order; business
    // names are sorted for both. This must precede findPartyRow, which receives shownName by
    // reference.
    refill(targets.nameCombo, targets.sortNames ? read.sortedNames : read.names, shownName);
    refill(targets.busNameCombo, read.sortedBusNames, shownBusName);
    // The row stays unknown (-1) when the persons could not be read again,
    // as when none is the shown one.
    const db::ReadResult<qint64> row = findPartyRow(persons, shownName, shownBusName, targets.street1, targets.licenseNo);
    return row.found() ? row.value() : -1;
}

} // namespace arq
