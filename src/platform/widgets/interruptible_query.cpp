/*
 * Runs a piece of database work while a progress callback, registered on the connection, watches
 * the clock. Once the work has run long enough, the callback shows the progress window in force
 * and then polls it from time to time; the poll also runs the program's events. A false answer
 * from the callback stops the query, and the user is told after the window is hidden.
 */
#include "platform/widgets/interruptible_query.h"

#include "platform/db/query_progress.h"
#include "platform/end_signals.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

namespace arq {

namespace {

constexpr qint64 kShowAfterMs = 500;   // a query this short shows nothing
constexpr qint64 kAskEveryMs = 50;     // how often the window runs events

ProgressWindow* g_window = nullptr;   // installed over the program's

class QtProgressWindow : public ProgressWindow {
public:
    void show(const QString& text) override
    {
        hide();
        m_dialog = new QProgressDialog(text, QStringLiteral("Cancel"), 0, 0, QApplication::activeWindow());
        m_dialog->setObjectName(QStringLiteral("progressWindow"));
        m_dialog->setWindowTitle(applicationTitle());
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->setMinimumDuration(0);
        // The hourglass of the task would hide that Cancel can be pressed.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        m_shown = true;
        m_dialog->show();
        QApplication::processEvents();
    }
    bool cancelled() override
    {
        QApplication::processEvents();
        return m_dialog && m_dialog->wasCanceled();
    }
    void hide() override
    {
        // Tests the flag, not the pointer: the dialog is a child of the active window and may be
        // deleted with it, yet the cursor must still be put back once for each showing.
        if (!m_shown)
            return;
        m_shown = false;
        delete m_dialog.data();
        restoreBusyCursor();
    }

private:
    QPointer<QProgressDialog> m_dialog;
    bool m_shown = false;
};

} // namespace

ProgressWindow& progressWindow()
{
    if (g_window)
        return *g_window;
    static QtProgressWindow window;
    return window;
}

void setProgressWindow(ProgressWindow* window) { g_window = window; }

ScriptedProgress::ScriptedProgress() : m_previous(g_window) { setProgressWindow(this); }

ScriptedProgress::~ScriptedProgress()
{
    // A window installed later stays in force when this one goes first.
    if (g_window == this)
        setProgressWindow(m_previous);
}

bool ScriptedProgress::cancelled()
{
    if (m_answers.empty())
        return true;
    const bool cancel = m_answers.front();
    m_answers.pop_front();
    return cancel;
}

bool runInterruptible(db::Connection& conn, const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    ProgressWindow* shown = nullptr;
    // Time of the last poll. Shown and polled at 500 ms, the window is next polled at 550 or
    // later; calls between return at once, keeping the query fast.
    qint64 asked = 0;
    db::QueryProgress progress(conn, [&] {
        const qint64 now = clock.elapsed();
        if (now < kShowAfterMs)
            return true;
        if (!shown) {
            shown = &progressWindow();
            shown->show(kQueryRunning);
        } else if (now - asked < kAskEveryMs) {
            return true;
        }
        asked = now;
        // The program asked to end stops the query as Cancel does.
        return !shown->cancelled() && !endSignalPending();
    });
    work();
    // Hidden before the message below, so that the modal dialog does not stay up beside it.
    if (shown)
        shown->hide();
    if (!progress.cancelled())
        return true;
    msgBox(kQueryCancelled);
    return false;
}

} // namespace arq
