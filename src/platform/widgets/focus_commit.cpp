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

FocusCommit* FocusCommit::of(QWidget* field)
{
    // A FocusCommit is a child of its field: the nearest one up from the
    // widget is the field's.
    for (QWidget* w = field; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto* c = w->findChild<FocusCommit*>(QString(), Qt::FindDirectChildrenOnly); c && c->ownsWidget(field))
            return c;
    return nullptr;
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

StoreResult FocusCommit::store()
{
    if (m_committing) {
        // The store running has not come back: the value is not stored.
        if (m_lastRefusal)
            return StoreResult::underWay(m_lastRefusal->what, m_lastRefusal->typed);
        return StoreResult::underWay(QStringLiteral("A value being entered"), QVariant());
    }
    m_committing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_committing};
    StoreResult result = m_commit ? m_commit() : StoreResult();
    m_pending = !result.stored();
    m_lastRefusal = result.refusal();
    return result;
}

void FocusCommit::storeAndTell()
{
    if (m_committing)
        return;   // the store running tells its own result
    const StoreResult result = store();
    // The refusal is told while the store counts as running, so that the
    // focus its message box takes starts no second store.
    m_committing = true;
    tellRefusedValue(result);
    m_committing = false;
}

namespace {

// The store of the field holding root's window's focus, when it is under root.
FocusCommit* focusedUnder(const QWidget* root)
{
    QWidget* focus = root->window()->focusWidget();
    if (!focus || !(focus == root || root->isAncestorOf(focus)))
        return nullptr;
    return FocusCommit::of(focus);
}

} // namespace

bool FocusCommit::pendingUnder(const QWidget* root)
{
    if (!root)
        return false;
    if (focusedUnder(root))
        return true;
    const QList<FocusCommit*> fields = root->findChildren<FocusCommit*>();
    for (const FocusCommit* c : fields)
        if (c->m_field && c->m_pending)
            return true;
    return false;
}

PendingValues FocusCommit::storePendingUnder(QWidget* root)
{
    PendingValues pending;
    if (!root)
        return pending;
    FocusCommit* focused = focusedUnder(root);
    const QList<FocusCommit*> fields = root->findChildren<FocusCommit*>();
    for (FocusCommit* c : fields)
        if (c->m_field && (c->m_pending || c == focused))
            pending.add(c->store());
    return pending;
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
            storeAndTell();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace arq
