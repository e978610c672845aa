#pragma once
// A busy indicator: an endless progress bar shown while the main window loads.
#include <QProgressBar>

namespace arq {

class BusyIndicator : public QProgressBar {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr);
    void start();
    void stop();
    bool isRunning() const { return m_running; }

private:
    bool m_running = false;
};

} // namespace arq
