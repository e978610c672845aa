#pragma once
// A bound on a step that must never block: when the step has not ended
// within the time, the test program stops with a message naming it, so a
// hang fails the test at once instead of holding the run until CTest's
// own time limit.
#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace arqtest {

class HangGuard {
public:
    HangGuard(const QString& step, std::chrono::seconds limit = std::chrono::seconds(60))
        : m_step(step.toLocal8Bit()), m_watch([this, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_ended.wait_for(lock, limit, [this] { return m_done; })) {
                  std::fprintf(stderr, "FAIL: blocked for %lld s: %s\n", static_cast<long long>(limit.count()),
                               m_step.constData());
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_one();
        m_watch.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    QByteArray m_step;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_watch;   // last: starts once the rest is built
};

} // namespace arqtest
