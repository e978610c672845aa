#include "platform/db/connection.h"
#include "platform/db/lock_wait.h"
#include "platform/db/sqlite_files.h"
#include "platform/end_signals.h"
#include "platform/prompt.h"
#include "platform/update_log.h"
#include <QDate>
#include <QDateTime>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QGuiApplication>
#include <QWindow>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <cstring>
#include <sqlite3.h>

namespace arq::db {

// How a connection waits for another program's lock. SQLite's busy handler
// sleeps (it must run nothing on the connection that called it): a short
// slice while waitWhileInUse runs, the whole bound otherwise.
struct BusyWait {
    QElapsedTimer since;        // the current lock's first refusal
    bool inSlices = false;
    bool waiting = false;       // waitWhileInUse is letting events run
    bool refuseAtOnce = false;  // a statement that must not wait at all
    bool attempting = false;    // a try of waitWhileInUse is running
};

namespace {
std::atomic<int> g_connectionSerial{0};
std::atomic<quint64> g_openSerial{0};
// While the retry loop waits, SQLite hands SQLITE_BUSY back after this
// long, so that the program's events run between the tries.
constexpr int kBusySliceMs = 20;
// Waits of this thread's connections now running: one that starts while
// another lets events run waits without letting them run again.
thread_local int t_waitsRunning = 0;
// The owner's requests running on this thread (RequestRunner counts them).
thread_local int t_requestsRunning = 0;

// Whether the owner can act while a wait lets events run: a window of the
// program is shown.
bool ownerMayAct()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow* w) { return w->isVisible(); });
}

std::function<void(const QString&)>& onSaveOutsideRequests()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

int onBusy(void* state, int count)
{
    auto* w = static_cast<BusyWait*>(state);
    // The program is ending (an end signal): no statement waits for
    // another program any longer; what it refuses is logged as refused.
    if (w->refuseAtOnce || endSignalPending())
        return 0;
    if (count == 0)
        w->since.start();
    const qint64 left = (w->inSlices ? kBusySliceMs : kBusyTimeoutMs) - w->since.elapsed();
    if (left <= 0)
        return 0;
    sqlite3_sleep(int(std::min<qint64>(count < 4 ? 1 : 5, left)));
    return 1;
}
}

Connection::Connection()
    // Qt's connection names are the process's: a second copy of this code
    // in the process (the wizard library loaded by a program) makes names
    // of its own.
    : m_name(QStringLiteral("arq_db_%1_%2").arg(quintptr(&g_connectionSerial), 0, 16).arg(++g_connectionSerial))
{
}

Connection::~Connection()
{
    close();
}

bool Connection::open(const QString& path, bool mustExist)
{
    // A watcher set before the open watches its first read too.
    LockWait* const watcher = m_lockWait;
    close();
    m_lockWait = watcher;
    m_lastError.clear();
    const QFileInfo fi(path);
    if (mustExist && !fi.exists()) {
        m_lastError = {ErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path)};
        return false;
    }
    if (!fi.absoluteDir().exists()) {
        m_lastError = {ErrPathNotFound, QStringLiteral("'%1' is not a valid path.").arg(path)};
        return false;
    }
    if (fi.exists() && fi.isDir()) {
        m_lastError = {ErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path)};
        return false;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    if (!m_db.open()) {
        m_lastError = errorOf(m_db.lastError());
        if (m_lastError.description.isEmpty())
            m_lastError.description = QStringLiteral("Could not open '%1'.").arg(path);
        close();
        return false;
    }
    m_path = path;
    // SQLite's busy wait, in place of Qt's busy timeout: sleeps only, it
    // runs nothing on the connection (a busy handler must not).
    if (sqlite3* h = handle()) {
        m_busyWait = std::make_unique<BusyWait>();
        sqlite3_busy_handler(h, &onBusy, m_busyWait.get());
    }
    // A file that is not an SQLite database opens without complaint; the
    // first read of the schema tells. A file another program holds past the
    // wait is told as in use.
    if (const ReadResult<QVariant> read = scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")); read.failed()) {
        DbError e = read.error();
        if (e.number != ErrInUse)
            e.description = QStringLiteral("Unrecognized database format '%1'. %2").arg(path, e.description).trimmed();
        close();
        m_lastError = e;
        return false;
    }
    execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Each commit is on the disk before it is told done: the rollback
    // journal is synced before the file is written, the file before the
    // journal goes, and the folder once it is gone, so that no power loss
    // brings a journal back to undo a save.
    execute(QStringLiteral("PRAGMA synchronous = EXTRA"));
    m_lastError.clear();
    m_openSerial = ++g_openSerial;
    watchChanges();
    return true;
}

