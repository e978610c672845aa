#include "wizard_server/clsRubrion.h"

#include "custom_fields/rules/aux_recordsets.h"
#include "platform/app_state.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "report_wizard/frmWizard.h"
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
// Connections replaced by a later start stay open while the library is
// loaded: recordsets opened on them may still be in use.
std::vector<std::unique_ptr<db::Connection>>& retiredConnections()
{
    static std::vector<std::unique_ptr<db::Connection>> list;
    return list;
}

// The library's own state: the connection of the collection it was started
// on, and the custom-field recordsets the wizard opens on it.
AppState& libraryState()
{
    static AppState state;
    return state;
}

const std::shared_ptr<AuxRecordsets>& libraryCustomFields()
{
    static const std::shared_ptr<AuxRecordsets> recordsets = std::make_shared<AuxRecordsets>();
    return recordsets;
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
    // Inside this library the wizard runs in the server profile: its own
    // captions, its log beside the collection, no message when that log
    // cannot be written.
    wizard::wizardContext().profile = wizard::Profile::Server;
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

    AppState& a = libraryState();
    if (a.adoMainConn) {
        // The custom-field recordsets of another collection are released
        // (quietly: the library keeps no update log) and opened on the new one.
        if (QFileInfo(a.adoMainConn->path()) != QFileInfo(path))
            for (const AuxRecordsetSlot& slot : auxRecordsetsInCloseOrder(*libraryCustomFields()))
                slot.recordset->reset();
        retiredConnections().push_back(std::move(a.adoMainConn));
    }
    a.adoMainConn = std::move(conn);
    a.gstrConnect = path;

    wizard::WizardContext& c = wizard::wizardContext();
    c.state = &a;
    c.customFields = libraryCustomFields();
    c.folder = QFileInfo(path).absolutePath();
    c.extraFields.clear();
    if (!wizard::startNewReport(error))
        return RUBRION_E_FAILED;
    wizard::frmWizard::showWizard(nullptr);
    return RUBRION_OK;
}

} // namespace arq::server
