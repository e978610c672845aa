#pragma once
// The main window on a populated collection, for the tests of its opening,
// closing, settings, layout and access levels.
#include "app/startup.h"
#include "app/run_session.h"
#include "main_window/frmCollection.h"
#include "core/options.h"
#include "platform/session.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "support/fixtures.h"
#include "support/program_window.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <memory>

namespace mainwintest {

struct Harness {
    std::unique_ptr<arqtest::CollectionFixture> fx;
    arq::ScriptedPrompts prompts;

    Harness()
    {
        fx = std::make_unique<arqtest::CollectionFixture>();
    }
    ~Harness()
    {
        if ((arq::loadedMainWindow() != nullptr))
            arq::unloadMainWindow();
        fx.reset();
    }
    // Opens the connections (first time) and loads a new main window.
    bool open(const QString& accessLevel = QStringLiteral("3"))
    {
        if (!fx->ok())
            return false;
        if (!fx->session().connection() || !fx->session().connection()->isOpen())
            if (!fx->openConnections())
                return false;
        fx->session().setAccessLevel(accessLevel);
        return w()->load();
    }
    // Unloads the window (which closes the connections) and loads it again.
    bool reopen(const QString& accessLevel = QStringLiteral("3"))
    {
        arq::unloadMainWindow();
        return open(accessLevel);
    }
    frmCollection* w() const { return arqtest::programMainWindow(); }
    QString startupIni() const { return arq::dataPath(QStringLiteral("Startup.ini")); }
    void writeStartupIni(const QStringList& lines) const
    {
        QFile f(startupIni());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }
    QStringList readStartupIni() const
    {
        QFile f(startupIni());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // A value read straight from the collection file (the window's connection may be closed).
    arq::db::ReadResult<QVariant> scalar(const QString& sql) const
    {
        arq::db::Connection c;
        if (!c.open(fx->collectionPath()))
            return arq::db::ReadFailed{c.lastError()};
        return c.scalar(sql);
    }
};

} // namespace mainwintest
