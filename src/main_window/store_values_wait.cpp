#include "main_window/store_values_wait.h"

#include "core/frmUtilityProgress.h"
#include "platform/db/connection.h"
#include "platform/session.h"

#include <chrono>

namespace arq {

StoreValuesWait::StoreValuesWait(Session& session)
    : m_session(session), m_running(session.requests(), RequestKind::Store)
{
    db::Connection* conn = session.connection();
    if (conn && !conn->lockWait()) {
        conn->setLockWait(this);
        m_installed = true;
    }
}

StoreValuesWait::~StoreValuesWait()
{
    // Closing the connection takes the watcher off; a connection the
    // session holds now is asked afresh.
    db::Connection* conn = m_session.connection();
    if (m_installed && conn && conn->lockWait() == this)
        conn->setLockWait(nullptr);
}

bool StoreValuesWait::stillWaiting(qint64 waitedMs)
{
    // The window shows at the first hold only: a close that waits for no
    // one shows nothing.
    if (!m_window) {
        m_window = std::make_unique<frmUtilityProgress>(CollectionWork::StoreValues, QString(),
                                                        std::chrono::milliseconds(db::kBusyTimeoutMs));
        m_window->showOverAll();
        m_window->setStep(CollectionWorkStep::FileWork, true);
    }
    // The window counts every wait against its one bound, and once it gave
    // up, every later wait gives up at once.
    return m_window->stillWaiting(waitedMs);
}

void StoreValuesWait::lockHad()
{
    if (m_window)
        m_window->lockHad();
}

} // namespace arq
