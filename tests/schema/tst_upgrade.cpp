// Upgrading collections of older versions: every version ends with the
// schema of a new collection, a second run changes nothing, and a step that
// fails half-way leaves the file as it was and succeeds at the next start.
#include "app/run_session.h"
#include "support/fixtures.h"
#include "support/file_faults.h"
#include "support/outside_sqlite.h"
#include "schema/aux_seed.h"
#include "platform/data_folder.h"
#include "platform/prompt.h"
#include "schema/countries.h"
#include "schema/create_databases.h"
#include "schema/schema.h"
#include "schema/schema_ops.h"
#include "schema/upgrade.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QtTest>

#include <functional>
#include <memory>

using namespace arq;

namespace {

const QString kPrompt = QStringLiteral(
    "Preparing to upgrade Arquebel Software.  Please backup your database to a safe location in case you run into "
    "problems.");
const QString kPromptPerson = QStringLiteral(
    "Preparing to upgrade Person Table in Arquebel Software.  Please backup your database to a safe location in case "
    "you run into problems.");
const QString kPromptFirearms = QStringLiteral(
    "Preparing to upgrade Firearms Table in Arquebel Software.  Please backup your database to a safe location in "
    "case you run into problems.");

// Stands in for the splash window.
struct TestHost : UpgradeHost {
    explicit TestHost(Session& session) : UpgradeHost(session) {}
    QStringList captions, backups;
    bool backupSucceeds = true;
    int reopened = 0;
    void setProgressCaption(const QString& t) override { captions << t; }
    bool backupDB(const QString& suffix) override
    {
        backups << suffix;
        return backupSucceeds;
    }
    void closeConnections() override
    {
        Databases& d = session().databases();
        d.adoSystemRS.reset();
        d.adoMainConn.reset();
    }
    bool openConnection() override
    {
        ++reopened;
        Databases& d = session().databases();
        d.adoMainConn = std::make_unique<db::Connection>();
        d.adoSystemRS = std::make_unique<db::Recordset>();
        return d.adoMainConn->open(d.collectionPath)
               && !d.adoSystemRS->open(*d.adoMainConn, QStringLiteral("Select * from System")).failed();
    }
    QString supportEmail() const override { return QStringLiteral("support@example.org"); }
};

// A model that cannot be read.
struct BrokenModel : CustomFieldModelSource {
    bool open(db::DbError* e) const override
    {
        *e = {db::ErrFileNotFound, QStringLiteral("Could not find the model.")};
        return false;
    }
    bool valueRows(CustomFieldKind, QList<ModelValueRow>*, db::DbError*) const override { return false; }
    bool headingRows(CustomFieldKind, QList<ModelHeadingRow>*, db::DbError*) const override { return false; }
};

// One start's upgrades as the start-up runs them; the results of the three
// steps, of the Person key's and of the item key indexes'.
QList<bool> runUpgrades(UpgradeHost& host)
{
    host.session().setUpgradeFailed(false);
    const bool a = upgradeDB(host);
    if (host.session().upgradeFailed())
        return {a};
    const bool b = upgradeDB2(host);
    const bool c = upgradeDB6(host);
    const bool d = upgradePersonKey(host);
    return {a, b, c, d, upgradeItemKeyIndexes(host)};
}

QString snapshotOf(const QString& path, bool withData)
{
    db::Connection conn;
    if (!conn.open(path))
        return QStringLiteral("cannot open");
    return arqtest::schemaSnapshot(conn) + (withData ? QLatin1Char('\n') + arqtest::dataSnapshot(conn) : QString());
}

QString logText(const Session& session)
{
    QFile f(session.logFile());
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

QString personCreateSql(db::Connection& conn)
{
    return conn.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Person'")).value()
        .toString();
}

// What the views of receipts and dispositions read, as text.
QString viewRows(db::Connection& conn)
{
    const db::ReadResult<QVariant> v = conn.scalar(
        QStringLiteral("SELECT (SELECT group_concat(ifnull(lastName, '') || ifnull(busName, ''), ',') FROM viewReceipts)"
                       " || '/' || (SELECT group_concat(ifnull(lastName, '') || ifnull(busName, ''), ',') "
                       "FROM viewDispositions)"));
    return v.failed() ? QStringLiteral("cannot read") : v.value().toString();
}

// The key counters, which the snapshots leave out.
QString sequenceOf(const QString& path)
{
    db::Connection conn;
    if (!conn.open(path))
        return QStringLiteral("cannot open");
    return QStringLiteral("\nsequences: ")
           + conn.scalar(QStringLiteral("SELECT group_concat(name || '=' || seq, ',') "
                                        "FROM (SELECT * FROM sqlite_sequence ORDER BY name)")).value()
                 .toString();
}

// The three steps alone, as the earlier program brought a collection to 6.0.
void leftByEarlierProgram(UpgradeHost& host)
{
    upgradeDB(host);
    upgradeDB2(host);
    upgradeDB6(host);
    QCOMPARE(getVersion(host), QStringLiteral("6.0"));
}

// A version-6 collection as the earlier program left it, but for Person's
// key: without the indexes on the item key.
void withoutItemKeyIndexes(UpgradeHost& host)
{
    leftByEarlierProgram(host);
    QVERIFY(upgradePersonKey(host));
    for (const char* name :
         {"Picture_ItemSeqKey", "Receipt_ItemSeqKey", "Disposition_ItemSeqKey", "customStatsTable_seqKey"})
        QVERIFY(host.session().databases().adoMainConn->execute(
            QStringLiteral("DROP INDEX %1").arg(QLatin1String(name))));
}

} // namespace

class tst_Upgrade : public QObject {
    Q_OBJECT
    QString m_freshSchema;

