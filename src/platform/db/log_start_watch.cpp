/*
 * Puts a VFS over SQLite's default one so that the process hears of each write-ahead log being
 * started. watchLogStarts registers the layer; from then on open wraps only files opened as logs
 * and passes the rest straight to the system's VFS. A wrapped log forwards its calls to the
 * system's file behind it, and logWrite first hands a log header to the listener together with the
 * database's path. The listener is one slot shared by the whole process, and it can be set before
 * or after the layer is registered.
 */
#include "platform/db/log_start_watch.h"

#include <QFile>

#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace arq::db {

namespace {

constexpr int kHeaderBytes = 32;
// The array counts its terminator, so open subtracts one from sizeof: 5 - 1 = 4 characters.
constexpr char kSuffix[] = "-wal";

// The slot is built on first use and starts as an empty function, which logWrite tests as false;
// returning a reference lets setLogStartListener replace it in place.
LogStartListener& listener()
{
    static LogStartListener l;
    return l;
}

// watchLogStarts keeps the system's VFS in pAppData. Forwarded calls must pass that VFS and not
// the layer, because its methods may read their own pAppData.
sqlite3_vfs* realVfs(sqlite3_vfs* vfs)
{
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// A write-ahead log opened through the layer: the system's file behind it,
// and the database it belongs to.
struct LogFile {
    // Must stay the first member: SQLite holds a pointer to this base, and the methods cast it
    // back to LogFile.
    sqlite3_file base;
    // Points just past this struct, into the same block SQLite allocated, so it is never freed on
    // its own.
    sqlite3_file* real;
    // Owned here, allocated by open and freed by logClose; null when the name lacks the suffix or
    // memory ran out, and then logWrite announces nothing.
    char* database;   // the database file's path (the log's without "-wal")
};

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<LogFile*>(f)->real;
}

int logClose(sqlite3_file* f)
{
    auto* log = reinterpret_cast<LogFile*>(f);
    // The result is held until the path is freed, so a close that fails does not leak it.
    const int rc = log->real->pMethods ? log->real->pMethods->xClose(log->real) : SQLITE_OK;
    sqlite3_free(log->database);
    log->database = nullptr;
    return rc;
}

int logRead(sqlite3_file* f, void* bytes, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xRead(real(f), bytes, amount, offset);
}

int logWrite(sqlite3_file* f, const void* bytes, int amount, sqlite3_int64 offset)
{
    auto* log = reinterpret_cast<LogFile*>(f);
    // SQLite writes the header of a log it starts anew on its own, before
    // the first frame.
    if (offset == 0 && amount == kHeaderBytes && log->database && listener())
        listener()(QString::fromUtf8(log->database), QByteArray(static_cast<const char*>(bytes), amount));
    // Reached after the listener has returned, so a slow listener holds up this write.
    return log->real->pMethods->xWrite(log->real, bytes, amount, offset);
}

int logTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int logSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int logFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int logLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int logUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int logCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int logFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int logSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int logDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int logShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int logShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void logShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int logShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int logFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int logUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return real(f)->pMethods->xUnfetch(real(f), offset, page);
}

// The methods of a log, in the version of the system's file behind it.
const sqlite3_io_methods* logMethods(int version)
{
    // One table per version, shared by every open log, so the tables must last as long as the
    // process and stay unchanged once made.
    static sqlite3_io_methods methods[3];
    static std::once_flag made;
    std::call_once(made, [] {
        for (int v = 1; v <= 3; ++v) {
            sqlite3_io_methods& m = methods[v - 1];
            m = {};
            m.iVersion = v;
            m.xClose = logClose;
            m.xRead = logRead;
            m.xWrite = logWrite;
            m.xTruncate = logTruncate;
            m.xSync = logSync;
            m.xFileSize = logFileSize;
            m.xLock = logLock;
            m.xUnlock = logUnlock;
            m.xCheckReservedLock = logCheckReservedLock;
            m.xFileControl = logFileControl;
            m.xSectorSize = logSectorSize;
            m.xDeviceCharacteristics = logDeviceCharacteristics;
            // Methods above a table's version stay null; SQLite looks at iVersion before it calls
            // them.
            if (v >= 2) {
                m.xShmMap = logShmMap;
                m.xShmLock = logShmLock;
                m.xShmBarrier = logShmBarrier;
                m.xShmUnmap = logShmUnmap;
            }
            if (v >= 3) {
                m.xFetch = logFetch;
                m.xUnfetch = logUnfetch;
            }
        }
    });
    // Version 2 gives methods[1]; a version above 3 gets methods[2], as the layer forwards nothing
    // newer.
    return &methods[std::clamp(version, 1, 3) - 1];
}

