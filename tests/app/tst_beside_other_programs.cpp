// The collection beside other programs while the program runs, and the
// start after it, with the files handled as owners handle them. Other
// programs are real processes: this test's own program started again in a
// mode of its own, reading and writing the files with SQLite alone (as a
// database browser or a script does), or loading librubrion.so as a client
// program does. The program itself runs in a process of its own too, so
// that it can be killed.
#include "app/frmSplash.h"
#include "app/startup.h"
#include "core/core_test_helpers.h"
#include "core/rules/connections.h"
#include "core/rules/instance_lock.h"
#include "platform/data_folder.h"
#include "platform/db/file_identity.h"
#include "platform/session.h"
#include "support/file_faults.h"
#include "support/fixtures.h"
#include "support/program_window.h"
#include "wizard_server/rubrion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

using End = arq::StartupOutcome::End;

namespace {

// Where SQLite takes its shared lock on a database file, and the byte of the
// write-ahead index every open connection holds.
constexpr off_t kSharedFirst = 0x40000002;
constexpr off_t kSharedSize = 510;
constexpr off_t kIndexOpenByte = 128;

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

// ---- the other programs ---------------------------------------------------

// SQLite alone, as a script or a database browser: runs the statements, the
// last one's first value printed, and closes.
int outsideProgram(const char* path, const QStringList& statements)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 3;
    sqlite3_busy_timeout(db, 5000);
    for (const QString& sql : statements) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return 4;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            std::printf("%s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return 5;
    }
    return sqlite3_close(db) == SQLITE_OK ? 0 : 6;
}

// Whether another process holds a lock on those bytes (this probe's own
// process holds none).
bool lockedBytes(const QString& path, off_t start, off_t length)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// What another process sees of the files' locks: "<file> db shm" for each,
// each word "held" or "free".
int probeLocks(const QStringList& files)
{
    for (const QString& file : files)
        std::printf("%s %s %s\n", qPrintable(QFileInfo(file).fileName()),
                    lockedBytes(file, kSharedFirst, kSharedSize) ? "held" : "free",
                    lockedBytes(file + QStringLiteral("-shm"), kIndexOpenByte, 1) ? "held" : "free");
    return 0;
}

