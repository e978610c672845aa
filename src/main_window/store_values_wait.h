#pragma once
// The one wait of the main window's close: every store of a value the open
// windows keep, and the close's own saves, share one bound (the save's own,
// db::kBusyTimeoutMs) for other programs' holds on the collection, not one
// bound each. While it waits the utilities' waiting window says so,
// taking no focus; the owner's input waits for the windows it was aimed
// at (db::runEventsHoldingInput). Installed on the connection for its lifetime, unless a
// utility's waiting window already watches the connection's waits; for its
// lifetime a store runs in the session's runner, so that no window stores
// its own meanwhile and every request waits its turn.
#include "platform/db/lock_wait.h"
#include "platform/request_runner.h"

#include <memory>

class frmUtilityProgress;

namespace arq {

class Session;

class StoreValuesWait : public db::LockWait {
public:
    // On the session's connection as it is now; the close may close it.
    explicit StoreValuesWait(Session& session);
    ~StoreValuesWait() override;
    StoreValuesWait(const StoreValuesWait&) = delete;
    StoreValuesWait& operator=(const StoreValuesWait&) = delete;

    bool stillWaiting(qint64 waitedMs) override;
    void lockHad() override;

private:
    Session& m_session;
    const RequestRunner::Running m_running;
    bool m_installed = false;
    std::unique_ptr<frmUtilityProgress> m_window;
};

} // namespace arq
