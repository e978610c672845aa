// The collection through crashes and beside other programs, as owners meet
// them: the program killed during its saves, the power lost inside a commit,
// the file copied alone while the program runs, a file dialog on the data
// folder with other programs reading and writing the file, a file an
// earlier version left on its write-ahead log or another program switched
// to it while the program runs, the wizard library on the
// same file, and what earlier versions left beside the files.
//
// Other programs are real processes: this test's own executable started
// again in a mode of its own runs the program (its start, its main window's
// saves) and is killed; the sqlite3 shell reads and writes the file as a
// script does. A power loss is made real in the program's process: its
// writes to the data file and its journal (pwrite64, as SQLite writes) stop
// after a number of pages, the last one torn, and what the journal got since
// its last sync is lost, as when the disk had not yet written it. For the
// kills, the data file's disk is slow, so that a kill falls inside a commit
// as often as between commits. Those file calls are this executable's own,
// in front of the C library's.
#include "app/startup.h"
#include "core/core_test_helpers.h"
#include "core/current_item.h"
#include "main_window/description_page.h"
#include "main_window/frmCollection.h"
#include "platform/data_folder.h"
#include "support/description_controls.h"
#include "support/file_faults.h"
#include "support/fixtures.h"
#include "support/program_window.h"
#include "support/rubrion_library.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <iostream>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

using End = arq::StartupOutcome::End;

