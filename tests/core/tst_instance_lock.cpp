// Whether the last run ended cleanly, told from the lock file it left.
#include "core/rules/instance_lock.h"
#include "support/file_faults.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

class TestInstanceLock : public QObject {
    Q_OBJECT

private slots:
    void uncleanEnd_data();
    void uncleanEnd();
    void heldLockIsNoUncleanEnd();
    void uncleanEndKeptUntilChecked_data();
    void uncleanEndKeptUntilChecked();
    void removalLockOfStoppedStart_data();
    void removalLockOfStoppedStart();
    void removalLockNeverThroughALink();
    void onlyItsOwnLockFile_data();
    void onlyItsOwnLockFile();
    void lockOfNoRunningCopy_data();
    void lockOfNoRunningCopy();
    void removalLockInTheWay_data();
    void removalLockInTheWay();
};

namespace {

// The id of a process that has ended.
qint64 endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

// A lock file as QLockFile writes it: process id, program, host, host id, boot id.
void TestInstanceLock::uncleanEnd_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("unclean");
    const QByteArray program = QCoreApplication::applicationName().toUtf8();
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray hostId = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    const QByteArray ended = QByteArray::number(endedProcess());
    const QByteArray running = QByteArray::number(qint64(::getpid()));
    auto lock = [&](const QByteArray& pid, const QByteArray& h, const QByteArray& b) {
        return pid + '\n' + program + '\n' + h + '\n' + hostId + '\n' + b + '\n';
    };
    QTest::newRow("killed run") << lock(ended, host, boot) << true;
    QTest::newRow("running copy") << lock(running, host, boot) << false;
    QTest::newRow("earlier boot") << lock(running, host, "another-boot") << true;
    QTest::newRow("no boot id") << QByteArray(running + '\n' + program + '\n' + host + '\n') << false;
    QTest::newRow("another computer") << lock(ended, "another-computer", boot) << false;
    QTest::newRow("cut short") << QByteArray(ended + '\n') << true;
    QTest::newRow("no process id") << lock("none", host, boot) << true;
    QTest::newRow("empty") << QByteArray() << true;
}

void TestInstanceLock::uncleanEnd()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, unclean);
    arqtest::TempDataFolder folder;
    QFile file(arq::instanceLockPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    QCOMPARE(arq::lastRunEndedUncleanly(), unclean);
    QCOMPARE(QFile(arq::instanceLockPath()).size(), contents.size());   // only read
}

void TestInstanceLock::heldLockIsNoUncleanEnd()
{
    arqtest::TempDataFolder folder;
    QVERIFY(!arq::lastRunEndedUncleanly());   // no lock file
    QVERIFY(arq::acquireInstanceLock());
    QVERIFY(!arq::lastRunEndedUncleanly());
    arq::releaseInstanceLock();
    QVERIFY(!QFile::exists(arq::instanceLockPath()));
    QVERIFY(!arq::lastRunEndedUncleanly());
}

void TestInstanceLock::uncleanEndKeptUntilChecked_data()
{
    QTest::addColumn<bool>("checked");   // the data files were checked whole before the lock was let go
    QTest::newRow("start ended before the check") << false;
    QTest::newRow("files checked") << true;
}

// The lock of a killed run is taken over at the start and tells, while held,
// how the last run ended. A start that ends before the data files were
// checked whole puts that lock back as it found it, so the next start still
// checks them whole; once they were checked, the lock goes at the end.
void TestInstanceLock::uncleanEndKeptUntilChecked()
{
    QFETCH(bool, checked);
    arqtest::TempDataFolder folder;
    const QByteArray left = QByteArray::number(endedProcess()) + '\n' + QCoreApplication::applicationName().toUtf8()
        + '\n' + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
        + QSysInfo::bootUniqueId() + '\n';
    {
        QFile file(arq::instanceLockPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(left);
    }
    QVERIFY(arq::acquireInstanceLock());
    QVERIFY(arq::lastRunEndedUncleanly());
    if (checked)
        arq::dataFilesCheckedWhole();
    QCOMPARE(arq::lastRunEndedUncleanly(), !checked);
    arq::releaseInstanceLock();
    QCOMPARE(arq::lastRunEndedUncleanly(), !checked);
    QFile file(arq::instanceLockPath());
    QCOMPARE(file.exists(), !checked);
    if (!checked) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), left);
    }
}

