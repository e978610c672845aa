#include "focus_commit.h"

#include <QApplication>
#include <QChildEvent>
#include <QFocusEvent>

namespace arq {

FocusCommit::FocusCommit(QWidget* field, std::function<StoreResult()> commit)
    : QObject(field)
    , m_field(field)
    , m_commit(std::move(commit))
{
    watch(field);
}

void FocusCommit::watch(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        if (child->isWidgetType())
            watch(child);
    }
}

bool FocusCommit::ownsWidget(const QWidget* widget) const
{
    return widget && m_field && (widget == m_field || m_field->isAncestorOf(widget));
}

bool FocusCommit::commitNow(StoreResult* refused)
{
    if (m_committing)
        return false;
    m_committing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_committing};
    StoreResult result = m_commit ? m_commit() : StoreResult();
    if (refused)
        *refused = std::move(result);
    else
        tellRefusedValue(result);
    return true;
}

StoreResult FocusCommit::commitPending(QWidget* window)
{
    // A FocusCommit is a child of its field: the nearest one up from the
    // focus widget is the field's.
    QWidget* focus = window ? window->focusWidget() : nullptr;
    for (QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto* c = w->findChild<FocusCommit*>(QString(), Qt::FindDirectChildrenOnly); c && c->ownsWidget(focus)) {
            StoreResult refused;
            c->commitNow(&refused);
            return refused;
        }
    }
    return {};
}

bool FocusCommit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        // Child widgets made later (a combo's line edit) are watched too.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watch(child);
    } else if (event->type() == QEvent::FocusOut && m_field) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // QApplication names the widget that takes the focus before it tells
        // the one that loses it; a popup, a message box or another window
        // leaves no focus widget in this window.
        const QWidget* next = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && next
            && !ownsWidget(next) && next->window() == m_field->window()) {
            commitNow();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace arq