namespace {

// ---- the disk, slow, and the power loss ----------------------------------

QByteArray pathOfDescriptor(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

template <class Function> Function realFunction(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

using Pwrite = ssize_t (*)(int, const void*, size_t, off64_t);

// The data file and its journal, watched once set.
QByteArray g_dataFile;
QByteArray g_journalFile;
// A slow disk: each page written to the data file takes a while, so that a
// kill falls as often while a commit writes the file as between commits.
std::atomic<bool> g_slowDisk{false};
constexpr useconds_t kSlowDiskMicroseconds = 4000;
// While armed, pages written to them are counted, and the power goes when
// the count runs out.
std::atomic<int> g_pagesBeforeCut{-1};
bool g_tearLastPage = false;

// What the journal got since its last sync: lost with the power.
struct Written {
    int fd;
    off64_t offset;
    size_t length;
};
std::mutex g_unsyncedMutex;
std::vector<Written> g_unsynced;

void losePower(Pwrite real)
{
    std::lock_guard<std::mutex> lock(g_unsyncedMutex);
    for (const Written& w : g_unsynced) {
        const QByteArray zeros(qsizetype(w.length), '\0');
        real(w.fd, zeros.constData(), w.length, w.offset);
    }
    ::kill(::getpid(), SIGKILL);
}

void noteSync(int fd)
{
    if (g_pagesBeforeCut.load() < 0)
        return;
    std::lock_guard<std::mutex> lock(g_unsyncedMutex);
    std::erase_if(g_unsynced, [fd](const Written& w) { return w.fd == fd; });
}

} // namespace

extern "C" ssize_t pwrite64(int fd, const void* bytes, size_t length, off64_t offset)
{
    static const auto real = realFunction<Pwrite>("pwrite64");
    // A page, not the few bytes of a journal record's number.
    if (length >= 512 && !g_dataFile.isEmpty()) {
        const QByteArray file = pathOfDescriptor(fd);
        const bool journal = file == g_journalFile;
        if (journal || file == g_dataFile) {
            if (g_slowDisk && !journal)
                ::usleep(kSlowDiskMicroseconds);
            if (g_pagesBeforeCut.load() >= 0 && g_pagesBeforeCut.fetch_sub(1) == 0) {
                if (g_tearLastPage)
                    real(fd, bytes, length / 2, offset);
                losePower(real);
            }
            if (journal) {
                std::lock_guard<std::mutex> lock(g_unsyncedMutex);
                g_unsynced.push_back({fd, offset, length});
            }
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

namespace {

// ---- the program, in a process of its own -----------------------------------

QString tagOf(qint64 key)
{
    return QStringLiteral("Save %1").arg(key);
}

// The tag of the item written again, changed (a field left as it was
// stores nothing): the "tag" command's one write.
QString retaggedOf(qint64 key)
{
    return tagOf(key) + QStringLiteral(" again");
}

// One save as the owner makes it in the main window: the current item
// duplicated (the new row's write) and the copy's Custom Tag typed and
// written by its Description field's writer. The copy's key; 0 when either
// was not saved.
qint64 saveInProgram()
{
    frmCollection* w = arq::loadedMainWindow();
    if (!w)
        return 0;
    const qint64 before = w->currentItem().keyOrZero();
    // Duplicate Current Item, as the owner clicks it: a request of the owner's.
    QPushButton* duplicate = w->findChild<QPushButton*>(QStringLiteral("cmdDuplicate"));
    if (!duplicate)
        return 0;
    duplicate->click();
    const qint64 key = w->currentItem().keyOrZero();
    if (key == 0 || key == before)
        return 0;
    arqtest::descriptionControl<QLineEdit>(w, "txtCustomTag")->setText(tagOf(key));
    return w->tabDescription->storeField(QStringLiteral("txtCustomTag")).stored() ? key : 0;
}

// A file dialog on the data folder as Utilities > Backup's Save As shows it
// (Qt's own, not the desktop's): shown until the folder's files are listed,
// then closed.
bool fileDialogOnDataFolder()
{
    QFileDialog dialog(nullptr, QStringLiteral("Save As"), arq::dataFolder(), QStringLiteral("All Files (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setViewMode(QFileDialog::Detail);
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return false;
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, [&](const QString& folder) {
        if (QFileInfo(folder) == QFileInfo(arq::dataFolder())) {
            loaded = true;
            loop.quit();
        }
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    dialog.show();
    loop.exec();
    const QModelIndex root = model->index(arq::dataFolder());
    const bool listed = loaded && model->rowCount(root) > 0
        && model->index(QDir(arq::dataFolder()).filePath(QStringLiteral("arqb.db"))).isValid();
    // The types and sizes the view shows, as a user sees them.
    for (int r = 0; r < model->rowCount(root); ++r)
        for (int c = 0; c < model->columnCount(root); ++c)
            model->index(r, c, root).data();
    QTest::qWait(100);
    dialog.close();
    QApplication::processEvents();
    return listed;
}

void watchDataFile()
{
    const QString file = QFileInfo(arq::collectionDbPath()).canonicalFilePath();
    g_journalFile = QFile::encodeName(file + QStringLiteral("-journal"));
    g_dataFile = QFile::encodeName(file);
}

// The program on the data folder: started as main() starts it, it answers
// "ready" (or the messages its start showed), then takes commands on its
// standard input, a line each:
//   save        one save; answers "saved KEY"
//   saves       saves on and on on a slow disk, "saved KEY" as each is done
//   cut N T     the power goes after N more pages reach the data file or its
//               journal, the last one torn when T is 1; saves on until then
//   dialog      the file dialog on the data folder; answers "ok"
//   tag         one write alone: the current item's Custom Tag typed again
//               and written; answers "saved KEY"
// A save that fails answers "failed" and ends the program.
int programRun(int argc, char** argv, const QString& folder)
{
    QApplication app(argc, argv);
    arq::setDataFolder(folder);
    arq::ScriptedPrompts prompts;
    arqtest::queueSplashOk(prompts);
    const arq::StartupOutcome started = arq::startProgram();
    const QStringList shown = coretest::messages(prompts);
    if (!started.mainWindowShown()) {
        std::printf("the start ended %d: %s\n", int(started.end), qPrintable(shown.join(QLatin1String(" / "))));
        return 8;
    }
    std::printf("%s\n", shown.isEmpty() ? "ready" : qPrintable(shown.join(QLatin1String(" / "))));
    std::fflush(stdout);
    auto saveAndTell = [&] {
        const qint64 key = saveInProgram();
        if (key == 0 || !coretest::messages(prompts).isEmpty()) {
            std::printf("failed %s\n", qPrintable(coretest::messages(prompts).join(QLatin1String(" / "))));
            std::fflush(stdout);
            std::_Exit(10);
        }
        std::printf("saved %lld\n", static_cast<long long>(key));
        std::fflush(stdout);
    };
    QTimer onAndOn;
    QObject::connect(&onAndOn, &QTimer::timeout, saveAndTell);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.exit(9);
            return;
        }
        const QStringList command = QString::fromStdString(line).split(QLatin1Char(' '));
        if (command.first() == QLatin1String("save")) {
            saveAndTell();
        } else if (command.first() == QLatin1String("saves")) {
            watchDataFile();
            g_slowDisk = true;
            onAndOn.start(0);
        } else if (command.first() == QLatin1String("cut") && command.size() == 3) {
            watchDataFile();
            g_tearLastPage = command.at(2) == QLatin1String("1");
            g_pagesBeforeCut = command.at(1).toInt();
            onAndOn.start(0);
        } else if (command.first() == QLatin1String("tag")) {
            frmCollection* w = arq::loadedMainWindow();
            const qint64 key = w ? w->currentItem().keyOrZero() : 0;
            if (key != 0) {
                arqtest::descriptionControl<QLineEdit>(w, "txtCustomTag")->setText(retaggedOf(key));
                std::printf(w->tabDescription->storeField(QStringLiteral("txtCustomTag")).stored() ? "saved %lld\n" : "failed\n",
                            static_cast<long long>(key));
            } else {
                std::printf("failed\n");
            }
            std::fflush(stdout);
        } else if (command.first() == QLatin1String("dialog")) {
            std::printf(fileDialogOnDataFolder() ? "ok\n" : "failed\n");
            std::fflush(stdout);
        }
    });
    return app.exec();
}

// ---- the test's side --------------------------------------------------------

class RunningProgram {
public:
    explicit RunningProgram(const QString& folder)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--program"), folder});
        m_started = answer();
    }
    ~RunningProgram() { kill(); }
    // What it answered to its start: "ready" when the main window is shown
    // with no message.
    QString started() const { return m_started; }
    void send(const QString& line) { m_process.write(line.toUtf8() + '\n'); }
    QString command(const QString& line)
    {
        send(line);
        return answer();
    }
    // The key its save was told done with (0 when it was not).
    qint64 save()
    {
        const QString said = command(QStringLiteral("save"));
        return said.startsWith(QLatin1String("saved ")) ? said.mid(6).toLongLong() : 0;
    }
    // Kills it (SIGKILL) after ms milliseconds.
    void killAfter(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(int(std::max<qint64>(1, ms - clock.elapsed())));
        kill();
    }
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(30000);
    }
    // Waits for it to end by itself; whether it was killed.
    bool killedItself()
    {
        return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::CrashExit;
    }
    // The keys of the saves it told done so far, and whether it said anything
    // else.
    QList<qint64> toldDone(QStringList* other = nullptr)
    {
        m_said += QString::fromUtf8(m_process.readAllStandardOutput());
        QList<qint64> keys;
        for (const QString& line : m_said.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("saved ")))
                keys << line.mid(6).toLongLong();
            else if (other)
                *other << line;
        }
        return keys;
    }

private:
    QString answer()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(120000))
                return QStringLiteral("(no answer)");
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    QProcess m_process;
    QString m_started;
    QString m_said;
};

// The first column of a statement's rows, as SQLite alone reads the file
// (opened read-only: nothing is written to it).
QStringList firstColumn(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rows.isEmpty())
            rows << QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    return rows;
}

