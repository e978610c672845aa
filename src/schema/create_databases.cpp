/*
 * Builds complete database files from the registered schemas and puts them in the data folder
 * where they are missing. ensureDataFiles pairs each file name with a maker, and each maker hands
 * buildDatabase a registry and a fill function that creates the schema and the first rows.
 * buildDatabase owns the connection, the transaction and the temporary file. A fill function that
 * returns false must leave the cause as the connection's last error, because buildDatabase takes
 * it from there.
 */
#include "schema/create_databases.h"
#include "schema/aux_seed.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "schema/countries.h"
#include "schema/schema.h"
#include "schema/schema_ops.h"

#include <QFile>
#include <QFileInfo>
#include <functional>

namespace arq {
namespace {

// Builds a database under a temporary name in one transaction and moves it
// into place, so a failure leaves no half-made file behind.
bool buildDatabase(const QString& path, const db::SchemaRegistry& registry,
                   const std::function<bool(db::Connection&)>& fill, db::DbError* error)
{
    auto fail = [&](const db::DbError& e) {
        if (error)
            *error = e;
        return false;
    };
    if (QFileInfo::exists(path))
        return fail({db::ErrPermissionDenied, QStringLiteral("%1 exists already.").arg(path)});
    const QString temp = path + QStringLiteral(".new");
    // A temporary file left by an interrupted run would otherwise be opened with its old tables,
    // and creating them again would fail.
    QFile::remove(temp);
    db::DbError e;
    {
        db::Connection conn;
        conn.setRegistry(&registry);
        bool ok = conn.open(temp, false);
        if (ok) {
            db::Transaction tx(conn);
            // The commit is tried only after the transaction has started and fill has succeeded.
            // tx ends with this block, before the connection is closed.
            ok = tx.ok() && fill(conn) && tx.commit();
        }
        if (!ok)
            e = conn.lastError();
        conn.close();
    }
    // From here on e alone tells success from failure. QFile::rename does not overwrite, so a file
    // that has appeared at path since the first check makes this step fail and is left as it is.
    if (!e.isError() && !QFile::rename(temp, path))
        e = {db::ErrPermissionDenied, QStringLiteral("%1 cannot be written.").arg(path)};
    if (e.isError()) {
        QFile::remove(temp);
        return fail(e);
    }
    restrictFile(path);
    return true;
}

bool createSchema(db::Connection& conn, const db::SchemaRegistry& registry)
{
    // Tables come first because CREATE INDEX needs its table to exist. Each kind is created in
    // registry order and the first refused statement ends the work, leaving the undoing to the
    // transaction in buildDatabase.
    for (const db::TableDef& t : registry.tables())
        if (!conn.execute(db::SchemaRegistry::createTableSql(t)))
            return false;
    for (const db::IndexDef& i : registry.indexes())
        if (!conn.execute(db::SchemaRegistry::createIndexSql(i)))
            return false;
    for (const db::ViewDef& v : registry.views())
        if (!conn.execute(db::SchemaRegistry::createViewSql(v)))
            return false;
    return true;
}

} // namespace

bool createCollectionDatabase(const QString& path, db::DbError* error)
{
    registerSchemas();
    const db::SchemaRegistry& registry = db::SchemaRegistry::collection();
    return buildDatabase(
        path, registry,
        [&](db::Connection& conn) {
            static const BuiltInCustomFieldModel model;
            db::DbError e;
            if (!createSchema(conn, registry)
                || !conn.execute(QStringLiteral("INSERT INTO System (Version, defaultTab, numInstalls, UserName) "
                                                "VALUES (?, ?, 0, ?)"),
                                 {currentSchemaVersion(), QStringLiteral("Description"), QStringLiteral("")}))
                return false;
            if (!uploadData(conn, model, false, &e) || !populateCountryTable(conn, false, &e)) {
                // populateCountryTable reports an unreadable list only through e, with no error on
                // the connection. Copying e there lets buildDatabase see the failure; an error the
                // connection already holds is kept.
                if (!conn.lastError().isError())
                    conn.setLastError(e);
                return false;
            }
            return true;
        },
        error);
}

bool createSecurityDatabase(const QString& path, db::DbError* error)
{
    registerSchemas();
    const db::SchemaRegistry& registry = db::SchemaRegistry::security();
    return buildDatabase(
        path, registry,
        [&](db::Connection& conn) {
            return createSchema(conn, registry) && conn.execute(QStringLiteral("INSERT INTO System (Enabled) VALUES (0)"));
        },
        error);
}

bool ensureDataFiles(QString* error)
{
    if (!ensureDataFolder(error))
        return false;
    struct File { QString name; bool (*make)(const QString&, db::DbError*); };
    // The collection file and the clear file have the same maker, so both start with the same
    // contents.
    const File files[] = {{kCollectionFile, &createCollectionDatabase},
                          {kClearFile, &createCollectionDatabase},
                          {kSecurityFile, &createSecurityDatabase}};
    for (const File& f : files) {
        const QString path = dataPath(f.name);
        // An existing file is skipped without being opened. Files made before a failure stay, so a
        // later call goes on with those still missing.
        if (QFileInfo::exists(path))
            continue;
        db::DbError e;
        if (!f.make(path, &e)) {
            if (error)
                *error = QStringLiteral("%1 cannot be created: %2").arg(path, e.description);
            return false;
        }
    }
    return true;
}

} // namespace arq
