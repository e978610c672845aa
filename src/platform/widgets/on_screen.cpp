#include "platform/widgets/on_screen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QLayout>
#include <QtMath>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace arq {

namespace {

const char* const kContentName = "arq_screen_fit_content";
const char* const kScrollName = "arq_screen_fit_scroll";

// The least size the window's contents take: what its layout needs at the
// width the room gives, or, for controls placed by their coordinates, the
// corner of the farthest one.
QSize leastContentsSize(const QWidget* window, int roomWidth)
{
    if (const QLayout* own = window->layout()) {
        QSize least = own->totalMinimumSize();
        if (own->hasHeightForWidth())
            least.setHeight(qMax(least.height(), own->totalMinimumHeightForWidth(qMin(window->width(), roomWidth))));
        return least;
    }
    const QRect children = window->childrenRect();
    return QSize(children.right() + 1, children.bottom() + 1).expandedTo(window->minimumSize());
}

// Puts the window's controls and layout into a scroll area that fills the
// window: they keep their places and sizes, and the window may then be
// smaller than they need.
void putIntoScrollArea(QWidget* window)
{
    if (qobject_cast<QMainWindow*>(window)
        || window->findChild<QScrollArea*>(QLatin1String(kScrollName), Qt::FindDirectChildrenOnly))
        return;
    const QSize least = leastContentsSize(window, QWIDGETSIZE_MAX);
    auto* content = new QWidget;
    content->setObjectName(QLatin1String(kContentName));
    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (QLayout* own = window->layout())
        content->setLayout(own);   // takes the layout and the controls it holds
    else
        content->setMinimumSize(least);
    // The controls no layout holds, where they stand; those the window hid
    // stay hidden.
    for (QWidget* control : controls) {
        if (control->isWindow() || control->parentWidget() != window)
            continue;
        const QRect place = control->geometry();
        control->setParent(content);
        control->setGeometry(place);
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QLatin1String(kScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    scroll->show();
}

bool fitsNoWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || type == Qt::SubWindow
        || w->testAttribute(Qt::WA_DontShowOnScreen);
}

// The frame the window system last gave one of the program's windows: what
// a window not yet framed will most likely get.
std::optional<QMargins>& lastFrameSeen()
{
    static std::optional<QMargins> seen;
    return seen;
}

// Moves the window so that its inside's top left corner is at the point.
void moveInsideTo(QWidget* window, const QPoint& inside)
{
    window->move(window->pos() + inside - window->geometry().topLeft());
}

// Watches every window the application shows: each fits its screen as it
// is shown, and again once its own show (a place it restores) is done.
// When the window system has framed it (its first exposure: its frame and
// where the window manager put it are known), it fits once more; never
// after that, so a window the owner moves or sizes stays as the owner left
// it.
class ScreenFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && !event->spontaneous() && watched->isWidgetType()) {
            keepPlaceGiven(static_cast<QWidget*>(watched));
            return false;
        }
        if (event->type() == QEvent::Expose) {
            auto* handle = qobject_cast<QWindow*>(watched);
            if (handle && handle->isExposed() && m_toFrame.contains(handle))
                fitFramed(m_toFrame.take(handle));
            return false;
        }
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || fitsNoWindow(window))
            return false;
        m_toFrame.removeIf([](const auto& entry) { return entry.value().isNull(); });
        if (QWindow* handle = window->windowHandle())
            m_toFrame.insert(handle, window);
        if (qobject_cast<QMessageBox*>(window))
            return false;   // it places itself as it is shown (message_box.cpp)
        fitOnScreen(window);
        QMetaObject::invokeMethod(
            this,
            [shown = QPointer<QWidget>(window)] {
                if (shown && shown->isVisible())
                    fitOnScreen(shown);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    // The program has sized a shown window: Qt asks the window system for
    // the new size at the place the window system last reported. For a
    // window just shown that report may come from before the program placed
    // it (the window system answers each request on its own, the move after
    // the resize), and the window would go back there, its title bar above
    // the screen. The window is asked to stay where the program put it.
    static void keepPlaceGiven(QWidget* window)
    {
        if (!window->isWindow() || !window->isVisible() || fitsNoWindow(window)
            || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            return;
        QWindow* handle = window->windowHandle();
        const QPoint given = window->geometry().topLeft();
        if (handle && handle->position() != given)
            handle->setPosition(given);
    }

    static void fitFramed(QWidget* window)
    {
        if (!window || !window->isVisible())
            return;
        if (qobject_cast<QMessageBox*>(window))
            placeOnScreen(window);
        else
            fitOnScreen(window);
    }

    // The windows shown and not yet exposed, by their window-system window.
    QHash<QObject*, QPointer<QWidget>> m_toFrame;
};

} // namespace

QRect screenRoom(const QWidget* window)
{
    const QScreen* shown = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!shown)
        return {};
    const QRect room = shown->availableGeometry();
    // Where the program's pixels are a fraction of the screen's (fonts at
    // 175 %), a place or size rounds to the screen's pixels either way: a
    // pixel kept free on each side takes that in.
    const qreal ratio = shown->devicePixelRatio();
    return ratio == qFloor(ratio) ? room : room.adjusted(1, 1, -1, -1);
}

