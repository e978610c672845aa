#include "core/frmUtilities.h"
#include "core/frmUtilityProgress.h"
#include "core/write_access.h"

#include "core/rules/access_levels.h"
#include "core/busy_indicator.h"
#include "core/rules/compact.h"
#include "core/rules/connections.h"
#include "core/rules/crash_leftovers.h"
#include "platform/widgets/wait_cursor.h"
#include "core/rules/database_copies.h"
#include "core/rules/file_checks.h"
#include "core/rules/utility_folders.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/hot_journal.h"
#include "platform/db/online_backup.h"
#include "platform/end_signals.h"
#include "platform/prompt.h"
#include "platform/session.h"
#include "platform/update_log.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace arq;

// ---- Reopening the main window ----------------------------------------------

namespace arq {

void CollectionReopener::closeMainWindow(Databases& databases)
{
    closeConnections(databases);
}

bool CollectionReopener::openConnection(Databases& databases)
{
    return openConnectionAndTell(databases);
}

void CollectionReopener::endInsteadOfReopening()
{
    QCoreApplication::exit(0);
}

} // namespace arq

// ---- The window ---------------------------------------------------------------

namespace {
const QString kDbFilter = QStringLiteral("Database (*.db)");
const QString kBackupName = QStringLiteral("ARQBBU.db");

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, bool bold, int pointSize = 0)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setBold(bold);
    if (pointSize > 0)
        f.setPointSize(pointSize);
    l->setFont(f);
    return l;
}

// A chosen file without an extension gets the database extension.
QString withDefaultExtension(const QString& path)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".db") : path;
}

// A wait for another program's hold on a file other than the collection
// (a Restore's source), in the waiting window, whose words then name that
// file.
class HeldFileWait : public db::LockWait {
public:
    HeldFileWait(db::LockWait& window, const QString& file)
        : m_window(window), m_progress(dynamic_cast<frmUtilityProgress*>(&window)), m_file(file)
    {
    }
    bool stillWaiting(qint64 waitedMs) override
    {
        if (m_progress)
            m_progress->setHeldFile(m_file);
        return m_window.stillWaiting(waitedMs);
    }
    void lockHad() override
    {
        m_window.lockHad();
        if (m_progress)
            m_progress->setHeldFile(QString());
    }

private:
    db::LockWait& m_window;
    frmUtilityProgress* m_progress;
    QString m_file;
};

// While a utility waits in its window with the main window open (Backup's
// copy, Restore's wait for its source), a statement an event of the wait
// starts on the program's connection waits in that window too: its Cancel
// answers, the same bound counts, and no wait of SQLite's holds the events.
class MainConnectionWatched {
public:
    MainConnectionWatched(db::Connection* conn, db::LockWait& wait)
        : m_conn(conn && !conn->lockWait() ? conn : nullptr), m_wait(wait)
    {
        if (m_conn)
            m_conn->setLockWait(&m_wait);
    }
    ~MainConnectionWatched()
    {
        if (m_conn && m_conn->lockWait() == &m_wait)
            m_conn->setLockWait(nullptr);
    }
    MainConnectionWatched(const MainConnectionWatched&) = delete;
    MainConnectionWatched& operator=(const MainConnectionWatched&) = delete;

private:
    db::Connection* m_conn;
    db::LockWait& m_wait;
};

// Writes source into the collection (Restore, Clear): nothing when done,
// else the failure to tell, under title: what failed, that the collection
// is as it was, and why. A hold on source is told as one on shownSource.
std::optional<RuleNotice> replaceCollectionOrTell(const QString& source, db::LockWait& lockWait, const QString& what,
                                                  const QString& title, const QString& shownSource = QString())
{
    db::DbError error;
    HeldFileWait sourceWait(lockWait, shownSource.isEmpty() ? source : shownSource);
    if (replaceCollectionDatabase(source, &error, &lockWait, &sourceWait))
        return std::nullopt;
    return RuleNotice{what + QStringLiteral("  Your database has not been changed.\r\n") + error.description, Icon::None,
                      title};
}

// What a Restore from path tells when another program holds the file.
RuleNotice restoreSourceHeld(const QString& path, const db::DbError& held)
{
    return RuleNotice{QStringLiteral("The database could not be restored from ") + path
                          + QStringLiteral(".  Your database has not been changed.\r\n") + held.description,
                      Icon::Warning, QStringLiteral("ARQB Restore Error")};
}

