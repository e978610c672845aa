#include "platform/db/temp_folder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arq::db {

namespace {

// A pragma's single value, as text.
QByteArray pragmaValue(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    QByteArray value;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW
        && sqlite3_column_text(st, 0))
        value = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // Finalizing a null statement does nothing, so a failed prepare needs no branch. The text was
    // copied first because SQLite frees it with the statement.
    sqlite3_finalize(st);
    return value;
}

bool writableFolder(const QByteArray& path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && ::access(path.constData(), W_OK | X_OK) == 0;
}

} // namespace

TempStore tempStoreOf(sqlite3* db)
{
    TempStore store;
    // The build's default (TEMP_STORE=0..3) and the connection's setting
    // (0 default, 1 file, 2 memory).
    const int setting = pragmaValue(db, "PRAGMA temp_store").toInt();
    // Builds 3 and 0 ignore the setting. Build 2 uses memory unless the setting is 1, and the
    // remaining case only when it is 2.
    if (sqlite3_compileoption_used("TEMP_STORE=3"))
        store.inMemory = true;
    else if (sqlite3_compileoption_used("TEMP_STORE=2"))
        store.inMemory = setting != 1;
    else if (!sqlite3_compileoption_used("TEMP_STORE=0"))
        store.inMemory = setting == 2;
    if (store.inMemory)
        return store;
    const QByteArray candidates[] = {pragmaValue(db, "PRAGMA temp_store_directory"), qgetenv("SQLITE_TMPDIR"),
                                     qgetenv("TMPDIR"), "/var/tmp", "/usr/tmp", "/tmp", "."};
    for (const QByteArray& folder : candidates) {
        if (writableFolder(folder)) {
            store.folder = QDir(QFile::decodeName(folder)).absolutePath();
            break;
        }
    }
    return store;
}

TempStore newConnectionTempStore()
{
    sqlite3* db = nullptr;
    TempStore store;
    if (sqlite3_open(":memory:", &db) == SQLITE_OK)
        store = tempStoreOf(db);
    // A failed open can still hand back a handle, so it is closed on either path.
    sqlite3_close(db);
    return store;
}

} // namespace arq::db
