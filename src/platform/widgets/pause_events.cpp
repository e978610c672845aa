/*
 * Spins the event loop for a scaled-down count and keeps a running total of passes.
 */
#include "pause_events.h"

#include <QCoreApplication>

namespace {
long long g_passesRun = 0;
}

long long pauseEventPasses(long long count)
{
    if (count <= 0)
        return 0;
    // Rounds up: 1 to 10 give 1, 11 gives 2.
    return (count + 9) / 10;
}

void pauseEvents(long long count)
{
    const long long passes = pauseEventPasses(count);
    for (long long i = 0; i < passes; ++i) {
        QCoreApplication::processEvents();
        ++g_passesRun;
    }
}

long long pauseEventsPassesRun()
{
    return g_passesRun;
}
