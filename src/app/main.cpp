#include "app/startup.h"
#include "main_window/frmSupport.h"
#include "platform/prompt.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication a(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Arquebel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Arquebel Software"));
    QApplication::setApplicationVersion(QStringLiteral(ARQ_VERSION));

    arq::installQtPrompts();
    arq::setSupportWindowLauncher(arq::showSupportModeless);
    const arq::StartupOutcome outcome = arq::startProgram();
    if (outcome.programEnds())
        return outcome.exitCode();
    // The main window, or the support window left alone after a failure:
    // the program ends when the last window closes.
    return a.exec();
}
