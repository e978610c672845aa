#pragma once
// The main window opened on a populated collection, for the tests of the
// item selector, the lookup lists and the item load.
#include "app/startup.h"
#include "app/run_session.h"
#include "main_window/frmCollection.h"
#include "platform/session.h"
#include "platform/db/connection.h"
#include "platform/prompt.h"
#include "support/fixtures.h"
#include "support/program_window.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace lookupstest {

struct MainWindowHarness {
    std::unique_ptr<arqtest::CollectionFixture> fx = std::make_unique<arqtest::CollectionFixture>();
    arq::ScriptedPrompts prompts;

    // Opens the connections and loads the window with the given access level.
    bool open(const QString& accessLevel = QStringLiteral("3"))
    {
        if (!fx->ok() || !fx->openConnections())
            return false;
        fx->session().setAccessLevel(accessLevel);
        frmCollection* f = w();
        const bool loaded = f->load();
        prompts.clear();
        return loaded;
    }
    ~MainWindowHarness()
    {
        if ((arq::loadedMainWindow() != nullptr))
            arq::unloadMainWindow();
        fx.reset();
    }
    frmCollection* w() const { return arqtest::programMainWindow(); }
    arq::db::Connection& conn() const { return *fx->session().connection(); }
    bool exec(const QString& sql, const QVariantList& params = {}) const { return conn().execute(sql, params); }
};

// Every row of every table, Null told apart from empty text, in a form two
// states can be compared by.
inline QString databaseData(arq::db::Connection& conn)
{
    QStringList out;
    QSqlQuery tables(conn.database());
    tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString& name : names) {
        QSqlQuery rows(conn.database());
        rows.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
        while (rows.next()) {
            QStringList cells;
            for (int i = 0; i < rows.record().count(); ++i) {
                const QVariant v = rows.value(i);
                cells << (v.isNull() ? QStringLiteral("<NULL>")
                                     : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
            }
            out << name + QLatin1Char('|') + cells.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

// Rows changed through the connection since it opened.
inline qint64 totalChanges(arq::db::Connection& conn)
{
    return conn.scalar(QStringLiteral("SELECT total_changes()")).value().toLongLong();
}

} // namespace lookupstest
