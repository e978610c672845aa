// Another program on the collection, as the tests run it beside Arquebel:
// plain SQLite, no Arquebel code.
//
//   outside_sqlite writer <file> <tag> <stop file>
//     saves an item "<tag>-<n>" every 2 ms, with SQLite's default busy
//     handling (none: a save that meets a lock fails at once), until the
//     stop file exists; prints "ok <n>" for each save SQLite told done and
//     "fail <n> <extended code> <message>" for each it refused.
//   outside_sqlite keeper <file>
//     keeps one connection open (busy timeout 5 s) and answers commands
//     read line by line: "count" prints the items it reads, "save <tag>"
//     saves an item with that serial number and prints "saved" or
//     "error <extended code> <message>", "wal" puts the file in write-ahead
//     mode and prints the mode, "quit" ends.
//   outside_sqlite reader <file> <seconds>
//     holds a read transaction on the file (as a long report or a backup of
//     another program does): prints "reading" once it reads, ends its read
//     at a line "end" or after the seconds, and prints "ended".
//   outside_sqlite holder <file> <ms>
//     takes the file's exclusive lock (BEGIN EXCLUSIVE), saves an item
//     "HELD", prints "holding", keeps the lock for <ms> milliseconds or
//     until a line "end", then commits and prints "committed" (or
//     "error <code> <message>").
//   outside_sqlite locker <file> <ms>
//     as holder, with nothing saved: BEGIN EXCLUSIVE alone, as typed into
//     the sqlite3 shell (no journal is made).
//   outside_sqlite once <file> <sql>
//     runs the SQL once, with no busy handling (a lock refuses it at once),
//     and prints "ok" or "error <extended code> <message>".
#include <sqlite3.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

sqlite3* openFile(const char* path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

int saveItem(sqlite3* db, const char* model, const std::string& serial)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo) "
                                "VALUES ('Outside', ?, 'Rifle', '.22', ?)",
                                -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, model, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, serial.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

int writer(const char* path, const std::string& tag, const char* stopFile)
{
    sqlite3* db = openFile(path);
    if (!db)
        return 2;
    for (long n = 1; ::access(stopFile, F_OK) != 0; ++n) {
        const int rc = saveItem(db, "Writer", tag + '-' + std::to_string(n));
        if (rc == SQLITE_OK)
            std::printf("ok %ld\n", n);
        else
            std::printf("fail %ld %d %s\n", n, sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sqlite3_close(db);
    return 0;
}

int keeper(const char* path)
{
    sqlite3* db = openFile(path);
    if (!db)
        return 2;
    sqlite3_busy_timeout(db, 5000);
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
        if (line == "count") {
            sqlite3_stmt* st = nullptr;
            long long count = -1;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Firearm", -1, &st, nullptr) == SQLITE_OK
                && sqlite3_step(st) == SQLITE_ROW)
                count = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            if (count < 0)
                std::printf("error %d %s\n", sqlite3_extended_errcode(db), sqlite3_errmsg(db));
            else
                std::printf("%lld\n", count);
        } else if (line == "wal") {
            sqlite3_stmt* st = nullptr;
            std::string mode = "error";
            if (sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &st, nullptr) == SQLITE_OK
                && sqlite3_step(st) == SQLITE_ROW)
                mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
            std::printf("%s\n", mode.c_str());
        } else if (line.rfind("save ", 0) == 0) {
            if (saveItem(db, "Keeper", line.substr(5)) == SQLITE_OK)
                std::printf("saved\n");
            else
                std::printf("error %d %s\n", sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        }
        std::fflush(stdout);
    }
    sqlite3_close(db);
    return 0;
}

// Waits for a line "end" on the standard input, or until the time is over.
void waitForEnd(std::chrono::milliseconds time)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + time;
    std::string line;
    while (line != "end") {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&input, 1, int(left.count())) <= 0 || !std::getline(std::cin, line))
            break;
    }
}

int reader(const char* path, int seconds)
{
    sqlite3* db = openFile(path);
    if (!db)
        return 2;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, "SELECT count(*) FROM Firearm", -1, &st, nullptr) != SQLITE_OK
        || sqlite3_step(st) != SQLITE_ROW) {
        std::printf("error %d %s\n", sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return 1;
    }
    sqlite3_finalize(st);
    std::printf("reading\n");
    std::fflush(stdout);
    waitForEnd(std::chrono::seconds(seconds));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::printf("ended\n");
    std::fflush(stdout);
    return 0;
}

int holder(const char* path, int ms, bool save)
{
    sqlite3* db = openFile(path);
    if (!db)
        return 2;
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK
        || (save && saveItem(db, "Holder", "HELD") != SQLITE_OK)) {
        std::printf("error %d %s\n", sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        return 3;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    waitForEnd(std::chrono::milliseconds(ms));
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        std::printf("committed\n");
    else
        std::printf("error %d %s\n", sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    sqlite3_close(db);
    return 0;
}

int once(const char* path, const char* sql)
{
    sqlite3* db = openFile(path);
    if (!db)
        return 2;
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        std::printf("ok\n");
    else
        std::printf("error %d %s\n", sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    sqlite3_close(db);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "writer") == 0)
        return writer(argv[2], argv[3], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "keeper") == 0)
        return keeper(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "reader") == 0)
        return reader(argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "holder") == 0)
        return holder(argv[2], std::atoi(argv[3]), true);
    if (argc == 4 && std::strcmp(argv[1], "locker") == 0)
        return holder(argv[2], std::atoi(argv[3]), false);
    if (argc == 4 && std::strcmp(argv[1], "once") == 0)
        return once(argv[2], argv[3]);
    std::fprintf(stderr, "usage: outside_sqlite writer <file> <tag> <stop file> | keeper <file> | reader <file> <seconds>"
                         " | holder <file> <ms> | once <file> <sql>\n");
    return 2;
}
