#include "schema/upgrade.h"
#include "schema/aux_seed.h"
#include "schema/custom_field_tables.h"
#include "platform/session.h"
#include "platform/data_folder.h"
#include "platform/db/vacuum_copy.h"
#include "platform/prompt.h"
#include "platform/update_log.h"
#include "schema/countries.h"
#include "schema/schema.h"
#include "schema/schema_ops.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace arq {
namespace {

// The error number logged for a backup that was cancelled or failed.
constexpr long long kBackupFailed = 32755;

void logError(const QString& procedure, const db::DbError& e)
{
    writeUpdateLog(errorLine(procedure, e.number, e.description));
}

db::Connection* mainConnection(UpgradeHost& host)
{
    db::Connection* c = host.session().databases().adoMainConn.get();
    return c && c->isOpen() ? c : nullptr;
}

// Runs one step's work and its stamp in one transaction: all of it is
// stored, or nothing. A failure is logged under the step's name.
bool runStep(UpgradeHost& host, const QString& step, const std::function<bool(db::Connection&)>& work)
{
    db::Connection* conn = mainConnection(host);
    if (!conn) {
        logError(step, {db::ErrNotOpen, QStringLiteral("The collection database is not open.")});
        return false;
    }
    registerSchemas();
    bool ok = false;
    db::DbError error;
    {
        db::Transaction tx(*conn);
        ok = tx.ok() && work(*conn) && tx.commit();
        if (!ok)
            error = conn->lastError();
    }
    if (!ok)
        logError(step, error);
    // The settings row is read through adoSystemRS: show it the stored version.
    if (auto& rs = host.session().databases().adoSystemRS; rs && rs->isOpen())
        if (const db::ReadDone read = rs->requery(); read.failed())
            logError(step, read.error());
    return ok;
}

// Appends the missing columns of one table and writes a line per column added.
bool addColumns(db::Connection& conn, const QString& adder, const QString& table,
                const QList<db::ColumnDef>& columns)
{
    QStringList added;
    const bool ok = schema::ensureColumns(conn, table, columns, &added);
    for (const QString& c : added)
        writeUpdateLog(QStringLiteral("Column %1 added to %2").arg(c, table));
    if (!ok)
        logError(adder, conn.lastError());
    return ok;
}

bool addViews(db::Connection& conn, const QList<db::ViewDef>& views)
{
    for (const db::ViewDef& v : views) {
        if (!schema::ensureView(conn, v)) {
            logError(QStringLiteral("addViews"), conn.lastError());
            return false;
        }
    }
    return true;
}

// The version-6 tables that are missing, then the missing indexes of those
// tables and of the items' pictures and transactions.
bool createVersion6Tables(UpgradeHost& host, db::Connection& conn)
{
    const db::SchemaRegistry& reg = db::SchemaRegistry::collection();
    writeUpdateLog(QStringLiteral("CreateTables for upgradeTo6"));
    for (const QString& name : schema::version6TableNames()) {
        const db::ReadDone exists = conn.tableExists(name);
        if (exists.found())
            continue;
        if (exists.none())
            writeUpdateLog(QStringLiteral("preparing to add ") + name);
        // A schema that could not be read refuses with its cause.
        if (exists.failed() ? !schema::fail(conn, exists.error()) : !schema::ensureTable(conn, *reg.table(name))) {
            logError(QStringLiteral("CreateMaintenanceMDB"), conn.lastError());
            return false;
        }
    }
    host.progress(50);
    writeUpdateLog(QStringLiteral("Start CreateIndexes for upgradeTo6"));
    for (const db::IndexDef& i :
         schema::version6Indexes() + schema::itemKeyIndexes() + schema::itemOrderIndexes()) {
        if (!schema::ensureIndex(conn, i)) {
            writeUpdateLog(QStringLiteral("Error In CreateIndexes%1 / %2")
                               .arg(conn.lastError().number)
                               .arg(conn.lastError().description));
            return false;
        }
    }
    writeUpdateLog(QStringLiteral("Complete CreateIndexes for upgradeTo6"));
    return true;
}

bool offerBackup(UpgradeHost& host, const QString& step, const QString& prompt, const QString& suffix)
{
    msgBox(prompt);
    if (host.backupDB(suffix))
        return true;
    logError(step, {kBackupFailed, QStringLiteral("The backup was cancelled or could not be made.")});
    return false;
}

bool readVersion(UpgradeHost& host, const QString& step, QString* version)
{
    bool ok = false;
    *version = getVersion(host, &ok);
    if (!ok) {
        const db::Connection* conn = mainConnection(host);
        logError(step, conn && conn->lastError().isError()
                           ? conn->lastError()
                           : db::DbError{db::ErrBofEof, QStringLiteral("The System row cannot be read.")});
    }
    return ok;
}

// A step builds on the one before it: it does not run over a database that
// step has not brought forward (the earlier step failed in this start).
bool earlierStepDone(const QString& step, const QString& version, bool done)
{
    if (done)
        return true;
    logError(step, {db::ErrValidation,
                    QStringLiteral("The database is at version \"%1\"; an earlier upgrade step has not completed.")
                        .arg(version)});
    return false;
}

// Whether a step that follows the three may work on the collection: it is at
// the current version. A collection of a later version is that version's to
// change; an older one means an earlier step failed (logged under step).
bool atCurrentVersion(UpgradeHost& host, const QString& step)
{
    QString version;
    if (!readVersion(host, step, &version))
        return false;
    if (compareVersions(version, currentSchemaVersion()) > 0)
        return false;
    return earlierStepDone(step, version, compareVersions(version, currentSchemaVersion()) == 0);
}

// ---- Person's AutoIncrement key

const QString kPerson = QStringLiteral("Person");
const QString kPersonRebuilt = QStringLiteral("Person_rebuild");

// The rows of a one-column query; false (with the connection's error set)
// when it cannot be read.
bool readColumn(db::Connection& conn, const QString& sql, const QVariantList& params, QStringList* out)
{
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (int i = 0; ok && i < params.size(); ++i)
        q.bindValue(i, params[i]);
    ok = ok && q.exec();
    if (!ok) {
        conn.setLastError(db::Connection::fromSqlError(q.lastError()));
        return false;
    }
    while (q.next())
        *out << q.value(0).toString();
    return true;
}

// The largest person key the collection holds or names anywhere: Person
// itself, the parties of receipts and dispositions, persons' custom values.
bool largestPersonKey(db::Connection& conn, qint64* largest)
{
    *largest = 0;
    const QList<QPair<QString, QString>> namers = {{kPerson, QStringLiteral("seqKey")},
                                                   {QStringLiteral("Receipt"), QStringLiteral("PersonSeqKey")},
                                                   {QStringLiteral("Disposition"), QStringLiteral("PersonSeqKey")},
                                                   {auxValueTable(CustomFieldKind::Person), QStringLiteral("seqKey")}};
    for (const auto& [table, column] : namers) {
        const db::ReadDone exists = conn.tableExists(table);
        if (exists.failed())
            return schema::fail(conn, exists.error());
        if (exists.none())
            continue;
        const db::ReadResult<QVariant> v = conn.scalar(
            QStringLiteral("SELECT max(%1) FROM %2").arg(db::quoteIdent(column), db::quoteIdent(table)));
        if (v.failed())
            return false;
        if (!v.value().isNull())
            *largest = qMax(*largest, v.value().toLongLong());
    }
    return true;
}

// Renames a table without SQLite rewriting or checking the views that name
// the new name: they read Person, which at this moment is the table being
// renamed into place.
bool renameInPlace(db::Connection& conn, const QString& from, const QString& to)
{
    const db::ReadResult<QVariant> legacy = conn.scalar(QStringLiteral("PRAGMA legacy_alter_table"));
    if (legacy.failed() || !conn.execute(QStringLiteral("PRAGMA legacy_alter_table = ON")))
        return false;
    const bool renamed = conn.execute(
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(db::quoteIdent(from), db::quoteIdent(to)));
    const db::DbError error = conn.lastError();
    conn.execute(QStringLiteral("PRAGMA legacy_alter_table = %1").arg(legacy.value().toInt() ? 1 : 0));
    conn.setLastError(renamed ? db::DbError{} : error);
    return renamed;
}

// Person made anew from its registry description under a temporary name,
// every row copied with its key, the old table dropped and the new one put in
// its place with the old table's indexes; then the key counter is set
// beyond every key ever named.
bool rebuildPerson(db::Connection& conn)
{
    const db::TableDef* def = db::SchemaRegistry::collection().table(kPerson);
    const db::ReadResult<QStringList> present = conn.columnNames(kPerson);
    if (present.failed())
        return schema::fail(conn, present.error());
    if (present.none())
        return schema::fail(conn, db::ErrItemNotFound, QStringLiteral("Table 'Person' not found."));
    QStringList columns;
    for (const QString& c : present.value()) {
        // A column this program does not know would be lost by the copy.
        if (!def->column(c))
            return schema::fail(conn, db::ErrValidation,
                                QStringLiteral("Person holds the column %1, which this version does not know.").arg(c));
        columns << db::quoteIdent(c);
    }
    const db::ReadDone inTheWay = conn.tableExists(kPersonRebuilt);
    if (inTheWay.failed())
        return schema::fail(conn, inTheWay.error());
    if (inTheWay.found())
        return schema::fail(conn, db::ErrValidation,
                            QStringLiteral("A table named %1 is in the way.").arg(kPersonRebuilt));
    QStringList indexes;
    if (!readColumn(conn,
                    QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                   "COLLATE NOCASE AND sql IS NOT NULL ORDER BY rowid"),
                    {kPerson}, &indexes))
        return false;
    qint64 largest = 0;
    if (!largestPersonKey(conn, &largest))
        return false;

