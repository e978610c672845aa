#pragma once
// A read a window opened with that failed (another program's hold, say),
// tried again from the event loop until it succeeds: every second while the
// window is shown, and whenever it is activated. The tries give up at once
// at another program's lock instead of waiting for it, so that nothing
// holds the program up; they tell nothing (the failed read was told once).
#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

namespace arq::db {
class Connection;
}

namespace arq {

class ReadRetry : public QObject {
public:
    // connection: the connection to read on now (nullptr: no try); read:
    // the read, true when it succeeded and its values are shown.
    ReadRetry(QWidget* window, std::function<db::Connection*()> connection, std::function<bool()> read);

    // The read failed: try it again until it succeeds.
    void start();
    void stop();
    bool active() const { return m_timer.isActive(); }
    // One try now, when active (true when the read succeeded).
    bool tryNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<db::Connection*()> m_connection;
    std::function<bool()> m_read;
    QTimer m_timer;
    bool m_trying = false;
};

} // namespace arq
