/*
 * Holds the values shared across the run and the list of PendingHolder objects whose input may
 * still need storing. A holder joins the list in its constructor and leaves it in its destructor.
 * storeBeforeLeaving hands the holders it is given to the registered asker or, without one, stores
 * them itself.
 */
#include "session.h"

#include "platform/pending_holder.h"

#include <algorithm>

namespace arq {

Session::Session(QObject* parent) : QObject(parent) {}

Session::~Session() = default;

void Session::setUser(const QString& userId, const QString& accessLevel)
{
    m_userId = userId;
    m_accessLevel = accessLevel;
}

void Session::reset()
{
    // The rows before their connections.
    m_databases.adoSystemRS.reset();
    m_databases.adoSecurityRS.reset();
    m_databases.adoMainConn.reset();
    m_databases.adoSecurityConn.reset();
    // A fresh Databases also empties what the four resets leave, the collection's path among them.
    // The holders, the requests and the leave asker stay as they are.
    m_databases = Databases();
    m_userId.clear();
    m_accessLevel.clear();
    m_securityEnabled = false;
    m_ownerName.clear();
    m_showBasicInstructions = false;
    m_firearmExtraFields.clear();
    m_logFile.clear();
    m_upgradeFailed = false;
}

void Session::announceReopened() { emit collectionReopened(); }

QList<PendingHolder*> Session::pendingHolders() const
{
    // Sorts a copy, so m_pendingHolders keeps the order of joining, which the stable sort
    // preserves between holders of equal place.
    QList<PendingHolder*> holders = m_pendingHolders;
    std::stable_sort(holders.begin(), holders.end(), [](const PendingHolder* a, const PendingHolder* b) {
        return a->holderPlace() < b->holderPlace();
    });
    return holders;
}

void Session::addPendingHolder(PendingHolder* holder) const
{
    if (holder && !m_pendingHolders.contains(holder))
        m_pendingHolders.append(holder);
}

void Session::removePendingHolder(PendingHolder* holder) const { m_pendingHolders.removeAll(holder); }

void Session::setLeaveAsker(const QObject* answerer, LeaveAsker asker)
{
    m_leaveAnswerer = answerer;
    m_leaveAsker = std::move(asker);
}

void Session::dropLeaveAsker(const QObject* answerer)
{
    // A window that goes after another has registered must not take the newer one's asker with it.
    if (m_leaveAnswerer != answerer)
        return;
    m_leaveAnswerer = nullptr;
    m_leaveAsker = {};
}

bool Session::storeBeforeLeaving(const QList<PendingHolder*>& holders, const QString& shown) const
{
    // m_leaveAnswerer turns null when its object is destroyed, so an asker left behind is not
    // called.
    if (m_leaveAsker && m_leaveAnswerer)
        return m_leaveAsker(holders, shown);
    bool stored = true;
    // A refusal does not end the loop: the later holders are still stored, and false is returned
    // after the last.
    for (PendingHolder* holder : holders) {
        if (!holder->hasPending())
            continue;
        const PendingValues refused = holder->storePending();
        for (const RefusedValue& r : refused.refused()) {
            tellRefusedValue(r);
            stored = false;
        }
    }
    return stored;
}

PendingHolder::~PendingHolder()
{
    if (const Session* session = holderSession())
        session->removePendingHolder(this);
}

const Session* PendingHolder::holderSession() const { return static_cast<const Session*>(m_session.data()); }

// The const is cast away for m_session to hold the pointer; holderSession hands it back as const.
PendingHolder::PendingHolder(HolderPlace place, const Session& session)
    : m_place(place), m_session(const_cast<Session*>(&session))
{
    session.addPendingHolder(this);
}


} // namespace arq
