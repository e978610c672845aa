// The program in its own process, asked to end by the system: SIGTERM
// (logout, shutdown), SIGHUP (its terminal closed) or SIGINT (Ctrl+C) ends it
// as File Exit does, wherever it stands: the collection closed, the lock let
// go, and the next start not taken for the start after a crash. A backup the
// signal comes into leaves no file.
#include "app/end_on_signal.h"
#include "app/frmSplash.h"
#include "app/startup.h"
#include "core/frmUtilities.h"
#include "core/frmUtilityProgress.h"
#include "core/rules/connections.h"
#include "core/rules/database_copies.h"
#include "core/rules/file_checks.h"
#include "core/rules/instance_lock.h"
#include "main_window/frmCollection.h"
#include "main_window/tab_switch.h"
#include "platform/db/lock_wait.h"
#include "transactions/party_page.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/prompt.h"
#include "support/file_bytes.h"
#include "support/fixtures.h"
#include "support/outside_sqlite.h"
#include "support/description_controls.h"
#include "support/shell_controls.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <memory>
#include <cstdio>
#include <unistd.h>

namespace {

const char* kPhaseVariable = "ARQ_END_SIGNALS_PHASE";
const char* kFolderVariable = "ARQ_END_SIGNALS_FOLDER";
const char* kTargetVariable = "ARQ_END_SIGNALS_TARGET";
const QString kTypedSerial = QStringLiteral("SN-SIGNAL-4");

void tell(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Says "ready" once the event loop runs the phase the signal is to find.
void tellReadyFromEventLoop()
{
    QTimer::singleShot(0, [] { tell("ready"); });
}

// The child: the program as main() runs it, on the data folder the test
// made, standing in one phase when it says "ready":
//   splash   the splash shown, waiting for OK (the lock taken, the collection open)
//   main     the main window, nothing open over it
//   dialog   the utilities window open, modal, over the main window
//   utility-compact, utility-clear, utility-restore (from target),
//   utility-backup (to target)
//            the main window, "main" said; at a line on its input the
//            utility is chosen and gone ahead with, and "ready" said once
//            its waiting window waits for another program; "reopened"
//            when the main window is back. With "+typed" after the
//            utility's name, kTypedSerial is typed into Serial No. (and not
//            left) before the utility is chosen: its store waits first.
// Its exit status is main()'s.
int runProgramChild(int argc, char** argv, const QString& phase, const QString& folder, const QString& target)
{
    QApplication a(argc, argv);
    arq::setDataFolder(folder);
    arq::endOnSignals();
    arq::ScriptedPrompts prompts;
    prompts.queueDialog([phase](QDialog* d) {   // the splash
        if (phase == QLatin1String("splash")) {
            tellReadyFromEventLoop();
            return d->exec();
        }
        if (auto* splash = qobject_cast<frmSplash*>(d))
            splash->cmdOK->click();
        return int(frmSplash::OkPressed);
    });
    const arq::StartupOutcome outcome = arq::startProgram();
    if (outcome.programEnds()) {
        arq::endProgram();
        tell("ended");
        return outcome.exitCode();
    }
    if (phase == QLatin1String("dialog")) {
        prompts.queueDialog([](QDialog* d) {
            d->show();
            tellReadyFromEventLoop();
            return d->exec();
        });
        QTimer::singleShot(0, [] { arqtest::shellControl<QAction>(arq::loadedMainWindow(), "mnuDBUtilities")->trigger(); });
    } else if (phase == QLatin1String("newperson")) {
        // At a line on its input New Person is opened on the Receipt tab,
        // a person typed and OK pressed; "ready" once OK waits for another
        // program.
        prompts.queueDialog([](QDialog* d) {
            d->show();
            for (const auto& [box, text] : {std::pair{"txtFirstName", "Ann"}, std::pair{"txtLastName", "Lee"},
                                            std::pair{"txtStreet1", "1 Signal Road"}})
                d->findChild<QLineEdit*>(QString::fromLatin1(box))->setText(QString::fromLatin1(text));
            auto* waits = new QTimer(d);
            QObject::connect(waits, &QTimer::timeout, waits, [waits] {
                if (arq::db::waitingForAnotherProgram()) {
                    waits->stop();
                    tell("ready");
                }
            });
            waits->start(20);
            d->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
            return d->result();
        });
        auto* go = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &a);
        QObject::connect(go, &QSocketNotifier::activated, go, [go] {
            go->setEnabled(false);
            char line[16];
            [[maybe_unused]] const ssize_t n = ::read(STDIN_FILENO, line, sizeof line);
            frmCollection* w = arq::loadedMainWindow();
            w->SSTab1->setCurrentIndex(arq::TabReceipt);
            w->tabReceipt->newPerson();
            tell("dialog over");
        });
        tell("main");
    } else if (phase.startsWith(QLatin1String("utility-"))) {
        const bool typed = phase.endsWith(QLatin1String("+typed"));
        const QString utility = phase.mid(8).remove(QStringLiteral("+typed"));
        const int option = utility == QLatin1String("compact") ? frmUtilities::OptCompact
            : utility == QLatin1String("clear")                ? frmUtilities::OptClear
            : utility == QLatin1String("backup")               ? frmUtilities::OptBackup
                                                               : frmUtilities::OptRestore;
        prompts.queueDialog([option](QDialog* d) {
            auto* w = qobject_cast<frmUtilities*>(d);
            w->show();
            w->OptSelUtility[option]->click();
            return w->result();
        });
        if (option == frmUtilities::OptRestore || option == frmUtilities::OptBackup)
            prompts.queueFile(target);
        if (option == frmUtilities::OptRestore || option == frmUtilities::OptClear)
            prompts.queueAnswer(arq::Answer::Yes);
        auto* go = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &a);
        QObject::connect(go, &QSocketNotifier::activated, go, [go, typed] {
            go->setEnabled(false);
            char line[16];
            [[maybe_unused]] const ssize_t n = ::read(STDIN_FILENO, line, sizeof line);
            frmCollection* w = arq::loadedMainWindow();
            if (typed) {
                auto* serial = arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber");
                w->activateWindow();
                if (!QTest::qWaitForWindowActive(w))
                    tell("not active");
                serial->setFocus();
                serial->selectAll();
                QTest::keyClicks(serial, kTypedSerial);
            }
            arqtest::shellControl<QAction>(w, "mnuDBUtilities")->trigger();
        });
        auto* watch = new QTimer(&a);
        QObject::connect(watch, &QTimer::timeout, watch, [watch] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* p = qobject_cast<frmUtilityProgress*>(w);
                if (p && p->isVisible() && p->lblWaiting->isVisible()) {
                    watch->stop();
                    tell("ready");
                }
            }
        });
        watch->start(20);
        QObject::connect(&arq::runSession(), &arq::Session::collectionReopened, &a, [] { tell("reopened"); });
        tell("main");
    } else {
        tellReadyFromEventLoop();
    }
    const int status = arq::runEventLoop();
    arq::endProgram();
    tell("ended");
    return status;
}