    db::TableDef rebuilt = *def;
    rebuilt.name = kPersonRebuilt;
    const QString list = columns.join(QStringLiteral(", "));
    if (!conn.execute(db::SchemaRegistry::createTableSql(rebuilt))
        || !conn.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                             .arg(db::quoteIdent(kPersonRebuilt), list, db::quoteIdent(kPerson)))
        || !conn.execute(QStringLiteral("DROP TABLE %1").arg(db::quoteIdent(kPerson)))
        || !renameInPlace(conn, kPersonRebuilt, kPerson))
        return false;
    for (const QString& sql : indexes)
        if (!conn.execute(sql))
            return false;
    for (const db::IndexDef& i : db::SchemaRegistry::collection().indexesOf(kPerson))
        if (!schema::ensureIndex(conn, i))
            return false;
    return conn.execute(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {kPerson})
           && conn.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {kPerson, largest});
}

// ---- Columns that refuse the empty text

struct NonEmptyColumn {
    QString table;
    QString column;
};

QString triggerName(const NonEmptyColumn& c, const char* event)
{
    return QStringLiteral("nz_%1_%2_%3").arg(c.table, c.column, QLatin1String(event));
}

// The columns the version-6 adders append that refuse the empty text, where
// the stored table neither checks it nor has the triggers that do.
bool columnsWithoutEmptyTextRule(db::Connection& conn, QList<NonEmptyColumn>* out)
{
    const QList<QPair<QString, QList<db::ColumnDef>>> adders = {
        {QStringLiteral("Firearm"), schema::firearmColumns6()},
        {QStringLiteral("Picture"), schema::pictureColumns6()},
        {kPerson, schema::personColumns6()}};
    for (const auto& [table, columns] : adders) {
        const db::ReadResult<QStringList> columnsRead = conn.columnNames(table);
        if (columnsRead.failed())
            return schema::fail(conn, columnsRead.error());
        if (columnsRead.none())
            continue;
        const QStringList& present = columnsRead.value();
        const db::ReadResult<QVariant> create = conn.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND "
                                                                           "name = ? COLLATE NOCASE"),
                                                            {table});
        if (create.failed())
            return false;
        for (const db::ColumnDef& c : columns) {
            if (c.allowZeroLength || !present.contains(c.name, Qt::CaseInsensitive)
                || create.value().toString().contains(db::quoteIdent(QStringLiteral("nz_") + c.name), Qt::CaseInsensitive))
                continue;
            const NonEmptyColumn col{table, c.name};
            const db::ReadResult<QVariant> triggers = conn.scalar(
                QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (?, ?)"),
                {triggerName(col, "insert"), triggerName(col, "update")});
            if (triggers.failed())
                return false;
            if (triggers.value().toLongLong() < 2)
                *out << col;
        }
    }
    return true;
}