    // A folder with an older collection, opened as the start-up opens it.
    struct Start {
        arqtest::TempDataFolder folder;
        TestHost host{folder.session()};
        QString path;
        explicit Start(const QString& version)
        {
            path = folder.file(kCollectionFile);
            QString e;
            if (!arqtest::buildCollectionAtVersion(path, version, &e))
                qWarning("%s", qPrintable(e));
            databases().collectionPath = path;
            open();
        }
        ~Start()
        {
            close();
        }
        void open() { host.openConnection(); }
        void close() { host.closeConnections(); }
        Session& session() const { return folder.session(); }
        Databases& databases() const { return folder.databases(); }
    };

private slots:
    void initTestCase()
    {
        arqtest::TempDataFolder folder;
        QVERIFY(createCollectionDatabase(folder.file(kCollectionFile)));
        m_freshSchema = snapshotOf(folder.file(kCollectionFile), false);
        QVERIFY(m_freshSchema.contains(QStringLiteral("table WishList")));
        QVERIFY(m_freshSchema.contains(QStringLiteral("table Person: autoincrement")));
    }

    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("10.0 > 6.0") << "10.0" << "6.0" << 1;
        QTest::newRow("4.8.3 < 4.8.24") << "4.8.3" << "4.8.24" << -1;
        QTest::newRow("empty lowest") << "" << "0" << -1;
        QTest::newRow("5.2 = 5.2.0") << "5.2" << "5.2.0" << 0;
        QTest::newRow("5.10 > 5.7.0") << "5.10" << "5.7.0" << 1;
        QTest::newRow("6.0 = 6.0") << "6.0" << "6.0" << 0;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(arq::compareVersions(a, b), expected);
        QCOMPARE(arq::compareVersions(b, a), -expected);
    }