void TestInstanceLock::removalLockOfStoppedStart_data()
{
    QTest::addColumn<QString>("writer");   // who left arquebel.lock.rmlock
    QTest::addColumn<bool>("taken");
    QTest::newRow("a start killed while removing") << "ended" << true;
    QTest::newRow("a start killed before writing it") << "cut short" << true;
    QTest::newRow("its process id now another program's") << "another program" << true;
    QTest::newRow("a start removing now") << "running" << false;
}

// A start killed while it removes the lock of a killed run leaves QLockFile's
// removal lock (arquebel.lock.rmlock) beside it. The next start judges it by
// whether its writer still runs, not by its age: one whose writer is gone is
// removed (one update-log line) and the lock taken; the removal lock of a
// start that runs is that start's, and this one is refused as a second copy.
void TestInstanceLock::removalLockOfStoppedStart()
{
    QFETCH(QString, writer);
    QFETCH(bool, taken);
    arqtest::TempDataFolder folder;
    const QString lock = arq::instanceLockPath();
    const QString removal = lock + QStringLiteral(".rmlock");
    QString error;
    QVERIFY2(arqtest::leaveLockOfKilledRun(lock, &error), qPrintable(error));
    QProcess other;
    QLockFile removing(removal);
    if (writer == QLatin1String("ended")) {
        // A start, in a process of its own, killed while it holds the
        // removal lock.
        const pid_t child = ::fork();
        if (child == 0) {
            QLockFile held(removal);
            if (held.tryLock(0))
                ::raise(SIGKILL);
            ::_exit(1);
        }
        QVERIFY2(arqtest::killedChild(child, &error), qPrintable(error));
        QVERIFY(QFile(removal).size() > 0);
    } else if (writer == QLatin1String("cut short")) {
        QFile file(removal);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (writer == QLatin1String("another program")) {
        // The lines as QLockFile writes them, the process id a program's
        // that is not Arquebel.
        QVERIFY2(arqtest::leaveLockOfKilledRun(removal, &error), qPrintable(error));
        other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(other.waitForStarted());
        QFile file(removal);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray lines = file.readAll();
        file.close();
        lines = QByteArray::number(other.processId()) + lines.mid(lines.indexOf('\n'));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(lines), lines.size());
    } else {
        QVERIFY(removing.tryLock(0));
    }
    (void)arq::takeInstanceLockNote();

    QCOMPARE(arq::acquireInstanceLock(), taken);
    if (other.state() != QProcess::NotRunning) {
        other.kill();
        other.waitForFinished();
    }
    const QString note = arq::takeInstanceLockNote();
    if (taken) {
        QVERIFY(!QFile::exists(removal));
        QVERIFY2(note.contains(QStringLiteral("Lock file ") + removal
                               + QStringLiteral(" of a start stopped while it removed a stale lock removed (")),
                 qPrintable(note));
        QVERIFY(arq::lastRunEndedUncleanly());   // the killed run's lock was taken over
    } else {
        QCOMPARE(arq::lastInstanceLockFailure(), arq::InstanceLockFailure::HeldByAnotherCopy);
        QVERIFY(QFile::exists(removal));
        QCOMPARE(note, QString());
    }
    arq::releaseInstanceLock();
}

// A link standing where the removal lock goes, beside the lock of a killed
// run: the start neither writes through it nor removes it, and the file it
// points to stays as it was.
void TestInstanceLock::removalLockNeverThroughALink()
{
    arqtest::TempDataFolder folder;
    const QString lock = arq::instanceLockPath();
    const QString removal = lock + QStringLiteral(".rmlock");
    QString error;
    QVERIFY2(arqtest::leaveLockOfKilledRun(lock, &error), qPrintable(error));
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("the owner's notes\n"), qint64(18));
    }
    QVERIFY(QFile::link(victim, removal));
    (void)arq::takeInstanceLockNote();

    const bool taken = arq::acquireInstanceLock();
    (void)arq::takeInstanceLockNote();
    QVERIFY(QFileInfo(removal).isSymLink());
    QFile file(victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the owner's notes\n"));
    if (taken)
        arq::releaseInstanceLock();
}

void TestInstanceLock::onlyItsOwnLockFile_data()
{
    QTest::addColumn<QString>("thing");    // what stands where arquebel.lock goes
    QTest::addColumn<bool>("duringRun");   // put there while a run holds the lock, else before the start
    for (const bool duringRun : {false, true})
        for (const char* thing : {"named pipe", "link", "link to a link", "folder", "another user's file"})
            QTest::addRow("%s, %s", thing, duringRun ? "put there during a run" : "there before the start")
                << QString::fromLatin1(thing) << duringRun;
}