struct Library {
    void* handle = nullptr;
    rubrion_create_fn create = nullptr;
    rubrion_destroy_fn destroy = nullptr;
    rubrion_set_text_fn setConnection = nullptr;
    rubrion_start_fn start = nullptr;
    rubrion_last_error_fn lastError = nullptr;
    bool load()
    {
        handle = dlopen(RUBRION_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return false;
        create = reinterpret_cast<rubrion_create_fn>(dlsym(handle, RUBRION_CREATE_SYMBOL));
        destroy = reinterpret_cast<rubrion_destroy_fn>(dlsym(handle, RUBRION_DESTROY_SYMBOL));
        setConnection = reinterpret_cast<rubrion_set_text_fn>(dlsym(handle, RUBRION_SET_CONNECTION_STRING_SYMBOL));
        start = reinterpret_cast<rubrion_start_fn>(dlsym(handle, RUBRION_START_SYMBOL));
        lastError = reinterpret_cast<rubrion_last_error_fn>(dlsym(handle, RUBRION_LAST_ERROR_SYMBOL));
        return create && destroy && setConnection && start && lastError;
    }
    // Starts the wizard on the collection and closes its windows; the code
    // rubrion_start returned.
    int startOn(const QString& collection)
    {
        rubrion_object* wizard = nullptr;
        if (create(RUBRION_PROGID, RUBRION_INTERFACE_VERSION, &wizard) != RUBRION_OK)
            return -1;
        const QWidgetList before = QApplication::topLevelWidgets();
        setConnection(wizard, QFile::encodeName(collection).constData());
        const int code = start(wizard);
        destroy(wizard);
        // The wizard's windows; a program's own stay.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w))
                w->close();
        QApplication::processEvents();
        return code;
    }
};

// A program loading librubrion.so: starts the wizard on the collection,
// prints the code and closes; its connection closes as the process ends.
int libraryClient(int argc, char** argv, const QString& collection)
{
    QApplication app(argc, argv);
    Library lib;
    if (!lib.load())
        return 7;
    const int code = lib.startOn(collection);
    std::printf("%d %s\n", code, lib.lastError());
    std::fflush(stdout);
    return 0;
}

// The program, on the data folder: started as main() starts it, then it
// takes commands on its standard input, a line each, and answers "ok" (or
// "failed") to each:
//   insert NAME      saves a Manufacturer row through the collection's connection
//   checkpoint       copies the log into the file, as after many saves
//   second FILE      opens a connection of its own to FILE and closes it, as
//                    the login and the Users window do
//   library          starts librubrion.so's wizard on the collection in this
//                    process, twice, and closes its windows
//   exit             File > Exit
int programRun(int argc, char** argv, const QString& folder)
{
    QApplication app(argc, argv);
    arq::setDataFolder(folder);
    arq::ScriptedPrompts prompts;
    arqtest::queueSplashOk(prompts);
    if (!arq::startProgram().mainWindowShown())
        return 8;
    std::printf("ready\n");
    std::fflush(stdout);
    Library lib;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.exit(9);
            return;
        }
        const QString command = QString::fromStdString(line);
        arq::Databases& d = arq::runSession().databases();
        bool ok = true;
        if (command.startsWith(QLatin1String("insert "))) {
            ok = d.adoMainConn->execute(insertRow(command.mid(7)));
        } else if (command == QLatin1String("checkpoint")) {
            d.adoMainConn->checkpoint();
        } else if (command.startsWith(QLatin1String("second "))) {
            arq::db::Connection second;
            ok = second.open(command.mid(7), true) && second.scalar(QStringLiteral("SELECT count(*) FROM System")).isValid();
            second.close();
        } else if (command == QLatin1String("library")) {
            ok = lib.load() && lib.startOn(d.collectionPath) == RUBRION_OK && lib.startOn(d.collectionPath) == RUBRION_OK;
        } else if (command == QLatin1String("exit")) {
            arq::endProgram();
            std::printf("ended\n");
            std::fflush(stdout);
            app.exit(0);
            return;
        }
        std::printf(ok ? "ok\n" : "failed\n");
        std::fflush(stdout);
    });
    return app.exec();
}

// ---- the test's side --------------------------------------------------------

QString self()
{
    return QCoreApplication::applicationFilePath();
}

// Runs another program to its end; its output.
QString runOther(const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self(), arguments);
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The program running in a process of its own.
class RunningProgram {
public:
    explicit RunningProgram(const QString& folder)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(self(), {QStringLiteral("--program"), folder});
        m_ready = answer() == QLatin1String("ready");
    }
    ~RunningProgram() { kill(); }
    bool ready() const { return m_ready; }
    bool command(const QString& line, const QString& expected = QStringLiteral("ok"))
    {
        m_process.write(line.toUtf8() + '\n');
        return answer() == expected;
    }
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(30000);
    }
    bool exited()
    {
        return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

private:
    QString answer()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(120000))
                return {};
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    QProcess m_process;
    bool m_ready = false;
};

// Rows named name, or starting with "name ", as SQLite alone reads them.
int rowsOf(const QString& path, const QString& name)
{
    const QString out = runOther({QStringLiteral("--sqlite"), path,
                                  QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode = '%1' OR MFGCode "
                                                 "LIKE '%1 %'")
                                      .arg(name)});
    bool ok = false;
    const int n = out.toInt(&ok);
    return ok ? n : -1;
}

QString integrityOf(const QString& path)
{
    return runOther({QStringLiteral("--sqlite"), path, QStringLiteral("PRAGMA integrity_check")});
}

} // namespace

class TestBesideOtherPrograms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { coretest::installCatchAllPrompts(); }
    void cleanup() { coretest::tearDownRun(); }

    void outsideReaderThenKill();
    void outsideWriterKeptAtExit();
    void sharedLocksAtEachMoment();
    void libraryClosesDuringRun();
    void librarySetAsideToldAtNextStart();
    void continuingLogBesideOlderFile_data();
    void continuingLogBesideOlderFile();
    void questionDefaultOpensWithout();
    void wordsOfACheckedLog_data();
    void wordsOfACheckedLog();
    void killedStartLeavesNothing();

