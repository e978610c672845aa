#include "core/frmUtilities.h"
#include "app/end_on_signal.h"
#include "app/run_session.h"
#include "app/startup.h"
#include "main_window/frmCollection.h"
#include "platform/prompt.h"
#include "platform/widgets/text_drags.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication a(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Arquebel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Arquebel Software"));
    QApplication::setApplicationVersion(QStringLiteral(ARQ_VERSION));

    arq::installQtPrompts();
    arq::watchTextDrags();
    arq::endOnSignals();
    const arq::StartupOutcome outcome = arq::startProgram();
    if (outcome.programEnds()) {
        arq::endProgram();
        return outcome.exitCode();
    }
    // The main window, or the support window left alone after a failure:
    // the program ends when the last window closes, or when the system asks
    // it to end.
    const int status = arq::runEventLoop();
    arq::endProgram();
    return status;
}
