// The judgement of a log found beside the collection at the start, each rule
// shown by what the owner sees: a checkpoint cut short by a power loss, a log
// SQLite reads nothing from, a page image a checkpoint left in the file,
// another copy's log that looks like a restart of the program's, a saved copy
// put over a file whose checkpoint was cut short, a hot rollback journal
// beside another collection, and the record written so that a power loss
// never leaves it half written.
//
// A power loss is made real: the program's run goes on in a child process
// whose writes to the data file (pwrite64, as SQLite writes) stop after a
// number of pages, the next one half written when torn. File syncs and
// renames are watched the same way: this executable's definitions stand in
// front of the C library's for SQLite and the program's code.
#include "app/startup.h"
#include "core/core_test_helpers.h"
#include "core/rules/connections.h"
#include "core/rules/instance_lock.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/db/file_identity.h"
#include "platform/db/log_files.h"
#include "platform/update_log.h"
#include "support/file_faults.h"
#include "support/fixtures.h"
#include "support/program_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using End = arq::StartupOutcome::End;

namespace {

// ---- the C library's file calls, watched --------------------------------

// The path a descriptor of this process stands for.
QByteArray pathOfDescriptor(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

template <class Function>
Function realFunction(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The power loss: while set, pages written to this file are counted, and the
// process stops (SIGKILL) when the count runs out, the page it was writing
// half written when torn.
QByteArray g_stopFile;
std::atomic<int> g_pagesBeforeStop{-1};
bool g_tearLastPage = false;

// The syncs and renames this process makes while watched, in order, each
// file by its device and inode: "sync <file>", "rename <file> <to>".
std::mutex g_callsMutex;
std::atomic<bool> g_watchCalls{false};
QList<QByteArray> g_calls;

QByteArray fileKey(const struct stat& st)
{
    return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
}

void note(const char* call, const struct stat& st, const char* to = nullptr)
{
    std::lock_guard<std::mutex> lock(g_callsMutex);
    if (g_watchCalls)
        g_calls << QByteArray(call) + ' ' + fileKey(st) + (to ? QByteArray(" ") + to : QByteArray());
}

void noteSync(int fd)
{
    struct stat st {};
    if (g_watchCalls && ::fstat(fd, &st) == 0)
        note("sync", st);
}

} // namespace

extern "C" ssize_t pwrite64(int fd, const void* bytes, size_t length, off64_t offset)
{
    static const auto real = realFunction<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    // A page, not a byte SQLite writes to grow the file.
    if (g_pagesBeforeStop.load() >= 0 && length >= 512 && pathOfDescriptor(fd) == g_stopFile) {
        if (g_pagesBeforeStop.fetch_sub(1) == 0) {
            if (g_tearLastPage)
                real(fd, bytes, length / 2, offset);
            ::kill(::getpid(), SIGKILL);
        }
    }
    return real(fd, bytes, length, offset);
}

extern "C" int fsync(int fd)
{
    static const auto real = realFunction<int (*)(int)>("fsync");
    noteSync(fd);
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = realFunction<int (*)(int)>("fdatasync");
    noteSync(fd);
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto real = realFunction<int (*)(const char*, const char*)>("rename");
    struct stat st {};
    if (g_watchCalls && ::stat(from, &st) == 0)
        note("rename", st, to);
    return real(from, to);
}

namespace {

QString insertRow(const QString& name)
{
    return QStringLiteral("INSERT INTO Manufacturer (MFGCode, Description) VALUES ('%1', 'x')").arg(name);
}

QString insertRows(const QString& name, int count)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO Manufacturer (MFGCode, Description) SELECT '%2 ' || i, "
                          "hex(randomblob(60)) FROM n")
        .arg(count)
        .arg(name);
}

// In a child process: the program's run on the file at path (its connection
// and useDurableJournal) saves the statements one by one, then copies its
// log into the file (Connection::checkpoint), and the power goes after
// `pages` pages reached the file, the next one half written when torn.
bool stopInCheckpoint(const QString& path, const QStringList& committed, int pages, bool torn, QString* error)
{
    const pid_t child = ::fork();
    if (child == 0) {
        arq::db::Connection c;
        if (!c.open(path, true))
            ::_exit(2);
        arq::useDurableJournal(c);
        for (const QString& sql : committed)
            if (!c.execute(sql))
                ::_exit(3);
        g_stopFile = QFile::encodeName(QFileInfo(path).canonicalFilePath());
        g_tearLastPage = torn;
        g_pagesBeforeStop = pages;
        c.checkpoint();
        ::_exit(4);   // the checkpoint wrote fewer pages
    }
    return arqtest::killedChild(child, error);
}

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// ---- write-ahead logs made by hand ------------------------------------------

quint32 bigEndian32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

void putBigEndian32(uchar* p, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uchar(value >> (24 - 8 * i));
}

struct LogFrame {
    qsizetype at = 0;          // where its 24-byte header starts
    quint32 page = 0;
    quint32 commitSize = 0;    // not 0 in the frame that commits
};

// The frames of a write-ahead log that carry its header's salts, in order.
QList<LogFrame> logFrames(const QByteArray& wal)
{
    QList<LogFrame> frames;
    if (wal.size() < 32)
        return frames;
    const auto* p = reinterpret_cast<const uchar*>(wal.constData());
    const qsizetype frameSize = 24 + qsizetype(bigEndian32(p + 8));
    for (qsizetype at = 32; at + frameSize <= wal.size(); at += frameSize) {
        if (std::memcmp(p + at + 8, p + 16, 8) != 0)
            break;
        frames << LogFrame{at, bigEndian32(p + at), bigEndian32(p + at + 4)};
    }
    return frames;
}

// The log with its header's checksum and every frame's made anew, each frame
// carrying the header's salts: as SQLite would have written it.
QByteArray resealed(QByteArray wal)
{
    auto* p = reinterpret_cast<uchar*>(wal.data());
    const bool bigEndianWords = (bigEndian32(p) & 1u) != 0;
    const quint32 pageSize = bigEndian32(p + 8);
    quint32 s[2] = {0, 0};
    auto add = [&](const uchar* bytes, qsizetype length) {
        for (qsizetype i = 0; i + 8 <= length; i += 8) {
            quint32 a = 0;
            quint32 b = 0;
            std::memcpy(&a, bytes + i, 4);
            std::memcpy(&b, bytes + i + 4, 4);
            if (bigEndianWords) {
                a = bigEndian32(bytes + i);
                b = bigEndian32(bytes + i + 4);
            }
            s[0] += a + s[1];
            s[1] += b + s[0];
        }
    };
    add(p, 24);
    putBigEndian32(p + 24, s[0]);
    putBigEndian32(p + 28, s[1]);
    for (qsizetype at = 32; at + 24 + qsizetype(pageSize) <= wal.size(); at += 24 + qsizetype(pageSize)) {
        uchar* frame = p + at;
        std::memcpy(frame + 8, p + 16, 8);
        add(frame, 8);
        add(frame + 24, pageSize);
        putBigEndian32(frame + 16, s[0]);
        putBigEndian32(frame + 20, s[1]);
    }
    return wal;
}

// ---- what the owner sees ----------------------------------------------------

End start(arq::ScriptedPrompts& prompts)
{
    arqtest::queueSplashOk(prompts);
    return arq::startProgram().end;
}

// Starts and ends the program cleanly.
bool cleanRun()
{
    arq::ScriptedPrompts prompts;
    const bool shown = start(prompts) == End::MainWindow && coretest::messages(prompts).isEmpty();
    arq::endProgram();
    coretest::tearDownRun();
    return shown && !QFileInfo::exists(arq::collectionDbPath() + QStringLiteral("-wal"));
}

// A data folder the program started in and ended cleanly, and a copy of its
// collection taken then, elsewhere.
struct ClosedFolder {
    arqtest::CollectionFixture fx;
    QTemporaryDir elsewhere;
    const QString path = fx.collectionPath();
    const QString copy = elsewhere.filePath(QStringLiteral("arqb.db"));
    const bool ok = fx.ok() && cleanRun() && QFile::copy(path, copy);
    // A run a test started ends before the folder goes.
    coretest::RunGuard run;
};

// Every message and question shown, but the splash.
QStringList told(const arq::ScriptedPrompts& prompts)
{
    QStringList texts = coretest::messages(prompts);
    for (const arq::PromptRecord& r : prompts.shown())
        if (r.kind == QLatin1String("choice"))
            texts << r.text;
    return texts;
}

int rowsOf(arqtest::CollectionFixture& fx, const QString& sql)
{
    const QVariant v = fx.databases().adoMainConn->scalar(sql);
    return v.isValid() ? v.toInt() : -1;
}

// Manufacturer rows named name, or starting with "name ".
int manufacturers(arqtest::CollectionFixture& fx, const QString& name)
{
    return rowsOf(fx, QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode = '%1' OR MFGCode LIKE '%1 %'")
                          .arg(name));
}

// What the owner is told of a log set aside as another file's.
QString madeElsewhereNotice(const QString& folder)
{
    return QStringLiteral("Arquebel Software|The changes found beside arqb.db were made to another file, so they were "
                          "not applied: your file opens as you placed it. They are kept in \"")
        + folder + QStringLiteral("\".");
}

// Whether the update log tells where the log files (by name) beside the
// data file at path were set aside.
bool updateLogTellsSetAside(const QString& path, const QString& names, const QString& folder)
{
    const QString line = QStringLiteral("Changes left beside ") + path + QStringLiteral(" (") + names
        + QStringLiteral(") set aside in ") + folder + QStringLiteral(": ");
    const QStringList lines = QString::fromUtf8(contentsOf(arq::updateLogPath())).split(QStringLiteral("\r\n"));
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.startsWith(line); });
}

} // namespace

class TestRecoveryRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { coretest::installCatchAllPrompts(); }
    void cleanup() { coretest::tearDownRun(); }

    void powerLossInCheckpoint_data();
    void powerLossInCheckpoint();
    void recordOnDiskBeforeRenamed();
    void logSQLiteReadsNothing_data();
    void logSQLiteReadsNothing();
    void ownLogWithAPageAlreadyInFile();
    void anotherCopysLogLikeARestart();
    void savedCopyPutOverARunsFile_data();
    void savedCopyPutOverARunsFile();
    void hotJournalBesideAnotherCollection();
};

void TestRecoveryRules::powerLossInCheckpoint_data()
{
    QTest::addColumn<bool>("torn");
    QTest::newRow("pages written whole") << false;
    QTest::newRow("a page half written") << true;
}

// The power goes while the program copies its log into the file: the run
// itself marked the record, and the next start applies the log without a
// word, every saved row there.
void TestRecoveryRules::powerLossInCheckpoint()
{
    QFETCH(bool, torn);
    ClosedFolder folder;
    QVERIFY(folder.ok);
    arqtest::CollectionFixture& fx = folder.fx;
    const QString& path = folder.path;
    const QByteArray before = contentsOf(path);
    QString error;
    QVERIFY2(stopInCheckpoint(path, {insertRow(QStringLiteral("Before Stop")), insertRows(QStringLiteral("Checkpointed"), 2000)},
                              3, torn, &error),
             qPrintable(error));
    QVERIFY(arqtest::leaveLockOfKilledRun(arq::instanceLockPath(), &error));
    const std::optional<arq::db::FileRecord> record = arq::db::readFileRecord(path);
    QVERIFY(record && record->checkpointing);
    QVERIFY(contentsOf(path) != before);
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);

    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    QCOMPARE(told(prompts), QStringList());
    QCOMPARE(arqtest::keptCopies(path), QStringList());
    QCOMPARE(manufacturers(fx, QStringLiteral("Before Stop")), 1);
    QCOMPARE(manufacturers(fx, QStringLiteral("Checkpointed")), 2000);
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
             QStringLiteral("ok"));
}

