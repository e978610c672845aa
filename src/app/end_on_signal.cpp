#include "app/end_on_signal.h"

#include "platform/end_signals.h"
#include "platform/update_log.h"

#include <QApplication>

namespace arq {

void endOnSignals()
{
    EndSignals& taken = EndSignals::install();
    QObject::connect(&taken, &EndSignals::endRequested, qApp, [](int signal) {
        // Every event loop running returns, a dialog's as its Escape key,
        // and one started before the program's loop is left returns at
        // once; the program's loop returns into main(), which ends the
        // program as Exit does. A second signal does the same again: a
        // prompt shown while the program ends is answered too.
        QCoreApplication::exit(0);
        writeUpdateLog(QStringLiteral("Arquebel closes: the system asked it to end (") + endSignalName(signal)
                       + QStringLiteral(")."));
    });
}

bool endingOnSignal()
{
    return endSignalPending();
}

int runEventLoop()
{
    if (endingOnSignal())
        return 0;
    return QApplication::exec();
}

} // namespace arq