namespace {

// The count kept for "database.table" (the table's name in any letter case),
// or nullptr when none is kept yet.
template <class Counts>
auto countOfTable(Counts& counts, const char* database, const char* table) -> decltype(&counts.front().second)
{
    const size_t dbLength = std::strlen(database);
    for (auto& [name, count] : counts)
        if (name.size() > dbLength && name.compare(0, dbLength, database) == 0 && name[dbLength] == '.'
            && sqlite3_stricmp(name.c_str() + dbLength + 1, table) == 0)
            return &count;
    return nullptr;
}

} // namespace

// Every row SQLite changes through this connection is counted by table, so
// that a snapshot of some tables can tell that none of its rows changed
// while other tables were written.
void Connection::watchChanges()
{
    m_tableChanges.clear();
    m_rowsReported = 0;
    m_rowsReportedAtLastStatement = 0;
    m_uncounted = 0;
    if (sqlite3* h = handle()) {
        sqlite3_update_hook(h, &Connection::onRowChanged, this);
        sqlite3_trace_v2(h, SQLITE_TRACE_PROFILE, &Connection::onStatementTrace, this);
    }
}

void Connection::onRowChanged(void* self, int, const char* database, const char* table, long long)
{
    auto* c = static_cast<Connection*>(self);
    ++c->m_rowsReported;
    if (qint64* count = countOfTable(c->m_tableChanges, database, table))
        ++*count;
    else
        c->m_tableChanges.emplace_back(std::string(database) + '.' + table, 1);
}

// At the end of each statement: a statement that changed rows of which
// SQLite reported none emptied a table at once (or wrote a table whose rows
// are not reported); no table count shows that, so the uncounted count moves.
int Connection::onStatementTrace(unsigned type, void* self, void* statement, void*)
{
    auto* c = static_cast<Connection*>(self);
    if (type != SQLITE_TRACE_PROFILE)
        return 0;
    auto* st = static_cast<sqlite3_stmt*>(statement);
    // BEGIN IMMEDIATE takes the write lock, and a PRAGMA that sets or asks
    // the journal mode may change it, so SQLite calls neither a read-only
    // statement, but they change no row: the count SQLite keeps is still
    // the last statement's.
    const char* text = sqlite3_sql(st);
    const bool changesNoRow
        = text && (sqlite3_strnicmp(text, "BEGIN", 5) == 0 || sqlite3_strnicmp(text, "PRAGMA", 6) == 0);
    if (!sqlite3_stmt_readonly(st) && !changesNoRow && c->m_rowsReported == c->m_rowsReportedAtLastStatement
        && sqlite3_changes64(sqlite3_db_handle(st)) > 0)
        ++c->m_uncounted;
    c->m_rowsReportedAtLastStatement = c->m_rowsReported;
    return 0;
}

qint64 Connection::tableChanges(const char* database, const char* table) const
{
    const qint64* count = countOfTable(m_tableChanges, database, table);
    return count ? *count : 0;
}