QString integrityOf(const QString& path)
{
    return firstColumn(path, QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char('\n'));
}

// The saves (by key) the file does not hold as they were told done.
QStringList savesMissing(const QString& path, const QList<qint64>& keys)
{
    QStringList missing;
    for (const qint64 key : keys) {
        const QString tag
            = firstColumn(path, QStringLiteral("SELECT CustomTag FROM Firearm WHERE seqKey = %1").arg(key)).value(0);
        if (tag != tagOf(key) && tag != retaggedOf(key))
            missing << QStringLiteral("%1 (\"%2\")").arg(key).arg(tag);
    }
    return missing;
}

// A rollback journal that holds a save begins with these bytes.

// What lies beside the data files that neither the owner nor the program
// put there: SQLite's journals and logs, the folders of set-aside files,
// earlier versions' records and trial copies, this version's trial folders.
QStringList besideTheFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*-journal"), QStringLiteral("*-wal"), QStringLiteral("*-shm"),
                                   QStringLiteral("* as found *"), QStringLiteral(".*.identity*"),
                                   QStringLiteral(".*.trial-*"), QStringLiteral(".*.rollback-trial-*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

// The sqlite3 shell on the file: its output, or "exit N: <errors>".
QString sqliteShell(const QString& path, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), path, sql});
    if (!shell.waitForFinished(60000))
        return QStringLiteral("(did not end)");
    if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return QStringLiteral("exit %1: ").arg(shell.exitCode()) + QString::fromUtf8(shell.readAllStandardError());
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

