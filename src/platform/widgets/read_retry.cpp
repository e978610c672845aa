#include "platform/widgets/read_retry.h"

#include "platform/db/lock_wait.h"

#include <QEvent>
#include <QWidget>

namespace arq {

namespace {

constexpr int kRetryMs = 1000;

} // namespace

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
    if (!conn)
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
    if (watched == m_window && event->type() == QEvent::ActivationChange && m_window->isActiveWindow())
        QTimer::singleShot(0, this, [this] { tryNow(); });
    return QObject::eventFilter(watched, event);
}

} // namespace arq
