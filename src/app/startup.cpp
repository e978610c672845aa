#include "app/startup.h"

#include "app/end_on_signal.h"
#include "app/frmSplash.h"
#include "app/run_session.h"
#include "core/frmLogin.h"
#include "core/frmUtilities.h"
#include "core/frmUtilityProgress.h"
#include "core/rules/access_levels.h"
#include "core/rules/connections.h"
#include "core/rules/crash_leftovers.h"
#include "core/rules/database_copies.h"
#include "core/rules/file_checks.h"
#include "core/rules/instance_lock.h"
#include "core/rules/owner_name.h"
#include "core/rules/support_email.h"
#include "core/write_access.h"
#include "platform/widgets/wait_cursor.h"
#include "reports/rules/classFFL.h"
#include "main_window/frmCollection.h"
#include "main_window/frmSupport.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/widgets/pause_events.h"
#include "platform/prompt.h"
#include "platform/update_log.h"
#include "schema/create_databases.h"
#include "schema/firearm_extra_fields.h"
#include "schema/schema.h"
#include "schema/upgrade.h"
#include "main_window/description_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPalette>
#include <QPointer>
#include <QTabWidget>
#include <QThread>

namespace arq {

namespace {

void showSupportWindow(const SupportWindowLauncher& showSupport)
{
    if (showSupport)
        showSupport();
    else
        showSupportModeless();
}

QString logPathText()
{
    return dataFolder() + QStringLiteral("/arqbUpdate.log to ") + supportEmail();
}

// The splash serves the upgrade steps: their progress captions, the backup
// before an upgrade, and the reopening of the connections.
class SplashUpgradeHost : public UpgradeHost {
public:
    using UpgradeHost::UpgradeHost;
    void setProgressCaption(const QString& text) override { frmSplash::instance()->setProgressCaption(text); }
    // Paints the splash as it stands; no events run inside a step.
    void progress(int) override { frmSplash::instance()->repaint(); }
    bool backupDB(const QString& suffix) override
    {
        db::DbError error;
        const frmSplash::BackupResult r = frmSplash::instance()->backupDB(suffix, &error);
        // The upgrade goes on without a copy: the user is told so.
        if (r == frmSplash::BackupResult::Failed)
            msgBox(QStringLiteral("The backup copy could not be made: ") + error.description
                   + QStringLiteral("\r\nThe upgrade goes on without a backup copy."));
        else if (r != frmSplash::BackupResult::Copied)
            msgBox(QStringLiteral("No backup copy was made.  The upgrade goes on without one."));
        return r == frmSplash::BackupResult::Copied;
    }
    void closeConnections() override { arq::closeConnections(session().databases()); }
    bool openConnection() override { return openConnectionAndTell(session().databases()); }
    QString supportEmail() const override { return arq::supportEmail(); }
};

// Reads System.Enabled of the security database: true, false (Null too), or
// nullopt when it cannot be read.
std::optional<bool> readSecuritySwitch()
{
    Databases& s = runSession().databases();
    std::optional<bool> result;
    s.adoSecurityConn = std::make_unique<db::Connection>();
    s.adoSecurityConn->setRegistry(&db::SchemaRegistry::security());
    if (s.adoSecurityConn->open(securityDbPath(), true)) {
        db::Recordset rs;
        if (!rs.open(*s.adoSecurityConn, QStringLiteral("select enabled from System")).failed()) {
            rs.moveFirst();
            if (!rs.eof() && rs.fieldIndex(QStringLiteral("Enabled")) >= 0) {
                const QVariant v = rs.value(QStringLiteral("Enabled"));
                result = !v.isNull() && v.toLongLong() != 0;
            }
            rs.close();
        }
        s.adoSecurityConn->close();
    }
    s.adoSecurityConn.reset();
    return result;
}

// Ends a start-up that goes no further: the recordsets and connections it
// opened are let go.
void releaseStartupState()
{
    Databases& s = runSession().databases();
    for (std::unique_ptr<db::Recordset>* rs : {&s.adoSystemRS, &s.adoSecurityRS}) {
        if (*rs && (*rs)->isOpen())
            (*rs)->close();
        rs->reset();
    }
    for (std::unique_ptr<db::Connection>* c : {&s.adoMainConn, &s.adoSecurityConn}) {
        if (*c && (*c)->isOpen())
            (*c)->close();
        c->reset();
    }
}

// Clear, compact and restore take the main window down and bring it back
// through the start-up's own steps.
class ProgramReopener : public CollectionReopener {
public:
    bool storePendingValues() override
    {
        frmCollection* w = loadedMainWindow();
        return !w || w->storeOpenValues(true, utilityRefusedNotice);
    }
    void closeMainWindow(Databases&) override
    {
        frmSplash::unload();
        unloadMainWindow();
    }
    // The windows that outlive the reopening learn of it from the session.
    void showMainForm() override
    {
        arq::showMainForm();
        runSession().announceReopened();
    }
};

// The start's wait for another program that holds a data file: the
// waiting window, with its Cancel, from the first hold on; every hold of
// either file counts against the one bound.
class DataFilesWait {
public:
    explicit DataFilesWait(std::chrono::milliseconds bound) : m_bound(bound) {}

