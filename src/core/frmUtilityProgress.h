#pragma once
// The window Restore, Clear and Compact show from the owner's go-ahead
// until the main window is back, Backup while it copies, and the start
// while another program holds a data file it checks: what the work
// does, what it waits for (another program's hold on the collection or on
// the file read, and how long it waits), the busy cursor, and Cancel while
// the work can still stop whole.
#include "core/rules/utility_progress.h"
#include "platform/db/lock_wait.h"

#include <QDialog>

#include <chrono>

class QLabel;
class QPushButton;
namespace arq {
class BusyIndicator;
}

class frmUtilityProgress : public QDialog, public arq::db::LockWait {
    Q_OBJECT
public:
    // Waits, in all, no longer than bound for other programs.
    frmUtilityProgress(arq::CollectionWork work, const QString& source, std::chrono::milliseconds bound);
    ~frmUtilityProgress() override;

    // Shows the window over every other window of the program and paints
    // it. Any other window the program shows from then on (a box that waits
    // for the owner, Basic Instructions, the main window back) takes it
    // down; the close's store of the values entered (StoreValues) is taken
    // down only by a box or dialog that waits for the owner, and shows
    // without taking the focus from the window typed in.
    void showOverAll();
    // The step now running; Cancel is offered while the work can stop whole.
    void setStep(arq::CollectionWorkStep step, bool canCancel);
    // The owner cancelled (the button, the close box, Escape) or the
    // program was asked to end: every wait from then on gives up.
    bool cancelled() const override { return m_cancelled; }
    // The file another program holds, when it is not the collection (a
    // Restore's source): the waiting words name it.
    void setHeldFile(const QString& path);

    // A wait of the work's for another program (lock_wait.h): the waiting
    // words and the busy cursor show, the window paints and answers, and
    // the wait goes on while not cancelled and within the bound.
    bool stillWaiting(qint64 waitedMs) override;
    void lockHad() override;

    QLabel* lblAction = nullptr;
    QLabel* lblStep = nullptr;
    QLabel* lblWaiting = nullptr;
    QLabel* lblBound = nullptr;
    arq::BusyIndicator* anmBusy = nullptr;
    QPushButton* cmdCancel = nullptr;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void cancel();
    void endWait();

    arq::CollectionWork m_work;
    std::chrono::milliseconds m_bound;
    qint64 m_waitedBefore = 0;   // the waits that ended
    qint64 m_waitedNow = 0;      // the wait running
    bool m_waiting = false;
    bool m_gaveUp = false;
    bool m_cancelled = false;
};
