#pragma once
// Closes a window while a modal dialog it opened is running, as the
// application quitting or the session ending does. From the event loop the
// dialog runs, it looks for the modal dialog on top; `ready` may act on it
// (fill it, or post the opening of the next dialog: it runs in a timer) and
// says whether to close the window now.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace arqtest {

// The program's real Qt dialogs answer the prompts while it lives.
class RealDialogs {
public:
    RealDialogs();
    ~RealDialogs();
};

class CloseWhileModal {
public:
    explicit CloseWhileModal(QWidget* window, std::function<bool(QWidget* modal)> ready = {});
    ~CloseWhileModal();

    // How the window is closed: its close() unless set here (the main
    // window, say, is unloaded: closed and destroyed at once).
    void closeBy(std::function<void()> close) { m_close = std::move(close); }

    // Whether the window was closed while a modal dialog was open.
    bool closed() const { return m_closed; }
    // Whether that dialog was destroyed with the window. A dialog that
    // outlives it is rejected (so that the test goes on) and this is false.
    bool dialogWentWithWindow() const { return m_closed && !m_dialog && !m_survived; }

private:
    void look();

    QTimer m_timer;
    QPointer<QWidget> m_window;
    std::function<bool(QWidget*)> m_ready;
    std::function<void()> m_close;
    QPointer<QWidget> m_dialog;
    bool m_closed = false;
    bool m_survived = false;
};

} // namespace arqtest
