/*
 * Runs a heap-made dialog through the prompt seam and deletes it if it still exists.
 */
#include "platform/widgets/own_dialog.h"

#include <QDialog>

namespace arq {

int execOwnDialog(QDialog* dialog)
{
    const QPointer<QDialog> guard(dialog);
    const int code = prompts().exec(dialog);
    if (!guard)
        return QDialog::Rejected;
    delete guard.data();
    return code;
}

} // namespace arq
