/*
 * An application-wide event filter remembers the text box viewport where the left button went down
 * and forgets it at the release. A timer tick of that box with the button up shows that the
 * release never arrived, so one is sent at the pointer's place before the box handles the tick.
 * Every event still goes on to its receiver.
 */
#include "platform/widgets/text_drags.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace arq {

namespace {

// The text box whose viewport widget is watched, or nullptr.
QAbstractScrollArea* textBoxOfViewport(QObject* watched)
{
    // Other children of the box, such as its scroll bars, do not count.
    auto* area = qobject_cast<QAbstractScrollArea*>(watched ? watched->parent() : nullptr);
    if (!area || area->viewport() != watched)
        return nullptr;
    return qobject_cast<QPlainTextEdit*>(area) || qobject_cast<QTextEdit*>(area) ? area : nullptr;
}

class TextDragEnd : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && textBoxOfViewport(watched))
                m_pressed = static_cast<QWidget*>(watched);
            break;
        case QEvent::MouseButtonRelease:
            if (watched == m_pressed && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                m_pressed = nullptr;
            break;
        case QEvent::Timer:
            // The box's own timer (its scrolling while selecting) ticks with
            // the button up: the release went to the drag loop.
            if (m_pressed && watched == m_pressed->parent()
                && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
                giveRelease();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void giveRelease()
    {
        QWidget* viewport = m_pressed;
        // Cleared first, since the release sent below passes through this same filter and further
        // ticks must not send another.
        m_pressed = nullptr;
        const QPoint global = QCursor::pos();
        // As in a real release, the button is named but no longer among those held.
        QMouseEvent release(QEvent::MouseButtonRelease, viewport->mapFromGlobal(global), global, Qt::LeftButton,
                            Qt::NoButton, QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(viewport, &release);
    }

    // Turns null by itself if the viewport is destroyed while pressed.
    QPointer<QWidget> m_pressed;
};

} // namespace

void watchTextDrags()
{
    // The application owns the filter; each call would add another.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->installEventFilter(new TextDragEnd(app));
}

} // namespace arq