void Connection::close()
{
    if (sqlite3* h = handle()) {
        sqlite3_update_hook(h, nullptr, nullptr);
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        sqlite3_busy_handler(h, nullptr, nullptr);
    }
    m_busyWait.reset();
    m_lockWait = nullptr;
    if (m_db.isValid()) {
        if (m_db.isOpen())
            m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    m_path.clear();
    m_txDepth = 0;
    m_openSerial = 0;
    m_keepsRollbackJournal = false;
    m_journalRefusalLogged = false;
}

bool Connection::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

sqlite3* Connection::handle() const
{
    if (!isOpen())
        return nullptr;
    const QVariant v = m_db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

QVariant Connection::bindForm(const QVariant& v)
{
    if (isNullValue(v))
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime: return storedDateText(v);
    case QMetaType::Bool: return v.toBool() ? -1 : 0;
    default: return v;
    }
}

namespace {
bool notOpen(DbError& e)
{
    e = {ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")};
    return false;
}
}

namespace {

// One try of a statement: prepared, bound, run; with first, the first
// column of its first row (hadRow tells whether there was one).
bool runStatement(Connection& c, const QString& sql, const QVariantList& params, QVariant* first, bool* hadRow)
{
    c.setLastError({});
    DbError error;
    if (!c.isOpen()) {
        notOpen(error);
        c.setLastError(error);
        return false;
    }
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    auto failed = [&](const QSqlError& e) {
        c.setLastError(c.errorOf(e));
        return false;
    };
    if (!q.prepare(sql))
        return failed(q.lastError());
    for (const auto& p : params)
        q.addBindValue(Connection::bindForm(p));
    if (!q.exec())
        return failed(q.lastError());
    if (!first)
        return true;
    *hadRow = q.next();
    if (*hadRow)
        *first = q.value(0);
    else if (q.lastError().isValid())
        return failed(q.lastError());
    return true;
}

} // namespace

// Runs attempt (one statement that is safe to run again after SQLITE_BUSY:
// outside a transaction, or BEGIN, or COMMIT) and, while it is refused
// because another program reads or writes the file (ErrInUse), again until
// the busy bound, after which the error stays ErrInUse. At the first refusal
// the wait cursor shows; between the tries the program's events other than
// the user's run, so that its windows paint and its timers fire. A watcher
// set with setLockWait takes the bound, the cursor and the events in hand.
// An event that writes on the same connection during the wait is refused at
// once: it would join the save that waits, or start behind it.
bool Connection::waitWhileInUse(Use use, const QString& statement, const std::function<bool()>& attempt)
{
    BusyWait* w = m_busyWait.get();
    if (!w)
        return attempt();
    // A statement inside another's try (a recordset's read of the schema)
    // runs once, in that try's waits: refused, the whole try is run again.
    if (w->attempting)
        return attempt();
    if (w->waiting) {
        if (use == Use::Read)
            return attempt();
        m_lastError = {ErrInUse, kInUseByAnotherProgram};
        return false;
    }
    const auto tryOnce = [this, &attempt] {
        m_busyWait->attempting = true;
        const bool ok = attempt();
        if (BusyWait* still = m_busyWait.get())
            still->attempting = false;
        return ok;
    };
    QCoreApplication* app = QCoreApplication::instance();
    w->inSlices = app && QThread::currentThread() == app->thread() && t_waitsRunning == 0;
    LockWait* watcher = m_lockWait;
    // A save that another program's hold would refuse at once (below);
    // the windows are looked at only when a hook asks or a hold refused it.
    const auto outsideRequests = [&] {
        return use == Use::Write && w->inSlices && !watcher && t_requestsRunning == 0 && ownerMayAct();
    };
    if (onSaveOutsideRequests() && outsideRequests())
        onSaveOutsideRequests()(statement);
    bool ok = tryOnce();
    if (ok || m_lastError.number != ErrInUse || !w->inSlices) {
        w->inSlices = false;
        return ok;
    }
    if (outsideRequests()) {
        // A save outside the owner's requests: waiting would run the
        // owner's events beside it. Refused as in use; the statement is
        // named for the one who mends the program.
        w->inSlices = false;
        writeUpdateLog(QStringLiteral("A save asked outside the owner's requests did not wait for another program: %1")
                           .arg(m_lastError.description));
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    w->waiting = true;
    ++t_waitsRunning;
    const bool showCursor = !watcher && qobject_cast<QGuiApplication*>(app) != nullptr;
    if (showCursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    do {
        if (!watcher)
            runEventsHoldingInput();
        else if (!watcher->stillWaiting(waited.elapsed()))
            break;
        if (endSignalPending())
            break;
        ok = isOpen() && m_busyWait && tryOnce();
    } while (!ok && isOpen() && m_lastError.number == ErrInUse && (watcher || waited.elapsed() < kBusyTimeoutMs));
    if (showCursor)
        arq::restoreBusyCursor();
    if (ok && watcher)
        watcher->lockHad();
    --t_waitsRunning;
    // The connection may have been closed by an event (its wait is gone then).
    if (BusyWait* still = m_busyWait.get()) {
        still->waiting = false;
        still->inSlices = false;
    }
    return ok;
}

bool waitingForAnotherProgram()
{
    return t_waitsRunning > 0;
}

bool requestUnderWay()
{
    return t_requestsRunning > 0;
}

void requestBegun()
{
    ++t_requestsRunning;
}

void requestEnded()
{
    if (t_requestsRunning > 0)
        --t_requestsRunning;
}

void setOnSaveOutsideRequests(std::function<void(const QString& statement)> onSave)
{
    onSaveOutsideRequests() = std::move(onSave);
}

bool Connection::execute(const QString& sql, const QVariantList& params)
{
    auto once = [&] { return runStatement(*this, sql, params, nullptr, nullptr); };
    // A statement refused inside a transaction is not run again: SQLite asks
    // that the transaction be rolled back then, which its owner does.
    if (m_txDepth > 0 && !(m_busyWait && m_busyWait->waiting))
        return once();
    const bool ok = waitWhileInUse(Use::Write, sql, once);
    // A write outside a transaction is a save of its own (BEGIN leaves one
    // open, and is no save).
    if (ok && m_keepsRollbackJournal)
        if (sqlite3* h = handle(); h && sqlite3_get_autocommit(h))
            backOnRollbackJournal();
    return ok;
}

bool Connection::readWaiting(const std::function<bool()>& attempt)
{
    return m_txDepth > 0 ? attempt() : waitWhileInUse(Use::Read, {}, attempt);
}

ReadResult<QVariant> Connection::scalar(const QString& sql, const QVariantList& params)
{
    QVariant v;
    bool hadRow = false;
    auto once = [&] { return runStatement(*this, sql, params, &v, &hadRow); };
    if (!(m_txDepth > 0 ? once() : waitWhileInUse(Use::Read, {}, once)))
        return ReadFailed{m_lastError};
    if (!hadRow || v.isNull())
        v = QVariant();
    else if (v.typeId() == QMetaType::QString && v.toString().isNull())
        v = QString(QLatin1String(""));
    return v;
}

qint64 Connection::lastInsertId() const
{
    sqlite3* h = handle();
    return h ? sqlite3_last_insert_rowid(h) : 0;
}

bool Connection::beginTransaction()
{
    const bool ok = m_txDepth == 0
        ? execute(QStringLiteral("BEGIN IMMEDIATE"))
        : execute(QStringLiteral("SAVEPOINT arq_sp_%1").arg(m_txDepth));
    if (ok)
        ++m_txDepth;
    return ok;
}

bool Connection::commit()
{
    if (m_txDepth <= 0) {
        m_lastError = {ErrSqlite, QStringLiteral("No transaction is active.")};
        return false;
    }
    // A COMMIT refused for another program's read leaves the transaction
    // open and is run again; past the bound the caller rolls it back.
    const bool ok = m_txDepth == 1
        ? waitWhileInUse(Use::Write, QStringLiteral("COMMIT"),
                         [&] { return runStatement(*this, QStringLiteral("COMMIT"), {}, nullptr, nullptr); })
        : execute(QStringLiteral("RELEASE arq_sp_%1").arg(m_txDepth - 1));
    if (ok)
        --m_txDepth;
    if (ok && m_txDepth == 0 && m_keepsRollbackJournal)
        backOnRollbackJournal();
    return ok;
}

QString Connection::keepRollbackJournal()
{
    m_keepsRollbackJournal = true;
    m_journalRefusalLogged = false;
    if (QFileInfo::exists(journalOf(m_path)))
        // The switch below tells a refusal of this one too.
        static_cast<void>(scalar(QStringLiteral("PRAGMA journal_mode = PERSIST")));
    return switchToRollbackJournal(true);
}

bool Connection::withoutWaiting(const std::function<bool()>& probe) const
{
    BusyWait* w = m_busyWait.get();
    if (!w || w->refuseAtOnce)
        return probe();
    w->refuseAtOnce = true;
    const bool ok = probe();
    // The probe may have closed the connection.
    if (BusyWait* still = m_busyWait.get())
        still->refuseAtOnce = false;
    return ok;
}

QString Connection::switchToRollbackJournal(bool waitForLock)
{
    const DbError kept = m_lastError;
    QVariant mode;
    bool hadRow = false;
    auto once = [&] { return runStatement(*this, QStringLiteral("PRAGMA journal_mode = DELETE"), {}, &mode, &hadRow); };
    bool ok;
    if (waitForLock || !m_busyWait) {
        ok = waitWhileInUse(Use::Read, {}, once);
    } else {
        m_busyWait->refuseAtOnce = true;
        ok = once();
        m_busyWait->refuseAtOnce = false;
    }
    const QString inForce = mode.toString().toLower();
    if (ok && inForce == QLatin1String("delete")) {
        m_journalRefusalLogged = false;
    } else if (!m_journalRefusalLogged) {
        // Once, not at every save while the other program keeps the file.
        m_journalRefusalLogged = true;
        if (!ok)
            writeUpdateLog(errorLine(QStringLiteral("keepRollbackJournal"), m_lastError.number,
                                     m_path + QStringLiteral(": ") + m_lastError.description));
        else
            writeUpdateLog(QStringLiteral("Error, keepRollbackJournal; ") + m_path
                           + QStringLiteral(" keeps its journal mode \"") + inForce
                           + QStringLiteral("\": another program has it open"));
    }
    m_lastError = kept;
    return inForce;
}

// Asks the open handle its journal mode, a statement of SQLite's alone (a
// few microseconds), and switches only when it is the write-ahead log.
void Connection::backOnRollbackJournal()
{
    sqlite3* h = handle();
    if (!h)
        return;
    sqlite3_stmt* st = nullptr;
    bool writeAhead = false;
    if (sqlite3_prepare_v2(h, "PRAGMA main.journal_mode", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        if (const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
            writeAhead = sqlite3_stricmp(mode, "wal") == 0;
    sqlite3_finalize(st);
    if (writeAhead)
        switchToRollbackJournal(false);
}

bool Connection::rollback()
{
    if (m_txDepth <= 0) {
        m_lastError = {ErrSqlite, QStringLiteral("No transaction is active.")};
        return false;
    }
    bool ok;
    if (m_txDepth == 1) {
        ok = execute(QStringLiteral("ROLLBACK"));
    } else {
        const QString sp = QStringLiteral("arq_sp_%1").arg(m_txDepth - 1);
        ok = execute(QStringLiteral("ROLLBACK TO ") + sp) && execute(QStringLiteral("RELEASE ") + sp);
    }
    // A failed rollback leaves nothing we could retry at this level.
    --m_txDepth;
    return ok;
}

// Whether sqlite_master holds an entry of the type and name; lastError() is kept.
ReadDone Connection::schemaEntryExists(const char* type, const QString& name) const
{
    auto* self = const_cast<Connection*>(this);
    const DbError keep = m_lastError;
    const ReadResult<QVariant> v = self->scalar(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = ? AND name = ? COLLATE NOCASE"),
        {QLatin1String(type), name});
    self->m_lastError = keep;
    if (v.failed())
        return ReadFailed{v.error()};
    if (v.value().toLongLong() > 0)
        return {};
    return noneFound;
}

ReadDone Connection::tableExists(const QString& table) const
{
    return schemaEntryExists("table", table);
}

ReadDone Connection::viewExists(const QString& view) const
{
    return schemaEntryExists("view", view);
}

ReadDone Connection::indexExists(const QString& index) const
{
    return schemaEntryExists("index", index);
}

ReadResult<QStringList> Connection::columnNames(const QString& table) const
{
    if (!isOpen())
        return ReadFailed{{ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")}};
    auto* self = const_cast<Connection*>(this);
    const DbError keep = m_lastError;
    const ReadResult<QVariant> v = self->scalar(
        QStringLiteral("SELECT json_group_array(name) FROM (SELECT name FROM pragma_table_info(?) ORDER BY cid)"),
        {table});
    self->m_lastError = keep;
    if (v.failed())
        return ReadFailed{v.error()};
    QStringList names;
    for (const QJsonValue& name : QJsonDocument::fromJson(v.value().toString().toUtf8()).array())
        names << name.toString();
    if (names.isEmpty())
        return noneFound;
    return names;
}

DbError Connection::fromSqlError(const QSqlError& e)
{
    if (!e.isValid())
        return {};
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.driverText();
    return fromSqlite(ok ? code : SQLITE_ERROR, text);
}

DbError Connection::errorOf(const QSqlError& e) const
{
    DbError error = fromSqlError(e);
    if (!error.isError())
        return error;
    bool ok = false;
    const int reported = e.nativeErrorCode().toInt(&ok);
    sqlite3* h = handle();
    const bool full = (ok && isDiskFullCode(reported, 0))
        || (h && isDiskFullCode(sqlite3_extended_errcode(h), sqlite3_system_errno(h)));
    if (full && !m_path.isEmpty())
        error.fullDiskFolder = QDir::toNativeSeparators(QFileInfo(m_path).absolutePath());
    return error;
}

DbError Connection::fromSqlite(int code, const QString& message)
{
    static const QRegularExpression notNull(QStringLiteral("NOT NULL constraint failed: (\\S+)"));
    static const QRegularExpression check(QStringLiteral("CHECK constraint failed: (\\w+?)_(.+)$"));
    if (auto m = notNull.match(message); m.hasMatch())
        return {ErrRequired, QStringLiteral("The field '%1' cannot contain a Null value because the Required "
                                            "property for this field is set to True.  Enter a value in this field.")
                                 .arg(m.captured(1))};
    if (auto m = check.match(message); m.hasMatch()) {
        const QString kind = m.captured(1);
        const QString col = m.captured(2).trimmed();
        if (kind == u"len")
            return {ErrTooLong, QStringLiteral("The field '%1' is too small to accept the amount of data you "
                                               "attempted to add.  Try inserting or pasting less data.").arg(col)};
        if (kind == u"nz")
            return {ErrValidation, QStringLiteral("Field '%1' cannot be a zero-length string.").arg(col)};
        if (kind == u"range")
            return {ErrValidation, QStringLiteral("The value of field '%1' is out of range.").arg(col)};
    }
    // Another program kept its write lock for the whole busy wait.
    if ((code & 0xff) == SQLITE_BUSY)
        return {ErrInUse, kInUseByAnotherProgram};
    const QString desc = message.isEmpty() ? QStringLiteral("SQLite error %1").arg(code)
                                           : QStringLiteral("%1 (SQLite error %2)").arg(message).arg(code & 0xff);
    return {ErrSqlite, desc};
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& c) : m_conn(c)
{
    m_ok = m_conn.beginTransaction();
}

Transaction::~Transaction()
{
    if (m_ok && !m_done) {
        const DbError keep = m_conn.lastError();
        m_conn.rollback();
        m_conn.setLastError(keep);
    }
}

bool Transaction::commit()
{
    if (!m_ok || m_done)
        return false;
    m_done = m_conn.commit();   // a failed commit is rolled back by the destructor
    return m_done;
}

} // namespace arq::db
