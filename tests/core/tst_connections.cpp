// Opening and closing the two connections and the shared recordsets.
#include "core_test_helpers.h"

#include "core/rules/aux_recordsets.h"
#include "platform/data_folder.h"
#include "platform/db/recordset.h"
#include "platform/update_log.h"
#include "support/fixtures.h"

#include <QFile>
#include <QtTest>

namespace {

int openConnectionErrorLines()
{
    QFile f(arq::app().gstrLogFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(QString::fromUtf8(f.readAll()).count(QLatin1String("Error, openConnection; Err.Number = ")));
}

} // namespace

class TestConnections : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { coretest::installCatchAllPrompts(); }
    void cleanup();

    void opensBoth();
    void missingSecurityDatabase();
    void missingCollectionDatabase();
    void closeConnectionsStopsAtFirstFailure();
    void closeDatabaseClosesEverything();
    void closeDatabaseKeepsConnections();
    void refusedSwitchIsReported();
};

void TestConnections::cleanup()
{
    arq::closeDatabase(true);
    arq::app().reset();
}

void TestConnections::opensBoth()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnection());
    QVERIFY(prompts.shown().isEmpty());
    QVERIFY(arq::app().adoMainConn && arq::app().adoMainConn->isOpen());
    QVERIFY(arq::app().adoSecurityRS && arq::app().adoSecurityRS->isOpen());
    QVERIFY(arq::app().adoSystemRS && arq::app().adoSystemRS->isOpen());
    QCOMPARE(arq::app().gstrConnect, arq::dataPath(QStringLiteral("arqb.db")));
    QCOMPARE(arq::app().gstrSQL, QStringLiteral("Select * from System"));
    QCOMPARE(openConnectionErrorLines(), 0);
}

void TestConnections::missingSecurityDatabase()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(QFile::remove(fx.securityPath()));
    arq::ScriptedPrompts prompts;
    QVERIFY(!arq::openConnection());
    QCOMPARE(coretest::messages(prompts).size(), 2);   // the connection, then its recordset
    QCOMPARE(openConnectionErrorLines(), 2);
    QVERIFY(arq::app().adoMainConn->isOpen());
    QVERIFY(arq::app().adoSystemRS->isOpen());
    QVERIFY(!QFile::exists(fx.securityPath()));       // never made by opening
}

void TestConnections::missingCollectionDatabase()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(QFile::remove(fx.collectionPath()));
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnection());
    QCOMPARE(coretest::messages(prompts).size(), 2);   // the open, then the settings recordset
    QCOMPARE(openConnectionErrorLines(), 2);
    QVERIFY(!arq::app().adoSystemRS->isOpen());
    QVERIFY(!QFile::exists(fx.collectionPath()));
}

void TestConnections::closeConnectionsStopsAtFirstFailure()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(QFile::remove(fx.collectionPath()));
    arq::ScriptedPrompts prompts;
    arq::openConnection();
    arq::db::DbError error;
    QVERIFY(!arq::closeConnections(&error));
    QVERIFY(error.isError());
    QVERIFY(arq::app().adoSecurityConn && arq::app().adoSecurityConn->isOpen());
}

void TestConnections::closeDatabaseClosesEverything()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnection());
    arq::AppState& s = arq::app();
    s.adoFirearmRS = std::make_unique<arq::db::Recordset>();
    QVERIFY(s.adoFirearmRS->open(*s.adoMainConn, QStringLiteral("select * from Firearm")));
    s.adoPersonRS = std::make_unique<arq::db::Recordset>();   // made but never opened
    arq::openAuxRecordsets(*s.adoMainConn);
    QVERIFY(s.adoAuxFirearmRS && s.adoAuxFirearmRS->isOpen());

    s.gstrAccessLevel = QStringLiteral("3");   // the switch is an administrator's to change
    s.gblnSecurityEnabled = true;
    arq::closeDatabase(true);
    QVERIFY(prompts.shown().isEmpty());
    for (int i = 0; i < arq::AppState::closingOrderCount(); ++i)
        QVERIFY(!*s.closingOrder(i));
    QVERIFY(!s.adoAuxFirearmRS);
    QVERIFY(!s.adoMainConn);
    QVERIFY(!s.adoSecurityConn);
    // The switch reached the security database.
    QVERIFY(coretest::scalarOn(fx.securityPath(), QStringLiteral("SELECT Enabled FROM System")).toInt() != 0);

    // Turned off during the next run, it reads as off again.
    QVERIFY(arq::openConnection());
    s.gblnSecurityEnabled = false;
    arq::closeDatabase(true);
    QCOMPARE(coretest::scalarOn(fx.securityPath(), QStringLiteral("SELECT Enabled FROM System")).toInt(), 0);
}

void TestConnections::closeDatabaseKeepsConnections()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnection());
    arq::closeDatabase(false);
    QVERIFY(!arq::app().adoSystemRS);
    QVERIFY(arq::app().adoMainConn && arq::app().adoMainConn->isOpen());
    QVERIFY(arq::app().adoSecurityConn && arq::app().adoSecurityConn->isOpen());
    bool ok = false;
    arq::app().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm"), {}, &ok);
    QVERIFY(ok);
}

void TestConnections::refusedSwitchIsReported()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(coretest::execOn(fx.securityPath(),
                             {QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON System BEGIN "
                                             "SELECT RAISE(ABORT, 'the file is read-only'); END")}));
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::openConnection());
    arq::app().gstrAccessLevel = QStringLiteral("3");
    arq::app().gblnSecurityEnabled = true;
    arq::closeDatabase(true);
    const QStringList shown = coretest::messages(prompts);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QLatin1String("Arquebel Software|The security setting could not be stored: ")),
             qPrintable(shown.first()));
    QVERIFY(!arq::app().adoMainConn);   // the closing ran to its end
    QCOMPARE(coretest::scalarOn(fx.securityPath(), QStringLiteral("SELECT Enabled FROM System")).toInt(), 0);
}

QTEST_MAIN(TestConnections)
#include "tst_connections.moc"