private:
    End start(arq::ScriptedPrompts& prompts)
    {
        arqtest::queueSplashOk(prompts);
        return arq::startProgram().end;
    }
};

// An outside program that reads the collection and closes while the program
// runs leaves the program's log where it is: what the program saves after
// it survives the program's kill.
void TestBesideOtherPrograms::outsideReaderThenKill()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    {
        RunningProgram program(fx.path());
        QVERIFY(program.ready());
        QVERIFY(program.command(QStringLiteral("insert Before Read")));
        // The log copied into the file, as after many saves: the file's
        // record is renewed from its pages.
        QVERIFY(program.command(QStringLiteral("checkpoint")));
        QVERIFY(program.command(QStringLiteral("insert Second Save")));
        // Another program reads the collection and closes.
        QCOMPARE(rowsOf(path, QStringLiteral("Before Read")), 1);
        QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
        QVERIFY(program.command(QStringLiteral("insert After Read")));
        program.kill();
    }
    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    QCOMPARE(coretest::messages(prompts), QStringList());
    arq::endProgram();
    coretest::tearDownRun();
    QCOMPARE(rowsOf(path, QStringLiteral("Before Read")), 1);
    QCOMPARE(rowsOf(path, QStringLiteral("After Read")), 1);
    QCOMPARE(arqtest::keptCopies(path), QStringList());
}

// A change another program saves while the program runs is still in the
// file after File > Exit.
void TestBesideOtherPrograms::outsideWriterKeptAtExit()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    RunningProgram program(fx.path());
    QVERIFY(program.ready());
    QVERIFY(program.command(QStringLiteral("insert Program Row")));
    QVERIFY(program.command(QStringLiteral("checkpoint")));
    int code = -1;
    runOther({QStringLiteral("--sqlite"), path, insertRow(QStringLiteral("Outside Row"))}, &code);
    QCOMPARE(code, 0);
    QVERIFY(program.command(QStringLiteral("insert Later Row")));
    QVERIFY(program.command(QStringLiteral("exit"), QStringLiteral("ended")));
    QVERIFY(program.exited());
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
    QCOMPARE(integrityOf(path), QStringLiteral("ok"));
    for (const char* row : {"Program Row", "Outside Row", "Later Row"})
        QCOMPARE(rowsOf(path, QLatin1String(row)), 1);
}

// Another process sees SQLite's shared lock on both files at every moment
// of the run: after the start, after a checkpoint, after a connection of
// its own to either file closed, after the wizard library opened in the
// same process.
void TestBesideOtherPrograms::sharedLocksAtEachMoment()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString collection = fx.collectionPath();
    const QString security = fx.securityPath();
    RunningProgram program(fx.path());
    QVERIFY(program.ready());
    const QString held = QStringLiteral("security.db held held\narqb.db held held");
    auto probe = [&] { return runOther({QStringLiteral("--probe"), security, collection}); };
    QCOMPARE(probe(), held);
    QVERIFY(program.command(QStringLiteral("insert Probe Row")));
    QCOMPARE(probe(), held);
    QVERIFY(program.command(QStringLiteral("checkpoint")));
    QCOMPARE(probe(), held);
    QVERIFY(program.command(QStringLiteral("second ") + security));
    QCOMPARE(probe(), held);
    QVERIFY(program.command(QStringLiteral("second ") + collection));
    QCOMPARE(probe(), held);
    QVERIFY(program.command(QStringLiteral("library")));
    QCOMPARE(probe(), held);
    QVERIFY(program.command(QStringLiteral("exit"), QStringLiteral("ended")));
    QVERIFY(program.exited());
    QCOMPARE(probe(), QStringLiteral("security.db free free\narqb.db free free"));
}

