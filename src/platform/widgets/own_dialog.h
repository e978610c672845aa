#pragma once
// A window's own modal dialog, run through the prompt seam. The dialog is made
// on the heap as a child of its window: when that window is closed and
// destroyed while the dialog is open (the application quitting, the session
// ending), the dialog goes with it. A dialog on the stack would then be
// destroyed a second time when its function returns.
#include "platform/prompt.h"

#include <QPointer>

#include <utility>

class QDialog;

namespace arq {

// Runs the dialog (made on the heap) and deletes it unless it went with its
// window while it was open. Returns its result code: Rejected when it went.
int execOwnDialog(QDialog* dialog);

// A dialog whose controls are read after it has run: made on the heap, run
// through the prompt seam, and deleted when the holder goes unless it went
// with its window first (then gone() is true and nothing of it may be read).
// A handler of a window that runs it checks that its window still stands
// before it goes on.
template <class Dialog>
class OwnDialog {
public:
    template <class... Args>
    explicit OwnDialog(Args&&... args) : m_dialog(new Dialog(std::forward<Args>(args)...)) {}
    ~OwnDialog() { delete m_dialog.data(); }
    OwnDialog(const OwnDialog&) = delete;
    OwnDialog& operator=(const OwnDialog&) = delete;

    Dialog* operator->() const { return m_dialog.data(); }
    Dialog* get() const { return m_dialog.data(); }
    // Rejected when the dialog went with its window while it was open.
    int exec()
    {
        const int code = prompts().exec(m_dialog.data());
        return m_dialog ? code : int(Dialog::Rejected);
    }
    bool gone() const { return m_dialog.isNull(); }

private:
    QPointer<Dialog> m_dialog;
};

} // namespace arq
