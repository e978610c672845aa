/*
 * One flag guards the program-wide override cursor.
 */
#include "platform/widgets/wait_cursor.h"

namespace arq {

namespace {
bool g_held = false;
}

void holdWaitCursor()
{
    // Override cursors stack, so a second one would need its own restore.
    if (g_held)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    g_held = true;
}

void releaseWaitCursor()
{
    if (!g_held)
        return;
    restoreBusyCursor();
    g_held = false;
}

} // namespace arq