// The wizard library opened and closed by another program while the program
// runs leaves the program's record of its file alone: a later kill of the
// program is judged as the program's own.
void TestBesideOtherPrograms::libraryClosesDuringRun()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    RunningProgram program(fx.path());
    QVERIFY(program.ready());
    QVERIFY(program.command(QStringLiteral("insert Before Library")));
    const std::optional<arq::db::FileRecord> before = arq::db::readFileRecord(path);
    QVERIFY(before && before->open);
    QCOMPARE(runOther({QStringLiteral("--library"), path}), QStringLiteral("0"));
    const std::optional<arq::db::FileRecord> after = arq::db::readFileRecord(path);
    QVERIFY(after && after->open);
    QVERIFY(after->log == before->log);
    QVERIFY(program.command(QStringLiteral("insert After Library")));
    program.kill();

    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    QCOMPARE(coretest::messages(prompts), QStringList());
    arq::endProgram();
    coretest::tearDownRun();
    QCOMPARE(rowsOf(path, QStringLiteral("Before Library")), 1);
    QCOMPARE(rowsOf(path, QStringLiteral("After Library")), 1);
    QCOMPARE(arqtest::keptCopies(path), QStringList());
}

// What the library sets aside (it has no one to tell) is told once, at the
// program's next start, in the words the program uses.
void TestBesideOtherPrograms::librarySetAsideToldAtNextStart()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    QTemporaryDir elsewhere;
    const QString saved = elsewhere.filePath(QStringLiteral("arqb.db"));
    QVERIFY(QFile::copy(path, saved));
    QVERIFY(coretest::execOn(saved, {insertRow(QStringLiteral("Saved Row"))}));
    QString error;
    QVERIFY2(arqtest::killProgramRun(path, "", {insertRow(QStringLiteral("Killed Run")).toUtf8()}, {}, &error),
             qPrintable(error));
    QVERIFY(arqtest::leaveLockOfKilledRun(arq::instanceLockPath(), &error));
    QVERIFY(arqtest::copyOver(saved, path, true));

    QCOMPARE(runOther({QStringLiteral("--library"), path}), QStringLiteral("0"));
    const QStringList kept = arqtest::keptCopies(path);
    QCOMPARE(kept.size(), 1);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));

    const QString notice = QStringLiteral("Arquebel Software|The changes found beside arqb.db were made to another "
                                          "file, so they were not applied: your file opens as you placed it. They are "
                                          "kept in \"")
        + kept.first() + QStringLiteral("\".");
    {
        arq::ScriptedPrompts prompts;
        QCOMPARE(start(prompts), End::MainWindow);
        QCOMPARE(coretest::messages(prompts), QStringList{notice});
        arq::endProgram();
        coretest::tearDownRun();
    }
    arq::ScriptedPrompts again;
    QCOMPARE(start(again), End::MainWindow);
    QCOMPARE(coretest::messages(again), QStringList());
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode IN "
                                                               "('Saved Row', 'Killed Run')"))
                 .toInt(),
             1);
}

void TestBesideOtherPrograms::continuingLogBesideOlderFile_data()
{
    QTest::addColumn<bool>("restore");
    // A sync program copies the files one by one: the record and the file
    // before a checkpoint, the log after it.
    QTest::newRow("synced folder") << false;
    // The owner puts back the file and its record from a backup that left
    // out the log, after a crash later in the same run.
    QTest::newRow("restored backup") << true;
}

// A log the program started after the one recorded beside the file is never
// applied to a file it was not written for: the start is never refused
// while the file alone reads whole, and whatever is applied was checked.
void TestBesideOtherPrograms::continuingLogBesideOlderFile()
{
    QFETCH(bool, restore);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    const QString record = arq::db::identityRecordPath(path);
    QTemporaryDir early;
    {
        RunningProgram program(fx.path());
        QVERIFY(program.ready());
        QVERIFY(program.command(QStringLiteral("insert Early Row")));
        QVERIFY(program.command(QStringLiteral("checkpoint")));
        // The file and its record as copied then.
        QVERIFY(QFile::copy(path, early.filePath(QStringLiteral("arqb.db"))));
        QVERIFY(QFile::copy(record, early.filePath(QStringLiteral("record"))));
        // Enough saves for the log to be copied into the file and started
        // anew several times.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(program.command(QStringLiteral("insert Late Row %1").arg(i)));
            QVERIFY(program.command(QStringLiteral("checkpoint")));
        }
        runOther({QStringLiteral("--sqlite"), path, insertRows(QStringLiteral("Bulk"), 20000)});
        QVERIFY(program.command(QStringLiteral("insert Last Row")));
        program.kill();
    }
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
    QVERIFY(arqtest::leaveLockOfKilledRun(arq::instanceLockPath()));
    QFile::remove(path);
    QFile::remove(record);
    QVERIFY(QFile::copy(early.filePath(QStringLiteral("arqb.db")), path));
    QVERIFY(QFile::copy(early.filePath(QStringLiteral("record")), record));
    if (restore) {
        QFile::remove(path + QStringLiteral("-shm"));
    }

    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    const QStringList shown = coretest::messages(prompts);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(QStringLiteral("would damage it"))
                 || shown.first().contains(QStringLiteral("were checked and applied")),
             qPrintable(shown.first()));
    arq::endProgram();
    coretest::tearDownRun();
    QCOMPARE(integrityOf(path), QStringLiteral("ok"));
    QCOMPARE(rowsOf(path, QStringLiteral("Early Row")), 1);
}

