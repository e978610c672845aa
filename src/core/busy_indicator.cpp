/*
 * Switches a textless progress bar between endless motion and an empty resting state.
 */
#include "core/busy_indicator.h"

namespace arq {

BusyIndicator::BusyIndicator(QWidget* parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(0, 1);
    setValue(0);
    setMaximumHeight(12);
}

void BusyIndicator::start()
{
    m_running = true;
    setRange(0, 0);   // endless
}

void BusyIndicator::stop()
{
    m_running = false;
    // A maximum above the minimum ends the endless mode.
    setRange(0, 1);
    setValue(0);
}

} // namespace arq
