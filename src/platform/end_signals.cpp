#include "platform/end_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace arq {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

int g_fds[2] = {-1, -1};   // [0] written by the handler, [1] read by the event loop
EndSignals* g_installed = nullptr;
struct sigaction g_before[std::size(kSignals)] {};   // each signal's action before install()
bool g_taken[std::size(kSignals)] = {};

// Runs in the signal's context: only write(2), which is safe there. A full
// socket (a flood of signals) drops the byte: one is enough to end.
void onSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_fds[0], &byte, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals()
    : QObject(QCoreApplication::instance())
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) {
        qWarning("The end signals cannot be taken: socketpair failed (%s)", std::strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readSignals);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A read or write the signal comes in is taken up again, not failed.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        // A signal the program was started to ignore (SIGHUP under nohup)
        // stays ignored.
        if (::sigaction(kSignals[i], nullptr, &g_before[i]) != 0 || g_before[i].sa_handler == SIG_IGN)
            continue;
        g_taken[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

EndSignals::~EndSignals()
{
    // Without the event loop to read them the signals do again what they
    // did before.
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (g_taken[i])
            ::sigaction(kSignals[i], &g_before[i], nullptr);
        g_taken[i] = false;
    }
    if (g_installed == this)
        g_installed = nullptr;
}

EndSignals& EndSignals::install()
{
    if (!g_installed)
        g_installed = new EndSignals;
    return *g_installed;
}

EndSignals* EndSignals::installed()
{
    return g_installed;
}

void EndSignals::readSignals()
{
    unsigned char bytes[16];
    ssize_t n = 0;
    while ((n = ::read(g_fds[1], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (m_signal == 0)
                m_signal = bytes[i];
            emit endRequested(bytes[i]);
        }
    }
}

bool endSignalPending()
{
    if (g_installed && g_installed->requested())
        return true;
    if (g_fds[1] < 0)
        return false;
    pollfd waiting {g_fds[1], POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN);
}

QString endSignalName(int signal)
{
    switch (signal) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
    case SIGINT: return QStringLiteral("SIGINT");
    default: return QStringLiteral("signal %1").arg(signal);
    }
}

} // namespace arq