// Only a regular file of the user's is read or taken as the lock: a named
// pipe where the lock goes never blocks the start, a link (to a link too) is
// never followed, and a folder or another user's file is no copy running.
// Each is told for what it is, and stays as it is; at the end of a run, only
// the file the run made is removed, never what was put under its name.
void TestInstanceLock::onlyItsOwnLockFile()
{
    QFETCH(QString, thing);
    QFETCH(bool, duringRun);
    const bool othersFile = thing == QLatin1String("another user's file");
    const struct passwd* nobody = ::getpwnam("nobody");
    if (othersFile && (::geteuid() != 0 || !nobody || nobody->pw_uid == 0))
        QSKIP("Only the superuser can make a file of another user's here.");
    arqtest::TempDataFolder folder;
    const QString lock = arq::instanceLockPath();
    const QByteArray native = QFile::encodeName(lock);
    // The owner's file a link leads to: it reads like the lock of a copy
    // that runs (this test program), so that a lock read through the link
    // would be taken for one.
    const QString notes = folder.file(QStringLiteral("notes.txt"));
    const QByteArray notesText = QByteArray::number(qint64(::getpid())) + '\n'
        + QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    {
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(notesText), notesText.size());
    }
    const QByteArray othersText = "the other user's file\n";
    const QString middle = folder.file(QStringLiteral("middle link"));
    // Puts the thing at place (where the lock goes, or beside it to be
    // renamed over it).
    const auto put = [&](const QString& place) {
        const QByteArray at = QFile::encodeName(place);
        if (thing == QLatin1String("named pipe"))
            return ::mkfifo(at.constData(), 0600) == 0;
        if (thing == QLatin1String("link"))
            return QFile::link(notes, place);
        if (thing == QLatin1String("link to a link"))
            return QFile::link(notes, middle) && QFile::link(middle, place);
        if (thing == QLatin1String("folder"))
            return QDir().mkdir(place) && QFile::copy(notes, place + QStringLiteral("/kept.txt"));
        QFile file(place);
        return file.open(QIODevice::WriteOnly) && file.write(othersText) == othersText.size()
            && (file.close(), ::chown(at.constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    };
    // Ends the test program rather than let a start wait forever.
    ::alarm(60);
    if (duringRun) {
        QVERIFY(arq::acquireInstanceLock());
        // Put in the lock's place while the run holds it.
        const QString beside = folder.file(QStringLiteral("beside"));
        QVERIFY(put(beside));
        // A folder takes no file's name: the lock goes first.
        if (thing == QLatin1String("folder"))
            QCOMPARE(::unlink(native.constData()), 0);
        QCOMPARE(::rename(QFile::encodeName(beside).constData(), native.constData()), 0);
    } else {
        QVERIFY(put(lock));
    }
    struct stat before {};
    QCOMPARE(::lstat(native.constData(), &before), 0);
    const auto unchanged = [&] {
        struct stat after {};
        QCOMPARE(::lstat(native.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        if (thing == QLatin1String("link"))
            QCOMPARE(QFile::symLinkTarget(lock), notes);
        if (thing == QLatin1String("link to a link"))
            QCOMPARE(QFile(lock).symLinkTarget(), QFileInfo(middle).absoluteFilePath());
        if (thing == QLatin1String("folder"))
            QCOMPARE(QDir(lock).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{QStringLiteral("kept.txt")});
        if (othersFile) {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), othersText);
        }
        QFile file(notes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), notesText);
    };
    if (duringRun) {
        arq::releaseInstanceLock();
        unchanged();
        if (QTest::currentTestFailed())
            return;
    }

    QVERIFY(!arq::acquireInstanceLock());
    if (!othersFile)
        QVERIFY(!arq::lastRunEndedUncleanly());   // no run's lock
    const QString where = QStringLiteral(" in ") + folder.path();
    if (othersFile) {
        QCOMPARE(arq::lastInstanceLockFailure(), arq::InstanceLockFailure::LeftByAnotherAccount);
        QCOMPARE(arq::instanceLockFailureText(arq::lastInstanceLockFailure()),
                 QStringLiteral("Arquebel cannot start: the lock file arquebel.lock") + where
                     + QStringLiteral(" belongs to the account nobody.  If Arquebel is not running under that "
                                      "account, remove the file as root."));
    } else {
        const QString problem = thing == QLatin1String("named pipe") ? QStringLiteral("it is not a regular file")
            : thing == QLatin1String("folder")                       ? QStringLiteral("it is a folder")
                                                                     : QStringLiteral("it is a symbolic link");
        QCOMPARE(arq::lastInstanceLockFailure(), arq::InstanceLockFailure::NotALockFile);
        QCOMPARE(arq::instanceLockFailureText(arq::lastInstanceLockFailure()),
                 QStringLiteral("Arquebel cannot start: arquebel.lock") + where
                     + QStringLiteral(" is not its lock file: ") + problem
                     + QStringLiteral(".  Move it out of that folder and start Arquebel again."));
        QCOMPARE(arq::instanceLockFailureDetails(arq::lastInstanceLockFailure()),
                 QStringLiteral("Lock file ") + lock + QStringLiteral(": ") + problem
                     + QStringLiteral("; nothing was read through it, and it stays as it is."));
    }
    arq::releaseInstanceLock();
    ::alarm(0);
    unchanged();
    QVERIFY(!QFileInfo::exists(lock + QStringLiteral(".rmlock")));
}

