#pragma once
// The focus-loss write of a field: the commit runs when the focus leaves the
// field for another control of the same window, not when a popup (a combo
// list, a calendar, a menu), a message box or another window takes it. A
// commit never re-enters itself: one asked while the field's commit is
// running is skipped. The commit hands back what the collection refused:
// the focus loss tells it at once, the window's close collects it.
#include "platform/refused_value.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace arq {

class FocusCommit : public QObject {
    Q_OBJECT
public:
    // Watches the field and its child widgets; owned by the field.
    FocusCommit(QWidget* field, std::function<StoreResult()> commit);

    // Runs the commit now (before the window closes, say). False when it was
    // skipped because the field's commit is already running. A refusal is
    // handed to refused when given, else told at once.
    bool commitNow(StoreResult* refused = nullptr);
    bool isCommitting() const { return m_committing; }
    // Runs the commit of the window's focus widget (the one that has the
    // focus when the window is active, kept while another window is), if a
    // FocusCommit watches it, and hands back its refusal untold.
    static StoreResult commitPending(QWidget* window);
    QWidget* field() const { return m_field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    bool ownsWidget(const QWidget* widget) const;

    QPointer<QWidget> m_field;
    std::function<StoreResult()> m_commit;
    bool m_committing = false;
};

} // namespace arq
