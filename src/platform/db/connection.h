#pragma once
// A connection to one SQLite database file through Qt SQL. Each instance
// owns its own QSqlDatabase connection name.
#include "platform/db/db_error.h"
#include "platform/db/read_result.h"
#include "platform/db/schema_registry.h"
#include <QSqlDatabase>
#include <QVariantList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace arq::db {

struct BusyWait;
class LockWait;

// How long a statement waits for another program's lock before it is
// refused with ErrInUse.
inline constexpr int kBusyTimeoutMs = 5000;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file. With mustExist, a missing file is an error (ErrFileNotFound)
    // instead of being created. Sets foreign_keys off, busy timeout, and checks
    // that the file really is an SQLite database.
    bool open(const QString& path, bool mustExist = true);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    // Different for every successful open() of any connection of the process.
    quint64 openSerial() const { return m_openSerial; }

    // Registry used for field types (may be null: types then come from SQLite).
    void setRegistry(const SchemaRegistry* r) { m_registry = r; }
    const SchemaRegistry* registry() const { return m_registry; }

    // Runs one statement with bound parameters. Returns false and sets lastError().
    bool execute(const QString& sql, const QVariantList& params = {});
    // Runs a statement returning one value (first column of the first row):
    // a read that succeeded holds it (an invalid QVariant when no row or
    // Null), one that failed holds its cause (also in lastError()).
    [[nodiscard]] ReadResult<QVariant> scalar(const QString& sql, const QVariantList& params = {});
    // The rowid of the last insert of this connection.
    qint64 lastInsertId() const;

    // Runs attempt, a read of the caller's own on handle() (its statements
    // prepared, stepped and finalized inside it; false with lastError() set
    // when it fails), as scalar() runs its read: outside a transaction it is
    // run again while another program's lock refuses it (ErrInUse), SQLite
    // waiting short slices with the program's events running between the
    // tries, up to the bound or as the LockWait set keeps waiting.
    bool readWaiting(const std::function<bool()>& attempt);

    bool beginTransaction();
    // Ends the outermost transaction (or releases a savepoint). A save
    // ended here, or by execute() outside a transaction, is followed by the
    // check of keepRollbackJournal before it is told done.
    bool commit();
    bool rollback();
    bool inTransaction() const { return m_txDepth > 0; }

    // Whether the database holds a table (view, index) of that name:
    // found() when it does, none() when it does not, failed() with the
    // cause when its schema could not be read. lastError() is kept.
    [[nodiscard]] ReadDone tableExists(const QString& table) const;
    [[nodiscard]] ReadDone viewExists(const QString& view) const;
    [[nodiscard]] ReadDone indexExists(const QString& index) const;
    // The table's column names in table order; none() when the database
    // holds no table of that name, failed() with the cause when its schema
    // could not be read.
    [[nodiscard]] ReadResult<QStringList> columnNames(const QString& table) const;

    const DbError& lastError() const { return m_lastError; }
    void setLastError(const DbError& e) { m_lastError = e; }
    QSqlDatabase& database() { return m_db; }
    QString connectionName() const { return m_name; }

    // Fills a DbError from a Qt SQL error.
    static DbError fromSqlError(const class QSqlError& e);
    // The same for an error of a statement on this connection, telling also
    // (DbError::fullDiskFolder) when the disk that holds its file is full.
    DbError errorOf(const class QSqlError& e) const;
    // Fills a DbError from SQLite's own code and message (constraint
    // failures become ErrRequired / ErrTooLong / ErrValidation naming the column).
    static DbError fromSqlite(int code, const QString& message);

    // The SQLite handle of the open connection (nullptr when closed).
    sqlite3* handle() const;
    // The form in which a parameter is bound: QDate -> "YYYY-MM-DD",
    // QDateTime -> "YYYY-MM-DD HH:MM:SS", bool -> -1/0 (as Yes/No is stored).
    static QVariant bindForm(const QVariant& v);

    // Rows inserted, updated or deleted through this connection since it
    // opened in one table of one database ("main", "Person"), as SQLite
    // reports each row it changes (also those changed by triggers). Only
    // tables with rowids are counted: for a table without rowid or a
    // virtual table the count stays 0 however it changes.
    qint64 tableChanges(const char* database, const char* table) const;
    // Puts the file on SQLite's rollback journal, deleted at each commit
    // (journal_mode DELETE), and keeps it there for as long as the
    // connection stays open: another program may switch the file to the
    // write-ahead log between saves, which SQLite's connection follows at
    // its next transaction; each save (commit(), or a write of execute()
    // outside a transaction) that finds the connection in it puts the file
    // back before it returns, so that the file alone holds every save told
    // done and nothing stays beside it. A switch another program refuses
    // (it keeps the file open in its log) leaves the save done in the log
    // and is tried again at the next save, without waiting for the lock.
    // A journal that holds no save (a save cut short before its journal
    // reached the disk), which SQLite passes by and leaves beside the file,
    // goes as the journal mode leaves PERSIST for DELETE, under the file's
    // write lock. Returns the journal mode in force ("delete"); a mode that
    // cannot be set is written to the update log, once until it is set.
    QString keepRollbackJournal();

    // While set, a statement that waits for another program's lock asks
    // wait between its tries, in place of the connection's bound and wait
    // cursor (the watcher shows the wait and gives it up). Set before
    // open(), it watches the open's first read too; cleared by close().
    void setLockWait(LockWait* wait) { m_lockWait = wait; }
    LockWait* lockWait() const { return m_lockWait; }
    // Runs probe (a look at the file's state, such as whether rows read
    // before are still current) without waiting for another program's
    // lock: a statement the lock refuses fails at once. The read that
    // follows such a failure waits as every read does.
    bool withoutWaiting(const std::function<bool()>& probe) const;

    // Moves whenever rows changed that no table count shows: a DELETE
    // without WHERE empties a table in one step, without naming its rows.
    qint64 uncountedChanges() const { return m_uncounted; }

