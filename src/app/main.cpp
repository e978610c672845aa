#include "core/frmUtilities.h"
#include "app/run_session.h"
#include "app/startup.h"
#include "export_import/exp_imp_launcher.h"
#include "main_window/frmCollection.h"
#include "main_window/import_refresh.h"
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
    // The export and import window of the utilities window; an import brings
    // the main window's lists and item selector up to date (when it is there).
    frmUtilities::setExportImportLauncher([](QWidget* parent, bool importMode, const QString& folder) {
        arq::showExpImpModal(arq::runSession(), parent, importMode, folder, [](const QString&) {
            if (frmCollection::exists())
                arq::reloadListsAfterImport(*frmCollection::instance());
        });
    });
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
