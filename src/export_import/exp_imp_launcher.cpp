/*
 * Runs the export and import dialog modally on the session's open connection, reports completed
 * imports to the caller, and deletes the dialog afterwards.
 */
#include "export_import/exp_imp_launcher.h"

#include "export_import/frmExpImp.h"
#include "platform/db/connection.h"
#include "platform/prompt.h"
#include "platform/session.h"

#include <QPointer>

namespace arq {

void showExpImpModal(const Session& session, QWidget* parent, bool importMode, const QString& folder,
                     const std::function<void(const QString& kind)>& afterImport)
{
    db::Connection* conn = session.connection();
    if (!conn || !conn->isOpen()) {
        msgBox(QStringLiteral("The collection database is not open."));
        return;
    }
    // The guarded pointer becomes null if the parent destroys the dialog while it runs, and the
    // delete below then does nothing.
    QPointer<frmExpImp> w = new frmExpImp(*conn,
                                          importMode ? frmExpImp::Mode::Import : frmExpImp::Mode::Export, folder, parent);
    if (afterImport)
        QObject::connect(w, &frmExpImp::imported, w, [afterImport](const QString& kind) { afterImport(kind); });
    prompts().exec(w);
    delete w.data();
}

} // namespace arq
