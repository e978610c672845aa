#include "session.h"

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


} // namespace arq