// Empty texts become Null, then two triggers refuse the empty text as the
// column's own check would, with the same error.
bool addEmptyTextRule(db::Connection& conn, const NonEmptyColumn& c)
{
    const QString t = db::quoteIdent(c.table);
    const QString col = db::quoteIdent(c.column);
    const QString raise = QStringLiteral("SELECT RAISE(ABORT, 'CHECK constraint failed: nz_%1');").arg(c.column);
    return conn.execute(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = ''").arg(t, col))
           && conn.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON %2 WHEN NEW.%3 = '' "
                                          "BEGIN %4 END")
                               .arg(db::quoteIdent(triggerName(c, "insert")), t, col, raise))
           && conn.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE UPDATE OF %3 ON %2 WHEN NEW.%3 = '' "
                                          "BEGIN %4 END")
                               .arg(db::quoteIdent(triggerName(c, "update")), t, col, raise));
}

// ---- One stored form for dates

// The Date columns of the collection's tables that the database holds.
struct DateColumn {
    QString table;
    QString column;
};

db::ReadResult<QList<DateColumn>> storedDateColumns(db::Connection& conn)
{
    QList<DateColumn> out;
    for (const db::TableDef& t : db::SchemaRegistry::collection().tables()) {
        const db::ReadResult<QStringList> present = conn.columnNames(t.name);
        if (present.failed())
            return db::ReadFailed{present.error()};
        if (present.none())
            continue;
        for (const db::ColumnDef& c : t.columns)
            if (c.type == db::FieldType::Date && present.value().contains(c.name, Qt::CaseInsensitive))
                out << DateColumn{t.name, c.name};
    }
    return out;
}

