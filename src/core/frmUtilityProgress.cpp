#include "core/frmUtilityProgress.h"

#include "core/busy_indicator.h"
#include "platform/end_signals.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace arq;

frmUtilityProgress::frmUtilityProgress(CollectionWork work, const QString& source, std::chrono::milliseconds bound)
    : m_work(work), m_bound(bound)
{
    setObjectName(QStringLiteral("frmUtilityProgress"));
    // The close's store of what was entered is no utility of that window's.
    setWindowTitle(work == CollectionWork::StoreValues || work == CollectionWork::Start
                       ? QStringLiteral("Arquebel")
                       : QStringLiteral(" Arquebel - File and Database Utilities"));
    // Over the main window while it closes, and alone once it is gone: the
    // owner answers nothing else until the main window is back. The store
    // of what was entered blocks no window and takes no focus from the
    // window typed in: its waits hold the owner's input back for where it
    // was aimed (stillWaiting), and the close box of the window that waits
    // comes through: the end it asks is run once the wait is done.
    if (work == CollectionWork::StoreValues) {
        setWindowModality(Qt::NonModal);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    } else {
        setWindowModality(Qt::ApplicationModal);
    }

    auto* top = new QVBoxLayout(this);
    lblAction = new QLabel(collectionWorkHeadline(work, source), this);
    lblAction->setObjectName(QStringLiteral("lblAction"));
    QFont bold = lblAction->font();
    bold.setBold(true);
    lblAction->setFont(bold);
    lblAction->setWordWrap(true);
    top->addWidget(lblAction);

    lblStep = new QLabel(this);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    top->addWidget(lblStep);

    lblWaiting = new QLabel(otherProgramWaitText(), this);
    lblWaiting->setObjectName(QStringLiteral("lblWaiting"));
    top->addWidget(lblWaiting);
    lblBound = new QLabel(waitBoundText(bound, work), this);
    lblBound->setObjectName(QStringLiteral("lblBound"));
    lblBound->setWordWrap(true);
    top->addWidget(lblBound);

    top->addSpacing(fontMetrics().height() / 2);
    anmBusy = new BusyIndicator(this);
    anmBusy->setObjectName(QStringLiteral("anmBusy"));
    top->addWidget(anmBusy);

    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdCancel, &QPushButton::clicked, this, &frmUtilityProgress::cancel);
    top->addWidget(cmdCancel, 0, Qt::AlignRight);
    // The store of what was entered holds every click back while it waits
    // (within the save's own bound): a Cancel could not answer.
    if (work == CollectionWork::StoreValues)
        cmdCancel->hide();

    // Wide enough for a path and the waiting line with room to spare; the
    // waiting lines keep their place while hidden, so that nothing moves as
    // another program's hold comes and goes.
    setMinimumWidth(lblWaiting->fontMetrics().horizontalAdvance(lblWaiting->text()) * 3 / 2);
    for (QLabel* waitingLine : {lblWaiting, lblBound}) {
        QSizePolicy policy = waitingLine->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        waitingLine->setSizePolicy(policy);
        waitingLine->hide();
    }
}

frmUtilityProgress::~frmUtilityProgress()
{
    endWait();
}

void frmUtilityProgress::showOverAll()
{
    anmBusy->start();
    qApp->installEventFilter(this);
    if (m_work == CollectionWork::StoreValues) {
        // The window typed in keeps the focus, where a platform that
        // activates every window shown would give it to this one.
        const QPointer<QWidget> typedIn = QApplication::activeWindow();
        show();
        if (typedIn && typedIn != this)
            typedIn->activateWindow();
        db::runEventsHoldingInput();
        return;
    }
    show();
    activateWindow();
    QCoreApplication::processEvents();
}

bool frmUtilityProgress::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Show && watched != this && isVisible()) {
        const auto* w = qobject_cast<QWidget*>(watched);
        // The close's wait stays up for its whole length whatever other
        // window shows (a window of the program brought back, raised);
        // only a box or dialog that waits for the owner comes first.
        const bool staysUp = m_work == CollectionWork::StoreValues && w && !w->isModal();
        if (w && w->isWindow() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup && !staysUp)
            hide();
    }
    return QDialog::eventFilter(watched, e);
}

void frmUtilityProgress::setStep(CollectionWorkStep step, bool canCancel)
{
    endWait();
    // Back after a box of the closing's, while the work can still wait.
    if (step != CollectionWorkStep::Reopening && !isVisible())
        show();
    lblStep->setText(collectionWorkStepText(m_work, step));
    cmdCancel->setEnabled(canCancel && !m_cancelled);
    db::runEventsHoldingInput();
}

void frmUtilityProgress::setHeldFile(const QString& path)
{
    lblWaiting->setText(otherProgramWaitText(path.isEmpty() ? QString() : QFileInfo(path).fileName()));
}

bool frmUtilityProgress::stillWaiting(qint64 waitedMs)
{
    if (m_gaveUp)
        return false;
    if (!m_waiting) {
        m_waiting = true;
        if (!isVisible())
            show();
        lblWaiting->show();
        lblBound->show();
        // The busy cursor (the pointer with it): the window still answers.
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    // A wait that ended without the lock (its statement refused for
    // another cause) counts as one that ended.
    if (waitedMs < m_waitedNow)
        m_waitedBefore += m_waitedNow;
    m_waitedNow = waitedMs;
    // The window paints between the tries. A utility's Cancel (the one
    // window the owner can use) answers; the store of what was entered
    // holds the owner's input back for the windows it was aimed at, handed
    // on once the wait is over (db::deliverHeldInput).
    if (m_work == CollectionWork::StoreValues)
        db::runEventsHoldingInput(10);
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (endSignalPending())
        m_cancelled = true;
    if (m_cancelled || m_waitedBefore + m_waitedNow >= qint64(m_bound.count())) {
        m_gaveUp = true;
        endWait();
        return false;
    }
    return true;
}

void frmUtilityProgress::lockHad()
{
    endWait();
}

void frmUtilityProgress::endWait()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_waitedBefore += m_waitedNow;
    m_waitedNow = 0;
    restoreBusyCursor();
    lblWaiting->hide();
    lblBound->hide();
}

void frmUtilityProgress::cancel()
{
    if (!cmdCancel->isEnabled())
        return;
    m_cancelled = true;
    cmdCancel->setEnabled(false);
}

// Escape cancels; the window stays until the main window is back.
void frmUtilityProgress::reject()
{
    cancel();
}

// The close box cancels; a close of the program's own (the main window
// closing every other window) passes it by.
void frmUtilityProgress::closeEvent(QCloseEvent* e)
{
    if (e->spontaneous())
        cancel();
    e->ignore();
}