// Another copy's log beside the file the program closed: the owner is asked,
// the buttons say what they do, and Enter opens the file as the owner left it.
void TestBesideOtherPrograms::questionDefaultOpensWithout()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    {
        arq::ScriptedPrompts first;
        QCOMPARE(start(first), End::MainWindow);
        arq::endProgram();
        coretest::tearDownRun();
    }
    const QString path = fx.collectionPath();
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath(QStringLiteral("arqb.db"));
    QVERIFY(QFile::copy(path, other));
    QString error;
    QVERIFY2(arqtest::killProgramRun(other, "", {insertRow(QStringLiteral("Other Run")).toUtf8()}, {}, &error),
             qPrintable(error));
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QVERIFY(QFile::copy(other + suffix, path + suffix));

    arq::ScriptedPrompts prompts;   // no answer queued: Enter
    QCOMPARE(start(prompts), End::MainWindow);
    const QStringList kept = arqtest::keptCopies(path);
    QCOMPARE(kept.size(), 1);
    QList<arq::PromptRecord> choices;
    for (const arq::PromptRecord& r : prompts.shown())
        if (r.kind == QLatin1String("choice"))
            choices << r;
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().text,
             QStringLiteral("arqb.db has changes beside it that Arquebel did not write: another program's, or "
                            "another copy's of the file. They were checked; a copy is kept in \"")
                 + kept.first() + QStringLiteral("\"."));
    QCOMPARE(choices.first().choices, QStringList({QStringLiteral("Open without them"), QStringLiteral("Apply them")}));
    QCOMPARE(choices.first().defaultChoice, 0);
    QCOMPARE(coretest::messages(prompts), QStringList());
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode = "
                                                               "'Other Run'"))
                 .toInt(),
             0);
}

void TestBesideOtherPrograms::wordsOfACheckedLog_data()
{
    QTest::addColumn<QString>("record");
    QTest::newRow("record deleted") << "deleted";
    QTest::newRow("record cut short") << "cut";
    QTest::newRow("record zero-filled") << "zeros";
    QTest::newRow("record replaced by another file's") << "replaced";
    QTest::newRow("folder restored with its backup's log") << "restored";
}

