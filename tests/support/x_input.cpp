/*
 * Plays scripted mouse and keyboard input through the X server's XTest extension, and reads back
 * what the server and window manager say about windows. The builder methods only append steps;
 * start moves them to a worker thread, which replays them over its own connection. Meanwhile
 * waitDone runs the Qt event loop on the calling thread, so the program can react to input as it
 * arrives. The query functions share a second connection, separate from the worker's.
 */
#include "support/x_input.h"

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace arqtest {

namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

// The test thread's own connection to the server, for reading windows.
Display* readerDisplay()
{
    // Opened on first use and kept; a failed open is kept as null too, so callers test for it.
    static Display* d = XOpenDisplay(nullptr);
    return d;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Reads up to 64 values of a window property. The result is empty when the atom does not exist,
// the property is not set or its format is not 32.
std::vector<long> cardinals(Display* d, Window w, const char* name)
{
    std::vector<long> out;
    Atom atom = XInternAtom(d, name, True);
    if (atom == None)
        return out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, atom, 0, 64, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success && data) {
        if (format == 32) {
            // Xlib hands over format 32 data as an array of long, even where long has 64 bits.
            const long* values = reinterpret_cast<const long*>(data);
            out.assign(values, values + count);
        }
        XFree(data);
    }
    return out;
}

// Presses and releases one key, inside a Shift press if asked. A symbol the keyboard map lacks
// sends nothing.
void sendKey(Display* d, KeySym sym, bool shift)
{
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0)
        return;
    const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
    XFlush(d);
}

} // namespace

// Held by both the XInput and its worker through a shared_ptr. done starts true, so waiting before
// any start returns at once.
struct XInput::State {
    std::thread thread;
    std::atomic<bool> done{true};
};

XInput::XInput() : m_state(std::make_shared<State>()) {}

// Waits for the script to finish, since destroying a thread that is still joinable ends the
// program.
XInput::~XInput()
{
    if (m_state->thread.joinable())
        m_state->thread.join();
}

XInput& XInput::move(QPoint p)
{
    // Screen -1 means the one the pointer is on.
    m_steps.push_back([p](void* d) {
        XTestFakeMotionEvent(dpy(d), -1, p.x(), p.y(), CurrentTime);
        XFlush(dpy(d));
    });
    return *this;
}

XInput& XInput::glide(QPoint from, QPoint to, int steps, int stepMs)
{
    // At least one step, so the division holds. From (0,0) to (100,0) in 4 steps the pointer
    // visits x = 25, 50, 75 and 100; the start itself is left to the caller.
    steps = qMax(1, steps);
    for (int i = 1; i <= steps; ++i) {
        move(from + (to - from) * i / steps);
        pause(stepMs);
    }
    return *this;
}

XInput& XInput::press(int button)
{
    m_steps.push_back([button](void* d) {
        XTestFakeButtonEvent(dpy(d), unsigned(button), True, CurrentTime);
        XFlush(dpy(d));
    });
    return *this;
}

XInput& XInput::release(int button)
{
    m_steps.push_back([button](void* d) {
        XTestFakeButtonEvent(dpy(d), unsigned(button), False, CurrentTime);
        XFlush(dpy(d));
    });
    return *this;
}

XInput& XInput::click(QPoint p, int button)
{
    return move(p).pause(30).press(button).pause(30).release(button).pause(30);
}

XInput& XInput::drag(QPoint from, QPoint to, const QStringList& held)
{
    // Held still a moment first, as a hand does, then moved past the drag
    // distance in small steps.
    move(from).pause(60).press(1).pause(200);
    // The keys go down after the button and come up after its release, so they are held at the
    // drop but not at the press.
    for (const QString& k : held)
        holdKey(k, true);
    glide(from, to).pause(200).release(1).pause(60);
    for (const QString& k : held)
        holdKey(k, false);
    return *this;
}

void XInput::holdKey(const QString& keysymName, bool down)
{
    const QByteArray name = keysymName.toLatin1();
    m_steps.push_back([name, down](void* d) {
        XTestFakeKeyEvent(dpy(d), XKeysymToKeycode(dpy(d), XStringToKeysym(name.constData())), down ? True : False,
                          CurrentTime);
        XFlush(dpy(d));
    });
    pause(30);
}

XInput& XInput::key(const QString& keysymName, const QStringList& held)
{
    const QByteArray name = keysymName.toLatin1();
    QList<QByteArray> mods;
    for (const QString& m : held)
        mods << m.toLatin1();
    m_steps.push_back([name, mods](void* d) {
        for (const QByteArray& m : mods)
            XTestFakeKeyEvent(dpy(d), XKeysymToKeycode(dpy(d), XStringToKeysym(m.constData())), True,
                              CurrentTime);
        sendKey(dpy(d), XStringToKeysym(name.constData()), false);
        // Modifiers come up in the reverse order of their press.
        for (auto it = mods.crbegin(); it != mods.crend(); ++it)
            XTestFakeKeyEvent(dpy(d), XKeysymToKeycode(dpy(d), XStringToKeysym(it->constData())),
                              False, CurrentTime);
        XFlush(dpy(d));
    });
    return pause(30);
}