// ---- the wizard library -------------------------------------------------------

QWidget* shownWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

void click(QWidget* window, const char* button)
{
    if (auto* b = window ? window->findChild<QPushButton*>(QLatin1String(button)) : nullptr)
        QTest::mouseClick(b, Qt::LeftButton);
}

// The library's wizard on the collection, as a user of another program
// drives it: a new report of the items' makers and models, previewed. The
// rows of its preview grid, "maker|model" each; its windows closed.
QStringList libraryReportRows(arqtest::RubrionLibrary& lib, const QString& collection)
{
    rubrion_object* o = nullptr;
    if (lib.create(RUBRION_PROGID, RUBRION_INTERFACE_VERSION, &o) != RUBRION_OK)
        return {QStringLiteral("(not created)")};
    lib.setConnection(o, QFile::encodeName(collection).constData());
    const int code = lib.start(o);
    lib.destroy(o);
    QWidget* wizard = shownWindow(QStringLiteral("frmWizard"));
    if (code != RUBRION_OK || !wizard)
        return {QStringLiteral("(not started: %1)").arg(code)};
    click(wizard, "cmdNav_3");   // a new report
    click(wizard, "cmdNav_3");   // the fields
    auto* available = wizard->findChild<QListWidget*>(QStringLiteral("listAvailable"));
    for (const QString& field : {QStringLiteral(" Manufacturer"), QStringLiteral(" Model")})
        for (QListWidgetItem* item : available->findItems(field, Qt::MatchExactly))
            item->setSelected(true);
    click(wizard, "cmdSelect");
    for (int step = 3; step <= 5; ++step)
        click(wizard, "cmdNav_3");
    click(wizard, "cmdPreview");
    QStringList rows;
    QWidget* preview = shownWindow(QStringLiteral("frmGridArray"));
    if (auto* grid = preview ? preview->findChild<QTableView*>(QStringLiteral("DataGrid1")) : nullptr) {
        const QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            rows << m->index(r, 0).data().toString() + QLatin1Char('|') + m->index(r, 1).data().toString();
    }
    for (QWidget* w : {preview, wizard})
        if (w)
            w->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return rows;
}

} // namespace

