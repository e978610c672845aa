#include "core/frmUtilities.h"
#include "app/run_session.h"
#include "app/startup.h"
#include "main_window/frmCollection.h"
#include "platform/prompt.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication a(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Arquebel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Arquebel Software"));
    QApplication::setApplicationVersion(QStringLiteral(ARQ_VERSION));

    arq::installQtPrompts();
    const arq::StartupOutcome outcome = arq::startProgram();
    if (outcome.programEnds()) {
        arq::endProgram();
        return outcome.exitCode();
    }
    // The main window, or the support window left alone after a failure:
    // the program ends when the last window closes.
    const int status = a.exec();
    arq::endProgram();
    return status;
}