// A log the program cannot judge by its record, which reads whole with the
// file: applied, told in words that say only what the program knows, and no
// copy kept.
void TestBesideOtherPrograms::wordsOfACheckedLog()
{
    QFETCH(QString, record);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    const QString recordPath = arq::db::identityRecordPath(path);
    {
        arq::ScriptedPrompts first;
        QCOMPARE(start(first), End::MainWindow);
        arq::endProgram();
        coretest::tearDownRun();
    }
    QString error;
    QVERIFY2(arqtest::killProgramRun(path, "", {insertRow(QStringLiteral("Killed Run")).toUtf8()}, {}, &error),
             qPrintable(error));
    QVERIFY(arqtest::leaveLockOfKilledRun(arq::instanceLockPath(), &error));
    QFile file(recordPath);
    if (record == QLatin1String("deleted")) {
        QVERIFY(file.remove());
    } else if (record == QLatin1String("cut")) {
        QVERIFY(file.resize(40));
    } else if (record == QLatin1String("zeros")) {
        const qint64 size = file.size();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(size, '\0'));
        file.close();
    } else if (record == QLatin1String("replaced")) {
        // Another file's record: the security database's.
        QFile::remove(recordPath);
        QVERIFY(QFile::copy(arq::db::identityRecordPath(fx.securityPath()), recordPath));
    } else {
        // A backup that copied the folder's files but not its hidden ones
        // (cp *), restored after the data folder was lost.
        QTemporaryDir backup;
        for (const QString& name : {QStringLiteral("arqb.db"), QStringLiteral("arqb.db-wal")})
            QVERIFY(QFile::copy(fx.file(name), backup.filePath(name)));
        for (const QString& name : {QStringLiteral("arqb.db"), QStringLiteral("arqb.db-wal"),
                                    QStringLiteral("arqb.db-shm"), QStringLiteral(".arqb.db.identity")})
            QFile::remove(fx.file(name));
        for (const QString& name : {QStringLiteral("arqb.db"), QStringLiteral("arqb.db-wal")})
            QVERIFY(QFile::copy(backup.filePath(name), fx.file(name)));
    }

    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    QCOMPARE(coretest::messages(prompts),
             QStringList{QStringLiteral("Arquebel Software|Changes left beside arqb.db when a program stopped were "
                                        "checked and applied.")});
    QCOMPARE(arqtest::keptCopies(path), QStringList());
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode = "
                                                               "'Killed Run'"))
                 .toInt(),
             1);
}

// A start killed while it tried or kept files leaves nothing of its own for
// good: its trial copy and record temporaries go at the next start, and a
// dated folder it made is told once.
void TestBesideOtherPrograms::killedStartLeavesNothing()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QDir folder(fx.path());
    QVERIFY(folder.mkdir(QStringLiteral(".arqb.db.trial-Ab12Cd")));
    QFile trial(folder.filePath(QStringLiteral(".arqb.db.trial-Ab12Cd/arqb.db")));
    QVERIFY(trial.open(QIODevice::WriteOnly) && trial.write(QByteArray(4096, 'x')) == 4096);
    trial.close();
    QFile temp(folder.filePath(QStringLiteral(".arqb.db.identity.Zx98Yw")));
    QVERIFY(temp.open(QIODevice::WriteOnly) && temp.write("arquebel file record 3\n") > 0);
    temp.close();
    // A folder a stopped start made for the files it kept, with its mark.
    const QString kept = QStringLiteral("arqb.db as found 2026-12-01 10-00-00");
    QVERIFY(folder.mkdir(kept));
    QFile mark(folder.filePath(kept + QStringLiteral("/.untold")));
    QVERIFY(mark.open(QIODevice::WriteOnly));
    mark.write("Files found beside arqb.db at an earlier start are kept in \"arqb.db as found 2026-12-01 10-00-00\"; "
               "remove them when you no longer need them.");
    mark.close();

    {
        arq::ScriptedPrompts prompts;
        QCOMPARE(start(prompts), End::MainWindow);
        QCOMPARE(coretest::messages(prompts),
                 QStringList{QStringLiteral("Arquebel Software|Files found beside arqb.db at an earlier start are kept in "
                                            "\"")
                             + kept + QStringLiteral("\"; remove them when you no longer need them.")});
        arq::endProgram();
        coretest::tearDownRun();
    }
    QVERIFY(!folder.exists(QStringLiteral(".arqb.db.trial-Ab12Cd")));
    QVERIFY(!folder.exists(QStringLiteral(".arqb.db.identity.Zx98Yw")));
    QVERIFY(folder.exists(kept));
    arq::ScriptedPrompts again;
    QCOMPARE(start(again), End::MainWindow);
    QCOMPARE(coretest::messages(again), QStringList());
}

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--sqlite") && argc > 3) {
        QStringList statements;
        for (int i = 3; i < argc; ++i)
            statements << QString::fromLocal8Bit(argv[i]);
        return outsideProgram(argv[2], statements);
    }
    if (mode == QLatin1String("--probe")) {
        QStringList files;
        for (int i = 2; i < argc; ++i)
            files << QString::fromLocal8Bit(argv[i]);
        return probeLocks(files);
    }
    if (mode == QLatin1String("--library") && argc > 2)
        return libraryClient(1, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == QLatin1String("--program") && argc > 2)
        return programRun(1, argv, QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    TestBesideOtherPrograms t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_beside_other_programs.moc"
