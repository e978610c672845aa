/*
 * Qt stacks override cursors, so one flag pairs each push with one pop, and repeated calls have no
 * further effect.
 */
#include "core/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace arq {

namespace {
bool g_hourglass = false;
}

void setHourglass()
{
    if (g_hourglass)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    g_hourglass = true;
}

void setDefaultPointer()
{
    if (!g_hourglass)
        return;
    QGuiApplication::restoreOverrideCursor();
    g_hourglass = false;
}


} // namespace arq
