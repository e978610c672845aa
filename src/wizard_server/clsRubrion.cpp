#include "wizard_server/clsRubrion.h"

#include "core/rules/connections.h"
#include "custom_fields/rules/aux_recordsets.h"
#include "platform/databases.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "report_wizard/frmGridArray.h"
#include "report_wizard/frmWizard.h"
#include "report_wizard/report_windows.h"
#include "report_wizard/rules/wizard_context.h"
#include "schema/schema.h"
#include "wizard_server/rubrion.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <memory>
#include <vector>

namespace arq::server {

namespace {
// The library's own object, while it is loaded.
struct Library {
    // The connection of the collection it was started on.
    Databases databases;
    // Connections replaced by a later start stay open while the library is
    // loaded: recordsets opened on them may still be in use.
    std::vector<std::unique_ptr<db::Connection>> retiredConnections;
    // The custom-field recordsets the wizard opens on the connection (they
    // go before the connections).
    std::shared_ptr<AuxRecordsets> customFields = std::make_shared<AuxRecordsets>();
    // The preview grid window of the library's wizard.
    PreviewGridKeeper previewGrid;
    // The wizard's context and its one window.
    wizard::WizardHolder wizard{previewGrid};
};

Library& library()
{
    static Library lib;
    return lib;
}
} // namespace

QString collectionPathOf(const QString& connectionString)
{
    const QString s = connectionString.trimmed();
    if (s.isEmpty())
        return QDir(dataFolder()).filePath(QStringLiteral("arqb.db"));
    if (!s.contains(QLatin1Char('=')))
        return s;
    for (const QString& part : s.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = part.left(eq).trimmed();
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0
            || key.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return {};
}

int Main(const QString& connectionString, QString* error)
{
    // The library's windows ask through the Qt dialogs, as the program's do.
    installQtPrompts();
    auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!gui || QThread::currentThread() != gui->thread()) {
        *error = QStringLiteral("The Report Wizard needs a running QApplication on the calling thread.");
        return RUBRION_E_NOAPP;
    }
    const QString path = collectionPathOf(connectionString);
    if (path.isEmpty()) {
        *error = QStringLiteral("The connection string names no database: ") + connectionString;
        return RUBRION_E_NOCOLLECTION;
    }
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("The collection database was not found: ") + QDir::toNativeSeparators(path);
        return RUBRION_E_NOCOLLECTION;
    }

    registerSchemas();
    auto conn = std::make_unique<db::Connection>();
    if (!conn->open(path, true)) {
        *error = conn->lastError().description;
        return RUBRION_E_FAILED;
    }
    conn->setRegistry(&db::SchemaRegistry::collection());
    // As the program keeps it: on the rollback journal, so that between saves
    // the collection is its one file.
    useDurableJournal(*conn);

    // Made after the first connection opened: it goes before the database
    // layer when the process ends.
    Library& lib = library();
    Databases& a = lib.databases;
    if (a.adoMainConn) {
        // The custom-field recordsets of another collection are released
        // (quietly: the library keeps no update log) and opened on the new one.
        if (QFileInfo(a.adoMainConn->path()) != QFileInfo(path))
            for (const AuxRecordsetSlot& slot : auxRecordsetsInCloseOrder(*lib.customFields))
                slot.recordset->reset();
        lib.retiredConnections.push_back(std::move(a.adoMainConn));
    }
    a.adoMainConn = std::move(conn);
    a.collectionPath = path;

    // Inside this library the wizard runs in the server profile: its own
    // captions, its log beside the collection, no message when that log
    // cannot be written.
    wizard::WizardContext& c = lib.wizard.context;
    c.profile = wizard::Profile::Server;
    c.databases = &a;
    c.customFields = lib.customFields;
    c.folder = QFileInfo(path).absolutePath();
    c.extraFields.clear();
    if (!wizard::startNewReport(c, error))
        return RUBRION_E_FAILED;
    wizard::frmWizard::showWizard(lib.wizard, nullptr);
    return RUBRION_OK;
}

} // namespace arq::server
