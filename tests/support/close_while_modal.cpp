/*
 * A 20 ms timer keeps firing in the event loop the modal dialog runs, so look() can close the
 * window from beneath the dialog. The next tick finds the dialog gone, or records that it survived
 * and rejects it so that its loop ends.
 */
#include "support/close_while_modal.h"

#include "platform/prompt.h"

#include <QApplication>
#include <QDialog>

namespace arqtest {

RealDialogs::RealDialogs()
{
    arq::installQtPrompts();
}

RealDialogs::~RealDialogs()
{
    arq::setDefaultPrompts(nullptr);
}

CloseWhileModal::CloseWhileModal(QWidget* window, std::function<bool(QWidget*)> ready)
    : m_window(window)
    , m_ready(std::move(ready))
{
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { look(); });
    m_timer.start();
}

CloseWhileModal::~CloseWhileModal() = default;

void CloseWhileModal::look()
{
    if (m_closed) {
        // A tick after the window was closed: its dialog should be gone.
        if (auto* d = qobject_cast<QDialog*>(m_dialog.data())) {
            m_survived = true;
            d->reject();
        }
        m_timer.stop();
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!m_window || !modal || !modal->isVisible())
        return;
    if (m_ready && !m_ready(modal))
        return;
    // Set before closing, because a close that runs an event loop can bring look() back here.
    m_closed = true;
    m_dialog = modal;
    if (m_close)
        m_close();
    else
        m_window->close();
}

} // namespace arqtest
