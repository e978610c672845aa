#include "platform/widgets/dialog_layout.h"

#include "platform/widgets/on_screen.h"

#include <QEvent>
#include <QLayout>

namespace arq {

namespace {

// The size a window's contents ask for: as wide as its layout would have
// it, as high as the layout needs at that width.
QSize contentsSize(QWidget* window, int minimumWidth)
{
    QLayout* layout = window->layout();
    if (!layout)
        return {minimumWidth, 0};
    const int width = qMax(minimumWidth, layout->totalSizeHint().width());
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    return {width, height};
}

// Keeps a window's size to its contents each time its layout asks for room
// anew (a control's font or text changed): a fixed window takes its design
// size or what its contents need where that is more; a window the user sizes
// grows where it is smaller than its contents need at its width.
class ContentsSize : public QObject {
public:
    ContentsSize(QWidget* window, QSize designTwips)
        : QObject(window), m_window(window), m_designTwips(designTwips)
    {
        window->installEventFilter(this);
    }

    void apply()
    {
        if (m_designTwips.isValid()) {
            QSize needed = contentsSize(m_window, twipsToPxX(m_designTwips.width(), m_window))
                               .expandedTo({0, twipsToPxY(m_designTwips.height(), m_window)});
            // Shown, the window keeps within its screen (its contents in a
            // scroll area where they need more: on_screen.h).
            if (m_window->isVisible())
                needed = needed.boundedTo(roomForWindow(m_window));
            if (m_window->minimumSize() != needed || m_window->maximumSize() != needed)
                m_window->setFixedSize(needed);
            return;
        }
        QLayout* layout = m_window->layout();
        if (layout && layout->hasHeightForWidth()) {
            int height = layout->totalHeightForWidth(m_window->width());
            if (m_window->isVisible())
                height = qMin(height, roomForWindow(m_window).height());
            if (height > m_window->height())
                m_window->resize(m_window->width(), height);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_window && e->type() == QEvent::LayoutRequest)
            apply();
        return false;
    }

private:
    QWidget* m_window;
    QSize m_designTwips;
};

} // namespace

void fixSizeToContents(QWidget* window, int widthTwips, int heightTwips)
{
    if (QLayout* layout = window->layout())
        layout->activate();
    (new ContentsSize(window, QSize(widthTwips, heightTwips)))->apply();
}

void growWithContents(QWidget* window)
{
    (new ContentsSize(window, QSize()))->apply();
}

} // namespace arq
