// Compact, Clear and Restore while other programs have the collection open.
// The other programs are real processes that use SQLite as any program
// does (support/outside_sqlite.h): one saves a row every few milliseconds
// with SQLite's default busy handling (none: a save that meets a lock fails
// at once), one keeps its connection open across the utilities' work and
// reads and saves when told.
#include "core/rules/compact.h"
#include "core/rules/connections.h"
#include "core/rules/database_copies.h"
#include "core/rules/file_checks.h"
#include "core/write_access.h"
#include "platform/db/connection.h"
#include "platform/prompt.h"
#include "support/fixtures.h"
#include "support/outside_sqlite.h"

#include <QDir>
#include <QFile>
#include <QtTest>


using namespace arq;

namespace {

constexpr int kItems = 60000;
constexpr int kRounds = 3;

QVariant valueIn(const QString& path, const QString& sql)
{
    db::Connection c;
    if (!c.open(path))
        return {};
    return c.scalar(sql).value();
}

qint64 itemsIn(const QString& path)
{
    return valueIn(path, QStringLiteral("SELECT count(*) FROM Firearm")).toLongLong();
}

} // namespace

class TestMaintenanceBesideOthers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void compactWhileAnotherProgramSaves();
    void connectionKeptAcrossTheUtilities();

private:
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
};

void TestMaintenanceBesideOthers::initTestCase()
{
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    db::Connection c;
    QVERIFY(c.open(m_fx->collectionPath()));
    // Items made by SQLite from a counter, and pages left free for the
    // compaction to take back.
    QVERIFY2(c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo, Comments) "
                                      "SELECT 'Maker ' || (i % 300), 'Model ' || (i % 1000), 'Rifle', '.22', "
                                      "'SN-' || i, printf('%.200c', 'x') FROM n")
                           .arg(kItems)),
             qPrintable(c.lastError().description));
    QVERIFY(c.execute(QStringLiteral("DELETE FROM Firearm WHERE SerialNo LIKE 'SN-%' AND seqKey % 3 = 0")));
}

// Every save the other program was told done is in arqb.db after each
// compaction, none of its saves failed with an I/O error (only "busy",
// while the compaction held the file), and the file is whole.
void TestMaintenanceBesideOthers::compactWhileAnotherProgramSaves()
{
    const QString path = m_fx->collectionPath();
    for (int round = 0; round < kRounds; ++round) {
        ScriptedPrompts prompts;
        arqtest::OutsideWriter writer(path, QStringLiteral("OUT%1").arg(round));
        QVERIFY(writer.waitForSaves(10));
        const qint64 sizeBefore = QFileInfo(path).size();
        QVERIFY(CompactDB());
        QCOMPARE(prompts.texts(), QStringList());
        QVERIFY(writer.waitForSaves(writer.told.size() + 5));   // it saves after the compaction too
        QVERIFY(writer.stop());
        QCOMPARE(writer.otherFailures, QStringList());
        QCOMPARE(writer.missingIn(path), QStringList());
        QVERIFY(checkIntegrity(path));
        if (round == 0)
            QVERIFY2(QFileInfo(path).size() < sizeBefore, "the file was compacted");
        QVERIFY(itemsIn(compactionFiles(path).safetyCopy) > 0);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    }
}

// A program that keeps its connection across Compact, Clear and Restore
// reads after each what arqb.db holds, and its next save is done.
void TestMaintenanceBesideOthers::connectionKeptAcrossTheUtilities()
{
    const QString path = m_fx->collectionPath();
    const QString backup = m_fx->file(QStringLiteral("ARQBBU.db"));
    db::DbError error;
    QVERIFY2(backupDatabase(path, backup, &error), qPrintable(error.description));
    const qint64 inBackup = itemsIn(backup);
    ScriptedPrompts prompts;

    arqtest::OutsideKeeper keeper(path);
    QCOMPARE(keeper.ask("count"), QString::number(itemsIn(path)));
    struct Step {
        const char* name;
        std::function<bool()> work;
        qint64 items;
    };
    const qint64 now = itemsIn(path);
    const Step steps[] = {
        {"compact", [] { return CompactDB(); }, now},
        {"clear", [&] { return replaceCollectionDatabase(m_fx->clearPath(), &error); }, 0},
        {"restore", [&] { return replaceCollectionDatabase(backup, &error); }, inBackup},
    };
    for (const Step& step : steps) {
        QVERIFY2(step.work(), qPrintable(QString::fromLatin1(step.name) + QStringLiteral(": ") + error.description));
        QCOMPARE(prompts.texts(), QStringList());
        QCOMPARE(itemsIn(path), step.items);
        QCOMPARE(keeper.ask("count"), QString::number(step.items));
        QCOMPARE(keeper.ask(QByteArray("save KEPT-") + step.name), QStringLiteral("saved"));
        QCOMPARE(valueIn(path, QStringLiteral("SELECT count(*) FROM Firearm WHERE SerialNo = 'KEPT-%1'")
                                   .arg(QString::fromLatin1(step.name)))
                     .toLongLong(),
                 1);
        QVERIFY(checkIntegrity(path));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    }
}

QTEST_MAIN(TestMaintenanceBesideOthers)
#include "tst_maintenance_beside_others.moc"