class TestBesideOtherPrograms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { coretest::tearDownRun(); }

    void killedDuringSaves();
    void powerLostInsideACommit_data();
    void powerLostInsideACommit();
    void fileCopiedAloneBetweenSaves();
    void fileDialogThenOtherProgramsThenKill();
    void fileLeftOnTheWriteAheadLog_data();
    void fileLeftOnTheWriteAheadLog();
    void fileSwitchedToTheWriteAheadLogWhileRunning();
    void libraryBesideTheRunningProgram();
    void earlierVersionsLeftoversStay();

private:
    // The program's start in this process (its splash's OK pressed).
    End start(arq::ScriptedPrompts& prompts)
    {
        arqtest::queueSplashOk(prompts);
        return arq::startProgram().end;
    }
    // The program's start after a crash and a save then, in this process,
    // with nothing told and nothing beside the file after the save; then
    // the program's end.
    struct AfterCrash {
        // What lay beside the files once started: nothing, a journal that
        // holds no save (a save cut before its journal reached the disk)
        // included.
        QStringList besideAtStart;
        QStringList missing;         // the saves told done (by key) not in the file, or its fault
    };
    AfterCrash startAfterCrash(arqtest::CollectionFixture& fx, const QList<qint64>& told, const QByteArray& why);
    quint64 m_seed = 0;
};

void TestBesideOtherPrograms::initTestCase()
{
    coretest::installCatchAllPrompts();
    m_seed = qEnvironmentVariableIsSet("ARQ_TEST_SEED") ? qEnvironmentVariable("ARQ_TEST_SEED").toULongLong()
                                                         : QRandomGenerator::system()->generate64();
}

TestBesideOtherPrograms::AfterCrash TestBesideOtherPrograms::startAfterCrash(arqtest::CollectionFixture& fx, const QList<qint64>& told,
                                                    const QByteArray& why)
{
    AfterCrash after;
    coretest::RunGuard run;
    arq::ScriptedPrompts prompts;
    [&] {
        QCOMPARE(start(prompts), End::MainWindow);
        after.besideAtStart = besideTheFiles(fx.path());
        const qint64 saved = saveInProgram();
        QVERIFY2(saved != 0, why.constData());
        QVERIFY2(coretest::messages(prompts).isEmpty(), qPrintable(why + coretest::messages(prompts).join('\n')));
        QVERIFY2(besideTheFiles(fx.path()).isEmpty(), qPrintable(why + besideTheFiles(fx.path()).join(' ')));
        after.missing = savesMissing(fx.collectionPath(), told + QList<qint64>{saved});
    }();
    coretest::tearDownRun();
    if (QTest::currentTestFailed())
        after.missing << QStringLiteral("(the start failed)");
    else if (const QString whole = integrityOf(fx.collectionPath()); whole != QLatin1String("ok"))
        after.missing << QStringLiteral("(the file: %1)").arg(whole);
    return after;
}

// The program killed (SIGKILL) at random moments while it saves, round after
// round: at each next start nothing is told, the file reads whole, nothing
// is left beside it, and every save told done is there.
void TestBesideOtherPrograms::killedDuringSaves()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QRandomGenerator random(m_seed);
    const QByteArray why = "seed " + QByteArray::number(m_seed) + " (ARQ_TEST_SEED): ";
    QList<qint64> told;
    for (int round = 0; round < 8; ++round) {
        RunningProgram program(fx.path());
        QVERIFY2(program.started() == QLatin1String("ready"), qPrintable(why + program.started()));
        program.send(QStringLiteral("saves"));
        program.killAfter(random.bounded(20, 300));
        QStringList other;
        const QList<qint64> round_ = program.toldDone(&other);
        QVERIFY2(other.isEmpty(), qPrintable(why + other.join('\n')));
        told << round_;
    }
    QVERIFY(!told.isEmpty());
    const AfterCrash after = startAfterCrash(fx, told, why);
    QVERIFY2(after.besideAtStart.isEmpty(), qPrintable(why + after.besideAtStart.join(' ')));
    QVERIFY2(after.missing.isEmpty(), qPrintable(why + after.missing.join(", ")));
}

