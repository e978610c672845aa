#pragma once
// The signals by which the system asks a program to end (SIGTERM at logout
// or shutdown, SIGHUP when its terminal goes, SIGINT for Ctrl+C), taken from
// the event loop instead of ending the process where it stands. The handler
// only writes the signal's number into a socket pair; a QSocketNotifier on
// the other end reads it in the event loop and emits endRequested, where the
// program ends as its Exit does. Work that runs without the event loop (a
// statement of SQLite) can ask endSignalPending() to stop early.
#include <QObject>

class QSocketNotifier;

namespace arq {

class EndSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers of the three signals (once per process; later
    // calls hand back the same object). Needs the application object.
    static EndSignals& install();
    // The object installed, or nullptr before install().
    static EndSignals* installed();
    ~EndSignals() override;

    // Whether a signal came, read by the event loop or not yet.
    bool requested() const { return m_signal != 0; }
    // The first signal that came, 0 when none.
    int signalNumber() const { return m_signal; }

signals:
    // Emitted in the event loop at each signal that comes; the first one's
    // number is signalNumber().
    void endRequested(int signal);

private:
    EndSignals();
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
    int m_signal = 0;
};

// Whether an end signal came: one the event loop has read, or one still
// waiting to be read. Safe to ask from anywhere in the main thread, the
// progress handler of a running statement too.
bool endSignalPending();

// The signal's name: "SIGTERM", "SIGHUP", "SIGINT", else "signal N".
QString endSignalName(int signal);

} // namespace arq
