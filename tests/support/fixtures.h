#pragma once
// Databases for tests: a data folder with a populated collection, and
// collections as older versions of the program left them.
#include "app/run_session.h"
#include "support/test_env.h"
#include "platform/db/connection.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace arqtest {

// The keys of the rows a populated collection holds.
struct FixtureData {
    // Items (Firearm.seqKey), in insertion order: Colt, Winchester, Smith & Wesson, Remington, scope.
    qint64 colt = 0, winchester = 0, smithWesson = 0, remington = 0, scope = 0;
    QList<qint64> items;
    // Persons: two namesakes "John Smith" (the first with a licence), a business, and Mary Jones.
    qint64 johnSmith1 = 0, johnSmith2 = 0, business = 0, maryJones = 0;
    // Pictures: two of the Colt, one of the Winchester; the files are small PNGs in the folder.
    QList<qint64> pictures;
    QStringList picturePaths;
    // History rows.
    qint64 fieldTrip = 0, ammunition = 0, load = 0, operation = 0, dataSheet = 0;
};

// Fills an open, current collection with the rows above. Pictures are
// written into pictureFolder.
bool populateCollection(arq::db::Connection& conn, const QString& pictureFolder, FixtureData* data,
                        QString* error = nullptr);

// A temporary data folder holding arqb.db (populated), clearARQB.db and
// security.db (security off, no accounts), with the session's collection
// path and update log pointing into it. Check ok() before use.
// Opens the application's security and main connections with their
// recordsets on the two files, as start-up does.
bool openAppConnections(const QString& collectionPath, const QString& securityPath);

class CollectionFixture : public TempDataFolder {
public:
    CollectionFixture();
    ~CollectionFixture();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString collectionPath() const;
    QString securityPath() const;
    QString clearPath() const;
    // Opens the session's adoMainConn with adoSystemRS and adoSecurityConn
    // with adoSecurityRS, as the start-up does.
    bool openConnections();
    void closeConnections();

    FixtureData data;

private:
    QString m_error;
};

// Writes a collection at path as the program of an older schema version
// left it: "" (no version stamp), "4.8.24", "4.8.26" or "5.2"; "6.0" gives a
// current one. Each holds a few items, persons, an acquisition, a
// disposition and a picture row; the older versions' Person key is the plain
// Long key of those programs.
bool buildCollectionAtVersion(const QString& path, const QString& version, QString* error = nullptr);

// Makes the database at path larger by `rows` rows of `bytes` random bytes
// in a table of their own ("Filler"): a copy of it then takes a while, and
// outgrows SQLite's page cache.
bool addFillerRows(const QString& path, int rows, int bytes);

// The older versions the upgrade is tested from.
QStringList olderVersions();

// A text description of a database's schema, equal for two databases whose
// tables (columns in order with type, nullability and default, and the
// zero-length and length rules each text column enforces), indexes and views
// are the same.
QString schemaSnapshot(arq::db::Connection& conn);
// Every row of every table, as text.
QString dataSnapshot(arq::db::Connection& conn);

} // namespace arqtest
