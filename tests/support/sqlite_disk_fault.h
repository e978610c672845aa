#pragma once
// A disk that fills up under SQLite: what SQLite's own file layer gives when
// the disk holding a database has no room left, at the moment the test
// chooses, on a file system of any size.

#include <functional>

namespace arqtest {

// While it lives, every database file opened after it is made goes through
// a file layer that passes everything on until it is armed; armed, it
// refuses each write (or each sync) with the result SQLite's file layer
// gives a full disk: SQLITE_FULL (the default), or an I/O error such as
// SQLITE_IOERR_WRITE whose system cause (sqlite3_system_errno) is the given
// error number. A hook set with beforeWrite is called before each write the
// layer passes on, with the file's name and the flags SQLite opened it
// with. Only one lives at a time.
class SqliteDiskFault {
public:
    enum class At { Write, Sync };
    SqliteDiskFault();
    ~SqliteDiskFault();
    SqliteDiskFault(const SqliteDiskFault&) = delete;
    SqliteDiskFault& operator=(const SqliteDiskFault&) = delete;
    bool ok() const { return m_ok; }

    void arm(int sqliteCode, int systemErrno = 0, At at = At::Write);
    void disarm();
    void beforeWrite(std::function<void(const char* file, int openFlags)> hook);
    // How many writes and syncs were refused since it was armed.
    int refused() const;

private:
    bool m_ok = false;
};

} // namespace arqtest