const QString kStoredDateGlob = QStringLiteral("[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]");

QString otherDateFormsWhere(const DateColumn& c)
{
    return QStringLiteral("typeof(%1) = 'text' AND %1 NOT GLOB '%2'").arg(db::quoteIdent(c.column), kStoredDateGlob);
}

// Rewrites the dates of one column that are stored in another form; a text
// that is no date is left as it is.
bool rewriteDateForms(db::Connection& conn, const DateColumn& c, qint64* rewritten)
{
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3")
                    .arg(db::quoteIdent(c.column), db::quoteIdent(c.table), otherDateFormsWhere(c)))) {
        conn.setLastError(db::Connection::fromSqlError(q.lastError()));
        return false;
    }
    QList<QPair<qint64, QString>> changes;
    while (q.next()) {
        const QString stored = db::storedDateText(q.value(1).toString());
        if (!stored.isEmpty())
            changes << qMakePair(q.value(0).toLongLong(), stored);
    }
    q.finish();
    for (const auto& [rowid, text] : changes) {
        if (!conn.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                              .arg(db::quoteIdent(c.table), db::quoteIdent(c.column)),
                          {text, rowid}))
            return false;
    }
    *rewritten += changes.size();
    return true;
}

// Steps that run once in a collection's life record that they ran in the
// file's user version (PRAGMA user_version), one bit each: the record goes
// with every copy of the file, and a file of an earlier program, which
// holds 0, runs them.
enum class OneTimeStep : qint64 { DateForms = 1 };

// found() when the step is recorded, none() when it is not.
db::ReadDone stepRecorded(db::Connection& conn, OneTimeStep step)
{
    const db::ReadResult<QVariant> version = conn.scalar(QStringLiteral("PRAGMA user_version"));
    if (version.failed())
        return db::ReadFailed{version.error()};
    if ((version.value().toLongLong() & qint64(step)) != 0)
        return {};
    return db::noneFound;
}

// Records the step in the file (inside the caller's transaction, if any).
bool recordStep(db::Connection& conn, OneTimeStep step)
{
    const db::ReadResult<QVariant> recorded = conn.scalar(QStringLiteral("PRAGMA user_version"));
    return !recorded.failed()
           && conn.execute(QStringLiteral("PRAGMA user_version = %1").arg(recorded.value().toLongLong() | qint64(step)));
}

void versionSixFailed(UpgradeHost& host)
{
    msgBox(QStringLiteral("Upgrade of database to version 6.0 failed.  Please send ") + dataFolder()
           + QStringLiteral("/arqbUpdate.log to ") + host.supportEmail());
}

} // namespace

bool PlainUpgradeHost::backupDB(const QString& suffix)
{
    db::Connection* conn = session().connection();
    if (!conn || !conn->isOpen())
        return false;
    const QString base = dataPath(QStringLiteral("ARQBBUpreUpgrade") + suffix);
    QString target = base + QStringLiteral(".db");
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = base + QStringLiteral("-%1.db").arg(n);
    // Written through the open connection: a consistent copy of every
    // committed row, whatever another program is writing.
    if (!db::vacuumInto(conn->database(), target)) {
        QFile::remove(target);
        return false;
    }
    return true;
}