// The child of the backup: copies the collection of the folder into the
// target with the program's backup, the end signals taken as the program
// takes them.
int runBackupChild(int argc, char** argv, const QString& folder, const QString& target)
{
    QApplication a(argc, argv);
    arq::setDataFolder(folder);
    arq::endOnSignals();
    tell("ready");
    arq::db::DbError error;
    const bool copied = arq::backupDatabase(arq::collectionDbPath(), target, &error);
    std::printf("copied=%d %s\n", int(copied), qPrintable(error.description));
    std::fflush(stdout);
    return 0;
}

QProcessEnvironment childEnvironment(const QString& phase, const QString& folder, const QString& target = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPhaseVariable), phase);
    env.insert(QString::fromLatin1(kFolderVariable), folder);
    env.insert(QString::fromLatin1(kTargetVariable), target);
    return env;
}

// Starts this test program as the child: the three signals as a program
// started from the desktop has them, whatever the test itself was started
// with (SIGHUP ignored under nohup, say).
void startChild(QProcess& child, const QProcessEnvironment& env)
{
    child.setProcessEnvironment(env);
    child.setChildProcessModifier([] {
        for (const int s : {SIGTERM, SIGHUP, SIGINT})
            ::signal(s, SIG_DFL);
    });
    child.start(QCoreApplication::applicationFilePath(), {});
}

