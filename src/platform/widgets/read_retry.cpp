#include "platform/widgets/read_retry.h"

#include "platform/db/connection.h"
#include "platform/db/lock_wait.h"
#include "platform/prompts_about.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace arq {

namespace {

constexpr int kRetryMs = 1000;

// Keeps an overlaid line across the top of its view.
class TopLine : public QObject {
public:
    TopLine(QWidget* view, QLabel* line) : QObject(line), m_view(view), m_line(line)
    {
        view->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        return QObject::eventFilter(watched, event);
    }

private:
    void place()
    {
        const int width = m_view->width();
        const int height = m_line->heightForWidth(width);
        m_line->setGeometry(0, 0, width, height > 0 ? height : m_line->sizeHint().height());
        m_line->raise();
    }
    QWidget* m_view;
    QLabel* m_line;
};

} // namespace

QLabel* notReadLine(QWidget* view, const QString& text, bool overlay)
{
    auto* line = new QLabel(text, view);
    line->setObjectName(QStringLiteral("lblNotRead"));
    line->setWordWrap(true);
    // Said in the normal colour also on a view that takes no entry: on a
    // view's viewport the line takes the viewport's roles (Text on Base).
    QPalette palette = line->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Window, QPalette::Text, QPalette::Base})
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    line->setPalette(palette);
    if (overlay) {
        line->setAutoFillBackground(true);
        line->setMargin(4);
        new TopLine(view, line);
    }
    line->hide();
    return line;
}

UnreadView::UnreadView(QWidget* view, const QString& line, std::function<db::Connection*()> connection,
                       std::function<bool()> read)
    : QObject(view)
    , m_line(notReadLine(view, line))
    , m_retry(new ReadRetry(view, std::move(connection), std::move(read)))
{
}

void UnreadView::readDone(bool read)
{
    m_line->setVisible(!read);
    if (read)
        m_retry->stop();
    else if (!m_retry->active())
        m_retry->start();
}

namespace {

// Tells a notice about a window from the event loop once the window is on
// the screen: a turn of the loop run before it shows (a wait's, or the
// input a wait held handed on before the dialog's own prompt) does not
// tell it on whatever window is active then.
class TellOnceShown : public QObject {
public:
    TellOnceShown(QWidget* window, RuleNotice notice) : QObject(window), m_window(window), m_notice(std::move(notice))
    {
        if (window->isVisible())
            tellSoon();
        else
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            m_window->removeEventFilter(this);
            tellSoon();
        }
        return false;
    }

private:
    void tellSoon()
    {
        QTimer::singleShot(0, this, [this] {
            showNotice(m_notice, m_window);
            deleteLater();
        });
    }

    QWidget* m_window;
    RuleNotice m_notice;
};

} // namespace

void tellNotRead(QWidget* window, const RuleNotice& notice)
{
    new TellOnceShown(window, notice);
}

ReadRetry::ReadRetry(QWidget* window, std::function<db::Connection*()> connection, std::function<bool()> read)
    : QObject(window), m_window(window), m_connection(std::move(connection)), m_read(std::move(read))
{
    m_timer.setInterval(kRetryMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_window->isVisible())
            tryNow();
    });
    m_window->installEventFilter(this);
}

void ReadRetry::start()
{
    m_timer.start();
}

void ReadRetry::stop()
{
    m_timer.stop();
}

bool ReadRetry::tryNow()
{
    if (!active() || m_trying)
        return false;
    db::Connection* conn = m_connection();
    if (!conn || !conn->isOpen())
        return false;
    m_trying = true;
    bool read = false;
    {
        db::NoLockWait noWait(*conn);
        read = m_read();
    }
    m_trying = false;
    if (read)
        stop();
    return read;
}

bool ReadRetry::eventFilter(QObject* watched, QEvent* event)
{
    // A window is told its activation; a view inside one, its window's.
    const QEvent::Type activation = m_window->isWindow() ? QEvent::ActivationChange : QEvent::WindowActivate;
    if (watched == m_window && event->type() == activation && m_window->isActiveWindow())
        QTimer::singleShot(0, this, [this] { tryNow(); });
    return QObject::eventFilter(watched, event);
}

} // namespace arq
