#pragma once
// Small helpers of the start-up, login and splash tests.
#include "app/startup.h"
#include "app/run_session.h"
#include "app/frmSplash.h"
#include "core/rules/instance_lock.h"
#include "core/rules/connections.h"
#include "core/write_access.h"
#include "platform/widgets/wait_cursor.h"
#include "main_window/frmCollection.h"
#include "platform/session.h"
#include "platform/db/connection.h"
#include "platform/prompt.h"
#include "reports/rules/classFFL.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QStringList>
#include <QVariantList>

namespace coretest {

// Runs statements on a database file; false when one of them fails.
inline bool execOn(const QString& path, const QStringList& statements, const QList<QVariantList>& params = {})
{
    arq::db::Connection conn;
    if (!conn.open(path, true))
        return false;
    for (int i = 0; i < statements.size(); ++i) {
        if (!conn.execute(statements.at(i), params.value(i)))
            return false;
    }
    conn.close();
    return true;
}

inline QVariant scalarOn(const QString& path, const QString& sql, const QVariantList& params = {})
{
    arq::db::Connection conn;
    if (!conn.open(path, true))
        return {};
    const QVariant v = conn.scalar(sql, params).value();
    conn.close();
    return v;
}

inline bool addUser(const QString& securityPath, const QString& id, const QString& storedPassword,
                    const QString& level)
{
    return execOn(securityPath, {QStringLiteral("INSERT INTO Users (userID, password, accessLevel) VALUES (?, ?, ?)")},
                  {{id, storedPassword, level}});
}

inline bool setSecurityOn(const QString& securityPath, const QVariant& enabled)
{
    return execOn(securityPath, {QStringLiteral("UPDATE System SET Enabled = ?")}, {{enabled}});
}

// "title|text" of every message box shown.
inline QStringList messages(const arq::ScriptedPrompts& prompts)
{
    QStringList out;
    for (const arq::PromptRecord& r : prompts.shown()) {
        if (r.kind == QLatin1String("message"))
            out << r.title + QLatin1Char('|') + r.text;
    }
    return out;
}

// The objectNames of the modal dialogs run.
inline QStringList dialogs(const arq::ScriptedPrompts& prompts)
{
    QStringList out;
    for (const arq::PromptRecord& r : prompts.shown()) {
        if (r.kind == QLatin1String("dialog"))
            out << r.defaultValue;
    }
    return out;
}

inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Ends whatever a start-up left: the main window, the splash, the lock, the
// connections (the main window's unload let its licence data go).
inline void tearDownRun()
{
    if ((arq::loadedMainWindow() != nullptr))
        arq::unloadMainWindow();
    frmSplash::unload();
    flushDeletes();
    arq::closeDatabaseAndTell(arq::runSession(), true);
    arq::releaseInstanceLock();
    arq::releaseWaitCursor();
    flushDeletes();
}

// Tears a run down when a test ends (even early), before its data folder goes.
struct RunGuard {
    RunGuard() = default;
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    ~RunGuard() { tearDownRun(); }
};

// Installs a seam that answers every box nobody else scripted, so that no
// stray box waits for a user.
inline void installCatchAllPrompts()
{
    static arq::ScriptedPrompts* catchAll = new arq::ScriptedPrompts;
    Q_UNUSED(catchAll);
}

} // namespace coretest
