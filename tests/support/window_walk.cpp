/*
 * Runs a command and hands the windows it opens to the check, a modal dialog from a queued handler
 * while the command still runs, other new visible windows except menus after it returns.
 */
#include "support/window_walk.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace arqtest {

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

void WindowWalk::run(const QString& how, const std::function<void()>& command) const
{
    const QWidgetList before = QApplication::topLevelWidgets();
    const Check check = m_check;
    m_prompts.queueDialog([check, how](QDialog* d) {
        check(d, how);
        d->hide();
        return int(QDialog::Rejected);
    });
    command();
    settle();
    if (m_prompts.pending() > 0)   // the command opened no modal window
        m_prompts.clear();
    QList<QPointer<QWidget>> shown;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (!before.contains(t) && t->isVisible() && !qobject_cast<QMenu*>(t))
            shown << t;
    for (const QPointer<QWidget>& t : shown) {
        // The check, or closing an earlier window, may delete a listed one; its QPointer then
        // reads null.
        if (!t)
            continue;
        check(t, how);
        if (t)
            t->close();
    }
    settle();
}

} // namespace arqtest
