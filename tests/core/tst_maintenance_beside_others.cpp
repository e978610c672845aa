// Compact, Clear and Restore while other programs have the collection open.
// The other programs are real processes (this test program started again
// in another role) that use SQLite as any program does: one saves a row
// every few milliseconds with SQLite's default busy handling (none: a save
// that meets a lock fails at once), one keeps its connection open across
// the utilities' work and reads and saves when told.
#include "core/rules/compact.h"
#include "core/rules/connections.h"
#include "core/rules/database_copies.h"
#include "core/rules/file_checks.h"
#include "core/write_access.h"
#include "platform/db/connection.h"
#include "platform/prompt.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

using namespace arq;

namespace {

constexpr int kItems = 60000;
constexpr int kRounds = 3;

// ---- The other programs ----------------------------------------------------

// Saves a row "OUT-<round>-<n>" every 2 ms until the stop file appears, and prints
// "ok <n>" for each save SQLite told done, "fail <n> <code> <message>" for
// each it refused.
int writerRole(const char* path, const char* round, const char* stopFile)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_extended_result_codes(db, 1);
    for (long n = 1; !QFile::exists(QString::fromLocal8Bit(stopFile)); ++n) {
        const std::string sql = "INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo) "
                                "VALUES ('Outside', 'Writer', 'Rifle', '.22', 'OUT-"
            + std::string(round) + '-' + std::to_string(n) + "')";
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            std::printf("ok %ld\n", n);
        else
            std::printf("fail %ld %d %s\n", n, rc, sqlite3_errmsg(db));
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sqlite3_close(db);
    return 0;
}

// Keeps one connection open; reads commands from its input: "count" prints
// the items it reads, "save <tag>" saves an item with that serial number
// and prints "saved" or "error <code> <message>", "quit" ends.
int keeperRole(const char* path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
        if (line == "count") {
            sqlite3_stmt* st = nullptr;
            long long count = -1;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Firearm", -1, &st, nullptr) == SQLITE_OK
                && sqlite3_step(st) == SQLITE_ROW)
                count = sqlite3_column_int64(st, 0);
            const int rc = sqlite3_finalize(st);
            if (count < 0)
                std::printf("error %d %s\n", rc, sqlite3_errmsg(db));
            else
                std::printf("%lld\n", count);
        } else if (line.rfind("save ", 0) == 0) {
            const std::string sql = "INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo) "
                                    "VALUES ('Outside', 'Keeper', 'Rifle', '.22', '"
                + line.substr(5) + "')";
            const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                std::printf("saved\n");
            else
                std::printf("error %d %s\n", rc, sqlite3_errmsg(db));
        }
        std::fflush(stdout);
    }
    sqlite3_close(db);
    return 0;
}

// ---- Reading the file as it stands ------------------------------------------

QVariant valueIn(const QString& path, const QString& sql)
{
    db::Connection c;
    if (!c.open(path))
        return {};
    return c.scalar(sql);
}

qint64 itemsIn(const QString& path)
{
    return valueIn(path, QStringLiteral("SELECT count(*) FROM Firearm")).toLongLong();
}

// The outside saves of the given numbers that the file lacks.
QStringList savesMissing(const QString& path, int round, const QList<long>& told)
{
    QStringList missing;
    db::Connection c;
    if (!c.open(path))
        return {QStringLiteral("cannot open")};
    for (long n : told)
        if (c.scalar(QStringLiteral("SELECT count(*) FROM Firearm WHERE SerialNo = ?"),
                     {QStringLiteral("OUT-%1-%2").arg(round).arg(n)})
                .toLongLong()
            != 1)
            missing << QString::number(n);
    return missing;
}

// The other program that keeps its connection.
class Keeper {
public:
    explicit Keeper(const QString& path)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--keeper"), path});
        m_process.waitForStarted();
    }
    ~Keeper()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    QString ask(const QByteArray& command)
    {
        m_process.write(command + '\n');
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(20000))
                return QStringLiteral("no answer");
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

private:
    QProcess m_process;
};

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
        QTemporaryDir stops;
        const QString stopFile = stops.filePath(QStringLiteral("stop"));
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), path, QString::number(round), stopFile});
        QVERIFY(writer.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (writer.bytesAvailable() < 50 && clock.elapsed() < 10000)
            writer.waitForReadyRead(100);

        const qint64 sizeBefore = QFileInfo(path).size();
        QVERIFY(CompactDB());
        QCOMPARE(prompts.texts(), QStringList());
        QTest::qWait(30);   // the other program saves after the compaction too
        QFile(stopFile).open(QIODevice::WriteOnly);
        QVERIFY(writer.waitForFinished(20000));
        QCOMPARE(writer.exitCode(), 0);

        QList<long> told;
        QStringList failures;
        for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
            if (line.startsWith("ok "))
                told << line.mid(3).toLong();
            else if (line.startsWith("fail ")) {
                const QList<QByteArray> parts = line.split(' ');
                const int code = parts.value(2).toInt() & 0xff;
                if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
                    failures << QString::fromUtf8(line);
            }
        }
        QVERIFY2(told.size() > 5, qPrintable(QString::number(told.size())));
        QCOMPARE(failures, QStringList());
        QCOMPARE(savesMissing(path, round, told), QStringList());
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

    Keeper keeper(path);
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

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--writer") == 0)
        return writerRole(argv[2], argv[3], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "--keeper") == 0)
        return keeperRole(argv[2]);
    QApplication app(argc, argv);
    TestMaintenanceBesideOthers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_maintenance_beside_others.moc"
