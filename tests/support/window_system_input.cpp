#include "support/window_system_input.h"

#include <QEvent>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <QWindow>

// The window system's queue of input, as Qt's platform plugins fill it
// (its header is not installed with the public ones): the asynchronous
// delivery appends an event to the queue and wakes the event loop, which
// delivers it when it runs user input.
class QWindowSystemInterface {
public:
    struct AsynchronousDelivery;
    template <typename Delivery>
    static bool handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                               const QString& text, bool autorepeat, ushort count);
    template <typename Delivery>
    static bool handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                 Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers modifiers,
                                 Qt::MouseEventSource source);
    template <typename Delivery>
    static bool handleCloseEvent(QWindow* window);
};

namespace arqtest {

namespace {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

QWindow* windowOf(QWidget* widget)
{
    QWidget* top = widget->window();
    top->winId();   // its native window exists
    return top->windowHandle();
}

} // namespace

void queueClick(QWidget* widget)
{
    queueClick(widget, widget->rect().center());
}

void queueClick(QWidget* widget, const QPoint& at)
{
    QWindow* window = windowOf(widget);
    const QPoint local = widget->mapTo(widget->window(), at);
    const QPoint global = widget->mapToGlobal(at);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress, Qt::NoModifier,
                                                     Qt::MouseEventNotSynthesized);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease, Qt::NoModifier,
                                                     Qt::MouseEventNotSynthesized);
}

void queueKey(QWidget* widget, int key)
{
    QWindow* window = windowOf(widget);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, Qt::NoModifier, QString(), false, 1);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, Qt::NoModifier, QString(), false,
                                                   1);
}

void queueText(QWidget* widget, const QString& text)
{
    QWindow* window = windowOf(widget);
    for (const QChar c : text) {
        // Qt's key codes of the printable Latin-1 characters are their
        // upper-case codes.
        const int key = c.toUpper().unicode();
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent<Queued>(window, type, key, Qt::NoModifier, QString(c), false, 1);
    }
}

void queueCloseBox(QWidget* widget)
{
    QWindowSystemInterface::handleCloseEvent<Queued>(windowOf(widget));
}

} // namespace arqtest