// The record a power loss may cut short is on the disk before it takes the
// record's name, and its folder after: a run's every renewal of it.
void TestRecoveryRules::recordOnDiskBeforeRenamed()
{
    ClosedFolder folder;
    QVERIFY(folder.ok);
    const QString& path = folder.path;
    const QString record = arq::db::identityRecordPath(path);
    {
        std::lock_guard<std::mutex> lock(g_callsMutex);
        g_calls.clear();
        g_watchCalls = true;
    }
    arq::db::Connection c;
    QVERIFY(c.open(path, true));
    arq::useDurableJournal(c);
    QVERIFY(c.execute(insertRow(QStringLiteral("Watched"))));
    c.checkpoint();
    c.close();
    QList<QByteArray> calls;
    {
        std::lock_guard<std::mutex> lock(g_callsMutex);
        g_watchCalls = false;
        calls = g_calls;
    }

    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st) == 0);
    const QByteArray folderSynced = "sync " + fileKey(st);
    int renewals = 0;
    qsizetype lastRenewal = -1;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const QList<QByteArray> words = calls.at(i).split(' ');
        if (words.first() != "rename" || QFile::decodeName(words.value(2)) != record)
            continue;
        // The temporary was synced since the last renewal, and the folder
        // after the renewal before.
        const QList<QByteArray> since = calls.mid(lastRenewal + 1, i - lastRenewal - 1);
        QVERIFY2(since.contains("sync " + words.value(1)),
                 qPrintable(QStringLiteral("renewal %1 was not on the disk before it was renamed").arg(renewals)));
        QVERIFY(lastRenewal < 0 || since.contains(folderSynced));
        lastRenewal = i;
        ++renewals;
    }
    QVERIFY(calls.mid(lastRenewal + 1).contains(folderSynced));
    // At open, before and after the checkpoint, and at close.
    QVERIFY2(renewals >= 4, qPrintable(QString::number(renewals)));
}