    void upgradeFromOlder_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("results");    // of upgradeDB, upgradeDB2, upgradeDB6, upgradePersonKey, upgradeItemKeyIndexes
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("backups");
        QTest::newRow("none") << "" << "11110" << QStringList{kPrompt} << QStringList{""};
        QTest::newRow("4.8.24") << "4.8.24" << "11110" << QStringList{kPrompt} << QStringList{""};
        QTest::newRow("4.8.26") << "4.8.26" << "01110" << QStringList{kPromptPerson, kPromptFirearms}
                                << QStringList{"Person", "Firearms"};
        QTest::newRow("5.2") << "5.2" << "00110" << QStringList{kPromptFirearms} << QStringList{"Firearms"};
        QTest::newRow("6.0") << "6.0" << "00000" << QStringList{} << QStringList{};
        QTest::newRow("10.0") << "10.0" << "00000" << QStringList{} << QStringList{};
    }
    // Each older version ends with the schema of a new collection, keeps its
    // rows, and a second start changes nothing.
    void upgradeFromOlder()
    {
        QFETCH(QString, version);
        QFETCH(QString, results);
        QFETCH(QStringList, prompts);
        QFETCH(QStringList, backups);
        Start s(version);
        ScriptedPrompts p;
        QString got;
        for (bool r : runUpgrades(s.host))
            got += r ? u'1' : u'0';
        QCOMPARE(got, results);
        QCOMPARE(p.texts(), prompts);
        QCOMPARE(s.host.backups, backups);
        QVERIFY(!s.session().upgradeFailed());
        if (version == u"10.0")
            return;
        QCOMPARE(getVersion(s.host), QStringLiteral("6.0"));
        QCOMPARE(s.databases().adoSystemRS->text(QStringLiteral("Version")), QStringLiteral("6.0"));
        s.close();
        QCOMPARE(snapshotOf(s.path, false), m_freshSchema);
        const QString after = snapshotOf(s.path, true);
        {
            db::Connection conn;
            QVERIFY(conn.open(s.path));
            if (version != u"6.0")
                QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(), 2);
            QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM Country")).value().toInt(), 249);
            QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM auxFirearmHeadings")).value().toInt(), 8);
        }

        s.open();
        p.clear();
        s.host.backups.clear();
        QCOMPARE(runUpgrades(s.host), QList<bool>({false, false, false, false, false}));
        QVERIFY(p.texts().isEmpty());
        QVERIFY(s.host.backups.isEmpty());
        s.close();
        QCOMPARE(snapshotOf(s.path, true), after);
    }

    void upgradeLog()
    {
        Start s{QString()};
        ScriptedPrompts p;
        runUpgrades(s.host);
        const QString log = logText(s.session());
        for (const char* line :
             {"CreateTables for auxillay\r\npreparing to add auxDisposition\r\n", "Call openModelAuxRecordsets\r\n",
              "Add Heading Record; Column1, Column1 Heading\r\n",
              "Column prefix added to Person\r\nColumn suffix added to Person\r\n",
              "Column CustomTag added to Firearm\r\n", "Column PictureNote added to Picture\r\n",
              "CreateTables for upgradeTo6\r\npreparing to add Accesories\r\n",
              "Start CreateIndexes for upgradeTo6\r\nComplete CreateIndexes for upgradeTo6\r\n",
              "Add Record; 840, USA, United States\r\n", "Finish addCountryRecords\r\n",
              "Rebuild Person with an AutoIncrement key\r\n"})
            QVERIFY2(log.contains(QString::fromUtf8(line)), line);
        QVERIFY(!log.contains(QStringLiteral("Error")));
        QCOMPARE(s.host.captions, QStringList({"Upgrading ... add auxil dbs!", "Upgrading ... add new views!",
                                               "Upgrading ... add new fields!", "Upgrading ... add nations!"}));
        QCOMPARE(s.host.reopened, 2);   // the test's own open, then the version-6 step's
    }

    void failedStep_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("sabotage");   // SQL run on the old file, undone before the next start
        QTest::addColumn<QString>("repair");
        QTest::addColumn<QString>("results");
        QTest::addColumn<QString>("stuckAt");
        QTest::newRow("custom-field model unreadable") << "4.8.24" << "" << "" << "0" << "4.8.24";
        QTest::newRow("view name taken") << "4.8.26" << "CREATE TABLE viewReceipts (x)" << "DROP TABLE viewReceipts"
                                         << "00000" << "4.8.26";
        QTest::newRow("index name taken") << "5.2" << "CREATE TABLE FirearmType (x)" << "DROP TABLE FirearmType"
                                          << "00000" << "5.2";
        QTest::newRow("country row refused") << "5.2" << "CREATE TABLE Country (seqKey INTEGER PRIMARY KEY, x)"
                                             << "DROP TABLE Country" << "00000" << "5.2";
    }
    // A step that fails half-way leaves the file as it was; once the cause is
    // gone the next start upgrades it.
    void failedStep()
    {
        QFETCH(QString, version);
        QFETCH(QString, sabotage);
        QFETCH(QString, repair);
        QFETCH(QString, results);
        QFETCH(QString, stuckAt);
        Start s(version);
        BrokenModel broken;
        if (sabotage.isEmpty())
            setCustomFieldModelSource(&broken);
        else
            QVERIFY(s.databases().adoMainConn->execute(sabotage));
        s.close();
        const QString before = snapshotOf(s.path, true);
        s.open();
        {
            ScriptedPrompts p;
            QString got;
            for (bool r : runUpgrades(s.host))
                got += r ? u'1' : u'0';
            QCOMPARE(got, results);
            QCOMPARE(getVersion(s.host), stuckAt);
            if (sabotage.isEmpty())
                QVERIFY(s.session().upgradeFailed());
            if (version == u"5.2")
                QCOMPARE(p.last().text, QStringLiteral("Upgrade of database to version 6.0 failed.  Please send ")
                                            + dataFolder() + QStringLiteral("/arqbUpdate.log to support@example.org"));
        }
        QVERIFY(logText(s.session()).contains(QStringLiteral("Error, upgradeDB")));
        s.close();
        QCOMPARE(snapshotOf(s.path, true), before);

        setCustomFieldModelSource(nullptr);
        s.open();
        if (!repair.isEmpty())
            QVERIFY(s.databases().adoMainConn->execute(repair));
        ScriptedPrompts p;
        runUpgrades(s.host);
        QCOMPARE(getVersion(s.host), QStringLiteral("6.0"));
        s.close();
        QCOMPARE(snapshotOf(s.path, false), m_freshSchema);
    }

    // A backup that was not made does not stop an upgrade: the version-6
    // step goes on as the first step does (the host tells the user).
    void declinedBackupBeforeVersion6_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("4.8.24") << "4.8.24" << kPrompt;
        QTest::newRow("5.2") << "5.2" << kPromptFirearms;
    }
    void declinedBackupBeforeVersion6()
    {
        QFETCH(QString, version);
        QFETCH(QString, prompt);
        Start s(version);
        s.host.backupSucceeds = false;
        ScriptedPrompts p;
        const QList<bool> results = runUpgrades(s.host);
        QVERIFY(results.size() == 5 && results.at(2) && results.at(3));
        QCOMPARE(getVersion(s.host), QStringLiteral("6.0"));
        QCOMPARE(p.texts(), QStringList{prompt});
        QCOMPARE(s.host.backups.size(), 1);
        QCOMPARE(runUpgrades(s.host), QList<bool>({false, false, false, false, false}));
    }

    // The version-6 step run on a collection that already has some of its
    // columns adds only the missing ones and keeps what the others hold.
    void version6StepOverSomeOfItsColumns()
    {
        Start s(QStringLiteral("5.2"));
        db::Connection& conn = *s.databases().adoMainConn;
        for (const char* sql : {"ALTER TABLE Firearm ADD COLUMN HeadSpace TEXT", "ALTER TABLE Firearm ADD COLUMN InsuredValue CURRENCY",
                                "ALTER TABLE Person ADD COLUMN Email TEXT", "UPDATE Firearm SET HeadSpace = '1.63', InsuredValue = 900"})
            QVERIFY2(conn.execute(QString::fromLatin1(sql)), sql);
        ScriptedPrompts p;
        QCOMPARE(runUpgrades(s.host), QList<bool>({false, false, true, true, false}));
        QCOMPARE(getVersion(s.host), QStringLiteral("6.0"));
        const QString log = logText(s.session());
        QVERIFY(log.contains(QStringLiteral("Column CustomTag added to Firearm\r\n")));
        QVERIFY(log.contains(QStringLiteral("Column Web added to Person\r\n")));
        for (const char* kept : {"Column HeadSpace added", "Column InsuredValue added", "Column Email added", "Error"})
            QVERIFY2(!log.contains(QString::fromLatin1(kept)), kept);
        db::Connection& upgraded = *s.databases().adoMainConn;   // the version-6 step opened it again
        QCOMPARE(upgraded.scalar(QStringLiteral("SELECT group_concat(HeadSpace || '/' || InsuredValue) "
                                                "FROM Firearm")).value().toString(),
                 QStringLiteral("1.63/900,1.63/900"));
        QCOMPARE(upgraded.columnNames(QStringLiteral("Firearm")).value().count(QStringLiteral("HeadSpace")), 1);
    }

    // The text columns the version-6 step adds refuse the empty text: in a
    // new collection, in one the step upgrades, and through the step that
    // gives the rule to a collection whose columns were added without it.
    void addedColumnsRefuseEmptyText()
    {
        auto refuses = [](db::Connection& conn) {
            QStringList accepted;
            const QList<QPair<QString, QString>> columns = {
                {"Firearm", "CustomTag"},       {"Firearm", "Nationality"},      {"Firearm", "MetalFinish"},
                {"Firearm", "DateManufactured"}, {"Firearm", "StockOrGripType"}, {"Firearm", "StorageLocation"},
                {"Firearm", "HeadSpace"},       {"Person", "Email"},             {"Person", "Web"},
                {"Person", "TransactionComments"}, {"Picture", "PictureNote"}};
            for (const auto& [table, column] : columns) {
                const QString t = table, c = column;
                if (conn.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t)).value().toInt() == 0
                    && !conn.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t)))
                    accepted << t + QStringLiteral(" takes no row: ") + conn.lastError().description;
                if (conn.execute(QStringLiteral("UPDATE %1 SET %2 = ''").arg(t, c)))
                    accepted << t + u'.' + c;
                else if (conn.lastError().description != QStringLiteral("Field '%1' cannot be a zero-length string.").arg(c))
                    accepted << t + u'.' + c + QStringLiteral(": ") + conn.lastError().description;
                // Null and a text stay welcome.
                if (!conn.execute(QStringLiteral("UPDATE %1 SET %2 = NULL").arg(t, c))
                    || !conn.execute(QStringLiteral("UPDATE %1 SET %2 = 'x'").arg(t, c)))
                    accepted << t + u'.' + c + QStringLiteral(" refuses a text");
            }
            return accepted;
        };
        {
            arqtest::TempDataFolder folder;
            QVERIFY(createCollectionDatabase(folder.file(kCollectionFile)));
            db::Connection conn;
            QVERIFY(conn.open(folder.file(kCollectionFile)));
            QCOMPARE(refuses(conn), QStringList());
        }
        {
            Start s(QStringLiteral("5.2"));
            ScriptedPrompts p;
            runUpgrades(s.host);
            QCOMPARE(upgradeEmptyTextRules(s.host), false);   // the step's columns carry the rule already
            QCOMPARE(refuses(*s.databases().adoMainConn), QStringList());
        }
        {
            // Columns added without the rule, some holding the empty text.
            Start s(QStringLiteral("5.2"));
            db::Connection& conn = *s.databases().adoMainConn;
            for (const char* c : {"CustomTag", "Nationality", "MetalFinish", "DateManufactured", "StockOrGripType",
                                     "StorageLocation", "HeadSpace"})
                QVERIFY(conn.execute(QStringLiteral("ALTER TABLE Firearm ADD COLUMN %1 TEXT").arg(QLatin1String(c))));
            for (const char* c : {"Email", "Web", "TransactionComments"})
                QVERIFY(conn.execute(QStringLiteral("ALTER TABLE Person ADD COLUMN %1 TEXT").arg(QLatin1String(c))));
            QVERIFY(conn.execute(QStringLiteral("ALTER TABLE Picture ADD COLUMN PictureNote TEXT")));
            QVERIFY(conn.execute(QStringLiteral("UPDATE Firearm SET CustomTag = '', HeadSpace = '1.63'")));
            ScriptedPrompts p;
            runUpgrades(s.host);
            QCOMPARE(getVersion(s.host), QStringLiteral("6.0"));
            QVERIFY(upgradeEmptyTextRules(s.host));
            QVERIFY(!upgradeEmptyTextRules(s.host));   // a second start changes nothing
            db::Connection& after = *s.databases().adoMainConn;
            QCOMPARE(after.scalar(QStringLiteral("SELECT count(*) FROM Firearm WHERE CustomTag IS NULL")).value().toInt(),
                     after.scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt());
            QCOMPARE(after.scalar(QStringLiteral("SELECT max(HeadSpace) FROM Firearm")).value().toString(), QStringLiteral("1.63"));
            QCOMPARE(refuses(after), QStringList());
        }
    }

    // Dates of every Date column end in one stored form; a text that is no
    // date stays as it is, and a second start writes nothing.
    void datesRewrittenInOneForm()
    {
        Start s(QStringLiteral("6.0"));
        db::Connection& conn = *s.databases().adoMainConn;
        const QStringList stored = {"2019-04-01", "4/2/2019", "2019-04-03 00:00:00", "2019-04-04T13:05:00",
                                    "not a date"};
        for (const QString& d : stored)
            QVERIFY(conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, Date) VALUES (999, ?)"), {d}));
        QVERIFY(conn.execute(QStringLiteral("INSERT INTO Firearm (Manufacturer, dateCurValue) VALUES ('Colt', '2001-02-03')")));
        QVERIFY(upgradeDateForms(s.host));
        QCOMPARE(conn.scalar(QStringLiteral("SELECT group_concat(Date, '|') FROM (SELECT Date FROM Receipt "
                                            "WHERE ItemSeqKey = 999 ORDER BY rowid)")).value().toString(),
                 QStringLiteral("2019-04-01 00:00:00|2019-04-02 00:00:00|2019-04-03 00:00:00|2019-04-04 13:05:00|"
                                "not a date"));
        QCOMPARE(conn.scalar(QStringLiteral("SELECT DISTINCT dateCurValue FROM Firearm")).value().toString(),
                 QStringLiteral("2001-02-03 00:00:00"));
        s.close();
        const QString after = snapshotOf(s.path, true);
        s.open();
        QVERIFY(!upgradeDateForms(s.host));
        s.close();
        QCOMPARE(snapshotOf(s.path, true), after);
    }

    // The search for dates of another form reads every date of the
    // collection: it runs once per collection, whether it found some or
    // not, and the file records that it ran.
    void dateFormsSearchedOnce_data()
    {
        QTest::addColumn<bool>("otherForms");   // the first search finds dates of another form
        QTest::newRow("nothing to rewrite") << false;
        QTest::newRow("dates rewritten") << true;
    }
    void dateFormsSearchedOnce()
    {
        QFETCH(bool, otherForms);
        Start s(QStringLiteral("6.0"));
        const QString insert = QStringLiteral("INSERT INTO Receipt (ItemSeqKey, Date) VALUES (?, '4/2/2019')");
        if (otherForms)
            QVERIFY(s.databases().adoMainConn->execute(insert, {998}));
        QCOMPARE(upgradeDateForms(s.host), otherForms);
        // The record is in the file: a later start skips the search.
        s.close();
        s.open();
        QVERIFY(s.databases().adoMainConn->execute(insert, {999}));
        QVERIFY(!upgradeDateForms(s.host));
        QCOMPARE(s.databases().adoMainConn->scalar(QStringLiteral("SELECT Date FROM Receipt WHERE ItemSeqKey = 999")).value()
                     .toString(),
                 QStringLiteral("4/2/2019"));
        QVERIFY(!logText(s.session()).contains(QLatin1String("Error, upgradeDateForms")));
    }

    // The backup the upgrade makes when no window serves it holds the rows
    // the collection's write-ahead log holds and its file does not yet.
    void defaultBackupHoldsLoggedRows()
    {
        arqtest::TempDataFolder folder;
        const QString path = folder.file(kCollectionFile);
        QString error;
        QVERIFY2(arqtest::buildCollectionAtVersion(path, QStringLiteral("4.8.24"), &error), qPrintable(error));
        QVERIFY(QFile::copy(path, folder.file(QStringLiteral("built.db"))));   // the schema before the upgrade
        QVERIFY2(arqtest::leaveUnfinishedWrite(path, arqtest::WriterJournal::WriteAhead, &error), qPrintable(error));
        folder.databases().collectionPath = path;
        PlainUpgradeHost plain(folder.session());
        QVERIFY(plain.openConnection());
        ScriptedPrompts p;
        upgradeDB(plain);   // offers the backup first
        plain.closeConnections();
        const QString backup = folder.file(QStringLiteral("ARQBBUpreUpgrade.db"));
        QVERIFY(QFileInfo::exists(backup));
        QVERIFY(!QFileInfo::exists(backup + QStringLiteral("-wal")));
        QCOMPARE(QFile::permissions(backup) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(arqtest::writerRowsIn(backup), QStringLiteral("committed 1, unfinished 0"));
        QCOMPARE(snapshotOf(backup, false), snapshotOf(folder.file(QStringLiteral("built.db")), false));
    }

    // The country list is added once: a second copy adds nothing, and a
    // partly filled list only gets its missing rows.
    void countriesSeededOnce()
    {
        Start s(QStringLiteral("6.0"));
        db::Connection& conn = *s.databases().adoMainConn;
        QVERIFY(conn.execute(QStringLiteral("DELETE FROM Country WHERE seqKey > 400")));
        const int kept = conn.scalar(QStringLiteral("SELECT count(*) FROM Country")).value().toInt();
        QVERIFY(kept > 0 && kept < 249);
        QVERIFY(populateCountryTable(conn, false));
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM Country")).value().toInt(), 249);
        QVERIFY(populateCountryTable(conn, false));
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM Country")).value().toInt(), 249);
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(DISTINCT LongName) FROM Country")).value().toInt(), 249);
    }

    // A version-6 collection the earlier program left keeps a plain Person
    // key. The rebuild keeps every row with its key and the table's indexes,
    // and from then on no key at or below the highest one ever named is
    // issued: not the one of a person deleted while a record or a custom value
    // still names it, and not that of the person just deleted.
    void personKeyRebuilt_data()
    {
        QTest::addColumn<QString>("naming");    // SQL naming the highest key, or ""
        QTest::addColumn<qint64>("nextKey");
        QTest::newRow("persons only") << "" << qint64(3);
        QTest::newRow("receipt of a deleted person")
            << "UPDATE Receipt SET PersonSeqKey = 7" << qint64(8);
        QTest::newRow("disposition of a deleted person")
            << "UPDATE Disposition SET PersonSeqKey = 9" << qint64(10);
        QTest::newRow("custom value of a deleted person")
            << "INSERT INTO auxPerson (seqKey, columnKey, columnData) VALUES (12, 'Column1', 'x')" << qint64(13);
        QTest::newRow("beyond 32 bits")
            << "INSERT INTO Person (seqKey, firstName, lastName, Known) VALUES (5000000000, 'Big', 'Key', 0)"
            << qint64(5000000001);
    }
    void personKeyRebuilt()
    {
        QFETCH(QString, naming);
        QFETCH(qint64, nextKey);
        Start s(QStringLiteral("5.2"));
        ScriptedPrompts p;
        leftByEarlierProgram(s.host);
        db::Connection& conn = *s.databases().adoMainConn;
        QVERIFY(!personCreateSql(conn).contains(QStringLiteral("AUTOINCREMENT")));
        QVERIFY(conn.execute(QStringLiteral("CREATE INDEX PersonLastName ON Person (lastName)")));
        if (!naming.isEmpty())
            QVERIFY(conn.execute(naming));
        const QString rows = arqtest::dataSnapshot(conn);
        const QString parties = viewRows(conn);
        QVERIFY(parties.contains(QStringLiteral("Frontier Arms LLC")) || naming.contains(u"Disposition"));

        QVERIFY(upgradePersonKey(s.host));
        QVERIFY(personCreateSql(conn).contains(QStringLiteral("AUTOINCREMENT")));
        QCOMPARE(arqtest::dataSnapshot(conn), rows);   // every row, with its key
        QCOMPARE(viewRows(conn), parties);             // the views read the new table
        QVERIFY(conn.indexExists(QStringLiteral("PersonLastName")).found());
        QVERIFY(logText(s.session()).contains(QStringLiteral("Rebuild Person with an AutoIncrement key\r\n")));
        QVERIFY(!logText(s.session()).contains(QStringLiteral("Error")));

        // Done once: a second start changes nothing.
        s.close();
        const QString after = snapshotOf(s.path, true) + sequenceOf(s.path);
        s.open();
        QVERIFY(!upgradePersonKey(s.host));
        s.close();
        QCOMPARE(snapshotOf(s.path, true) + sequenceOf(s.path), after);
        s.open();

        db::Connection& reopened = *s.databases().adoMainConn;
        const QString insert = QStringLiteral("INSERT INTO Person (firstName, lastName) VALUES ('New', 'Person')");
        QVERIFY(reopened.execute(insert));
        QCOMPARE(reopened.lastInsertId(), nextKey);
        QVERIFY(reopened.execute(QStringLiteral("DELETE FROM Person WHERE seqKey = ?"), {nextKey}));
        QVERIFY(reopened.execute(insert));
        QCOMPARE(reopened.lastInsertId(), nextKey + 1);
        QCOMPARE(p.texts(), QStringList{kPromptFirearms});   // the earlier steps' only
    }

    void personKeyFailure_data()
    {
        QTest::addColumn<QStringList>("sabotage");
        QTest::addColumn<QString>("repair");
        QTest::newRow("row the rebuilt table refuses")
            << QStringList{"PRAGMA ignore_check_constraints = ON",
                           "UPDATE Person SET firstName = printf('%.60c', 'x') WHERE seqKey = 1",
                           "PRAGMA ignore_check_constraints = OFF"}
            << "UPDATE Person SET firstName = 'John' WHERE seqKey = 1";
        QTest::newRow("column this version does not know")
            << QStringList{"ALTER TABLE Person ADD COLUMN Nickname TEXT"}
            << "ALTER TABLE Person DROP COLUMN Nickname";
        QTest::newRow("temporary name taken") << QStringList{"CREATE TABLE Person_rebuild (x)"}
                                              << "DROP TABLE Person_rebuild";
    }
    // A rebuild that fails leaves the file as it was and logs the error; once
    // the cause is gone the next start rebuilds.
    void personKeyFailure()
    {
        QFETCH(QStringList, sabotage);
        QFETCH(QString, repair);
        Start s(QStringLiteral("5.2"));
        ScriptedPrompts p;
        leftByEarlierProgram(s.host);
        for (const QString& sql : sabotage)
            QVERIFY2(s.databases().adoMainConn->execute(sql),
                     qPrintable(s.databases().adoMainConn->lastError().description));
        s.close();
        const QString before = snapshotOf(s.path, true) + sequenceOf(s.path);
        s.open();
        QVERIFY(!upgradePersonKey(s.host));
        QVERIFY(logText(s.session()).contains(QStringLiteral("Error, upgradePersonKey")));
        s.close();
        QCOMPARE(snapshotOf(s.path, true) + sequenceOf(s.path), before);

        s.open();
        QVERIFY(s.databases().adoMainConn->execute(repair));
        QVERIFY(upgradePersonKey(s.host));
        QVERIFY(personCreateSql(*s.databases().adoMainConn).contains(QStringLiteral("AUTOINCREMENT")));
        QCOMPARE(p.texts(), QStringList{kPromptFirearms});   // the earlier steps' only
    }

    // A version-6 collection the earlier program left has no indexes on the
    // item key of pictures, receipts and dispositions: a start adds them, and
    // the next start changes nothing.
    void itemKeyIndexesAdded()
    {
        Start s(QStringLiteral("5.2"));
        ScriptedPrompts p;
        withoutItemKeyIndexes(s.host);
        db::Connection& conn = *s.databases().adoMainConn;
        // One of them already there: only the others are added.
        QVERIFY(conn.execute(QStringLiteral("CREATE INDEX Receipt_ItemSeqKey ON Receipt (ItemSeqKey)")));

        QVERIFY(upgradeItemKeyIndexes(s.host));
        QVERIFY(logText(s.session()).contains(QStringLiteral("Create ItemSeqKey indexes\r\n")));
        QVERIFY(!logText(s.session()).contains(QStringLiteral("Error")));
        s.close();
        QCOMPARE(snapshotOf(s.path, false), m_freshSchema);
        const QString after = snapshotOf(s.path, true);
        s.open();
        QVERIFY(!upgradeItemKeyIndexes(s.host));
        s.close();
        QCOMPARE(snapshotOf(s.path, true), after);
    }

    // An index that cannot be made leaves the file as it was, none of the
    // three added, and logs the error; once the cause is gone the next start
    // adds them.
    void itemKeyIndexesFailure()
    {
        Start s(QStringLiteral("5.2"));
        ScriptedPrompts p;
        withoutItemKeyIndexes(s.host);
        db::Connection& conn = *s.databases().adoMainConn;
        QVERIFY(conn.execute(QStringLiteral("CREATE TABLE Disposition_ItemSeqKey (x)")));
        s.close();
        const QString before = snapshotOf(s.path, true);
        s.open();
        QVERIFY(!upgradeItemKeyIndexes(s.host));
        QVERIFY(logText(s.session()).contains(QStringLiteral("Error, upgradeItemKeyIndexes")));
        s.close();
        QCOMPARE(snapshotOf(s.path, true), before);

        s.open();
        QVERIFY(s.databases().adoMainConn->execute(QStringLiteral("DROP TABLE Disposition_ItemSeqKey")));
        QVERIFY(upgradeItemKeyIndexes(s.host));
        s.close();
        QCOMPARE(snapshotOf(s.path, false), m_freshSchema);
    }

    // A version-6 collection without the index on the items' Manufacturer
    // gets it at the next start; the start after changes nothing. An index
    // that cannot be made leaves the file as it was and is logged.
    void itemOrderIndexAdded()
    {
        Start s(QStringLiteral("5.2"));
        ScriptedPrompts p;
        withoutItemKeyIndexes(s.host);
        QVERIFY(upgradeItemKeyIndexes(s.host));
        db::Connection& conn = *s.databases().adoMainConn;
        QVERIFY(conn.execute(QStringLiteral("DROP INDEX Firearm_Manufacturer")));
        QVERIFY(conn.execute(QStringLiteral("CREATE TABLE Firearm_Manufacturer (x)")));
        s.close();
        const QString before = snapshotOf(s.path, true);
        s.open();
        QVERIFY(!upgradeItemOrderIndex(s.host));
        QVERIFY(logText(s.session()).contains(QStringLiteral("Error, upgradeItemOrderIndex")));
        s.close();
        QCOMPARE(snapshotOf(s.path, true), before);

        s.open();
        QVERIFY(s.databases().adoMainConn->execute(QStringLiteral("DROP TABLE Firearm_Manufacturer")));
        QVERIFY(upgradeItemOrderIndex(s.host));
        QVERIFY(logText(s.session()).contains(QStringLiteral("Create the Manufacturer index of the items\r\n")));
        s.close();
        QCOMPARE(snapshotOf(s.path, false), m_freshSchema);
        const QString after = snapshotOf(s.path, true);
        s.open();
        QVERIFY(!upgradeItemOrderIndex(s.host));
        s.close();
        QCOMPARE(snapshotOf(s.path, true), after);
    }

    // Another program holding the collection (BEGIN EXCLUSIVE) refuses the
    // reads of its schema: a table, view or index whose presence could not
    // be read is neither there nor missing, and a column list that could not
    // be read is no empty one. Each schema operation and each step is
    // refused with that cause and changes nothing; once the hold is gone
    // the step does its work.
    void schemaReadsRefusedUnderHold_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("table") << "table";
        QTest::newRow("columns") << "columns";
        QTest::newRow("index") << "index";
        QTest::newRow("view") << "view";
        QTest::newRow("Person key step") << "upgradePersonKey";
        QTest::newRow("item key indexes step") << "upgradeItemKeyIndexes";
        QTest::newRow("date forms step") << "upgradeDateForms";
    }
    void schemaReadsRefusedUnderHold()
    {
        QFETCH(QString, operation);
        const QMap<QString, std::function<bool(UpgradeHost&)>> steps = {
            {QStringLiteral("upgradePersonKey"), upgradePersonKey},
            {QStringLiteral("upgradeItemKeyIndexes"), upgradeItemKeyIndexes},
            {QStringLiteral("upgradeDateForms"), upgradeDateForms}};
        Start s(QStringLiteral("5.2"));
        ScriptedPrompts p;
        leftByEarlierProgram(s.host);
        db::Connection& conn = *s.databases().adoMainConn;
        // Work for each step: Person's old key, an item key index missing,
        // a date of another form.
        QVERIFY(conn.execute(QStringLiteral("DROP INDEX Receipt_ItemSeqKey")));
        QVERIFY(conn.execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, Date) VALUES (999, '4/2/2019')")));
        auto stored = [&] {
            return arqtest::schemaSnapshot(conn) + QStringLiteral("\nuser_version ")
                   + conn.scalar(QStringLiteral("PRAGMA user_version")).value().toString();
        };
        const QString before = stored();

        auto other = std::make_unique<arqtest::OutsideHold>(s.path, QStringLiteral("writer"), 60);
        QVERIFY(other->holding());
        const db::SchemaRegistry& reg = db::SchemaRegistry::collection();
        bool done = true;
        if (operation == u"table")
            done = schema::ensureTable(conn, *reg.table(QStringLiteral("WishList")));
        else if (operation == u"columns")
            done = schema::ensureColumns(conn, QStringLiteral("Person"), schema::personColumns6());
        else if (operation == u"index")
            done = schema::ensureIndex(conn, schema::itemKeyIndexes().first());
        else if (operation == u"view")
            done = schema::ensureView(conn, schema::viewReceipts());
        else
            done = steps.value(operation)(s.host);
        QVERIFY(!done);
        if (steps.contains(operation))
            QVERIFY2(logText(s.session()).contains(QStringLiteral("Error, %1; Err.Number = %2 ").arg(operation).arg(db::ErrInUse)),
                     qPrintable(logText(s.session())));
        else
            QCOMPARE(conn.lastError().number, qint64(db::ErrInUse));
        QVERIFY(other->end());
        other.reset();
        QCOMPARE(stored(), before);

        if (steps.contains(operation))
            QVERIFY(steps.value(operation)(s.host));
    }

    // Stamping needs the System row; without it nothing runs.
    void noSystemRow()
    {
        Start s(QStringLiteral("4.8.26"));
        QVERIFY(s.databases().adoMainConn->execute(QStringLiteral("DELETE FROM System")));
        ScriptedPrompts p;
        QVERIFY(!setVersion(s.host, QStringLiteral("5.2")));
        QCOMPARE(runUpgrades(s.host), QList<bool>({false, false, false, false, false}));
        QVERIFY(p.texts().isEmpty());
        QCOMPARE(s.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM System")).value().toInt(), 0);
    }
};

QTEST_MAIN(tst_Upgrade)
#include "tst_upgrade.moc"