void PlainUpgradeHost::closeConnections()
{
    Databases& a = session().databases();
    a.adoSystemRS.reset();
    a.adoSecurityRS.reset();
    a.adoMainConn.reset();
    a.adoSecurityConn.reset();
}

bool PlainUpgradeHost::openConnection()
{
    registerSchemas();
    Databases& a = session().databases();
    bool ok = true;
    const QString security = dataPath(kSecurityFile);
    if (QFileInfo::exists(security)) {
        a.adoSecurityConn = std::make_unique<db::Connection>();
        a.adoSecurityConn->setRegistry(&db::SchemaRegistry::security());
        a.adoSecurityRS = std::make_unique<db::Recordset>();
        ok = a.adoSecurityConn->open(security)
             && !a.adoSecurityRS->open(*a.adoSecurityConn, QStringLiteral("select enabled from System")).failed();
    }
    a.adoMainConn = std::make_unique<db::Connection>();
    a.adoMainConn->setRegistry(&db::SchemaRegistry::collection());
    a.adoSystemRS = std::make_unique<db::Recordset>();
    if (a.adoMainConn->open(a.collectionPath))
        if (const db::ReadDone read = a.adoSystemRS->open(*a.adoMainConn, QStringLiteral("Select * from System"));
            read.failed())
            logError(QStringLiteral("openConnection"), read.error());
    return ok;
}

QString getVersion(UpgradeHost& host, bool* ok)
{
    if (ok)
        *ok = false;
    db::Connection* conn = mainConnection(host);
    if (!conn)
        return {};
    const db::ReadResult<QVariant> count = conn->scalar(QStringLiteral("SELECT count(*) FROM System"));
    if (count.failed() || count.value().toLongLong() < 1)
        return {};
    const db::ReadResult<QVariant> v = conn->scalar(QStringLiteral("SELECT Version FROM System LIMIT 1"));
    if (v.failed())
        return {};
    if (ok)
        *ok = true;
    return v.value().isNull() ? QString() : v.value().toString();
}

bool setVersion(UpgradeHost& host, const QString& version)
{
    db::Connection* conn = mainConnection(host);
    if (!conn) {
        logError(QStringLiteral("setVersion"), {db::ErrNotOpen, QStringLiteral("The collection database is not open.")});
        return false;
    }
    bool ok = conn->execute(QStringLiteral("UPDATE System SET Version = ?"), {version});
    if (ok) {
        const db::ReadResult<QVariant> changed = conn->scalar(QStringLiteral("SELECT changes()"));
        if (changed.failed() || changed.value().toLongLong() < 1) {
            if (!changed.failed())
                conn->setLastError({db::ErrBofEof, QStringLiteral("The System row is missing.")});
            ok = false;
        }
    }
    if (!ok)
        logError(QStringLiteral("setVersion"), conn->lastError());
    return ok;
}

bool upgradeDB(UpgradeHost& host)
{
    host.upgradePrompted = false;
    QString version;
    if (!readVersion(host, QStringLiteral("upgradeDB"), &version))
        return false;
    if (compareVersions(version, QStringLiteral("4.8.24")) > 0)
        return false;
    host.upgradePrompted = true;
    // A declined backup does not stop the step: it is undone as a whole if it fails.
    offerBackup(host, QStringLiteral("upgradeDB"),
                QStringLiteral("Preparing to upgrade Arquebel Software.  Please backup your database to a safe "
                               "location in case you run into problems."),
                QString());
    host.session().setUpgradeFailed(false);
    host.setProgressCaption(QStringLiteral("Upgrading ... add auxil dbs!"));
    const bool result = runStep(host, QStringLiteral("upgradeDB"), [&host](db::Connection& conn) {
        db::DbError e;
        if (!createCustomFieldTables(conn, true, &e)) {
            logError(QStringLiteral("CreateMaintenanceMDB"), e);
            return false;
        }
        host.progress(50);
        if (!uploadData(conn, customFieldModelSource(), true, &e)) {
            if (!conn.lastError().isError())
                conn.setLastError(e);
            return false;
        }
        host.progress(50);
        return setVersion(host, QStringLiteral("4.8.26"));
    });
    // Later steps must not stamp their versions over a database this step did not bring forward.
    if (!result)
        host.session().setUpgradeFailed(true);
    host.progress(50);
    return result;
}

