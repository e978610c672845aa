#pragma once
// The File and Database Utilities window: backup, restore, compact and
// repair, and clear of the collection database, with the default folders
// kept in ARQB.ini.
#include "core/rules/utility_progress.h"

#include <QDialog>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;
namespace arq {
class BusyIndicator;
class Session;
struct Databases;
namespace db {
class LockWait;
}
}

namespace arq {

// How clear, compact and restore take the main window down and bring it
// back around their file work; the window's opener hands it in. The
// program's own (its composition hands it to the main window) unloads the
// splash and the main window (whose closing closes the connections and
// every other window), then runs openConnection and showMainForm. This one
// only closes and reopens the connections.
class CollectionReopener {
public:
    virtual ~CollectionReopener() = default;
    // Stores every value still being typed in the program's windows, as at
    // the owner's end; false when one was refused because another program
    // holds the collection (the owner was told, nothing closed).
    virtual bool storePendingValues() { return true; }
    virtual void closeMainWindow(Databases& databases);
    virtual bool openConnection(Databases& databases);
    virtual void showMainForm() {}
    // How long the work waits, in all, for another program to finish with
    // the collection.
    virtual std::chrono::milliseconds otherProgramWaitBound() const { return kOtherProgramWaitBound; }

    // The owner asked the program to end (the main window's close box)
    // while a utility waited: the utility goes on to its end (done, refused
    // or cancelled), and then the program ends instead of showing the main
    // window again (endInsteadOfReopening). Asked afresh at each opening of
    // the utilities window.
    void askEnd() { m_endAsked = true; }
    bool endAsked() const { return m_endAsked; }
    void forgetEndAsked() { m_endAsked = false; }
    // Ends the program's loop (main() then ends the program as Exit does).
    virtual void endInsteadOfReopening();

private:
    bool m_endAsked = false;
};

} // namespace arq

class frmUtilities : public QDialog {
    Q_OBJECT
public:
    // The window over the session's collection (whose user may or may not
    // change data); clear, compact and restore go through the reopener.
    frmUtilities(arq::Session& session, arq::CollectionReopener& reopener, QWidget* parent = nullptr);
    ~frmUtilities() override;

    // Opens the export and import window (export or import mode) over the
    // utilities window, with its file dialog in the export folder.
    using ExportImportLauncher = std::function<void(QWidget* parent, bool importMode, const QString& folder)>;

    // Shows the window modally (the File and Database menu command), its
    // export and import options opening the window through the launcher
    // handed in. After clear, compact or restore the main window is
    // reopened once the menu command that opened this window has returned.
    static void showModal(arq::Session& session, arq::CollectionReopener& reopener,
                          const ExportImportLauncher& launchExportImport = {});

    // Whether the utilities window shown by showModal, or the reopening
    // after its clear, compact or restore, is under way: the main window's
    // end asked meanwhile waits for it.
    static bool underWay();

    // Option indexes of OptSelUtility.
    enum Option { OptBackup = 1, OptClear = 2, OptExport = 3, OptImport = 4, OptCompact = 5, OptRestore = 6 };

    QString backupFolder;    // folder of the backup and restore dialogs
    QString exportFolder;   // folder of the export and import dialog

    QLabel* lblHeading = nullptr;
    QLabel* lblFileUtilities = nullptr;
    QLabel* lblDatabaseUtilities = nullptr;
    QLabel* lblRestartNote = nullptr;
    QLabel* lblPicturesNote = nullptr;
    QLabel* lblPicturesText = nullptr;
    // 1 to 6.
    QRadioButton* OptSelUtility[7] = {};
    arq::BusyIndicator* anmAVI = nullptr;
    QPushButton* Command1 = nullptr;

    void done(int r) override;

signals:
    // The export or import option was chosen: its window is to be opened
    // over this one (parent), in that mode, with its file dialog in folder.
    void exportImportRequested(QWidget* parent, bool importMode, const QString& folder);

private:
    void OptSelUtility_Click(int index);
    void backup();
    void restore();
    void clear();
    void compactAndRepair();
    void exportOrImport(bool importMode);
    // What clear, compact or restore does to arqb.db while the main window
    // is closed: the file work waits for other programs as long as the
    // waiting window lets it (lockWait) and hands back what to tell of a
    // failure.
    struct CollectionChange {
        arq::CollectionWork work;
        QString source;   // the restored file
        std::function<std::optional<arq::RuleNotice>(arq::db::LockWait& lockWait)> fileWork;
    };
    // Closes this window and has the main window closed, the file work done
    // and the main window reopened (runReopenSequence) from the event loop:
    // the main window is deleted on the way, so nothing of its menu command
    // or of this window may still be running then.
    void reopenCollection(const CollectionChange& change);
    // Stores the values the open windows keep, before a utility that closes
    // the main window asks or does anything: false when one was refused
    // (told, the utility stops) or the system asked the program to end
    // meanwhile (the values and the utility, not run, in the update log).
    bool storeValuesFirst(arq::CollectionWork work, const QString& source = QString());
    // The waiting window (frmUtilityProgress) shows from the start of the
    // main window's closing until the main window is back; the closing's
    // own saves and the file work wait for other programs in it, and a
    // Cancel there before the file work is done leaves arqb.db as it was.
    // An end signal during the work ends it the same way, but the main
    // window is not opened again: the update log says what became of it.
    static void runReopenSequence(arq::CollectionReopener& reopener, arq::Databases& databases,
                                  const CollectionChange& change);
    void startFrame();
    void endFrame();
    arq::Session& m_session;
    arq::CollectionReopener& m_reopener;
    bool m_iniWritten = false;
    bool m_runByShowModal = false;
    std::optional<CollectionChange> m_pendingReopen;
};
