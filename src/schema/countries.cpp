/*
 * Parses a tab-separated country list held as a Qt resource and adds to the Country table the rows
 * it lacks. populateCountryTable has loadCountryList parse the complete list before it touches the
 * table, so a malformed line stops the work before the first insert. It then looks up and inserts
 * one key at a time on the caller's connection and stops at the first error, leaving rows already
 * inserted to the caller's transaction.
 */
#include "schema/countries.h"
#include "platform/db/connection.h"
#include "platform/update_log.h"

#include <QFile>
#include <QTextStream>

// Stays outside namespace arq because Q_INIT_RESOURCE declares an external function, which would
// get the wrong scope inside a namespace and fail to link.
static void initCountryResource() { Q_INIT_RESOURCE(countries); }

namespace arq {

bool loadCountryList(QList<CountryRow>* rows, QString* error)
{
    initCountryResource();
    rows->clear();
    QFile f(QStringLiteral(":/schema/countries.tsv"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("The country list cannot be read: %1").arg(f.errorString());
        return false;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Counted before blank and comment lines are skipped, so the number in the message is the
        // line's place in the list itself.
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        bool ok = false;
        const qint64 key = parts.value(0).toLongLong(&ok);
        // A line must have exactly three fields and a key above zero: "12", a tab and "AB" make
        // two parts and are refused, and a key of "x" clears ok. Rows read before the bad line
        // stay in *rows.
        if (parts.size() != 3 || !ok || key <= 0) {
            if (error)
                *error = QStringLiteral("The country list is malformed at line %1.").arg(lineNo);
            return false;
        }
        rows->append({key, parts[1], parts[2]});
    }
    return true;
}

bool populateCountryTable(db::Connection& conn, bool writeLog, db::DbError* error)
{
    auto log = [&](const QString& line) {
        if (writeLog)
            writeUpdateLog(line);
    };
    auto failed = [&](const QString& procedure, const db::DbError& e) {
        log(errorLine(procedure, e.number, e.description));
        if (error)
            *error = e;
        return false;
    };
    log(QStringLiteral("Begin populate new country table"));
    QList<CountryRow> rows;
    QString why;
    if (!loadCountryList(&rows, &why))
        return failed(QStringLiteral("upgradeDB6"), {db::ErrFileNotFound, why});
    log(QStringLiteral("Call addCountryRecords"));
    log(QStringLiteral("Begin addCountryRecords"));
    for (const CountryRow& r : rows) {
        const db::ReadResult<QVariant> present =
            conn.scalar(QStringLiteral("SELECT count(*) FROM Country WHERE seqKey = ?"), {r.seqKey});
        if (present.failed())
            return failed(QStringLiteral("addCountryRecords"), present.error());
        // A key already present keeps its row untouched, even if its names differ from the list. A
        // key repeated in the list is skipped the second time for the same reason.
        if (present.value().toLongLong() > 0)
            continue;
        log(QStringLiteral("Add Record; %1, %2, %3").arg(r.seqKey).arg(r.shortName, r.longName));
        if (!conn.execute(QStringLiteral("INSERT INTO Country (seqKey, ShortName, LongName) VALUES (?, ?, ?)"),
                          {r.seqKey, r.shortName, r.longName}))
            return failed(QStringLiteral("addCountryRecords"), conn.lastError());
    }
    log(QStringLiteral("Finish addCountryRecords"));
    log(QStringLiteral("Return from addCountryRecords"));
    return true;
}

} // namespace arq