XInput& XInput::type(const QString& text)
{
    const QByteArray chars = text.toLatin1();
    m_steps.push_back([chars](void* d) {
        for (char c : chars) {
            // Printable Latin-1 characters have keysyms equal to their codes.
            const KeySym sym = KeySym(static_cast<unsigned char>(c));
            const KeyCode code = XKeysymToKeycode(dpy(d), sym);
            // Shift is needed when the key's plain symbol is another one: 'A' sits on the key that
            // gives 'a', so it is shifted, while 'a' is not.
            const bool shift = code != 0 && XkbKeycodeToKeysym(dpy(d), code, 0, 0) != sym;
            sendKey(dpy(d), sym, shift);
            sleepMs(15);
        }
    });
    return pause(30);
}

XInput& XInput::closeWindow(QWidget* window)
{
    // The id is taken now, on the calling thread, because the step runs on the worker, where
    // widgets must not be touched.
    const Window w = Window(window->window()->winId());
    m_steps.push_back([w](void* d) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(dpy(d), "_NET_CLOSE_WINDOW", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = CurrentTime;
        ev.xclient.data.l[1] = 2; // as a pager or task bar asks
        // Sent to the root window with the masks a window manager listens on, so the manager gets
        // the request rather than the window.
        XSendEvent(dpy(d), DefaultRootWindow(dpy(d)), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        XFlush(dpy(d));
    });
    return pause(30);
}

XInput& XInput::pause(int ms)
{
    m_steps.push_back([ms](void*) { sleepMs(ms); });
    return *this;
}

void XInput::start()
{
    // An earlier script ends first: assigning to a joinable thread would end the program, and two
    // scripts would mix their input.
    if (m_state->thread.joinable())
        m_state->thread.join();
    auto steps = std::move(m_steps);
    m_steps.clear();
    m_state->done = false;
    auto state = m_state;
    m_state->thread = std::thread([steps = std::move(steps), state] {
        Display* d = XOpenDisplay(nullptr);
        if (d) {
            for (const auto& step : steps)
                step(d);
            // Waits until the server has processed the requests before the connection closes.
            XSync(d, False);
            XCloseDisplay(d);
        }
        state->done = true;
    });
}

bool XInput::waitDone(int timeoutMs)
{
    // After a timeout the worker goes on, and the next start or the destructor joins it.
    const bool done = QTest::qWaitFor([this] { return m_state->done.load(); }, timeoutMs);
    if (done && m_state->thread.joinable())
        m_state->thread.join();
    return done;
}

bool XInput::run(int timeoutMs)
{
    start();
    const bool done = waitDone(timeoutMs);
    // Gives the program time to handle the last events after the worker is through.
    QTest::qWait(100);
    return done;
}

bool windowManagerRunning()
{
    Display* d = readerDisplay();
    return d && !cardinals(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK").empty();
}

std::optional<QMargins> frameExtents(QWidget* window)
{
    Display* d = readerDisplay();
    if (!d)
        return std::nullopt;
    const std::vector<long> e = cardinals(d, Window(window->window()->winId()), "_NET_FRAME_EXTENTS");
    if (e.size() < 4)
        return std::nullopt;
    // The property lists left, right, top, bottom, while QMargins takes left, top, right, bottom:
    // 1, 2, 30, 4 becomes QMargins(1, 30, 2, 4).
    return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
}

bool waitForFrame(QWidget* window, int timeoutMs)
{
    return QTest::qWaitFor(
        [window] {
            Display* d = readerDisplay();
            if (!d || !window->isVisible())
                return false;
            XWindowAttributes attrs{};
            if (!XGetWindowAttributes(d, Window(window->window()->winId()), &attrs)
                || attrs.map_state != IsViewable)
                return false;
            return frameExtents(window).has_value();
        },
        timeoutMs);
}

QRect frameOnScreen(QWidget* window)
{
    Display* d = readerDisplay();
    if (!d)
        return {};
    const Window w = Window(window->window()->winId());
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(d, w, &attrs))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // A window manager may put the window inside a frame window, which makes its own x and y
    // relative to that frame; translating its origin to the root gives the screen position.
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    // A 300 x 200 window at (101,130) with margins of 30 on top and 1 elsewhere gives a 302 x 231
    // frame at (100,100).
    return QRect(x, y, attrs.width, attrs.height) + frameExtents(window).value_or(QMargins());
}

QRect workArea()
{
    Display* d = readerDisplay();
    if (!d)
        return {};
    const std::vector<long> a = cardinals(d, DefaultRootWindow(d), "_NET_WORKAREA");
    // The property holds four values per desktop; the first four are the first desktop's. Without
    // them the whole screen counts.
    if (a.size() >= 4)
        return QRect(int(a[0]), int(a[1]), int(a[2]), int(a[3]));
    return QRect(0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
}

int stackingIndex(QWidget* window)
{
    Display* d = readerDisplay();
    if (!d)
        return -1;
    // The list runs from bottom to top, so a higher index is nearer the top; -1 means not found.
    const std::vector<long> order = cardinals(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING");
    const long w = long(window->window()->winId());
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == w)
            return int(i);
    return -1;
}

QWidget* focusedWindow()
{
    Display* d = readerDisplay();
    if (!d)
        return nullptr;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // Visibility is tested first, as winId would create a native window for a widget that has
    // none.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && Window(w->winId()) == focus)
            return w;
    return nullptr;
}

} // namespace arqtest
