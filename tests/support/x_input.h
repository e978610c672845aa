#pragma once
// Real input through the X server (its XTest extension), for the tests that
// run on a real window system (tests/window_system, run by CTest on an Xvfb
// with a window manager). The input comes to the program as a person's
// mouse and keyboard do: through the server, the window manager and Qt's
// xcb plugin, drag loops and modal blocking included.
//
// The steps of an XInput are sent from a thread of their own, with their
// pauses in real time, so that they go on while the program sits in a
// nested event loop (a drag, a modal box, a wait): the test starts them and
// then lets the program's event loop run (`waitDone`).
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class QWindow;

namespace arqtest {

class XInput {
public:
    XInput();
    ~XInput(); // waits for the steps still being sent

    // The pointer moved to a point of the screen (global coordinates).
    XInput& move(QPoint global);
    // The pointer moved there in `steps` even steps, `stepMs` apart.
    XInput& glide(QPoint from, QPoint to, int steps = 12, int stepMs = 15);
    XInput& press(int button = 1);
    XInput& release(int button = 1);
    // Moved there, pressed and released.
    XInput& click(QPoint global, int button = 1);
    // A press at `from`, a glide to `to` and a release there: a drag by hand;
    // the modifier keys `held` ("Control_L") go down once the button is
    // pressed and up after it is released.
    XInput& drag(QPoint from, QPoint to, const QStringList& held = {});
    // A key by its keysym name as X names it ("Escape", "Return", "Tab",
    // "Delete", "a"), with modifier keys held ("Control_L", "Shift_L").
    XInput& key(const QString& keysymName, const QStringList& held = {});
    // The characters of text typed (printable ASCII), shift where needed.
    XInput& type(const QString& text);
    // The window manager asked to close the window (as its close button or a
    // task bar does: _NET_CLOSE_WINDOW to the root window).
    XInput& closeWindow(QWidget* window);
    XInput& pause(int ms);

    // Sends the steps so far, in order, from the input thread.
    void start();
    // Lets the program's event loop run until every step was sent and the
    // server had them; false when that took longer than timeoutMs.
    bool waitDone(int timeoutMs = 10000);
    // start() and waitDone(), then a moment for the program to read it all.
    bool run(int timeoutMs = 10000);

private:
    // A key by its keysym name pressed (down) or released.
    void holdKey(const QString& keysymName, bool down);

    struct State;
    std::shared_ptr<State> m_state;
    std::vector<std::function<void(void*)>> m_steps;
};

// True when the X server has a window manager that says so
// (_NET_SUPPORTING_WM_CHECK on the root window).
bool windowManagerRunning();

// Waits until the window manager has framed window (its frame extents set
// and the window mapped), letting the event loop run; false at timeoutMs.
bool waitForFrame(QWidget* window, int timeoutMs = 5000);

// The window's whole frame as the window manager placed it, in the root
// window's coordinates (title bar and borders included); the window's own
// rectangle when it has no frame extents.
QRect frameOnScreen(QWidget* window);

// The window's frame extents as the window manager set them
// (_NET_FRAME_EXTENTS); none before it has set them.
std::optional<QMargins> frameExtents(QWidget* window);

// The work area the window manager keeps for windows (_NET_WORKAREA), in
// the root window's coordinates; the whole screen when it names none.
QRect workArea();

// Where the window manager stacks window among the windows it manages
// (_NET_CLIENT_LIST_STACKING): 0 at the bottom; -1 when it is not there.
int stackingIndex(QWidget* window);

// The X server's idea of the window that has the input focus, as a Qt
// widget's top-level window, or nullptr.
QWidget* focusedWindow();

} // namespace arqtest