void TestBesideOtherPrograms::powerLostInsideACommit_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("torn");
    // From the journal's first page to the data file's pages of a later save.
    for (const int pages : {0, 1, 2, 3, 5, 8, 13, 21})
        QTest::addRow("after %d pages%s", pages, pages % 2 ? ", torn" : "") << pages << (pages % 2 == 1);
}

// The power goes while the program's save writes the journal or the file:
// at the next start nothing is told, the file reads whole, nothing is set
// aside, and every save told done before is there.
void TestBesideOtherPrograms::powerLostInsideACommit()
{
    QFETCH(int, pages);
    QFETCH(bool, torn);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QList<qint64> told;
    {
        RunningProgram program(fx.path());
        QCOMPARE(program.started(), QStringLiteral("ready"));
        program.send(QStringLiteral("cut %1 %2").arg(pages).arg(torn ? 1 : 0));
        QVERIFY(program.killedItself());
        QStringList other;
        told = program.toldDone(&other);
        QCOMPARE(other, QStringList());
    }
    const AfterCrash after = startAfterCrash(fx, told, QByteArray());
    QCOMPARE(after.besideAtStart, QStringList());
    QCOMPARE(after.missing, QStringList());
}

// arqb.db copied alone (cp) between saves while the program runs: each copy
// opens whole and holds every save made before it.
void TestBesideOtherPrograms::fileCopiedAloneBetweenSaves()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QTemporaryDir elsewhere;
    coretest::RunGuard run;
    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    QList<qint64> told;
    for (int i = 0; i < 3; ++i) {
        told << saveInProgram();
        QVERIFY(told.last() != 0);
        const QString copy = elsewhere.filePath(QStringLiteral("copy %1.db").arg(i));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {fx.collectionPath(), copy}), 0);
        QCOMPARE(integrityOf(copy), QStringLiteral("ok"));
        QCOMPARE(savesMissing(copy, told), QStringList());
    }
    QCOMPARE(coretest::messages(prompts), QStringList());
}

// A file dialog on the data folder in the program's process, then another
// program reads the file and another writes to it, the program saves and is
// killed: at the next start the save and the other program's row are there.
void TestBesideOtherPrograms::fileDialogThenOtherProgramsThenKill()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    qint64 saved = 0;
    {
        RunningProgram program(fx.path());
        QCOMPARE(program.started(), QStringLiteral("ready"));
        QCOMPARE(program.command(QStringLiteral("dialog")), QStringLiteral("ok"));
        QCOMPARE(sqliteShell(path, QStringLiteral("SELECT count(*) FROM Firearm;")),
                 QString::number(fx.data.items.size()));
        QCOMPARE(sqliteShell(path, QStringLiteral("INSERT INTO Manufacturer (MFGCode, Description) VALUES "
                                                  "('Outside Row', 'x');")),
                 QString());
        saved = program.save();
        QVERIFY(saved != 0);
        program.kill();
    }
    const AfterCrash after = startAfterCrash(fx, {saved}, QByteArray());
    QCOMPARE(after.besideAtStart, QStringList());
    QCOMPARE(after.missing, QStringList());
    QCOMPARE(coretest::scalarOn(path, QStringLiteral("SELECT count(*) FROM Manufacturer WHERE MFGCode = "
                                                     "'Outside Row'"))
                 .toInt(),
             1);
}

void TestBesideOtherPrograms::fileLeftOnTheWriteAheadLog_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");   // and its key column
    QTest::newRow("arqb.db") << "arqb.db" << "Manufacturer (MFGCode, Description)";
    QTest::newRow("security.db") << "security.db" << "Users (userID, password)";
}

