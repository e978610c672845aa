#pragma once
// A read a window opened with that failed (another program's hold, say),
// tried again from the event loop until it succeeds: every second while the
// window (or the view: a page, a grid) is shown, and whenever its window is
// activated. The tries give up at once
// at another program's lock instead of waiting for it, so that nothing
// holds the program up; they tell nothing (the failed read was told once).
// Once a try has read, no other is made until start() is asked again: what
// the owner types after that is never replaced by the stored value.
//
// What a view could not read is said on the view itself (notReadLine) and
// once in a notice on its window (tellNotRead).
#include "platform/rule_notice.h"

#include <QObject>
#include <QTimer>
#include <functional>

class QLabel;
class QWidget;

namespace arq::db {
class Connection;
}

namespace arq {

class ReadRetry : public QObject {
public:
    // connection: the connection to read on now (nullptr or closed: no try); read:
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

// The line a view shows while what it shows could not be read: a label
// "lblNotRead" of the view, hidden until shown, which wraps its words and
// keeps its normal colour on a view that is disabled. With overlay, it lies
// across the top of the view (a grid's rows, a page) and follows its width;
// else the caller places it.
QLabel* notReadLine(QWidget* view, const QString& text, bool overlay = true);

// A view (a page, a grid's rows) whose read may fail: while what it shows
// is not read it says so across its top (notReadLine) and a ReadRetry reads
// it again by itself; the owner keeps it from taking entry meanwhile.
class UnreadView : public QObject {
public:
    UnreadView(QWidget* view, const QString& line, std::function<db::Connection*()> connection,
               std::function<bool()> read);
    // What the last read of the view did (its own, the retry's or a load's):
    // not read, the line shows and the retry runs; read, both stop.
    void readDone(bool read);

private:
    QLabel* m_line;
    ReadRetry* m_retry;
};

// Tells the notice once the window shows (from the event loop), as a
// notice about that window: it sits on it, and the window is on top after OK.
void tellNotRead(QWidget* window, const RuleNotice& notice);

} // namespace arq