bool waitForLine(QProcess& child, const QByteArray& line, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray seen;
    while (clock.elapsed() < ms) {
        if (child.state() == QProcess::NotRunning)
            return false;
        child.waitForReadyRead(100);
        seen += child.readAllStandardOutput();
        if (seen.split('\n').contains(line))
            return true;
    }
    return false;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestEndSignals : public QObject {
    Q_OBJECT
private slots:
    void endsAsExit_data();
    void endsAsExit();
    void backupStoppedLeavesNothing();
    void utilityWaitEndsWithoutReopening_data();
    void utilityWaitEndsWithoutReopening();
    void newPersonWaitLogsThePerson();
};

void TestEndSignals::endsAsExit_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("times");
    QTest::newRow("main window, SIGTERM") << "main" << int(SIGTERM) << 1;
    QTest::newRow("main window, SIGHUP") << "main" << int(SIGHUP) << 1;
    QTest::newRow("main window, SIGINT") << "main" << int(SIGINT) << 1;
    QTest::newRow("main window, SIGTERM twice") << "main" << int(SIGTERM) << 2;
    QTest::newRow("modal dialog, SIGTERM") << "dialog" << int(SIGTERM) << 1;
    QTest::newRow("modal dialog, SIGHUP") << "dialog" << int(SIGHUP) << 1;
    QTest::newRow("splash, SIGTERM") << "splash" << int(SIGTERM) << 1;
    QTest::newRow("splash, SIGINT") << "splash" << int(SIGINT) << 1;
}

void TestEndSignals::endsAsExit()
{
    QFETCH(QString, phase);
    QFETCH(int, signal);
    QFETCH(int, times);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    fx.closeConnections();

    QProcess child;
    startChild(child, childEnvironment(phase, fx.path()));
    QVERIFY(child.waitForStarted());
    QVERIFY2(waitForLine(child, "ready", 60000), qPrintable(QString::fromUtf8(child.readAllStandardError())));
    QVERIFY(QFile::exists(arq::instanceLockPath()));   // the run holds its lock
    for (int i = 0; i < times; ++i)
        QCOMPARE(::kill(pid_t(child.processId()), signal), 0);
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("ended by the signal\n") + err));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(out.contains(QStringLiteral("ended")), qPrintable(out + err));

    // The lock let go, the collection closed: the next start is a clean one.
    QVERIFY(!QFile::exists(arq::instanceLockPath()));
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        QVERIFY2(!QFile::exists(fx.collectionPath() + QLatin1String(suffix)), suffix);
        QVERIFY2(!QFile::exists(fx.securityPath() + QLatin1String(suffix)), suffix);
    }
    QVERIFY(!arq::lastRunEndedUncleanly());
    QVERIFY(arq::checkIntegrity(fx.collectionPath()));
}

void TestEndSignals::backupStoppedLeavesNothing()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    fx.closeConnections();
    QVERIFY(arqtest::addFillerRows(fx.collectionPath(), 40000, 2000));
    QTemporaryDir target;
    QVERIFY(target.isValid());

    QProcess child;
    startChild(child, childEnvironment(QStringLiteral("backup"), fx.path(), target.filePath(QStringLiteral("bk.db"))));
    QVERIFY(child.waitForStarted());
    QVERIFY2(waitForLine(child, "ready", 60000), qPrintable(QString::fromUtf8(child.readAllStandardError())));
    // SIGTERM as soon as the backup's first file is in the target folder.
    QElapsedTimer clock;
    clock.start();
    while (filesIn(target.path()).isEmpty() && child.state() == QProcess::Running && clock.elapsed() < 60000)
        QThread::usleep(200);
    QVERIFY(!filesIn(target.path()).isEmpty());
    QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("ended by the signal; left: ") + filesIn(target.path()).join(QLatin1Char(' '))));
    QVERIFY2(out.contains(QStringLiteral("copied=0 The backup was stopped: Arquebel is closing.  No backup file was made.")),
             qPrintable(out));
    QCOMPARE(filesIn(target.path()), QStringList());
}