void TestInstanceLock::lockOfNoRunningCopy_data()
{
    QTest::addColumn<QString>("process");   // what the lock's process id names now
    QTest::addColumn<bool>("idAlone");      // the lock holds the id alone, too short to name its program
    QTest::addColumn<bool>("taken");
    for (const bool idAlone : {false, true}) {
        const char* lock = idAlone ? "the id alone" : "a whole lock";
        QTest::addRow("%s, a live process of another program", lock) << "another program" << idAlone << true;
        QTest::addRow("%s, an ended process not yet reaped", lock) << "unreaped" << idAlone << true;
        QTest::addRow("%s, process 1 (another program, of the system)", lock) << "process 1" << idAlone << true;
        QTest::addRow("%s, this program running", lock) << "this program" << idAlone << false;
    }
}

// A lock is judged as QLockFile judges a stale one: the process it names
// runs no copy of the program when it runs another program (by its name,
// whichever account owns it), or has ended and waits to be reaped. A lock
// too short to name its program is judged by its process's name. The lock of
// no running copy is taken over as a run's that did not end cleanly; one
// naming a process of this program refuses the start as a copy running.
void TestInstanceLock::lockOfNoRunningCopy()
{
    QFETCH(QString, process);
    QFETCH(bool, idAlone);
    QFETCH(bool, taken);
    arqtest::TempDataFolder folder;
    QProcess other;
    pid_t unreaped = 0;
    const auto reap = qScopeGuard([&] {
        if (unreaped > 0)
            ::waitpid(unreaped, nullptr, 0);
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished();
        }
    });
    qint64 pid = 0;
    if (process == QLatin1String("another program")) {
        other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(other.waitForStarted());
        pid = other.processId();
    } else if (process == QLatin1String("unreaped")) {
        unreaped = ::fork();
        if (unreaped == 0)
            ::_exit(0);
        QVERIFY(unreaped > 0);
        // Ended, and left unreaped.
        siginfo_t info {};
        QCOMPARE(::waitid(P_PID, id_t(unreaped), &info, WEXITED | WNOWAIT), 0);
        pid = unreaped;
    } else {
        pid = process == QLatin1String("process 1") ? 1 : qint64(::getpid());
    }
    QByteArray contents = QByteArray::number(pid) + '\n';
    if (!idAlone)
        contents += QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'
            + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
    const QString lock = arq::instanceLockPath();
    {
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }

    QCOMPARE(arq::acquireInstanceLock(), taken);
    if (taken) {
        QVERIFY(arq::lastRunEndedUncleanly());   // the files are checked whole
        QFile file(lock);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(QByteArray::number(qint64(::getpid())) + '\n'));
        arq::dataFilesCheckedWhole();
        arq::releaseInstanceLock();
        QVERIFY(!QFileInfo::exists(lock));
    } else {
        QCOMPARE(arq::lastInstanceLockFailure(), arq::InstanceLockFailure::HeldByAnotherCopy);
        QCOMPARE(arq::instanceLockFailureText(arq::lastInstanceLockFailure()),
                 QStringLiteral("Arquebel Software is already running!  This copy will close when you click OK"));
        QFile file(lock);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    }
    (void)arq::takeInstanceLockNote();
}

