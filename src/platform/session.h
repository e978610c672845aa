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
//   setLeaveAsker               the main window
// The connection code opens and closes the databases; the program's
// reopener announces the reopening and the main window's unload the
// closing. Every other source only reads (tests set values too).
#include "databases.h"
#include "platform/refused_value.h"
#include "platform/request_runner.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace arq {

class PendingHolder;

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

    // Every page and window that keeps values the owner types
    // (PendingHolder), in the order the end's message names their values
    // (by HolderPlace, then the order they joined in). A holder joins when
    // it is made and leaves when it is destroyed; the list is no value of
    // the run, so a holder joins through a const session too.
    QList<PendingHolder*> pendingHolders() const;
    void addPendingHolder(PendingHolder* holder) const;
    void removePendingHolder(PendingHolder* holder) const;

    // The one call every move, close and re-point asks the holders through
    // before the record they show is left (the window's own close, the
    // Pictures page's next picture, a history window pointed at another
    // item): the main window answers it (one wait, one message naming each
    // value not stored, whose record, shown, stays shown; false when one was
    // refused). Without the main window each holder stores its values and
    // each refusal is told.
    using LeaveAsker = std::function<bool(const QList<PendingHolder*>& holders, const QString& shown)>;
    // answerer: the window that answers (the asker is dropped with it).
    void setLeaveAsker(const QObject* answerer, LeaveAsker asker);
    void dropLeaveAsker(const QObject* answerer);
    bool storeBeforeLeaving(const QList<PendingHolder*>& holders, const QString& shown) const;

    // The run's one runner of the owner's requests (a field's store, a
    // move, a window's close, the end, a utility): one at a time, a request
    // asked while another runs waiting its turn. It is no value of the run:
    // a window handed a const session runs its requests through it too.
    RequestRunner& requests() const { return m_requests; }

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
    mutable QList<PendingHolder*> m_pendingHolders;
    mutable RequestRunner m_requests;
    LeaveAsker m_leaveAsker;
    QPointer<const QObject> m_leaveAnswerer;
};

} // namespace arq