    // Another program held the file at path through a try of its check:
    // true to try again, false once the bound is spent, the owner cancelled
    // or the program was asked to end (the update log then says which).
    bool stillWaiting(const QString& path)
    {
        if (!m_window) {
            m_window = std::make_unique<frmUtilityProgress>(CollectionWork::Start, QString(), m_bound);
            m_window->showOverAll();
            m_window->setStep(CollectionWorkStep::FileWork, true);
        }
        if (!m_waited.isValid()) {
            m_window->setHeldFile(path == collectionDbPath() ? QString() : path);
            m_waited.start();
        }
        // A try refused at once waits a slice before the next, as the
        // program's saves do.
        if (const qint64 since = m_lastTry.isValid() ? m_lastTry.elapsed() : kTrySliceMs; since < kTrySliceMs)
            QThread::msleep(quint64(kTrySliceMs - since));
        const bool again = m_window->stillWaiting(m_waited.elapsed());
        m_lastTry.start();
        if (!again)
            writeUpdateLog(QStringLiteral("The start waited for another program that held ") + path
                           + (endingOnSignal()          ? QStringLiteral(" until Arquebel was asked to end")
                              : m_window->cancelled() ? QStringLiteral(" until the owner cancelled the wait")
                                                      : QStringLiteral(" for ") + QString::number(m_bound.count() / 1000)
                                         + QStringLiteral(" s, the whole of its wait")));
        return again;
    }
    // The wait is over: the window goes, before any box the start shows.
    void close() { m_window.reset(); }
    // The file held reads now.
    void lockHad()
    {
        if (m_window && m_waited.isValid())
            m_window->lockHad();
        m_waited.invalidate();
        m_lastTry.invalidate();
    }

private:
    static constexpr qint64 kTrySliceMs = 20;