private:
    void watchChanges();
    ReadDone schemaEntryExists(const char* type, const QString& name) const;
    // Runs attempt (statement, for a write) again while another program's
    // lock refuses it, up to the bound, the wait shown (connection.cpp).
    enum class Use { Read, Write };
    bool waitWhileInUse(Use use, const QString& statement, const std::function<bool()>& attempt);
    // One switch to the rollback journal, waiting for the lock as any
    // statement or not at all; the mode in force, a refusal logged once.
    QString switchToRollbackJournal(bool waitForLock);
    // After a save: the switch, when the connection followed the file into
    // another program's write-ahead log.
    void backOnRollbackJournal();
    static void onRowChanged(void* self, int op, const char* database, const char* table, long long rowid);
    static int onStatementTrace(unsigned type, void* self, void* statement, void* detail);

    std::vector<std::pair<std::string, qint64>> m_tableChanges;   // "database.table" -> rows changed
    qint64 m_rowsReported = 0;       // rows reported by SQLite, all tables
    qint64 m_rowsReportedAtLastStatement = 0;
    qint64 m_uncounted = 0;

    QSqlDatabase m_db;
    QString m_name;
    QString m_path;
    const SchemaRegistry* m_registry = nullptr;
    DbError m_lastError;
    int m_txDepth = 0;
    quint64 m_openSerial = 0;
    bool m_keepsRollbackJournal = false;
    bool m_journalRefusalLogged = false;
    // How the open connection waits for another program's lock (SQLite's
    // busy handler reads it): none while closed.
    std::unique_ptr<BusyWait> m_busyWait;
    LockWait* m_lockWait = nullptr;
};

// RAII transaction: rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    bool ok() const { return m_ok; }
    bool commit();
private:
    Connection& m_conn;
    bool m_ok = false;
    bool m_done = false;
};

} // namespace arq::db
