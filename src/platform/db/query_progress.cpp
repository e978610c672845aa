#include "platform/db/query_progress.h"

#include "platform/db/connection.h"

#include <sqlite3.h>

namespace arq::db {

QueryProgress::QueryProgress(Connection& conn, std::function<bool()> goOn, int steps)
    : m_handle(conn.handle()), m_goOn(std::move(goOn))
{
    if (m_handle)
        sqlite3_progress_handler(m_handle, steps, &QueryProgress::onProgress, this);
}

QueryProgress::~QueryProgress()
{
    if (m_handle)
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}

int QueryProgress::onProgress(void* self)
{
    auto* p = static_cast<QueryProgress*>(self);
    // Only the statement running at the answer stops: what runs after it
    // (putting the connection back as it was) runs to its end. A call that
    // comes while goOn is still answering (it let other work run) goes on.
    if (p->m_cancelled || p->m_asking || !p->m_goOn)
        return 0;
    p->m_asking = true;
    const bool goOn = p->m_goOn();
    p->m_asking = false;
    if (!goOn)
        p->m_cancelled = true;
    return goOn ? 0 : 1;
}

} // namespace arq::db
