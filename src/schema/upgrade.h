#pragma once
// Bringing an older collection database to the current schema version.
#include <QString>

namespace arq {

class Session;

// What the upgrade steps need of the start-up: the splash window's progress
// line, its backup routine, and closing and reopening the connections.
struct UpgradeHost {
    // The steps work on the session's connections and System row, and set
    // its upgrade failure.
    explicit UpgradeHost(Session& session) : m_session(session) {}
    virtual ~UpgradeHost() = default;
    // Shows a progress text (the splash window's lblProductName).
    virtual void setProgressCaption(const QString& text) = 0;
    // Called between the parts of a step, with a weight for the work just
    // done, so the host can show that the upgrade moves on. Runs inside the
    // step's transaction: the host shows, and runs no event loop.
    virtual void progress(int weight) { Q_UNUSED(weight); }
    // Offers to back the collection up under "ARQBBUpreUpgrade" + suffix;
    // false when the user cancelled or the copy failed, after telling the
    // user that the upgrade goes on without a copy.
    virtual bool backupDB(const QString& suffix) = 0;
    // Closes the main and security connections (and their recordsets).
    virtual void closeConnections() = 0;
    // Opens them again: the session's adoMainConn and adoSystemRS afterwards.
    virtual bool openConnection() = 0;
    // The support address the failure messages name.
    virtual QString supportEmail() const = 0;
    // The session whose connections and System row the steps work on.
    Session& session() const { return m_session; }

    // Whether this run's upgrade has offered the backup already (the later
    // steps then offer none).
    bool upgradePrompted = false;

private:
    Session& m_session;
};

// The host when no window serves the steps: it shows nothing, backs up by
// copying the collection into the data folder and reopens adoMainConn and
// adoSystemRS on the session's collection path.
class PlainUpgradeHost : public UpgradeHost {
public:
    using UpgradeHost::UpgradeHost;
    void setProgressCaption(const QString&) override {}
    bool backupDB(const QString& suffix) override;
    void closeConnections() override;
    bool openConnection() override;
    QString supportEmail() const override { return {}; }
};

// Every step below works through the host it is handed (the start-up's
// splash, or a plain host): on the host's state's connection, showing its
// progress through it.

// The stored schema version ("" when Null), read from the collection's
// System row. *ok is false when it cannot be read (no connection, no row).
QString getVersion(UpgradeHost& host, bool* ok = nullptr);
// Stamps the version into the System row. False when no row took it.
bool setVersion(UpgradeHost& host, const QString& version);

// The three steps, run in this order at every start. Each runs only when
// the stored version is older than its own, does its work in one
// transaction together with its stamp, and returns true only when it ran
// and its work was done; a failed step leaves the database as it was.
bool upgradeDB(UpgradeHost& host);    // custom-field tables and their starting rows → "4.8.26"
bool upgradeDB2(UpgradeHost& host);   // Person.prefix/suffix, viewReceipts, viewDispositions → "5.2"
bool upgradeDB6(UpgradeHost& host);   // version-6 columns, tables, indexes, countries → "6.0"

// Run after the three steps: a version-6 collection whose Person table still
// lets SQLite hand out a deleted person's key again gets Person rebuilt with
// an AutoIncrement key, its rows, keys and indexes kept, and the key counter
// set beyond every person key stored or still named by a receipt, a
// disposition or a person's custom values. One transaction; a failure leaves
// the file as it was and is logged. True only when it rebuilt the table.
bool upgradePersonKey(UpgradeHost& host);

// Run after upgradePersonKey: a version-6 collection the earlier program left
// without the indexes on the item key of Picture, Receipt and Disposition
// gets the missing ones, all in one transaction; a failure leaves the file as
// it was and is logged. True only when it created indexes.
bool upgradeItemKeyIndexes(UpgradeHost& host);

// Run after upgradeItemKeyIndexes: a collection without the index on the
// items' Manufacturer gets it, in one transaction; a failure leaves the file
// as it was and is logged. True only when it created the index.
bool upgradeItemOrderIndex(UpgradeHost& host);

// Run after upgradeItemKeyIndexes: the text columns the version-6 step adds
// (Firearm.CustomTag … HeadSpace, Picture.PictureNote, Person.Email, Web,
// TransactionComments) refuse the empty text. A collection whose columns
// were added without that rule gets its empty texts turned to Null and
// triggers that refuse the empty text, in one transaction. True only when
// it added rules.
bool upgradeEmptyTextRules(UpgradeHost& host);

// Run after upgradeEmptyTextRules: every Date column holds its dates in the
// one stored form "YYYY-MM-DD HH:MM:SS"; values in another form that read as
// dates are rewritten, in one transaction. Runs once per collection: the
// file records that it ran (with its rewriting, or alone when nothing was to
// be rewritten), and later starts skip it. True only when it rewrote values.
bool upgradeDateForms(UpgradeHost& host);

} // namespace arq
