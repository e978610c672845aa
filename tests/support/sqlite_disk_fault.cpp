/*
 * Puts a thin file layer (a VFS) between SQLite and its default one, so that a test can make
 * writes or syncs fail on demand. The constructor registers the layer as the default, and xOpen
 * then wraps each file opened through it in a FaultFile. The wrapper functions pass their calls to
 * the real layer, except that xWrite and xSync first ask refuses(). The settings live in one
 * global Fault, because SQLite calls plain functions that know nothing of the SqliteDiskFault
 * object.
 */
#include "support/sqlite_disk_fault.h"

#include <atomic>
#include <cstring>
#include <sqlite3.h>

namespace arqtest {

namespace {

using At = SqliteDiskFault::At;

struct Fault {
    // Set last by arm(), after the plain fields below, so a thread that sees it true also sees the
    // code and kind that belong to it.
    std::atomic<bool> armed{false};
    int code = SQLITE_FULL;
    int systemErrno = 0;
    At at = At::Write;
    std::atomic<int> refused{0};
    std::function<void(const char*, int)> beforeWrite;
};

Fault g_fault;
// Kept after the layer is removed, since files still open go on calling through it.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

// The file as SQLite holds it: our header, then the real file's own.
struct FaultFile {
    // Has to stay the first member: SQLite holds a pointer to this base, and the wrappers cast it
    // back to FaultFile.
    sqlite3_file base;
    sqlite3_file* real;
    const char* name;   // SQLite keeps it until the file is closed
    int flags;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

// Counts as it answers, so it must be asked once per operation. With At::Sync armed, writes still
// pass and are not counted, and the reverse holds for At::Write.
bool refuses(At at)
{
    if (!g_fault.armed || g_fault.at != at)
        return false;
    ++g_fault.refused;
    return true;
}

int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), p, n, at); }
// A refused write leaves the file untouched and does not reach the hook. SQLite may open a
// temporary file without a name, so the hook gets an empty string instead of null.
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at)
{
    if (refuses(At::Write))
        return g_fault.code;
    if (g_fault.beforeWrite) {
        const auto* file = reinterpret_cast<FaultFile*>(f);
        g_fault.beforeWrite(file->name ? file->name : "", file->flags);
    }
    return real(f)->pMethods->xWrite(real(f), p, n, at);
}
// Passed on even while armed, like reads and locks.
int xTruncate(sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); }
int xSync(sqlite3_file* f, int flags)
{
    return refuses(At::Sync) ? g_fault.code : real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) { return real(f)->pMethods->xFetch(real(f), at, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); }

// Version 3: the real layer's methods (unix) are of that version.
const sqlite3_io_methods g_methods = {3,       xClose,      xRead,       xWrite,       xTruncate,
                                      xSync,   xFileSize,   xLock,       xUnlock,      xCheckReservedLock,
                                      xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                      xShmBarrier,  xShmUnmap,   xFetch,     xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* f = reinterpret_cast<FaultFile*>(file);
    // The real layer's file lies directly behind the header in the block SQLite allocated from
    // szOsFile. Where pointers take 8 bytes the header takes 32, so the real file starts at byte
    // 32.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    // SQLite calls xClose on a file whose pMethods is set, even when the open failed. The pointer
    // therefore follows the real layer's: null until that layer has set its own.
    f->base.pMethods = nullptr;
    f->name = name;
    f->flags = flags;
    // The real layer is given its own VFS, not ours, as it may rely on its private data there.
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    if (f->real->pMethods)
        f->base.pMethods = &g_methods;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int sync) { return g_real->xDelete(g_real, name, sync); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return g_real->xFullPathname(g_real, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void xDlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int xSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
// The system's cause of the last failure, as the real layer reads errno.
int xGetLastError(sqlite3_vfs*, int n, char* out)
{
    if (g_fault.armed && g_fault.systemErrno != 0)
        return g_fault.systemErrno;
    return g_real->xGetLastError(g_real, n, out);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_real->xCurrentTimeInt64(g_real, t); }
int xSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr p)
{
    return g_real->xSetSystemCall(g_real, name, p);
}
sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs*, const char* name) { return g_real->xGetSystemCall(g_real, name); }
const char* xNextSystemCall(sqlite3_vfs*, const char* name) { return g_real->xNextSystemCall(g_real, name); }

} // namespace

// ok() stays false when the layer cannot be put in place: no default VFS, one older than version
// 3, whose structure lacks functions forwarded here, or our own layer already the default, which
// would make it forward to itself without end.
SqliteDiskFault::SqliteDiskFault()
{
    sqlite3_initialize();
    sqlite3_vfs* current = sqlite3_vfs_find(nullptr);
    if (!current || current == &g_vfs || current->iVersion < 3)
        return;
    g_real = current;
    std::memset(&g_vfs, 0, sizeof g_vfs);
    g_vfs.iVersion = 3;
    // Room for both parts, as xOpen lays them out.
    g_vfs.szOsFile = int(sizeof(FaultFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "arqtest-disk-fault";
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = xDlOpen;
    g_vfs.xDlError = xDlError;
    g_vfs.xDlSym = xDlSym;
    g_vfs.xDlClose = xDlClose;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = xGetLastError;
    g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    g_vfs.xSetSystemCall = xSetSystemCall;
    g_vfs.xGetSystemCall = xGetSystemCall;
    g_vfs.xNextSystemCall = xNextSystemCall;
    disarm();
    // The 1 makes it the default, so connections that name no VFS use it. Files opened earlier
    // keep the real layer.
    m_ok = sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
}

// Disarms first, so files that outlive the object work normally again, and drops the hook, which
// may refer to the test's locals. If registration failed, SQLite's list is left alone.
SqliteDiskFault::~SqliteDiskFault()
{
    disarm();
    g_fault.beforeWrite = nullptr;
    if (!m_ok)
        return;
    // Files still open keep the layer, which passes everything on.
    sqlite3_vfs_unregister(&g_vfs);
    // Registering the real layer again is allowed and makes it the default once more.
    sqlite3_vfs_register(g_real, 1);
}

// Starts a new count. The error number matters just to xGetLastError; the result code is what the
// refused call returns.
void SqliteDiskFault::arm(int sqliteCode, int systemErrno, At at)
{
    g_fault.code = sqliteCode;
    g_fault.systemErrno = systemErrno;
    g_fault.at = at;
    g_fault.refused = 0;
    g_fault.armed = true;
}

// Leaves the count as it is, so refused() can still be read afterwards.
void SqliteDiskFault::disarm() { g_fault.armed = false; }

void SqliteDiskFault::beforeWrite(std::function<void(const char* file, int openFlags)> hook)
{
    g_fault.beforeWrite = std::move(hook);
}

int SqliteDiskFault::refused() const { return g_fault.refused; }

} // namespace arqtest
