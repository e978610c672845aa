#include "schema/upgrade.h"
#include "custom_fields/aux_seed.h"
#include "custom_fields/custom_field_tables.h"
#include "platform/app_state.h"
#include "platform/data_folder.h"
#include "platform/pause_events.h"
#include "platform/prompt.h"
#include "platform/update_log.h"
#include "schema/countries.h"
#include "schema/schema.h"
#include "schema/schema_ops.h"

#include <QFile>
#include <QFileInfo>
#include <functional>

namespace arq {
namespace {

// A cancelled or failed backup, as the common dialog reports a cancel.
constexpr long long kBackupFailed = 32755;

class DefaultUpgradeHost : public UpgradeHost {
public:
    void setProgressCaption(const QString&) override {}
    bool backupDB(const QString& suffix) override
    {
        const QString source = app().gstrConnect;
        const QString base = dataPath(QStringLiteral("ARQBBUpreUpgrade") + suffix);
        QString target = base + QStringLiteral(".db");
        for (int n = 1; QFileInfo::exists(target); ++n)
            target = base + QStringLiteral("-%1.db").arg(n);
        if (source.isEmpty() || !QFile::copy(source, target))
            return false;
        restrictFile(target);
        return true;
    }
    void closeConnections() override
    {
        AppState& a = app();
        a.adoSystemRS.reset();
        a.adoSecurityRS.reset();
        a.adoMainConn.reset();
        a.adoSecurityConn.reset();
    }
    bool openConnection() override
    {
        registerSchemas();
        AppState& a = app();
        bool ok = true;
        const QString security = dataPath(kSecurityFile);
        if (QFileInfo::exists(security)) {
            a.adoSecurityConn = std::make_unique<db::Connection>();
            a.adoSecurityConn->setRegistry(&db::SchemaRegistry::security());
            a.adoSecurityRS = std::make_unique<db::Recordset>();
            ok = a.adoSecurityConn->open(security)
                 && a.adoSecurityRS->open(*a.adoSecurityConn, QStringLiteral("select enabled from System"));
        }
        a.adoMainConn = std::make_unique<db::Connection>();
        a.adoMainConn->setRegistry(&db::SchemaRegistry::collection());
        a.adoSystemRS = std::make_unique<db::Recordset>();
        if (a.adoMainConn->open(a.gstrConnect))
            a.adoSystemRS->open(*a.adoMainConn, QStringLiteral("Select * from System"));
        return ok;
    }
    QString supportEmail() const override { return {}; }
};

UpgradeHost* g_host = nullptr;

void logError(const QString& procedure, const db::DbError& e)
{
    writeUpdateLog(errorLine(procedure, e.number, e.description));
}

db::Connection* mainConnection()
{
    db::Connection* c = app().adoMainConn.get();
    return c && c->isOpen() ? c : nullptr;
}

// Runs one step's work and its stamp in one transaction: all of it is
// stored, or nothing. A failure is logged under the step's name.
bool runStep(const QString& step, const std::function<bool(db::Connection&)>& work)
{
    db::Connection* conn = mainConnection();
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
    if (auto& rs = app().adoSystemRS; rs && rs->isOpen())
        rs->requery();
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

// The version-6 tables that are missing, then their missing indexes.
bool createVersion6Tables(db::Connection& conn)
{
    const db::SchemaRegistry& reg = db::SchemaRegistry::collection();
    writeUpdateLog(QStringLiteral("CreateTables for upgradeTo6"));
    for (const QString& name : schema::version6TableNames()) {
        if (conn.tableExists(name))
            continue;
        writeUpdateLog(QStringLiteral("preparing to add ") + name);
        if (!schema::ensureTable(conn, *reg.table(name))) {
            logError(QStringLiteral("CreateMaintenanceMDB"), conn.lastError());
            return false;
        }
    }
    pauseEvents(50);
    writeUpdateLog(QStringLiteral("Start CreateIndexes for upgradeTo6"));
    for (const db::IndexDef& i : schema::version6Indexes()) {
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

bool offerBackup(const QString& step, const QString& prompt, const QString& suffix)
{
    msgBox(prompt);
    if (upgradeHost().backupDB(suffix))
        return true;
    logError(step, {kBackupFailed, QStringLiteral("The backup was cancelled or could not be made.")});
    return false;
}

bool readVersion(const QString& step, QString* version)
{
    bool ok = false;
    *version = getVersion(&ok);
    if (!ok) {
        const db::Connection* conn = mainConnection();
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

void versionSixFailed()
{
    msgBox(QStringLiteral("Upgrade of database to version 6.0 failed.  Please send ") + dataFolder()
           + QStringLiteral("/arqbUpdate.log to ") + upgradeHost().supportEmail());
}

} // namespace

void setUpgradeHost(UpgradeHost* host) { g_host = host; }

UpgradeHost& upgradeHost()
{
    static DefaultUpgradeHost defaultHost;
    return g_host ? *g_host : defaultHost;
}

QString getVersion(bool* ok)
{
    if (ok)
        *ok = false;
    db::Connection* conn = mainConnection();
    if (!conn)
        return {};
    bool read = false;
    const QVariant count = conn->scalar(QStringLiteral("SELECT count(*) FROM System"), {}, &read);
    if (!read || count.toLongLong() < 1)
        return {};
    const QVariant v = conn->scalar(QStringLiteral("SELECT Version FROM System LIMIT 1"), {}, &read);
    if (ok)
        *ok = read;
    return v.isNull() ? QString() : v.toString();
}

bool setVersion(const QString& version)
{
    db::Connection* conn = mainConnection();
    if (!conn) {
        logError(QStringLiteral("setVersion"), {db::ErrNotOpen, QStringLiteral("The collection database is not open.")});
        return false;
    }
    bool ok = conn->execute(QStringLiteral("UPDATE System SET Version = ?"), {version});
    if (ok && conn->scalar(QStringLiteral("SELECT changes()")).toLongLong() < 1) {
        conn->setLastError({db::ErrBofEof, QStringLiteral("The System row is missing.")});
        ok = false;
    }
    if (!ok)
        logError(QStringLiteral("setVersion"), conn->lastError());
    return ok;
}

bool upgradeDB()
{
    AppState& a = app();
    a.gblnUpgradePrompted = false;
    QString version;
    if (!readVersion(QStringLiteral("upgradeDB"), &version))
        return false;
    if (compareVersions(version, QStringLiteral("4.8.24")) > 0)
        return false;
    a.gblnUpgradePrompted = true;
    // A declined backup does not stop the step: it is undone as a whole if it fails.
    offerBackup(QStringLiteral("upgradeDB"),
                QStringLiteral("Preparing to upgrade Arquebel Software.  Please backup your database to a safe "
                               "location in case you run into problems."),
                QString());
    a.gblnUpgradeFailed = false;
    upgradeHost().setProgressCaption(QStringLiteral("Upgrading ... add auxil dbs!"));
    const bool result = runStep(QStringLiteral("upgradeDB"), [](db::Connection& conn) {
        db::DbError e;
        if (!createCustomFieldTables(conn, true, &e)) {
            logError(QStringLiteral("CreateMaintenanceMDB"), e);
            return false;
        }
        pauseEvents(50);
        if (!uploadData(conn, customFieldModelSource(), true, &e)) {
            if (!conn.lastError().isError())
                conn.setLastError(e);
            return false;
        }
        pauseEvents(50);
        return setVersion(QStringLiteral("4.8.26"));
    });
    // Later steps must not stamp their versions over a database this step did not bring forward.
    if (!result)
        a.gblnUpgradeFailed = true;
    pauseEvents(50);
    return result;
}

bool upgradeDB2()
{
    QString version;
    if (!readVersion(QStringLiteral("upgradeDB2"), &version))
        return false;
    if (compareVersions(version, QStringLiteral("5.2")) >= 0)
        return false;
    if (!earlierStepDone(QStringLiteral("upgradeDB2"), version,
                         compareVersions(version, QStringLiteral("4.8.24")) > 0))
        return false;
    if (!app().gblnUpgradePrompted)
        offerBackup(QStringLiteral("upgradeDB2"),
                    QStringLiteral("Preparing to upgrade Person Table in Arquebel Software.  Please backup your "
                                   "database to a safe location in case you run into problems."),
                    QStringLiteral("Person"));
    upgradeHost().setProgressCaption(QStringLiteral("Upgrading ... add new views!"));
    return runStep(QStringLiteral("upgradeDB2"), [](db::Connection& conn) {
        if (!addColumns(conn, QStringLiteral("AddPersonFields"), QStringLiteral("Person"), schema::personColumns52()))
            return false;
        pauseEvents(50);
        if (!addViews(conn, {schema::viewDispositions(), schema::viewReceipts()}))
            return false;
        pauseEvents(50);
        return setVersion(QStringLiteral("5.2"));
    });
}

bool upgradeDB6()
{
    QString version;
    if (!readVersion(QStringLiteral("upgradeDB6"), &version))
        return false;
    if (compareVersions(version, QStringLiteral("5.7.0")) >= 0)
        return false;
    if (!earlierStepDone(QStringLiteral("upgradeDB6"), version, compareVersions(version, QStringLiteral("5.2")) >= 0)) {
        versionSixFailed();
        return false;
    }
    // Without the backup the step changes nothing and offers it again at the next start.
    if (!app().gblnUpgradePrompted
        && !offerBackup(QStringLiteral("upgradeDB6"),
                        QStringLiteral("Preparing to upgrade Firearms Table in Arquebel Software.  Please backup "
                                       "your database to a safe location in case you run into problems."),
                        QStringLiteral("Firearms")))
        return false;
    pauseEvents(50);
    UpgradeHost& host = upgradeHost();
    host.setProgressCaption(QStringLiteral("Upgrading ... add new fields!"));
    const bool result = runStep(QStringLiteral("upgradeDB6"), [&host](db::Connection& conn) {
        if (!addColumns(conn, QStringLiteral("AddFirearmFields"), QStringLiteral("Firearm"), schema::firearmColumns6())
            || !addColumns(conn, QStringLiteral("AddPictureFields"), QStringLiteral("Picture"),
                           schema::pictureColumns6())
            || !addColumns(conn, QStringLiteral("AddMorePersonFields"), QStringLiteral("Person"),
                           schema::personColumns6()))
            return false;
        pauseEvents(50);
        if (!createVersion6Tables(conn))
            return false;
        pauseEvents(50);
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
        return setVersion(QStringLiteral("6.0"));
    });
    pauseEvents(50);
    if (result) {
        host.closeConnections();
        pauseEvents(500);
        host.openConnection();
    } else {
        versionSixFailed();
    }
    pauseEvents(50);
    return result;
}

} // namespace arq