void TestRecoveryRules::logSQLiteReadsNothing_data()
{
    QTest::addColumn<bool>("committed");   // the writer committed, and its commit's checksum was broken since
    QTest::newRow("its commit's checksum broken") << true;
    QTest::newRow("no commit at all") << false;
}

// Another copy's log beside the file from which SQLite reads nothing: no
// question, nothing kept, and nothing of it in the file.
void TestRecoveryRules::logSQLiteReadsNothing()
{
    QFETCH(bool, committed);
    ClosedFolder folder;
    QVERIFY(folder.ok);
    arqtest::CollectionFixture& fx = folder.fx;
    const QString& path = folder.path;
    const QString& other = folder.copy;
    QString error;
    if (committed)
        QVERIFY2(arqtest::killProgramRun(other, "", {insertRow(QStringLiteral("Other Run")).toUtf8()}, {}, &error),
                 qPrintable(error));
    else
        QVERIFY2(arqtest::killProgramRun(other, "", {}, {insertRows(QStringLiteral("Other Run"), 20000).toUtf8()},
                                         &error),
                 qPrintable(error));
    QByteArray wal = contentsOf(other + QStringLiteral("-wal"));
    const QList<LogFrame> frames = logFrames(wal);
    QVERIFY(!frames.isEmpty());
    const auto commit = std::find_if(frames.cbegin(), frames.cend(), [](const LogFrame& f) { return f.commitSize; });
    QCOMPARE(commit != frames.cend(), committed);
    if (committed)
        wal[commit->at + 16] = char(wal.at(commit->at + 16) ^ 0x5a);
    QVERIFY(writeWhole(path + QStringLiteral("-wal"), wal));
    QVERIFY(QFile::copy(other + QStringLiteral("-shm"), path + QStringLiteral("-shm")));

    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    QCOMPARE(told(prompts), QStringList());
    QCOMPARE(arqtest::keptCopies(path), QStringList());
    QCOMPARE(manufacturers(fx, QStringLiteral("Other Run")), 0);
}

// The program's own log, one of its pages already copied into the file by
// another program's checkpoint that stopped (the record holds no mark): the
// file is the one the log was written for, and the start applies it without
// a word.
void TestRecoveryRules::ownLogWithAPageAlreadyInFile()
{
    ClosedFolder folder;
    QVERIFY(folder.ok);
    arqtest::CollectionFixture& fx = folder.fx;
    const QString& path = folder.path;
    QString error;
    QVERIFY2(arqtest::killProgramRun(path, "", {insertRow(QStringLiteral("Before Kill")).toUtf8(),
                                                insertRows(QStringLiteral("Killed Run"), 500).toUtf8()},
                                     {}, &error),
             qPrintable(error));
    QVERIFY(arqtest::leaveLockOfKilledRun(arq::instanceLockPath(), &error));
    const std::optional<arq::db::FileRecord> record = arq::db::readFileRecord(path);
    QVERIFY(record && !record->checkpointing);

    const QByteArray wal = contentsOf(path + QStringLiteral("-wal"));
    const qsizetype pageSize = bigEndian32(reinterpret_cast<const uchar*>(wal.constData()) + 8);
    const qint64 filePages = QFileInfo(path).size() / pageSize;
    const QList<LogFrame> frames = logFrames(wal);
    QVERIFY(!frames.isEmpty() && frames.last().commitSize != 0);
    const auto image = std::find_if(frames.cbegin(), frames.cend(),
                                    [&](const LogFrame& f) { return f.page > 1 && f.page <= filePages; });
    QVERIFY(image != frames.cend());
    QFile db(path);
    QVERIFY(db.open(QIODevice::ReadWrite) && db.seek(qint64(image->page - 1) * pageSize));
    QVERIFY(db.write(wal.mid(image->at + 24, pageSize)) == pageSize);
    db.close();

    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    QCOMPARE(told(prompts), QStringList());
    QCOMPARE(arqtest::keptCopies(path), QStringList());
    QCOMPARE(manufacturers(fx, QStringLiteral("Before Kill")), 1);
    QCOMPARE(manufacturers(fx, QStringLiteral("Killed Run")), 500);
}