void TestInstanceLock::removalLockInTheWay_data()
{
    QTest::addColumn<QString>("thing");     // what stands where arquebel.lock.rmlock goes
    QTest::addColumn<QString>("problem");   // what the refusal says it is
    QTest::newRow("folder") << "folder" << "it is a folder";
    QTest::newRow("dangling link") << "dangling link" << "it is a symbolic link";
    QTest::newRow("link to a file") << "link to a file" << "it is a symbolic link";
    QTest::newRow("named pipe") << "named pipe" << "it is not a regular file";
    QTest::newRow("socket") << "socket" << "it is not a regular file";
    QTest::newRow("another user's file") << "another user's file" << "it belongs to nobody";
}

// Beside the lock of a killed run, what stands where the removal lock goes
// and is no mark of a start that runs keeps that lock from being taken
// over: it is neither read through nor removed, and the refusal names it
// and what it is, never the user's right to write the folder.
void TestInstanceLock::removalLockInTheWay()
{
    QFETCH(QString, thing);
    QFETCH(QString, problem);
    const struct passwd* nobody = ::getpwnam("nobody");
    if (thing == QLatin1String("another user's file") && (::geteuid() != 0 || !nobody || nobody->pw_uid == 0))
        QSKIP("Only the superuser can make a file of another user's here.");
    arqtest::TempDataFolder folder;
    const QString lock = arq::instanceLockPath();
    const QString removal = lock + QStringLiteral(".rmlock");
    const QByteArray at = QFile::encodeName(removal);
    QString error;
    QVERIFY2(arqtest::leaveLockOfKilledRun(lock, &error), qPrintable(error));
    QFile lockFile(lock);
    QVERIFY(lockFile.open(QIODevice::ReadOnly));
    const QByteArray left = lockFile.readAll();
    lockFile.close();
    const QString notes = folder.file(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("the owner's notes\n"), qint64(18));
    }
    if (thing == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(removal));
    } else if (thing == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(folder.file(QStringLiteral("gone")), removal));
    } else if (thing == QLatin1String("link to a file")) {
        QVERIFY(QFile::link(notes, removal));
    } else if (thing == QLatin1String("named pipe")) {
        QCOMPARE(::mkfifo(at.constData(), 0600), 0);
    } else if (thing == QLatin1String("socket")) {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(at.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, at.constData(), size_t(at.size()));
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(s >= 0);
        const int bound = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::close(s);
        QCOMPARE(bound, 0);
    } else {
        // The mark of a start of that account's that was killed.
        QVERIFY2(arqtest::leaveLockOfKilledRun(removal, &error), qPrintable(error));
        QCOMPARE(::chown(at.constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    struct stat before {};
    QCOMPARE(::lstat(at.constData(), &before), 0);
    const QString target = QFile::symLinkTarget(removal);
    (void)arq::takeInstanceLockNote();
    // Ends the test program rather than let a start wait forever.
    ::alarm(60);

    QVERIFY(!arq::acquireInstanceLock());
    ::alarm(0);
    QCOMPARE(arq::lastInstanceLockFailure(), arq::InstanceLockFailure::RemovalLockInTheWay);
    QCOMPARE(arq::instanceLockFailureText(arq::lastInstanceLockFailure()),
             QStringLiteral("Arquebel cannot start: arquebel.lock.rmlock in ") + folder.path()
                 + QStringLiteral(" is in the way of its lock: ") + problem
                 + QStringLiteral(".  Move it out of that folder and start Arquebel again."));
    const QString details = arq::instanceLockFailureDetails(arq::lastInstanceLockFailure());
    QVERIFY2(details.startsWith(QStringLiteral("Lock file ") + removal + QStringLiteral(": ") + problem
                                + QStringLiteral("; it keeps the lock file ") + lock
                                + QStringLiteral(" of a run that has ended (process ")),
             qPrintable(details));
    QVERIFY2(details.endsWith(QStringLiteral(") from being taken over; nothing was read through it, and it stays as "
                                             "it is.")),
             qPrintable(details));
    QCOMPARE(arq::takeInstanceLockNote(), QString());
    // Both stay as they were.
    struct stat after {};
    QCOMPARE(::lstat(at.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(QFile::symLinkTarget(removal), target);
    QVERIFY(lockFile.open(QIODevice::ReadOnly));
    QCOMPARE(lockFile.readAll(), left);
    QFile file(notes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the owner's notes\n"));
}

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instance_lock.moc"
