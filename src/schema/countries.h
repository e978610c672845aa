#pragma once
// The country list a collection starts with, compiled into the program.
#include "platform/db/connection.h"
#include <QList>
#include <QString>

namespace arq {

struct CountryRow {
    qint64 seqKey = 0;
    QString shortName;
    QString longName;
};

// Reads the built-in list. False (with the reason) when it cannot be read.
bool loadCountryList(QList<CountryRow>* rows, QString* error = nullptr);

// Fills Country from the built-in list, adding only the keys the table lacks,
// so the list is never added twice. With writeLog, writes the progress lines
// of the copy. False (with the reason) when a row is refused or the list
// cannot be read. Run it inside the caller's transaction.
bool populateCountryTable(db::Connection& conn, bool writeLog, db::DbError* error = nullptr);

} // namespace arq