// Another copy's log whose header looks like a restart of the log the
// program recorded (the next checkpoint sequence, the first salt one up),
// beside the file the killed run left: never applied without a word.
void TestRecoveryRules::anotherCopysLogLikeARestart()
{
    ClosedFolder folder;
    QVERIFY(folder.ok);
    arqtest::CollectionFixture& fx = folder.fx;
    const QString& path = folder.path;
    const QString& other = folder.copy;
    QString error;
    QVERIFY2(arqtest::killProgramRun(other, "", {insertRow(QStringLiteral("Other Run")).toUtf8()}, {}, &error),
             qPrintable(error));
    QVERIFY2(arqtest::killProgramRun(path, "", {insertRow(QStringLiteral("Killed Run")).toUtf8()}, {}, &error),
             qPrintable(error));
    QVERIFY(arqtest::leaveLockOfKilledRun(arq::instanceLockPath(), &error));
    const std::optional<arq::db::FileRecord> record = arq::db::readFileRecord(path);
    QVERIFY(record && record->log);

    QByteArray wal = contentsOf(other + QStringLiteral("-wal"));
    auto* header = reinterpret_cast<uchar*>(wal.data());
    const arq::db::WalHeader restart{record->log->checkpointSeq + 1, record->log->salt1 + 1,
                                     bigEndian32(header + 20)};
    putBigEndian32(header + 12, restart.checkpointSeq);
    putBigEndian32(header + 16, restart.salt1);
    wal = resealed(wal);
    QVERIFY(arq::db::walHeaderFrom(wal.left(32)) == restart);
    QVERIFY(writeWhole(path + QStringLiteral("-wal"), wal));
    QVERIFY(writeWhole(path + QStringLiteral("-shm"), contentsOf(other + QStringLiteral("-shm"))));

    arq::ScriptedPrompts prompts;   // a question is answered with its default
    QCOMPARE(start(prompts), End::MainWindow);
    const QStringList shown = told(prompts);
    QVERIFY2(!shown.isEmpty(), "another copy's log was applied without a word");
    if (manufacturers(fx, QStringLiteral("Other Run")) != 0)
        QCOMPARE(coretest::messages(prompts),
                 QStringList{QStringLiteral("Arquebel Software|Changes left beside arqb.db when a program stopped were "
                                            "checked and applied.")});
}

void TestRecoveryRules::savedCopyPutOverARunsFile_data()
{
    QTest::addColumn<bool>("inCheckpoint");   // the power went in a checkpoint, else the run was killed
    QTest::addColumn<QString>("savedChange");  // what the copy holds that the file did not
    QTest::addColumn<QString>("savedRows");    // the rows that show it
    QTest::newRow("power lost in a checkpoint, the copy changed where the log does not write")
        << true << "UPDATE Firearm SET Model = 'Saved Copy'" << "SELECT count(*) FROM Firearm WHERE Model = 'Saved Copy'";
    QTest::newRow("run killed, the copy changed only where the log writes")
        << false << insertRow(QStringLiteral("Saved Row"))
        << "SELECT count(*) FROM Manufacturer WHERE MFGCode = 'Saved Row'";
    // The copy differs only in pages the log writes, but not as a copy of
    // the log into the file cut short leaves it.
    QTest::newRow("power lost in a checkpoint, the copy changed only where the log writes")
        << true << insertRow(QStringLiteral("Saved Row"))
        << "SELECT count(*) FROM Manufacturer WHERE MFGCode = 'Saved Row'";
}