QMargins frameMargins(const QWidget* window)
{
    // Before the window manager has framed the window (its first exposure)
    // the window system has no frame to tell: what Qt reports then measures
    // the window against its own outline, the size asked for and not yet
    // given, which can be anything, less than nothing too.
    if (const QWindow* handle = window->windowHandle(); handle && handle->isExposed()) {
        const QMargins known = handle->frameMargins();
        if (!known.isNull()) {
            lastFrameSeen() = known;
            return known;
        }
    }
    if (lastFrameSeen())
        return *lastFrameSeen();
    const int line = window->fontMetrics().height();
    return {line / 4, 2 * line - line / 4, line / 4, line / 4};
}

QSize frameAllowance(const QWidget* window)
{
    const QMargins frame = frameMargins(window);
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

QSize roomForWindow(const QWidget* window)
{
    return (screenRoom(window).size() - frameAllowance(window)).expandedTo({1, 1});
}

void placeOnScreen(QWidget* window)
{
    const QRect room = screenRoom(window);
    if (room.isEmpty())
        return;
    const QMargins margins = frameMargins(window);
    const QRect frame = window->geometry().marginsAdded(margins);
    if (room.contains(frame))
        return;
    const int left = qBound(room.left(), frame.left(), qMax(room.left(), room.right() + 1 - frame.width()));
    const int top = qBound(room.top(), frame.top(), qMax(room.top(), room.bottom() + 1 - frame.height()));
    moveInsideTo(window, QPoint(left + margins.left(), top + margins.top()));
}

void fitOnScreen(QWidget* window)
{
    // The window system sizes a maximised or full-screen window itself.
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QSize room = roomForWindow(window);
    const QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        const QSize least = leastContentsSize(window, room.width());
        if (least.width() > room.width() || least.height() > room.height())
            putIntoScrollArea(window);
        const QSize fitted = size.boundedTo(room);
        if (window->minimumSize() == window->maximumSize()) {
            window->setFixedSize(fitted);
        } else {
            window->setMinimumSize(window->minimumSize().boundedTo(fitted));
            window->resize(fitted);
        }
    }
    // A window the program never placed (the main window at the first
    // start) opens in the middle of its screen; any other moves no more
    // than it must.
    if (!window->testAttribute(Qt::WA_Moved)) {
        const QRect area = screenRoom(window);
        const QMargins margins = frameMargins(window);
        const QSize outer = window->size() + frameAllowance(window);
        moveInsideTo(window, QPoint(area.left() + qMax(0, (area.width() - outer.width()) / 2) + margins.left(),
                                    area.top() + qMax(0, (area.height() - outer.height()) / 2) + margins.top()));
    }
    placeOnScreen(window);
}

} // namespace arq

namespace {

// From the application's start (or at once, where it has started), every
// window it shows is watched.
void watchWindows()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->installEventFilter(new arq::ScreenFit(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchWindows)