// A data file a writer left on the write-ahead log, its log beside it (the
// writer killed after its commit, in the middle of another): the start
// says nothing, the committed row is there and the unfinished ones not,
// and the file is back on the rollback journal with nothing beside it.
void TestBesideOtherPrograms::fileLeftOnTheWriteAheadLog()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.file(file);
    const QString key = table.section(QLatin1Char('('), 1).section(QLatin1Char(','), 0, 0);
    const QString committed = QStringLiteral("INSERT INTO %1 VALUES ('Committed', 'x')").arg(table);
    const QString unfinished = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                              "i < 20000) INSERT INTO %1 SELECT 'Unfinished ' || i, 'x' FROM n")
                                   .arg(table);
    QString error;
    QVERIFY2(arqtest::leaveUnfinishedWrite(path, arqtest::WriterJournal::WriteAhead, {committed.toUtf8()},
                                           {unfinished.toUtf8()}, &error),
             qPrintable(error));
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
    {
        coretest::RunGuard run;
        arq::ScriptedPrompts prompts;
        QCOMPARE(start(prompts), End::MainWindow);
        QCOMPARE(coretest::messages(prompts), QStringList());
        QCOMPARE(besideTheFiles(fx.path()), QStringList());
    }
    for (const QString& data : {fx.collectionPath(), fx.securityPath()})
        QCOMPARE(firstColumn(data, QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("delete")});
    QCOMPARE(integrityOf(path), QStringLiteral("ok"));
    const QString rows = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 LIKE ?").arg(table.section(' ', 0, 0), key);
    QCOMPARE(coretest::scalarOn(path, rows, {QStringLiteral("Committed")}).toInt(), 1);
    QCOMPARE(coretest::scalarOn(path, rows, {QStringLiteral("Unfinished %")}).toInt(), 0);
    QCOMPARE(besideTheFiles(fx.path()), QStringList());
}

// Another program (the sqlite3 shell) switches the running program's file
// to the write-ahead log between its saves. The program's next save (one
// write alone) puts it back before it is told done: nothing beside the file, its header on
// the rollback journal (bytes 18 and 19 are 1), and a copy of arqb.db alone
// holds every save. Then a file dialog on the data folder, an outside
// reader, one more save and kill -9: every save told done is in the file.
void TestBesideOtherPrograms::fileSwitchedToTheWriteAheadLogWhileRunning()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("copy.db"));
    auto header = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(20).mid(18).toHex() : QByteArray();
    };
    QList<qint64> told;
    {
        RunningProgram program(fx.path());
        QCOMPARE(program.started(), QStringLiteral("ready"));
        told << program.save();
        QCOMPARE(sqliteShell(path, QStringLiteral("PRAGMA journal_mode = WAL;")), QStringLiteral("wal"));
        QCOMPARE(header(), QByteArray("0202"));
        // The first save after it, one write alone, puts the file back.
        QCOMPARE(program.command(QStringLiteral("tag")), QStringLiteral("saved %1").arg(told.last()));
        QCOMPARE(besideTheFiles(fx.path()), QStringList());
        QCOMPARE(header(), QByteArray("0101"));
        told << program.save();
        QCOMPARE(header(), QByteArray("0101"));
        told << program.save();
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {path, copy}), 0);
        QCOMPARE(program.command(QStringLiteral("dialog")), QStringLiteral("ok"));
        QCOMPARE(sqliteShell(path, QStringLiteral("SELECT count(*) FROM Firearm;")),
                 QString::number(fx.data.items.size() + told.size()));
        told << program.save();
        program.kill();
    }
    QVERIFY(!told.contains(0));
    QCOMPARE(besideTheFiles(fx.path()), QStringList());
    QCOMPARE(header(), QByteArray("0101"));
    QCOMPARE(savesMissing(path, told), QStringList());
    QCOMPARE(integrityOf(copy), QStringLiteral("ok"));
    QCOMPARE(savesMissing(copy, told.mid(0, 3)), QStringList());
}

