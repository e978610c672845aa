#pragma once
// The run's session: the collection's and the security database's
// connections with their rows, the user who logged in with the access
// level, the run-wide switches and names the windows read, and the notices
// that the collection is closing and was opened again (after Clear, Compact
// or Restore). The program builds one in src/app and hands it to the main
// window, which passes it down to the pages and windows it opens. The
// setters are public; their writers are few:
//   setUser                     the login
//   setAccessLevel              the start-up, when security is off
//   setSecurityEnabled          the start-up and the Security menu
//   setOwnerName                the start-up and the splash's Change Name
//   setUpgradeFailed            the start-up and the first upgrade step
//   setShowBasicInstructions,
//   setFirearmExtraFields,
//   setLogFile                  the start-up alone
// The connection code opens and closes the databases; the program's
// reopener announces the reopening and the main window's unload the
// closing. Every other source only reads (tests set values too).
#include "databases.h"
#include "platform/refused_value.h"

#include <QObject>
#include <QString>

namespace arq {

class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(QObject* parent = nullptr);
    ~Session() override;

    // The connections and their rows, which the connection code opens and
    // closes.
    Databases& databases() { return m_databases; }
    const Databases& databases() const { return m_databases; }
    // The collection's main connection; nullptr while no collection is open.
    // It is renewed when the collection is opened again: read it at each use.
    db::Connection* connection() const { return m_databases.adoMainConn.get(); }
    // The path of the collection database.
    QString collectionPath() const { return m_databases.collectionPath; }

    // The user who logged in and the access level, as stored ("" when the
    // security switch is off).
    QString userId() const { return m_userId; }
    QString accessLevel() const { return m_accessLevel; }
    void setUser(const QString& userId, const QString& accessLevel);
    void setAccessLevel(const QString& accessLevel) { m_accessLevel = accessLevel; }

    // Whether the logins are asked for (the security switch, as this run
    // holds it).
    bool securityEnabled() const { return m_securityEnabled; }
    void setSecurityEnabled(bool enabled) { m_securityEnabled = enabled; }

    // The owner's name, as the System row holds it.
    QString ownerName() const { return m_ownerName; }
    void setOwnerName(const QString& name) { m_ownerName = name; }

    // Whether the main window shows the basic instructions as it opens.
    bool showBasicInstructions() const { return m_showBasicInstructions; }
    void setShowBasicInstructions(bool show) { m_showBasicInstructions = show; }

    // The item columns the collection has beyond the standard ones, as a
    // select list (", Firearm.x, ...").
    QString firearmExtraFields() const { return m_firearmExtraFields; }
    void setFirearmExtraFields(const QString& fields) { m_firearmExtraFields = fields; }

    // The path of the update log.
    QString logFile() const { return m_logFile; }
    void setLogFile(const QString& path) { m_logFile = path; }

    // Whether this run's upgrade of the collection failed.
    bool upgradeFailed() const { return m_upgradeFailed; }
    void setUpgradeFailed(bool failed) { m_upgradeFailed = failed; }

    // Closes and lets go of the databases and empties every value, as at the
    // start of a run.
    void reset();

    // Says that the collection's connection was opened again.
    void announceReopened();

signals:
    void collectionReopened();

private:
    Databases m_databases;
    QString m_userId;
    QString m_accessLevel;
    bool m_securityEnabled = false;
    QString m_ownerName;
    bool m_showBasicInstructions = false;
    QString m_firearmExtraFields;
    QString m_logFile;
    bool m_upgradeFailed = false;
};

} // namespace arq