bool upgradeDB2(UpgradeHost& host)
{
    QString version;
    if (!readVersion(host, QStringLiteral("upgradeDB2"), &version))
        return false;
    if (compareVersions(version, QStringLiteral("5.2")) >= 0)
        return false;
    if (!earlierStepDone(QStringLiteral("upgradeDB2"), version,
                         compareVersions(version, QStringLiteral("4.8.24")) > 0))
        return false;
    if (!host.upgradePrompted)
        offerBackup(host, QStringLiteral("upgradeDB2"),
                    QStringLiteral("Preparing to upgrade Person Table in Arquebel Software.  Please backup your "
                                   "database to a safe location in case you run into problems."),
                    QStringLiteral("Person"));
    host.setProgressCaption(QStringLiteral("Upgrading ... add new views!"));
    return runStep(host, QStringLiteral("upgradeDB2"), [&host](db::Connection& conn) {
        if (!addColumns(conn, QStringLiteral("AddPersonFields"), QStringLiteral("Person"), schema::personColumns52()))
            return false;
        host.progress(50);
        if (!addViews(conn, {schema::viewDispositions(), schema::viewReceipts()}))
            return false;
        host.progress(50);
        return setVersion(host, QStringLiteral("5.2"));
    });
}

bool upgradeDB6(UpgradeHost& host)
{
    QString version;
    if (!readVersion(host, QStringLiteral("upgradeDB6"), &version))
        return false;
    if (compareVersions(version, QStringLiteral("5.7.0")) >= 0)
        return false;
    if (!earlierStepDone(QStringLiteral("upgradeDB6"), version, compareVersions(version, QStringLiteral("5.2")) >= 0)) {
        versionSixFailed(host);
        return false;
    }
    // Like the earlier steps, a backup that was not made does not stop the
    // step (the host has told the user): it is undone as a whole if it fails.
    if (!host.upgradePrompted)
        offerBackup(host, QStringLiteral("upgradeDB6"),
                    QStringLiteral("Preparing to upgrade Firearms Table in Arquebel Software.  Please backup "
                                   "your database to a safe location in case you run into problems."),
                    QStringLiteral("Firearms"));
    host.progress(50);
    host.setProgressCaption(QStringLiteral("Upgrading ... add new fields!"));
    const bool result = runStep(host, QStringLiteral("upgradeDB6"), [&host](db::Connection& conn) {
        if (!addColumns(conn, QStringLiteral("AddFirearmFields"), QStringLiteral("Firearm"), schema::firearmColumns6())
            || !addColumns(conn, QStringLiteral("AddPictureFields"), QStringLiteral("Picture"),
                           schema::pictureColumns6())
            || !addColumns(conn, QStringLiteral("AddMorePersonFields"), QStringLiteral("Person"),
                           schema::personColumns6()))
            return false;
        host.progress(50);
        if (!createVersion6Tables(host, conn))
            return false;
        host.progress(50);
        host.setProgressCaption(QStringLiteral("Upgrading ... add nations!"));
        db::DbError e;
        if (!populateCountryTable(conn, true, &e)) {
            if (!conn.lastError().isError())
                conn.setLastError(e);
            return false;
        }
        // The stored queries follow the tables they read.
        if (!addViews(conn, {schema::viewDispositions(), schema::viewReceipts(), schema::qryReceipts(),
                             schema::qryDispositions(), schema::rptCandR1()}))
            return false;
        return setVersion(host, QStringLiteral("6.0"));
    });
    host.progress(50);
    if (result) {
        host.closeConnections();
        host.progress(500);
        host.openConnection();
    } else {
        versionSixFailed(host);
    }
    host.progress(50);
    return result;
}

