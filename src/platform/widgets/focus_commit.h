#pragma once
// The focus-loss write of a field: the commit runs when the focus leaves the
// field for another control of the same window, not when a popup (a combo
// list, a calendar, a menu), a message box or another window takes it. A
// commit never re-enters itself: one asked while the field's commit is
// running is skipped.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace arq {

class FocusCommit : public QObject {
    Q_OBJECT
public:
    // Watches the field and its child widgets; owned by the field.
    FocusCommit(QWidget* field, std::function<void()> commit);

    // Runs the commit now (before the window closes, say). False when it was
    // skipped because the field's commit is already running.
    bool commitNow();
    bool isCommitting() const { return m_committing; }
    // Runs the commit of the field holding the application's focus, if a
    // FocusCommit watches it (the window's close stores it so).
    static void commitFocused();
    QWidget* field() const { return m_field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    bool ownsWidget(const QWidget* widget) const;

    QPointer<QWidget> m_field;
    std::function<void()> m_commit;
    bool m_committing = false;
};

} // namespace arq