void TestEndSignals::utilityWaitEndsWithoutReopening_data()
{
    QTest::addColumn<QString>("utility");
    QTest::addColumn<int>("signal");
    // What the other program holds: "read" of arqb.db, "lock" (BEGIN
    // EXCLUSIVE) of arqb.db, "source lock" of the file restored from.
    QTest::addColumn<QString>("hold");
    QTest::addColumn<QString>("work");   // the work in the words of the update log; <file>: the utility's file
    QTest::addColumn<QString>("became");   // what the update log says became of it
    const QString leftAsItWas = QStringLiteral("cancelled as Arquebel was asked to end; arqb.db was left as it was.");
    QTest::newRow("compact, SIGTERM") << "compact" << int(SIGTERM) << "read" << "Compacting and repairing arqb.db"
                                      << leftAsItWas;
    QTest::newRow("clear, SIGHUP") << "clear" << int(SIGHUP) << "read" << "Clearing arqb.db" << leftAsItWas;
    QTest::newRow("restore, SIGTERM") << "restore" << int(SIGTERM) << "read" << "Restoring arqb.db from <file>"
                                      << leftAsItWas;
    QTest::newRow("compact under a lock, SIGTERM")
        << "compact" << int(SIGTERM) << "lock" << "Compacting and repairing arqb.db" << leftAsItWas;
    QTest::newRow("backup under a lock, SIGTERM")
        << "backup" << int(SIGTERM) << "lock" << "Backing up arqb.db to <file>"
        << "cancelled as Arquebel was asked to end; no backup file was written.";
    QTest::newRow("backup under a lock, SIGHUP")
        << "backup" << int(SIGHUP) << "lock" << "Backing up arqb.db to <file>"
        << "cancelled as Arquebel was asked to end; no backup file was written.";
    QTest::newRow("restore's source locked, SIGTERM")
        << "restore" << int(SIGTERM) << "source lock" << "Restoring arqb.db from <file>" << leftAsItWas;
    // A value pending: its store waits first, before the utility asks or
    // does anything; the signal comes into that wait.
    QTest::newRow("compact, a value's store, SIGTERM")
        << "compact+typed" << int(SIGTERM) << "read" << "Compacting and repairing arqb.db" << leftAsItWas;
    QTest::newRow("clear, a value's store, SIGINT")
        << "clear+typed" << int(SIGINT) << "lock" << "Clearing arqb.db" << leftAsItWas;
    QTest::newRow("restore, a value's store, SIGTERM")
        << "restore+typed" << int(SIGTERM) << "read" << "Restoring arqb.db from <file>" << leftAsItWas;
}

// The system asks the program to end while a utility waits in its waiting
// window for another program to finish with arqb.db (its read, or its
// write lock), or with the file restored from, or while the store of a
// value typed waits before the utility: the program ends within about a
// second, without opening the main window again, arqb.db as it was, no
// backup file made, and the update log names the utility cancelled by the
// end (and the value not stored).
void TestEndSignals::utilityWaitEndsWithoutReopening()
{
    QFETCH(QString, utility);
    QFETCH(int, signal);
    QFETCH(QString, hold);
    QFETCH(QString, work);
    QFETCH(QString, became);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    fx.closeConnections();
    const QString saved = fx.file(QStringLiteral("ARQBBU.db"));
    QVERIFY(arq::backupDatabase(fx.collectionPath(), saved));
    const QString file = utility == QLatin1String("backup") ? fx.file(QStringLiteral("new backup.db")) : saved;
    const bool typed = utility.endsWith(QLatin1String("+typed"));

    QProcess child;
    startChild(child, childEnvironment(QStringLiteral("utility-") + utility, fx.path(), file));
    QVERIFY(child.waitForStarted());
    QVERIFY2(waitForLine(child, "main", 60000), qPrintable(QString::fromUtf8(child.readAllStandardError())));
    std::unique_ptr<arqtest::OutsideReader> reader;
    std::unique_ptr<arqtest::OutsideHolder> holder;
    if (hold == QLatin1String("read")) {
        reader = std::make_unique<arqtest::OutsideReader>(fx.collectionPath(), 60);
        QVERIFY(reader->waitUntilReading());
    } else {
        holder = std::make_unique<arqtest::OutsideHolder>(hold == QLatin1String("lock") ? fx.collectionPath() : saved,
                                                          8000);
        QVERIFY(holder->holding());
    }
    child.write("go\n");
    QVERIFY2(waitForLine(child, "ready", 30000), qPrintable(QString::fromUtf8(child.readAllStandardError())));
    // Nothing commits to arqb.db while the other program holds it.
    const QByteArray before = arqtest::readAll(fx.collectionPath());
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(pid_t(child.processId()), signal), 0);
    QVERIFY(child.waitForFinished(30000));
    const qint64 endedIn = clock.elapsed();
    QVERIFY2(endedIn < 1200, qPrintable(QStringLiteral("ended %1 ms after the signal").arg(endedIn)));
    QCOMPARE(arqtest::readAll(fx.collectionPath()), before);
    if (reader) {
        QVERIFY(!reader->ended());
        QVERIFY(reader->end());
    } else {
        QVERIFY(holder->committed());
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("ended by the signal\n") + err));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(out.contains(QStringLiteral("ended")), qPrintable(out + err));
    QVERIFY2(!out.contains(QStringLiteral("reopened")), qPrintable(out));

    const QString log = QString::fromUtf8(arqtest::readAll(fx.session().logFile()));
    QCOMPARE(log.count(work.replace(QStringLiteral("<file>"), file) + QStringLiteral(": ") + became), 1);
    QVERIFY2(!log.contains(QStringLiteral("Error, CompactDB")), qPrintable(log));
    // Every line in the program's words.
    QVERIFY2(!log.contains(QStringLiteral("Err.Number")), qPrintable(log));
    if (hold != QLatin1String("source lock")) {
        // The main window's start tab, refused as its closing met the other
        // program's hold, is logged too.
        const QRegularExpression startTab(QStringLiteral(
            "^The start tab \"[^\"]+\" was not stored as the main window closed\\. The collection is in use by "
            "another program\\.\r?$"),
                                          QRegularExpression::MultilineOption);
        QCOMPARE(log.count(startTab), 1);
    }
    if (typed)
        QCOMPARE(log.count(QStringLiteral("Arquebel closes: the value typed, \"%1\", was not stored (Serial No., "
                                          "item \"").arg(kTypedSerial)),
                 1);
    if (utility == QLatin1String("backup"))
        QCOMPARE(filesIn(fx.path()).filter(QStringLiteral("new backup")), QStringList());
    QVERIFY(!QFile::exists(arq::instanceLockPath()));
    QVERIFY(!QFile::exists(fx.collectionPath() + QStringLiteral("-journal")));
    QVERIFY(!arq::lastRunEndedUncleanly());
}