bool upgradePersonKey(UpgradeHost& host)
{
    const QString step = QStringLiteral("upgradePersonKey");
    if (!atCurrentVersion(host, step))
        return false;
    db::Connection* conn = mainConnection(host);
    const db::ReadResult<QVariant> create = conn->scalar(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {kPerson});
    if (create.failed()) {
        logError(step, create.error());
        return false;
    }
    static const QRegularExpression autoIncrement(QStringLiteral("\\bAUTOINCREMENT\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    if (create.value().isValid() && autoIncrement.match(create.value().toString()).hasMatch())
        return false;
    writeUpdateLog(QStringLiteral("Rebuild Person with an AutoIncrement key"));
    return runStep(host, step, [](db::Connection& c) { return rebuildPerson(c); });
}

namespace {

// Adds those of the indexes the collection lacks, in one step named step.
bool addMissingIndexes(UpgradeHost& host, const QString& step, const QList<db::IndexDef>& indexes, const QString& logLine)
{
    if (!atCurrentVersion(host, step))
        return false;
    const db::Connection* conn = mainConnection(host);
    QList<db::IndexDef> missing;
    for (const db::IndexDef& i : indexes) {
        const db::ReadDone exists = conn->indexExists(i.name);
        if (exists.failed()) {
            logError(step, exists.error());
            return false;
        }
        if (exists.none())
            missing << i;
    }
    if (missing.isEmpty())
        return false;
    writeUpdateLog(logLine);
    return runStep(host, step, [&missing](db::Connection& c) {
        for (const db::IndexDef& i : missing)
            if (!schema::ensureIndex(c, i))
                return false;
        return true;
    });
}

} // namespace

bool upgradeItemKeyIndexes(UpgradeHost& host)
{
    return addMissingIndexes(host, QStringLiteral("upgradeItemKeyIndexes"), schema::itemKeyIndexes(),
                             QStringLiteral("Create ItemSeqKey indexes"));
}

bool upgradeItemOrderIndex(UpgradeHost& host)
{
    return addMissingIndexes(host, QStringLiteral("upgradeItemOrderIndex"), schema::itemOrderIndexes(),
                             QStringLiteral("Create the Manufacturer index of the items"));
}

bool upgradeEmptyTextRules(UpgradeHost& host)
{
    const QString step = QStringLiteral("upgradeEmptyTextRules");
    if (!atCurrentVersion(host, step))
        return false;
    db::Connection* conn = mainConnection(host);
    QList<NonEmptyColumn> missing;
    if (!columnsWithoutEmptyTextRule(*conn, &missing)) {
        logError(step, conn->lastError());
        return false;
    }
    if (missing.isEmpty())
        return false;
    writeUpdateLog(QStringLiteral("Refuse the empty text in the columns added for version 6"));
    return runStep(host, step, [&missing](db::Connection& c) {
        for (const NonEmptyColumn& col : missing)
            if (!addEmptyTextRule(c, col))
                return false;
        return true;
    });
}

bool upgradeDateForms(UpgradeHost& host)
{
    const QString step = QStringLiteral("upgradeDateForms");
    if (!atCurrentVersion(host, step))
        return false;
    db::Connection* conn = mainConnection(host);
    // The search reads every date of the collection: it runs once, and the
    // collection records that it ran.
    const db::ReadDone done = stepRecorded(*conn, OneTimeStep::DateForms);
    if (done.failed()) {
        logError(step, done.error());
        return false;
    }
    if (done.found())
        return false;
    // Only a collection that holds dates of another form is rewritten.
    const db::ReadResult<QList<DateColumn>> columns = storedDateColumns(*conn);
    if (columns.failed()) {
        logError(step, columns.error());
        return false;
    }
    bool any = false;
    for (const DateColumn& c : columns.value()) {
        const db::ReadResult<QVariant> found = conn->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)")
                                                                .arg(db::quoteIdent(c.table), otherDateFormsWhere(c)));
        if (found.failed()) {
            logError(step, found.error());
            return false;
        }
        if (found.value().toLongLong() != 0) {
            any = true;
            break;
        }
    }
    if (!any) {
        if (!recordStep(*conn, OneTimeStep::DateForms))
            logError(step, conn->lastError());
        return false;
    }
    qint64 rewritten = 0;
    const bool ok = runStep(host, step, [&rewritten](db::Connection& c) {
        const db::ReadResult<QList<DateColumn>> read = storedDateColumns(c);
        if (read.failed())
            return schema::fail(c, read.error());
        for (const DateColumn& col : read.value())
            if (!rewriteDateForms(c, col, &rewritten))
                return false;
        return recordStep(c, OneTimeStep::DateForms);
    });
    if (ok)
        writeUpdateLog(QStringLiteral("Dates stored in one form: %1 values rewritten").arg(rewritten));
    return ok && rewritten > 0;
}

} // namespace arq
