#include "transactions/rules/person_match.h"
#include "platform/db/recordset.h"
#include "platform/update_log.h"

#include <QHash>
#include <algorithm>

namespace arq {

QString trimBlanks(const QString& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && s.at(to - 1) == QLatin1Char(' '))
        --to;
    return s.mid(from, to - from);
}

bool samePersonText(const QString& a, const QString& b)
{
    return trimBlanks(a).toUpper() == trimBlanks(b).toUpper();
}

namespace {

QString personKey(const QString& s)
{
    return trimBlanks(s).toUpper();
}

// The person rows by licence number and by last name (each as
// samePersonText compares them), made from one version of the rows.
struct PersonTables {
    const db::Recordset* persons = nullptr;
    quint64 version = 0;
    QHash<QString, QVector<qint64>> byLicense;    // positions, in order; non-empty numbers only
    QHash<QString, QVector<qint64>> byLastName;
};

const PersonTables& personTables(const db::Recordset& persons)
{
    static PersonTables tables;
    if (tables.persons == &persons && tables.version == persons.rowsVersion())
        return tables;
    tables = PersonTables();
    tables.persons = &persons;
    tables.version = persons.rowsVersion();
    const int license = persons.fieldIndex(QStringLiteral("LicenseNo"));
    const int last = persons.fieldIndex(QStringLiteral("lastName"));
    auto text = [&persons](qint64 row, int field) {
        const QVariant v = persons.valueAt(row, field);
        return db::isNullValue(v) ? QString() : v.toString();
    };
    for (qint64 row = 0; row < persons.recordCount(); ++row) {
        const QString number = personKey(license >= 0 ? text(row, license) : QString());
        if (!number.isEmpty())
            tables.byLicense[number].append(row);
        tables.byLastName[personKey(last >= 0 ? text(row, last) : QString())].append(row);
    }
    return tables;
}

} // namespace

db::ReadResult<qint64> findPerson(db::Recordset& persons, const QString& lastName, const QString& firstName,
                                  const QString& busName, const QString& street1, const QString& licenseNo,
                                  const QString& prefix, const QString& mi, const QString& suffix)
{
    // Read again when the persons changed, and after a read that failed:
    // a requery of the recordset that a failed read left closed reads
    // afresh, so that a refusal is never kept as the answer. A requery that
    // fails leaves the recordset closed with its cause, which is handed back.
    if (!persons.rowsCurrent() && persons.requery().failed())
        return db::ReadFailed{persons.lastError()};
    const qint64 count = persons.recordCount();
    if (count <= 0)
        return db::noneFound;
    // Only rows with the licence number or the last name can match: they are
    // found through tables kept until the rows change, then tried in order.
    const PersonTables& tables = personTables(persons);
    QVector<qint64> candidates = tables.byLicense.value(personKey(licenseNo));
    candidates += tables.byLastName.value(personKey(lastName));
    std::sort(candidates.begin(), candidates.end());
    for (qint64 row : candidates) {
        persons.setAbsolutePosition(row + 1);
        // Null reads as empty text; the row is only read.
        const QString rowLicense = persons.text(QStringLiteral("LicenseNo"));
        const bool byLicense = !trimBlanks(rowLicense).isEmpty() && samePersonText(rowLicense, licenseNo);
        const bool byName = byLicense
            || (samePersonText(persons.text(QStringLiteral("prefix")), prefix)
                && samePersonText(persons.text(QStringLiteral("firstName")), firstName)
                && samePersonText(persons.text(QStringLiteral("mi")), mi)
                && samePersonText(persons.text(QStringLiteral("lastName")), lastName)
                && samePersonText(persons.text(QStringLiteral("suffix")), suffix)
                && samePersonText(persons.text(QStringLiteral("BusName")), busName)
                && samePersonText(persons.text(QStringLiteral("Street1")), street1));
        if (byName)
            return row + 1;
    }
    persons.moveLast();
    persons.moveNext();
    return db::noneFound;
}

namespace {

// The string steps of the split. Asking for a negative number of characters
// is an invalid argument: it is logged and the target keeps its value.
constexpr long long kInvalidArgument = 5;
const char* const kInvalidArgumentText = "Invalid procedure call or argument";

void logSplitFailure()
{
    writeUpdateLog(errorLine(QStringLiteral("extractNames"), kInvalidArgument,
                             QString::fromLatin1(kInvalidArgumentText)));
}

void takeLeft(const QString& s, qsizetype k, QString& target)
{
    if (k < 0) {
        logSplitFailure();
        return;
    }
    target = s.left(k);
}

void takeRight(const QString& s, qsizetype k, QString& target)
{
    if (k < 0) {
        logSplitFailure();
        return;
    }
    target = s.right(k);
}

// 1-based position of the first comma, 0 when there is none.
qsizetype commaAt(const QString& s)
{
    return s.indexOf(QLatin1Char(',')) + 1;
}

// Takes the part before the first comma of rest into part, and leaves in rest
// what follows the comma and its separator blank, trimmed.
void splitOff(QString& rest, QString& part)
{
    const qsizetype p = commaAt(rest);
    takeLeft(rest, p - 1, part);
    QString next = rest;
    takeRight(rest, rest.size() - p - 1, next);
    rest = trimBlanks(next);
}

} // namespace

bool extractNames(QString& text, QString& lastName, QString& prefix, QString& firstName,
                  QString& mi, QString& suffix)
{
    text = trimBlanks(text);
    const QString s = text;
    const qsizetype n = s.size();
    if (n < 2)
        return false;

    qsizetype p = commaAt(s);
    takeLeft(s, p - 1, lastName);
    QString rest;   // the remainder starts empty
    takeRight(s, n - p - 1, rest);
    rest = trimBlanks(rest);
    if (rest.size() < 2) {
        prefix.clear(); firstName.clear(); mi.clear(); suffix.clear();
        return true;
    }

    splitOff(rest, prefix);
    if (rest.size() < 2) {
        firstName.clear(); mi.clear(); suffix.clear();
        return true;
    }

    splitOff(rest, firstName);
    if (rest.size() < 2) {
        mi.clear(); suffix.clear();
        return true;
    }

    p = commaAt(rest);
    takeLeft(rest, p - 1, mi);
    const qsizetype k = rest.size() - p - 1;
    suffix = k > 0 ? rest.right(k) : QString();
    return true;
}

} // namespace arq
