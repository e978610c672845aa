#include "platform/db/hot_journal.h"

#include "platform/db/sqlite_files.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace arq::db {

bool hasHotJournal(const QString& path)
{
    // Without a journal beside it nothing is asked: the read-only look would
    // otherwise meet a file in write-ahead mode and its log files.
    if (QFileInfo(journalOf(path)).size() <= 0)
        return false;
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool hot = false;
    if (opened == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        // The first read takes the shared lock, where SQLite looks for a hot
        // journal; a writer's lock or a busy file is no hot journal.
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        hot = sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK;
    }
    sqlite3_close(db);
    return hot;
}

} // namespace arq::db