// A Restore's source that another program holds (its save, an exclusive
// lock) is waited for in the waiting window, with Cancel and the bound,
// before anything else reads it: nothing when it can be read, else what
// to tell (the owner cancelled, or the file is still held).
std::optional<RuleNotice> waitForRestoreSource(const QString& path, std::chrono::milliseconds bound,
                                               db::Connection* mainConnection)
{
    if (!db::heldByAnotherProgram(path))
        return std::nullopt;
    frmUtilityProgress progress(CollectionWork::Restore, path, bound);
    const MainConnectionWatched watched(mainConnection, progress);
    progress.setHeldFile(path);
    progress.showOverAll();
    progress.setStep(CollectionWorkStep::CheckingSource, true);
    db::DbError error;
    if (db::waitUntilReadable(path, progress, &error))
        return std::nullopt;
    if (progress.cancelled())
        return collectionWorkCancelled(CollectionWork::Restore);
    return restoreSourceHeld(path, error);
}
} // namespace

frmUtilities::frmUtilities(Session& session, CollectionReopener& reopener, QWidget* parent)
    : QDialog(parent), m_session(session), m_reopener(reopener)
{
    setObjectName(QStringLiteral("frmUtilities"));
    setWindowTitle(QStringLiteral(" Arquebel - File and Database Utilities"));

    auto* top = new QVBoxLayout(this);
    lblHeading = makeLabel(this, "lblHeading", QStringLiteral("Choose an action by selecting from the list below."), true, 12);
    top->addWidget(lblHeading);

    lblFileUtilities = makeLabel(this, "lblFileUtilities", QStringLiteral("File Utilities"), true);
    top->addWidget(lblFileUtilities);
    auto addOption = [this, top](int index, const QString& text) {
        auto* opt = new QRadioButton(text, this);
        opt->setObjectName(QStringLiteral("OptSelUtility_%1").arg(index));
        OptSelUtility[index] = opt;
        top->addWidget(opt);
        connect(opt, &QRadioButton::clicked, this, [this, index] { OptSelUtility_Click(index); });
    };
    addOption(OptExport, QStringLiteral("Export Data to a text (.txt) file"));
    addOption(OptImport, QStringLiteral("Import Data from a text (.txt) file (appends to database).  Backup Database First."));

    lblDatabaseUtilities = makeLabel(this, "lblDatabaseUtilities", QStringLiteral("Database Utilities"), true);
    top->addWidget(lblDatabaseUtilities);
    lblRestartNote = makeLabel(this, "lblRestartNote",
                               QStringLiteral("NOTE:  Compact and Restore operations will cause the application to restart."), false);
    top->addWidget(lblRestartNote);

    const struct {
        int index;
        QString text;
    } options[] = {
        {OptCompact, QStringLiteral("Compact and Repair arqb.db.")},
        {OptBackup, QStringLiteral("Backup database (arqb.db) to a safe location.")},
        {OptRestore, QStringLiteral("Restore database (will overwrite arqb.db with the one you specify).")},
        {OptClear, QStringLiteral("Clear database (will erase all records in arqb.db).")},
    };
    for (const auto& o : options)
        addOption(o.index, o.text);

    lblPicturesNote = makeLabel(
        this, "lblPicturesNote",
        QStringLiteral("NOTE:  Back Up Pictures Separately - See \"Pictures\" topic in help for more information."), true);
    top->addWidget(lblPicturesNote);
    lblPicturesText = makeLabel(
        this, "lblPicturesText",
        QStringLiteral("Only the paths to pictures are stored in the database so you must back up your pictures separately "
                       "using your file system or other backup tools.  I like to keep my pictures in a folder named "
                       "\"My Pictures\" within the \"My Documents\" directory.  I then backup and restore pictures in that "
                       "directory."),
        false);
    lblPicturesText->setWordWrap(true);
    top->addWidget(lblPicturesText);

    anmAVI = new BusyIndicator(this);
    anmAVI->setObjectName(QStringLiteral("anmAVI"));
    anmAVI->hide();
    top->addWidget(anmAVI);
    Command1 = new QPushButton(QStringLiteral("Cancel"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(Command1, 0, Qt::AlignRight);

    const UtilityFolders folders = readUtilityFolders();
    backupFolder = folders.defBU;
    exportFolder = folders.defExp;
}

frmUtilities::~frmUtilities()
{
    if (!m_iniWritten)
        writeUtilityFolders({backupFolder, exportFolder});
}

namespace {

// The utilities window shown by showModal and the reopenings under way.
int& utilitiesUnderWay()
{
    static int count = 0;
    return count;
}

struct UtilitiesUnderWay {
    UtilitiesUnderWay() { ++utilitiesUnderWay(); }
    ~UtilitiesUnderWay() { --utilitiesUnderWay(); }
    UtilitiesUnderWay(const UtilitiesUnderWay&) = delete;
    UtilitiesUnderWay& operator=(const UtilitiesUnderWay&) = delete;
};

} // namespace

bool frmUtilities::underWay()
{
    return utilitiesUnderWay() > 0;
}

void frmUtilities::showModal(Session& session, CollectionReopener& reopener,
                             const ExportImportLauncher& launchExportImport)
{
    const UtilitiesUnderWay underWay;
    reopener.forgetEndAsked();
    // Not parented to the main window, which clear, compact and restore unload.
    QPointer<frmUtilities> w = new frmUtilities(session, reopener);
    w->m_runByShowModal = true;
    if (launchExportImport)
        connect(w, &frmUtilities::exportImportRequested, w, launchExportImport);
    prompts().exec(w);
    std::optional<CollectionChange> pending = w ? w->m_pendingReopen : std::nullopt;
    Databases& databases = session.databases();
    delete w.data();
    // The reopening is the rest of the utility's request: it runs next,
    // before any request asked meanwhile.
    if (pending)
        session.requests().continueWith(arq::RequestKind::Utility, nullptr, [&reopener, &databases, change = *pending] {
            runReopenSequence(reopener, databases, change);
        });
}

void frmUtilities::done(int r)
{
    if (!m_iniWritten) {
        writeUtilityFolders({backupFolder, exportFolder});   // a failure is of no consequence
        m_iniWritten = true;
    }
    QDialog::done(r);
}

void frmUtilities::startFrame()
{
    holdWaitCursor();
    anmAVI->show();
    anmAVI->start();
}

void frmUtilities::endFrame()
{
    releaseWaitCursor();
    anmAVI->stop();
    anmAVI->hide();
}

void frmUtilities::OptSelUtility_Click(int index)
{
    // Restore, clear and compact replace the collection and an import adds
    // to it: a read-only user may not.
    if (index != OptBackup && index != OptExport && !requireWriteAccess(m_session)) {
        OptSelUtility[index]->setAutoExclusive(false);
        OptSelUtility[index]->setChecked(false);
        OptSelUtility[index]->setAutoExclusive(true);
        return;
    }
    switch (index) {
    case OptBackup: backup(); break;
    case OptClear: clear(); break;
    case OptCompact: compactAndRepair(); break;
    case OptRestore: restore(); break;
    case OptExport: exportOrImport(false); break;
    case OptImport: exportOrImport(true); break;
    default: break;
    }
    // The owner asked the program to end while the utility waited: with the
    // utility over, the window closes and the end goes on.
    if (m_reopener.endAsked() && !m_pendingReopen)
        done(QDialog::Rejected);
}

void frmUtilities::exportOrImport(bool importMode)
{
    emit exportImportRequested(this, importMode, exportFolder);
    releaseWaitCursor();
}

void frmUtilities::backup()
{
    const QString chosen = prompts().saveFileAskingNothing(QString(), backupFolder + QLatin1Char('/') + kBackupName, kDbFilter);
    if (chosen.isEmpty())
        return;
    const QString path = withDefaultExtension(chosen);
    backupFolder = folderOfFile(path);
    // The program's own databases are refused before anything is asked.
    if (const QString refusal = backupTargetRefusal(path); !refusal.isEmpty()) {
        msgBox(refusal, Buttons::Ok, Icon::Critical, QStringLiteral("ARQB Backup Error"));
        return;
    }
    startFrame();
    QCoreApplication::processEvents();
    if (QFileInfo::exists(path)
        && msgBox(path + QStringLiteral(" exists.  Are you sure you want to replace it?"), Buttons::YesNo) != Answer::Yes) {
        endFrame();
        return;
    }
    // The copy shows the waiting window: a hold of another program on the
    // collection is waited for there, with Cancel and the bound.
    db::DbError error;
    bool copied = false;
    bool cancelled = false;
    {
        frmUtilityProgress progress(CollectionWork::Backup, path, m_reopener.otherProgramWaitBound());
        const MainConnectionWatched watched(m_session.connection(), progress);
        progress.showOverAll();
        progress.setStep(CollectionWorkStep::FileWork, true);
        HeldFileWait targetWait(progress, path);
        copied = backupDatabase(collectionDbPath(), path, &error, &progress, &targetWait);
        cancelled = !copied && progress.cancelled();
    }
    // The system asked the program to end during the copy: nothing is
    // asked or told; the update log keeps what became of the backup.
    if (endSignalPending()) {
        writeUpdateLog(collectionWorkEndedLogLine(CollectionWork::Backup, path, copied));
        endFrame();
        return;
    }
    if (cancelled)
        showNotice(collectionWorkCancelled(CollectionWork::Backup));
    else if (!copied)
        msgBox(QStringLiteral("The database could not be backed up to ") + path + QStringLiteral(".\r\n") + error.description,
               Buttons::Ok, Icon::None, QStringLiteral("ARQB Backup Error"));
    endFrame();
}

void frmUtilities::restore()
{
    const QString path = prompts().openFile(QString(), backupFolder + QLatin1Char('/') + kBackupName, kDbFilter);
    if (path.isEmpty())
        return;
    backupFolder = folderOfFile(path);
    // The collection itself and the security database are refused before
    // anything is asked, with the main window open.
    if (const QString refusal = restoreSourceRefusal(path); !refusal.isEmpty()) {
        msgBox(refusal, Buttons::Ok, Icon::Critical, QStringLiteral("ARQB Restore Error"));
        return;
    }
    startFrame();
    QCoreApplication::processEvents();
    if (!storeValuesFirst(CollectionWork::Restore, path)) {
        endFrame();
        return;
    }
    if (msgBox(QStringLiteral("Recovering ARQB.db database from ") + path
                   + QStringLiteral(".  Are you sure you want to replace your current main database with this one?"),
               Buttons::YesNo)
        != Answer::Yes) {
        endFrame();
        return;
    }
    if (const std::optional<RuleNotice> held = waitForRestoreSource(path, m_reopener.otherProgramWaitBound(), m_session.connection())) {
        // The system asked the program to end during the wait: the update
        // log says so, and nothing is told.
        if (endSignalPending())
            writeUpdateLog(collectionWorkEndedLogLine(CollectionWork::Restore, path, false));
        else
            showNotice(*held);
        endFrame();
        return;
    }
    // A save a stopped program left in the file's journal is rolled back on
    // a copy, which is restored; the file and its journal stay as they are.
    QString source = path;
    std::shared_ptr<RolledBackCopy> rolledBack;
    if (db::hasHotJournal(path)) {
        rolledBack = std::make_shared<RolledBackCopy>(rollBackOnACopy(path, collectionDbPath()));
        if (const QString refusal = rolledBackCopyRefusal(path, *rolledBack); !refusal.isEmpty()) {
            msgBox(refusal, Buttons::Ok, Icon::None, QStringLiteral("ARQB Restore Error"));
            endFrame();
            return;
        }
        if (!rolledBack->path.isEmpty())
            source = rolledBack->path;
    }
    // A file that is not a sound collection never replaces the collection;
    // the main window stays open on it. One another program took hold of
    // again since is told as in use, never as no collection.
    QString reason = rolledBack && !rolledBack->damage.isEmpty() ? rolledBack->damage : QString();
    if (!reason.isEmpty() || !isCollectionDatabase(source, &reason)) {
        if (db::heldByAnotherProgram(source)) {
            showNotice(restoreSourceHeld(path, db::heldByAnotherProgramError(source)));
            endFrame();
            return;
        }
        const QString unfinished = rolledBack ? QString() : unfinishedRestoreSourceText(path);
        msgBox(!unfinished.isEmpty() ? unfinished
                                     : QStringLiteral("The file ") + path
                                           + QStringLiteral(" is not an Arquebel collection database.  Your database "
                                                            "has not been changed.\r\n")
                                           + reason,
               Buttons::Ok, Icon::None, QStringLiteral("ARQB Restore Error"));
        endFrame();
        return;
    }
    // A collection of a newer version is that version's to open.
    if (const QString refusal = collectionVersionProblem(path, readCollectionVersion(source)); !refusal.isEmpty()) {
        msgBox(refusal, Buttons::Ok, Icon::None, QStringLiteral("ARQB Restore Error"));
        endFrame();
        return;
    }
    // The rolled-back copy, when there is one, lives as long as the work.
    reopenCollection({CollectionWork::Restore, path,
                      [path, source, rolledBack](db::LockWait& lockWait) {
                          return replaceCollectionOrTell(
                              source, lockWait, QStringLiteral("The database could not be restored from ") + path + u'.',
                              QStringLiteral("ARQB Restore Error"), path);
                      }});
}

void frmUtilities::clear()
{
    startFrame();
    QCoreApplication::processEvents();
    if (!storeValuesFirst(CollectionWork::Clear)) {
        endFrame();
        return;
    }
    if (msgBox(QStringLiteral("Clearing arqb.db database.  Are you sure you want to reset your database?  You will lose your data."),
               Buttons::YesNo)
        != Answer::Yes) {
        endFrame();
        return;
    }
    reopenCollection({CollectionWork::Clear, QString(), [](db::LockWait& lockWait) {
        const QString empty = dataPath(QStringLiteral("clearARQB.db"));
        return replaceCollectionOrTell(empty, lockWait,
                                       QStringLiteral("The empty database ") + empty + QStringLiteral(" could not be copied."),
                                       QStringLiteral("ARQB Clear Error"));
    }});
}

void frmUtilities::compactAndRepair()
{
    startFrame();
    // A compaction the disks have not the room for is refused with the
    // main window open: nothing is closed, nothing reopened.
    if (const std::optional<RuleNotice> refusal = compactionRoomRefusal()) {
        endFrame();
        showNotice(*refusal);
        return;
    }
    reopenCollection({CollectionWork::Compact, QString(), [](db::LockWait& lockWait) -> std::optional<RuleNotice> {
        RuleNotice failure;
        if (compactDatabase(&failure, &lockWait))
            return std::nullopt;
        return failure;
    }});
}

bool frmUtilities::storeValuesFirst(CollectionWork work, const QString& source)
{
    const bool stored = m_reopener.storePendingValues();
    // The system asked the program to end during the store: the values
    // went to the update log, and so does the utility, which does not run.
    if (endSignalPending()) {
        writeUpdateLog(collectionWorkEndedLogLine(work, source, false));
        return false;
    }
    return stored;
}

void frmUtilities::reopenCollection(const CollectionChange& change)
{
    // A value still being typed that cannot be saved now stops the utility
    // before any window closes (Restore and Clear have stored them before
    // their question already: none is pending then, unless typed since).
    if (!storeValuesFirst(change.work, change.source)) {
        endFrame();
        return;
    }
    // The main window's closing would close this window too; it goes first,
    // writing ARQB.ini.
    m_pendingReopen = change;
    done(QDialog::Accepted);
    anmAVI->stop();
    anmAVI->hide();
    if (!m_runByShowModal)
        QTimer::singleShot(0, qApp, [&reopener = m_reopener, &databases = m_session.databases(), change] {
            runReopenSequence(reopener, databases, change);
        });
}

void frmUtilities::runReopenSequence(CollectionReopener& reopener, Databases& databases, const CollectionChange& change)
{
    const UtilitiesUnderWay underWay;
    holdWaitCursor();
    // Between the old main window's closing and the new one's showing the
    // waiting window alone is open: the program must not end there.
    const bool quitOnLastClosed = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    frmUtilityProgress progress(change.work, change.source, reopener.otherProgramWaitBound());
    progress.showOverAll();

    // The main window's closing stores what it keeps in the collection (the
    // start tab) through its connection: a save another program holds waits
    // in this window, as the file work does.
    progress.setStep(CollectionWorkStep::ClosingMainWindow, true);
    if (databases.adoMainConn)
        databases.adoMainConn->setLockWait(&progress);
    reopener.closeMainWindow(databases);
    if (databases.adoMainConn)
        databases.adoMainConn->setLockWait(nullptr);
    QCoreApplication::processEvents();

    // A Cancel before the file work, or during its wait (refused then, and
    // rolled back by SQLite), leaves arqb.db as it was.
    std::optional<RuleNotice> failure;
    bool done = false;
    if (!progress.cancelled()) {
        progress.setStep(CollectionWorkStep::FileWork, true);
        failure = change.fileWork(progress);
        done = !failure;
    }
    const auto endSequence = [&] {
        progress.hide();
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastClosed);
        releaseWaitCursor();
    };
    // The system asked the program to end during the work: the main window
    // is not opened again and nothing is asked; the update log keeps what
    // became of the work, and the program's loop, left by the signal, ends
    // the program.
    if (endSignalPending()) {
        writeUpdateLog(collectionWorkEndedLogLine(change.work, change.source, done));
        endSequence();
        return;
    }
    if (progress.cancelled() && !done) {
        failure = collectionWorkCancelled(change.work);
        writeUpdateLog(collectionWorkCancelledLogLine(change.work, change.source));
    }
    progress.setStep(CollectionWorkStep::Reopening, false);
    // A box waits for the owner: the waiting window goes first (as it goes
    // before any other window the reopening shows, Basic Instructions too).
    if (failure) {
        progress.hide();
        releaseWaitCursor();
        showNotice(*failure);
        holdWaitCursor();
    }
    // The owner asked the program to end while the work waited (the main
    // window's close box as it closed): the work is over, told when it
    // failed, and the program ends without the main window shown again.
    if (reopener.endAsked()) {
        endSequence();
        reopener.endInsteadOfReopening();
        return;
    }
    reopener.openConnection(databases);
    reopener.showMainForm();
    endSequence();
}
