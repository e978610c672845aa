#include "export_import/exp_imp_launcher.h"

#include "export_import/frmExpImp.h"
#include "platform/app_state.h"
#include "platform/prompt.h"

#include <QPointer>

namespace arq {

void showExpImpModal(QWidget* parent, bool importMode, const QString& folder,
                     const std::function<void(const QString& kind)>& afterImport)
{
    if (!app().adoMainConn || !app().adoMainConn->isOpen()) {
        msgBox(QStringLiteral("The collection database is not open."));
        return;
    }
    QPointer<frmExpImp> w = new frmExpImp(*app().adoMainConn,
                                          importMode ? frmExpImp::Mode::Import : frmExpImp::Mode::Export, folder, parent);
    if (afterImport)
        QObject::connect(w, &frmExpImp::imported, w, [afterImport](const QString& kind) { afterImport(kind); });
    prompts().exec(w);
    delete w.data();
}

} // namespace arq