// The wizard library in the program's process, on the file the program has
// open: its report shows the items' rows, it changes nothing and leaves
// nothing beside the file, and the program's next save is made.
void TestBesideOtherPrograms::libraryBesideTheRunningProgram()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    coretest::RunGuard run;
    arq::ScriptedPrompts prompts;
    QCOMPARE(start(prompts), End::MainWindow);
    QVERIFY(saveInProgram() != 0);
    arqtest::RubrionLibrary lib;
    QVERIFY(lib.load());
    const QStringList expected = firstColumn(
        path, QStringLiteral("SELECT ifnull(Manufacturer, '') || '|' || ifnull(Model, '') FROM Firearm ORDER BY seqKey"));
    QCOMPARE(expected.size(), fx.data.items.size() + 1);
    const QMap<QString, QByteArray> before = arqtest::filesIn(fx.path());
    const QStringList shown = libraryReportRows(lib, path);
    QCOMPARE(shown, expected);
    const QMap<QString, QByteArray> after = arqtest::filesIn(fx.path());
    QCOMPARE(after.keys(), before.keys());
    for (const QString& name : before.keys())
        QVERIFY2(after.value(name) == before.value(name), qPrintable(name + QStringLiteral(" was changed")));
    QCOMPARE(besideTheFiles(fx.path()), QStringList());
    const qint64 saved = saveInProgram();
    QVERIFY(saved != 0);
    QCOMPARE(savesMissing(path, {saved}), QStringList());
    QCOMPARE(coretest::messages(prompts), QStringList());
}

// What earlier versions left of their own beside both data files (the
// records of the files, their temporaries, the trial copies of a check) is
// no file this version makes: the start leaves it as it is, with no word to
// the owner and no line in the update log, run after run; the dated folders
// of set-aside files are the owner's and stay too.
void TestBesideOtherPrograms::earlierVersionsLeftoversStay()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QDir folder(fx.path());
    auto writeFile = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(QByteArray(4096, 'x')) == 4096;
    };
    QStringList left;
    for (const QString& name : {QStringLiteral("arqb.db"), QStringLiteral("security.db")}) {
        const QString trial = QStringLiteral(".%1.trial-Ab12Cd").arg(name);
        QVERIFY(folder.mkdir(trial));
        QVERIFY(writeFile(folder.filePath(trial + QLatin1Char('/') + name)));
        left << trial + QLatin1Char('/') + name;
        for (const QString& record : {QStringLiteral(".%1.identity"), QStringLiteral(".%1.identity.Zx98Yw")}) {
            QVERIFY(writeFile(folder.filePath(record.arg(name))));
            left << record.arg(name);
        }
    }
    const QString kept = QStringLiteral("arqb.db as found 2026-01-02 10-00-00");
    QVERIFY(folder.mkdir(kept));
    QVERIFY(writeFile(folder.filePath(kept + QStringLiteral("/arqb.db-journal"))));
    left << kept + QStringLiteral("/arqb.db-journal");
    const QStringList beside = besideTheFiles(fx.path());

    for (int run = 0; run < 2; ++run) {
        coretest::RunGuard guard;
        arq::ScriptedPrompts prompts;
        QCOMPARE(start(prompts), End::MainWindow);
        QCOMPARE(coretest::messages(prompts), QStringList());
        QCOMPARE(besideTheFiles(fx.path()), beside);
        for (const QString& name : left) {
            QFile file(folder.filePath(name));
            QVERIFY2(file.open(QIODevice::ReadOnly) && file.readAll() == QByteArray(4096, 'x'), qPrintable(name));
        }
        QFile log(folder.filePath(QStringLiteral("arqbUpdate.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        for (const QString& name : left)
            QVERIFY2(!logged.contains(QFile::encodeName(name)), logged.constData());
    }
}

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--program") && argc > 2)
        return programRun(1, argv, QString::fromLocal8Bit(argv[2]));
    // The per-user settings and data of this run (and of its programs) lie
    // in a temporary folder.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);
    TestBesideOtherPrograms t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_beside_other_programs.moc"
