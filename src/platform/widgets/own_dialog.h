#pragma once
// A window's own modal dialog, run through the prompt seam. The dialog is made
// on the heap as a child of its window: when that window is closed and
// destroyed while the dialog is open (the application quitting, the session
// ending), the dialog goes with it. A dialog on the stack would then be
// destroyed a second time when its function returns.
class QDialog;

namespace arq {

// Runs the dialog (made on the heap) and deletes it unless it went with its
// window while it was open. Returns its result code: Rejected when it went.
// A caller that reads the dialog's controls afterwards holds a QPointer to it
// instead, and a handler of a window that runs it checks that its window
// still stands before it goes on.
int execOwnDialog(QDialog* dialog);

} // namespace arq