// The system asks the program to end while New Person's OK waits for
// another program's write lock: the program ends within about a second,
// the person typed is not stored, and the update log names it.
void TestEndSignals::newPersonWaitLogsThePerson()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    fx.closeConnections();

    QProcess child;
    startChild(child, childEnvironment(QStringLiteral("newperson"), fx.path()));
    QVERIFY(child.waitForStarted());
    QVERIFY2(waitForLine(child, "main", 60000), qPrintable(QString::fromUtf8(child.readAllStandardError())));
    arqtest::OutsideHolder holder(fx.collectionPath(), 8000);
    QVERIFY(holder.holding());
    child.write("go\n");
    QVERIFY2(waitForLine(child, "ready", 30000), qPrintable(QString::fromUtf8(child.readAllStandardError())));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    QVERIFY(child.waitForFinished(30000));
    QVERIFY2(clock.elapsed() < 1200, qPrintable(QStringLiteral("ended %1 ms after the signal").arg(clock.elapsed())));
    QVERIFY(holder.committed());
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("ended by the signal\n") + err));
    QVERIFY2(out.contains(QStringLiteral("ended")), qPrintable(out + err));

    arq::db::Connection conn;
    QVERIFY(conn.open(fx.collectionPath(), true));
    QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM Person WHERE Street1 = '1 Signal Road'")).value().toInt(), 0);
    conn.close();
    const QString log = QString::fromUtf8(arqtest::readAll(fx.session().logFile()));
    QCOMPARE(log.count(QStringLiteral("Arquebel closes: the value typed, \"Lee, , Ann, , ; 1 Signal Road\", was not "
                                      "stored (the new person). The collection is in use by another program.")),
             1);
}

int main(int argc, char** argv)
{
    const QString phase = QString::fromLocal8Bit(qgetenv(kPhaseVariable));
    const QString folder = QString::fromLocal8Bit(qgetenv(kFolderVariable));
    if (phase == QLatin1String("backup"))
        return runBackupChild(argc, argv, folder, QString::fromLocal8Bit(qgetenv(kTargetVariable)));
    if (!phase.isEmpty())
        return runProgramChild(argc, argv, phase, folder, QString::fromLocal8Bit(qgetenv(kTargetVariable)));
    QApplication app(argc, argv);
    TestEndSignals t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_end_signals.moc"