int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* system = realVfs(vfs);
    // Every other file is the system's own, in the room the layer gives it.
    if (!(flags & SQLITE_OPEN_WAL) || !name)
        return system->xOpen(system, name, file, flags, outFlags);
    auto* log = reinterpret_cast<LogFile*>(file);
    log->real = reinterpret_cast<sqlite3_file*>(log + 1);
    log->database = nullptr;
    // Cleared first, so that pMethods reads as null below unless the system's open sets it.
    std::memset(log->real, 0, size_t(system->szOsFile));
    const int rc = system->xOpen(system, name, log->real, flags, outFlags);
    // SQLite calls xClose after a failed open too if pMethods is set. Null here tells it there is
    // nothing to close; otherwise the log is wrapped even when rc is an error, so that logClose
    // reaches the system's file.
    if (!log->real->pMethods) {
        file->pMethods = nullptr;
        return rc;
    }
    const size_t length = std::strlen(name);
    const size_t suffix = sizeof(kSuffix) - 1;
    // For "/d/a.db-wal", length is 11 and suffix 4: 7 characters are copied into 8 bytes, giving
    // "/d/a.db". A name that is only the suffix gets no path.
    if (length > suffix && std::strcmp(name + length - suffix, kSuffix) == 0) {
        log->database = static_cast<char*>(sqlite3_malloc64(length - suffix + 1));
        if (log->database) {
            std::memcpy(log->database, name, length - suffix);
            log->database[length - suffix] = '\0';
        }
    }
    // Taking the real file's version keeps SQLite from calling a forward whose target that file
    // does not have.
    file->pMethods = logMethods(log->real->pMethods->iVersion);
    return rc;
}

// The VFS methods from here on keep no state of the layer and return the system's answer
// unchanged.
int remove(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    return realVfs(vfs)->xDelete(realVfs(vfs), name, syncDir);
}
int access(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, out);
}
int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return realVfs(vfs)->xFullPathname(realVfs(vfs), name, size, out);
}
void* dlOpen(sqlite3_vfs* vfs, const char* name) { return realVfs(vfs)->xDlOpen(realVfs(vfs), name); }
void dlError(sqlite3_vfs* vfs, int size, char* out) { realVfs(vfs)->xDlError(realVfs(vfs), size, out); }
void (*dlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    return realVfs(vfs)->xDlSym(realVfs(vfs), handle, symbol);
}
void dlClose(sqlite3_vfs* vfs, void* handle) { realVfs(vfs)->xDlClose(realVfs(vfs), handle); }
int randomness(sqlite3_vfs* vfs, int size, char* out) { return realVfs(vfs)->xRandomness(realVfs(vfs), size, out); }
int sleep(sqlite3_vfs* vfs, int micros) { return realVfs(vfs)->xSleep(realVfs(vfs), micros); }
int currentTime(sqlite3_vfs* vfs, double* out) { return realVfs(vfs)->xCurrentTime(realVfs(vfs), out); }
int lastError(sqlite3_vfs* vfs, int size, char* out)
{
    // A system VFS without this method is answered with 0, no error code.
    return realVfs(vfs)->xGetLastError ? realVfs(vfs)->xGetLastError(realVfs(vfs), size, out) : 0;
}
int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return realVfs(vfs)->xCurrentTimeInt64(realVfs(vfs), out);
}
int setSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call)
{
    return realVfs(vfs)->xSetSystemCall(realVfs(vfs), name, call);
}
sqlite3_syscall_ptr getSystemCall(sqlite3_vfs* vfs, const char* name)
{
    return realVfs(vfs)->xGetSystemCall(realVfs(vfs), name);
}
const char* nextSystemCall(sqlite3_vfs* vfs, const char* name)
{
    return realVfs(vfs)->xNextSystemCall(realVfs(vfs), name);
}

} // namespace

void watchLogStarts()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        sqlite3_initialize();
        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        // An older VFS lacks the system-call fields read below. Returning still uses up the once
        // flag: the system's VFS stays the default and no log start is told.
        if (!system || system->iVersion < 3)
            return;
        // Static because SQLite keeps the pointer itself in its list. Copying the system's struct
        // first carries over what is not replaced, such as the version and the longest path name.
        static sqlite3_vfs layer;
        layer = *system;
        // Room for either use of the block: a LogFile with the system's file behind it, or the
        // system's file alone. With sizes of 24 and 120, SQLite sets aside 144 bytes.
        layer.szOsFile = int(sizeof(LogFile)) + system->szOsFile;
        layer.zName = "arquebel-log-watch";
        layer.pAppData = system;
        layer.pNext = nullptr;
        layer.xOpen = open;
        layer.xDelete = remove;
        layer.xAccess = access;
        layer.xFullPathname = fullPathname;
        layer.xDlOpen = dlOpen;
        layer.xDlError = dlError;
        layer.xDlSym = dlSym;
        layer.xDlClose = dlClose;
        layer.xRandomness = randomness;
        layer.xSleep = sleep;
        layer.xCurrentTime = currentTime;
        layer.xGetLastError = lastError;
        layer.xCurrentTimeInt64 = currentTimeInt64;
        // A method the system lacks stays null here too, so callers that test for it see no
        // difference and the forward never calls through null.
        layer.xSetSystemCall = system->xSetSystemCall ? setSystemCall : nullptr;
        layer.xGetSystemCall = system->xGetSystemCall ? getSystemCall : nullptr;
        layer.xNextSystemCall = system->xNextSystemCall ? nextSystemCall : nullptr;
        // The 1 makes the layer the default for connections that name no VFS; the system's stays
        // registered under its own name.
        sqlite3_vfs_register(&layer, 1);
    });
}

// Replaces the listener before it; an empty one turns the announcements off while logs go on being
// forwarded.
void setLogStartListener(LogStartListener l)
{
    listener() = std::move(l);
}

} // namespace arq::db