// A saved copy put over the file a run left (the power gone in the middle of
// a checkpoint, the record marked so by the run, or the run killed): the
// copy differs from the file the run left in pages that hold none of the
// log's images, so the log is not its own. The crashed run's rows never
// reach it, and the log is set aside, the update log telling where.
void TestRecoveryRules::savedCopyPutOverARunsFile()
{
    QFETCH(bool, inCheckpoint);
    QFETCH(QString, savedChange);
    QFETCH(QString, savedRows);
    ClosedFolder folder;
    QVERIFY(folder.ok);
    arqtest::CollectionFixture& fx = folder.fx;
    const QString& path = folder.path;
    const QString& saved = folder.copy;
    QVERIFY(coretest::execOn(saved, {savedChange}));
    const int rowsSaved = coretest::scalarOn(saved, savedRows).toInt();
    QVERIFY(rowsSaved > 0);
    const QStringList committed{insertRow(QStringLiteral("Killed Run")), insertRows(QStringLiteral("Checkpointed"), 2000)};
    QString error;
    if (inCheckpoint)
        QVERIFY2(stopInCheckpoint(path, committed, 3, true, &error), qPrintable(error));
    else
        QVERIFY2(arqtest::killProgramRun(path, "", {committed.at(0).toUtf8(), committed.at(1).toUtf8()}, {}, &error),
                 qPrintable(error));
    QVERIFY(arqtest::leaveLockOfKilledRun(arq::instanceLockPath(), &error));
    const std::optional<arq::db::FileRecord> record = arq::db::readFileRecord(path);
    QVERIFY(record && record->checkpointing == inCheckpoint);
    QVERIFY(arqtest::copyOver(saved, path, true));
    QMap<QString, QByteArray> logs = arqtest::filesAsTheyAre(path);
    logs.remove(QStringLiteral("arqb.db"));

    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    const QStringList kept = arqtest::keptCopies(path);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(told(prompts), QStringList{madeElsewhereNotice(kept.first())});
    QCOMPARE(arqtest::filesIn(fx.file(kept.first())), logs);
    QCOMPARE(manufacturers(fx, QStringLiteral("Killed Run")), 0);
    QCOMPARE(manufacturers(fx, QStringLiteral("Checkpointed")), 0);
    QCOMPARE(rowsOf(fx, savedRows), rowsSaved);
    QVERIFY(updateLogTellsSetAside(path, QStringLiteral("arqb.db-wal, arqb.db-shm"), fx.file(kept.first())));
}

// Another SQLite program stopped in the middle of a write with a rollback
// journal, and another collection was copied over the file since: the
// journal is not the placed file's, and is set aside whole; the placed file
// stays as it was placed, and the owner is told truly what was done.
void TestRecoveryRules::hotJournalBesideAnotherCollection()
{
    ClosedFolder folder;
    QVERIFY(folder.ok);
    arqtest::CollectionFixture& fx = folder.fx;
    const QString& path = folder.path;
    const QString& other = folder.copy;
    QVERIFY(coretest::execOn(other, {insertRows(QStringLiteral("Other"), 3000)}));
    QString error;
    // It changes the schema first: its journal holds the first page as the
    // file held it.
    QVERIFY2(arqtest::leaveUnfinishedWrite(path, arqtest::WriterJournal::Rollback,
                                           {insertRow(QStringLiteral("Committed Arms")).toUtf8()},
                                           {"CREATE TABLE Unfinished (x)", "UPDATE Firearm SET Model = 'UNFINISHED'",
                                            insertRows(QStringLiteral("Unfinished"), 20000).toUtf8()},
                                           &error),
             qPrintable(error));
    const QByteArray journal = contentsOf(path + QStringLiteral("-journal"));
    QVERIFY(!journal.isEmpty());
    QVERIFY(arqtest::copyOver(other, path, true));
    const std::optional<arq::db::ContentHashes> placed = arq::db::hashFileContent(other);
    QVERIFY(placed);

    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    const QStringList kept = arqtest::keptCopies(path);
    QCOMPARE(kept.size(), 1);
    const QStringList shown = told(prompts);
    for (const QString& text : shown)
        QVERIFY2(!text.contains(QStringLiteral("Nothing has been changed")), qPrintable(text));
    QCOMPARE(shown, QStringList{madeElsewhereNotice(kept.first())});
    QCOMPARE(arqtest::filesIn(fx.file(kept.first())), (QMap<QString, QByteArray>{{QStringLiteral("arqb.db-journal"), journal}}));
    // Read through the program's own descriptor: the file as it was placed.
    QVERIFY(arq::db::hashFileContent(path) == placed);
    QCOMPARE(manufacturers(fx, QStringLiteral("Other")), 3000);
    QCOMPARE(manufacturers(fx, QStringLiteral("Committed Arms")), 0);
    QCOMPARE(manufacturers(fx, QStringLiteral("Unfinished")), 0);
    QCOMPARE(rowsOf(fx, QStringLiteral("SELECT count(*) FROM Firearm WHERE Model = 'UNFINISHED'")), 0);
    QVERIFY(updateLogTellsSetAside(path, QStringLiteral("arqb.db-journal"), fx.file(kept.first())));
}

QTEST_MAIN(TestRecoveryRules)
#include "tst_recovery_rules.moc"
