#pragma once
// A query the user can stop. While a QueryProgress lives, SQLite calls its
// function now and then (every so many steps of its virtual machine) as the
// connection's statements run; when the function answers false, the
// statement that runs stops and fails with SQLite's "interrupted". The
// function is not asked again: statements after that one (which put the
// connection back as it was) run to their end.
#include <QtGlobal>
#include <functional>

struct sqlite3;

namespace arq::db {

class Connection;

class QueryProgress {
public:
    // goOn: true to let the statement go on, false to stop it. It must not
    // use the connection: SQLite forbids that while a statement runs.
    QueryProgress(Connection& conn, std::function<bool()> goOn, int steps = 1000);
    ~QueryProgress();
    QueryProgress(const QueryProgress&) = delete;
    QueryProgress& operator=(const QueryProgress&) = delete;

    // Whether goOn answered false, so a statement was stopped.
    bool cancelled() const { return m_cancelled; }

private:
    static int onProgress(void* self);

    sqlite3* m_handle = nullptr;
    std::function<bool()> m_goOn;
    bool m_cancelled = false;
    bool m_asking = false;
};

} // namespace arq::db