    std::chrono::milliseconds m_bound;
    std::unique_ptr<frmUtilityProgress> m_window;
    QElapsedTimer m_waited;
    QElapsedTimer m_lastTry;
};

// The checks of the two databases before start-up opens them: one message
// per fault (and the log line), or the question that makes a missing
// security database anew. A file another program holds is waited for (the
// waiting window, within the bound) and checked again; held past the wait,
// it is told as in use, never as damaged.
bool dataFilesUsable(std::chrono::milliseconds otherProgramWait)
{
    auto refuse = [](const QString& message) {
        writeUpdateLog(QStringLiteral("Error, Main; ") + message);
        releaseWaitCursor();
        msgBox(message, Buttons::Ok, Icon::Critical, QStringLiteral("ARQB Startup Error"));
        return false;
    };
    const QString security = securityDbPath();
    if (!QFileInfo::exists(security)) {
        if (msgBox(securityFileMissingQuestion(security), Buttons::YesNo, Icon::Question,
                   QStringLiteral("ARQB Startup Error"))
            != Answer::Yes)
            return false;
        db::DbError error;
        if (!createSecurityDatabase(security, &error))
            return refuse(QStringLiteral("The security database ") + security
                          + QStringLiteral(" cannot be made: ") + error.description);
        writeUpdateLog(QStringLiteral("New security database made: ") + security);
    }
    // Every page is read only when the last run did not end cleanly: a
    // start reads what it needs, whatever the size of the collection. A save
    // a stopped program cut short is rolled back by SQLite as the file is
    // checked, once it is shown to leave the file whole.
    const FileScan scan = lastRunEndedUncleanly() ? FileScan::Whole : FileScan::Quick;
    struct DataFile {
        QString path;
        QString (*check)(const QString& path, FileScan scan, bool* held);
    };
    const DataFile files[] = {
        {securityDbPath(), &securityFileProblem},
        {collectionDbPath(), &collectionFileProblem},
    };
    // A backup or a safety copy the program was stopped in leaves its
    // partial copy hidden beside its target, named in the data folder's
    // record of copies under way.
    removeRecordedCopies();
    DataFilesWait wait(otherProgramWait);
    for (const DataFile& file : files) {
        bool held = false;
        const DataFileCheck check = [&file, &held](const QString& path, FileScan s) {
            return file.check(path, s, &held);
        };
        AfterStop after = dataFileAfterStop(file.path, scan, check);
        // What a try told before a hold is told once, with the last try's.
        QStringList notices = after.notices;
        while (held) {
            if (!wait.stillWaiting(file.path)) {
                wait.close();
                // Asked to end: the start stops, with no box no one may answer.
                return endingOnSignal() ? false : refuse(after.refusal);
            }
            after = dataFileAfterStop(file.path, scan, check);
            for (const QString& notice : std::as_const(after.notices))
                if (!notices.contains(notice))
                    notices << notice;
        }
        wait.lockHad();
        after.notices = notices;
        for (const QString& notice : after.notices) {
            releaseWaitCursor();
            msgBox(notice, Buttons::Ok, Icon::Information, QStringLiteral("Arquebel Software"));
        }
        // Told: an earlier version's marks of what it had not told go.
        markTold(after);
        if (!after.refusal.isEmpty())
            return refuse(after.refusal);
    }
    return true;
}

// Takes the lock of the one running copy. A lock it cannot take is told in
// a few lines (the update log keeps its full path and what it names), and
// the start ends as the returned end.
std::optional<StartupOutcome::End> refusedByLock()
{
    if (acquireInstanceLock())
        return std::nullopt;
    const InstanceLockFailure failure = lastInstanceLockFailure();
    const QString message = instanceLockFailureText(failure);
    writeUpdateLog(QStringLiteral("Error, Main; ") + message + QStringLiteral("  ")
                   + instanceLockFailureDetails(failure));
    releaseWaitCursor();
    // A copy on another computer refuses the start with the icon of every
    // refusal; a copy running here is told as it always was.
    if (failure == InstanceLockFailure::HeldByAnotherCopy || failure == InstanceLockFailure::HeldOnAnotherComputer) {
        msgBox(message, Buttons::Ok,
               failure == InstanceLockFailure::HeldOnAnotherComputer ? Icon::Critical : Icon::None,
               QStringLiteral("ARQB Already Running"));
        return StartupOutcome::End::AlreadyRunning;
    }
    msgBox(message, Buttons::Ok, Icon::Critical, QStringLiteral("ARQB Startup Error"));
    return StartupOutcome::End::DataFilesFailed;
}

ProgramReopener& programReopener()
{
    static ProgramReopener reopener;
    return reopener;
}

// The main window the program shows; forgotten when it unloads.
QPointer<frmCollection>& shownMainWindow()
{
    static QPointer<frmCollection> window;
    return window;
}

SplashUpgradeHost& splashHost()
{
    static SplashUpgradeHost host(runSession());
    return host;
}

} // namespace

frmCollection& mainWindow()
{
    QPointer<frmCollection>& window = shownMainWindow();
    if (!window) {
        window = frmCollection::create(runSession(), programReopener());
        frmCollection* built = window;
        QObject::connect(built, &frmCollection::unloading, built, [built] {
            if (shownMainWindow() == built)
                shownMainWindow() = nullptr;
        });
    }
    return *window;
}

frmCollection* loadedMainWindow() { return shownMainWindow(); }

void unloadMainWindow()
{
    QPointer<frmCollection>& window = shownMainWindow();
    if (!window)
        return;
    frmCollection* w = window;
    w->close();
    window = nullptr;
    delete w;
}

int startTabIndex(const QStringList& captions, const QString& defaultTab)
{
    const int i = int(captions.indexOf(defaultTab));
    return i < 0 ? 0 : i;
}

StartupOutcome Main(const SupportWindowLauncher& showSupport, std::chrono::milliseconds otherProgramWait)
{
    using End = StartupOutcome::End;
    Session& s = runSession();

    s.setFirearmExtraFields(firearmExtraFields());
    s.setLogFile(dataPath(QStringLiteral("arqbUpdate.log")));
    registerSchemas();
    // One running copy: the lock is taken, or the start refused, before
    // anything judges, applies or moves a data file or a log beside it. The
    // update log is made anew only by the copy that takes the lock: a copy
    // refused adds its lines to the log of the one that runs.
    setUpdateLogPath(s.logFile());
    if (const std::optional<End> refused = refusedByLock())
        return {*refused};
    startUpdateLog(s.logFile());
    if (const QString note = takeInstanceLockNote(); !note.isEmpty())
        writeUpdateLog(note);
    QCoreApplication::processEvents();

    // A data file that cannot serve is told once, by name and cause, before
    // anything opens it; nothing is written to it.
    if (!dataFilesUsable(otherProgramWait))
        return {endingOnSignal() ? End::EndedBySystem : End::DataFilesFailed};
    dataFilesCheckedWhole();
    const std::optional<bool> enabled = readSecuritySwitch();
    s.setSecurityEnabled(enabled.value_or(true));   // unreadable counts as on
    if (!s.securityEnabled())
        s.setAccessLevel(QStringLiteral("3"));

    frmSplash* splash = frmSplash::instance();
    QPalette blue = splash->lblProductName->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    splash->lblProductName->setPalette(blue);
    splash->setProgressCaption(QStringLiteral("Loading ... "));
    splash->lblProductName->setVisible(true);
    splash->show();
    splash->repaint();

    // The system asked the program to end (logout, shutdown): the start-up
    // stops where it stands and lets go of what it opened.
    const auto endedBySystem = [] {
        releaseWaitCursor();
        frmSplash::unload();
        releaseStartupState();
        return StartupOutcome{End::EndedBySystem};
    };
    bool loginSucceeded = true;
    std::unique_ptr<frmLogin> login;
    if (s.securityEnabled()) {
        login = std::make_unique<frmLogin>(runSession());
        login->LoginSucceeded = true;
        prompts().exec(login.get());
        loginSucceeded = login->LoginSucceeded;
    }
    // Asked to end before the login was done (or with the splash up and no
    // login): nothing is opened yet; the program's end lets the lock go.
    if (endingOnSignal())
        return endedBySystem();
    if (!loginSucceeded) {
        msgBox(QStringLiteral("Login Failed!  Arquebel Software will close when you click OK"), Buttons::Ok,
               Icon::None, QStringLiteral("Login Failed"));
        login.reset();
        frmSplash::unload();
        releaseWaitCursor();
        return {End::LoginFailed};
    }

    splash->cmdChangeName->setEnabled(!isReadOnlyLevel(s.accessLevel()));
    holdWaitCursor();
    login.reset();

    if (!openConnectionAndTell(s.databases())) {
        releaseWaitCursor();
        msgBox(QStringLiteral("Connection failure.  Please send ") + logPathText());
        frmSplash::unload();
        releaseStartupState();
        showSupportWindow(showSupport);
        return {End::ConnectionFailure};
    }

    // Asked to end before the upgrades: none is begun.
    if (endingOnSignal())
        return endedBySystem();
    s.setUpgradeFailed(false);
    splash->setProgressCaption(QStringLiteral("Upgrading ... please wait!"));
    splash->cmdChangeName->setVisible(false);

    SplashUpgradeHost& host = splashHost();
    upgradeDB(host);
    if (s.upgradeFailed()) {
        releaseWaitCursor();
        msgBox(QStringLiteral("Arquebel Upgrade failed program will shut down.  Please keep trying by repeatedly "
                              "starting Arquebel until upgrade is successful.  If it continues to fail please send ")
               + logPathText());
        frmSplash::unload();
        releaseStartupState();
        return {End::UpgradeFailed};
    }
    pauseEvents(50);
    upgradeDB2(host);
    pauseEvents(200);
    upgradeDB6(host);
    pauseEvents(200);
    upgradePersonKey(host);
    upgradeItemKeyIndexes(host);
    upgradeItemOrderIndex(host);
    upgradeEmptyTextRules(host);
    upgradeDateForms(host);

    db::Recordset* system = s.databases().adoSystemRS.get();
    if (system && system->isOpen())
        system->moveFirst();
    if (!system || !system->isOpen() || system->eof()) {
        releaseWaitCursor();
        msgBox(QStringLiteral("Database Error.  Please contact ") + supportEmail(), Buttons::Ok, Icon::None,
               QStringLiteral("ARQB Startup Database Error"));
        showSupportWindow(showSupport);
        frmSplash::unload();
        releaseStartupState();
        return {End::DatabaseError};
    }

    if (system->fieldIndex(QStringLiteral("numInstalls")) < 0) {
        s.setShowBasicInstructions(true);
    } else {
        const QVariant installs = system->value(QStringLiteral("numInstalls"));
        s.setShowBasicInstructions(!installs.isNull() && installs.toLongLong() == 0);
    }

    const QString owner = system->text(QStringLiteral("UserName"));
    splash->lblLicenseTo->setText(owner);
    QFont font = splash->lblProductName->font();
    font.setPointSizeF(12);
    splash->lblProductName->setFont(font);
    splash->setProgressCaption(welcomeCaption(owner));
    s.setOwnerName(owner);
    splash->cmdChangeName->setVisible(true);

    splash->cmdOK->setVisible(true);
    splash->hide();
    releaseWaitCursor();
    prompts().exec(splash);   // OK, or Change Name which unloads it
    // Asked to end during the upgrades or with the splash up: the main
    // window is not built; the collection is closed and the lock let go.
    if (endingOnSignal())
        return endedBySystem();
    splash = frmSplash::instance();
    splash->show();
    splash->repaint();
    holdWaitCursor();

    showMainForm();
    releaseWaitCursor();
    return {End::MainWindow};
}

void showMainForm()
{
    holdWaitCursor();
    Databases& s = runSession().databases();
    QString defaultTab;
    if (s.adoSystemRS && s.adoSystemRS->isOpen() && !s.adoSystemRS->eof() && !s.adoSystemRS->bof())
        defaultTab = s.adoSystemRS->text(QStringLiteral("defaultTab"));

    // Clear, compact and restore bring this window back the same way (the
    // program's reopener, handed to the window).
    const QPointer<frmCollection> main = &mainWindow();
    main->load();
    if (!main) {
        releaseWaitCursor();
        return;   // unloaded while loading (the session ending)
    }

    int index = 0;
    if (QTabWidget* tabs = main->SSTab1) {
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        index = startTabIndex(captions, defaultTab);
        tabs->setCurrentIndex(index);
    }
    if (s.adoSystemRS && s.adoSystemRS->isOpen())
        s.adoSystemRS->close();
    main->show();
    frmSplash::unload();
    if (index == 1)
        main->tabDescription->focusGoTo();
    releaseWaitCursor();
}

void endProgram()
{
    // File Exit has closed the main window, and with it the recordsets and
    // the connections; whatever is still open is let go here, while the
    // database layer is still there.
    unloadMainWindow();
    frmSplash::unload();
    releaseStartupState();
    releaseInstanceLock();
    // Closing the main window wrote the licence file; a run that ended before
    // leaves it as it is.
}

StartupOutcome startProgram(const SupportWindowLauncher& showSupport, std::chrono::milliseconds otherProgramWait)
{
    QString error;
    if (!ensureDataFolder(&error)) {
        msgBox(error, Buttons::Ok, Icon::Critical, QStringLiteral("ARQB Startup Error"));
        return {StartupOutcome::End::DataFilesFailed};
    }
    // A full disk is told before anything is written to it (the log, a
    // first start's databases, the lock), once.
    if (dataDiskFull()) {
        msgBox(instanceLockFailureText(InstanceLockFailure::DiskFull), Buttons::Ok, Icon::Critical,
               QStringLiteral("ARQB Startup Error"));
        return {StartupOutcome::End::DataFilesFailed};
    }
    // A first start (neither database there) makes the data files. When only
    // one of the two is missing nothing is made in its place: a missing
    // security database keeps security on, a missing collection is reported.
    const bool hasCollection = QFileInfo::exists(collectionDbPath());
    const bool hasSecurity = QFileInfo::exists(securityDbPath());
    if (hasCollection == hasSecurity && !ensureDataFiles(&error)) {
        msgBox(error, Buttons::Ok, Icon::Critical);
        return {StartupOutcome::End::DataFilesFailed};
    }
    return Main(showSupport, otherProgramWait);
}

} // namespace arq
