#pragma once
// How a window that keeps values the owner typed closes: the owner's close
// (its Close button, Escape, the close box) refuses the close event, stores
// the window's values from the event loop, and closes the window once they
// are stored; a value refused keeps the window shown with it. A close asked
// while that store waits (the close box again, Escape, Close) is the same
// close. The close is a request of the session's runner: asked while
// another request runs (a field's own store, the main window's move or
// end), it waits its turn and runs after it. No close ever
// hides the window before its values are stored: the close event the
// window system sends for the close box is refused while the store runs.
#include <QObject>
#include <QPointer>
#include <functional>

class QCloseEvent;
class QWidget;
class QWindow;

namespace arq {

class RequestRunner;

class OwnerClose : public QObject {
    Q_OBJECT
public:
    // store: stores the window's values as every move asks (one wait, one
    // message); true when none is left unstored.
    // requests: the runner the close runs through.
    OwnerClose(QWidget* window, RequestRunner& requests, std::function<bool()> store);

    // The owner's close asked by the window's own controls (Close, Escape).
    void request();

    // Asked by the window's closeEvent first: false when the event was
    // refused (ignored) here, as the close box's and any close asked while
    // the owner's close runs are; true when the close goes on: the values
    // were stored by the owner's close, or it is a close of the program's
    // own, which the window handles as before (storedForClose() false).
    bool goesOn(QCloseEvent* event);

    // The values were stored by the owner's close, which closes the window.
    bool storedForClose() const { return m_stored; }
    // The owner's close is asked and not yet decided.
    bool underWay() const { return m_storing || m_asked; }

private:
    void run();

    QPointer<QWidget> m_window;
    QPointer<RequestRunner> m_requests;
    std::function<bool()> m_store;
    bool m_asked = false;     // waiting its turn in the runner
    bool m_storing = false;
    bool m_stored = false;
};

// While a window closes itself (the program's own close, storing and
// unloading, which may wait for another program), the close the window
// system sends for its close box would hide it at once, before its values
// are stored. While this lives that close is refused instead, the window
// stays shown, and asked runs: the owner's request is kept.
class CloseBoxHeld : public QObject {
public:
    CloseBoxHeld(QWidget* window, std::function<void()> asked);
    ~CloseBoxHeld() override;
    CloseBoxHeld(const CloseBoxHeld&) = delete;
    CloseBoxHeld& operator=(const CloseBoxHeld&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> m_handle;
    std::function<void()> m_asked;
};

} // namespace arq
