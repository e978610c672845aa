#include "transactions/person_lists.h"
#include "lookups/combo_lists.h"
#include "transactions/rules/person_match.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include <QComboBox>

namespace arq {

QString personDisplayName(const db::Recordset& persons)
{
    auto t = [&](const char* column) { return persons.text(QString::fromLatin1(column)); };
    return QStringList{t("lastName"), t("prefix"), t("firstName"), t("mi"), t("suffix")}.join(QStringLiteral(", "));
}

QString personDisplayName(db::Recordset* persons, const QVariant& seqKey)
{
    QString failure;
    bool keyOk = false;
    const qint64 key = seqKey.toLongLong(&keyOk);
    if (!persons || !persons->isOpen()) {
        failure = QStringLiteral("Operation is not allowed when the object is closed.");
    } else if (seqKey.isNull() || !keyOk) {
        failure = QStringLiteral("Arguments are of the wrong type, are out of acceptable range, "
                                 "or are in conflict with one another.");
    } else {
        persons->requery();
        // The first row holding the key, found through the key's table.
        const qint64 position = persons->positionOf(QStringLiteral("seqKey"), key);
        if (position >= 0) {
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

qint64 findPartyRow(db::Recordset& persons, QString& nameText, const QString& busName,
                    const QString& street1, const QString& licenseNo)
{
    QString lastName, prefix, firstName, mi, suffix;
    extractNames(nameText, lastName, prefix, firstName, mi, suffix);
    return findPerson(persons, lastName, firstName, busName, street1, licenseNo, prefix, mi, suffix);
}

qint64 fillPersonLists(db::Recordset& persons, const PersonListTargets& targets, PersonCache& cache)
{
    QString shownName = targets.nameCombo ? comboText(targets.nameCombo) : QString();
    const QString shownBusName = targets.busNameCombo ? comboText(targets.busNameCombo) : QString();

    const qint64 count = qMax<qint64>(persons.recordCount(), 0);
    cache = PersonCache(count + 1);
    QStringList names;
    QStringList busNames;
    if (count > 0)
        persons.moveFirst();
    qint64 i = 0;
    while (count > 0 && !persons.eof() && i < count) {
        ++i;
        PersonCacheRow& row = cache[i];
        auto t = [&](const char* column) { return persons.text(QString::fromLatin1(column)); };
        row[CacheLastName] = t("lastName");
        row[CacheFirstName] = t("firstName");
        row[CacheBusName] = t("BusName");
        row[CacheStreet1] = t("Street1");
        row[CacheLicenseNo] = t("LicenseNo");
        row[CachePrefix] = t("prefix");
        row[CacheMi] = t("mi");
        row[CacheSuffix] = t("suffix");
        // Null reads as empty text; the person rows are left as stored.
        if (!trimBlanks(row[CacheFirstName]).isEmpty() || !trimBlanks(row[CacheLastName]).isEmpty())
            names.append(personDisplayName(persons));
        if (!trimBlanks(row[CacheBusName]).isEmpty())
            busNames.append(row[CacheBusName]);
        persons.moveNext();
    }

    // The lists change without a choice being signalled; the texts stay.
    auto refill = [](QComboBox* combo, const QStringList& list, bool sorted, const QString& text) {
        if (!combo)
            return;
        replaceComboEntries(combo, list, sorted);
        setComboText(combo, text);
    };
    refill(targets.nameCombo, names, targets.sortNames, shownName);
    refill(targets.busNameCombo, busNames, true, shownBusName);
    return findPartyRow(persons, shownName, shownBusName, targets.street1, targets.licenseNo);
}

} // namespace arq
