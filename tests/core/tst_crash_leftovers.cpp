// What a stopped save left beside a data file, as the start finds it: a hot
// rollback journal that leaves the file whole is rolled back by SQLite (every
// page read then); one that would damage the file is set aside in a dated
// folder and told, the file opening as it stands; a journal a running writer
// holds is left to it. What earlier versions left of their own goes once.
#include "core/rules/crash_leftovers.h"
#include "core/rules/file_checks.h"
#include "core/rules/instance_lock.h"
#include "platform/update_log.h"
#include "support/file_faults.h"
#include "support/fixtures.h"
#include "support/message_lines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace arq;

namespace {

// The check the start runs, noting how it was asked to read the file.
struct CheckSpy {
    QList<FileScan> scans;
    DataFileCheck check()
    {
        return [this](const QString& path, FileScan scan) {
            scans << scan;
            return collectionFileProblem(path, scan, nullptr);
        };
    }
};

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Another collection put in the place of the collection while the journal
// of a save cut short stays beside it (a restore over a crashed save): the
// placed file is the empty collection, a file of another shape; with
// placedDamaged it has damage only a read of every page finds.
struct PlacedOverStoppedSave {
    arqtest::CollectionFixture fx;
    QString path = fx.collectionPath();
    QString journal = path + QStringLiteral("-journal");
    QByteArray journalBytes;   // the journal's, as left
    QByteArray placed;         // the placed file's
    QString error;

    bool place(bool placedDamaged)
    {
        if (!fx.ok() || !arqtest::leaveUnfinishedWrite(path, arqtest::WriterJournal::Rollback, &error))
            return false;
        journalBytes = contentsOf(journal);
        const QString toPlace = QDir(fx.path()).filePath(QStringLiteral("placed.db"));
        if (journalBytes.isEmpty() || !QFile::remove(path) || !QFile::copy(fx.clearPath(), toPlace)
            || (placedDamaged && !arqtest::leaveUnusedPages(toPlace, &error)) || !QFile::rename(toPlace, path)) {
            error += QStringLiteral(" (the file could not be placed)");
            return false;
        }
        placed = contentsOf(path);
        return true;
    }
};

// What another program does between the start's judgement of a journal and
// its move.
enum class Other {
    None,
    RollsBack,        // opens the file: SQLite rolls the journal back
    SavesAndHolds,    // rolls it back, then begins a save of its own and holds it
    SavesAndIsKilled  // rolls it back, begins a save and is killed in it
};

// Runs that program in a process of its own on the file at path, and
// returns when it did what it does (a holding one waits until released is
// written to, then rolls its save back). The process, or -1 with the cause.
pid_t runOtherProgram(const QString& path, Other other, int readyFd, int releaseFd)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    // The first read meets the hot journal and rolls it back, whatever the
    // file holds then.
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (other != Other::RollsBack)
        // Without syncs the journal's header is whole from its first write:
        // killed, the save leaves a hot journal.
        ok = ok
            && sqlite3_exec(db, "PRAGMA synchronous = OFF; BEGIN IMMEDIATE; PRAGMA user_version = 7", nullptr,
                            nullptr, nullptr)
                == SQLITE_OK;
    const char done = ok ? 'w' : 'f';
    (void)!::write(readyFd, &done, 1);
    if (other == Other::SavesAndIsKilled)
        ::kill(::getpid(), SIGKILL);
    if (other == Other::SavesAndHolds) {
        char go = 0;
        (void)!::read(releaseFd, &go, 1);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    ::_exit(0);
}

} // namespace

class TestCrashLeftovers : public QObject {
    Q_OBJECT

private slots:
    void soundJournalRolledBack_data();
    void soundJournalRolledBack();
    void noRoomToKeepJournal();
    void damagingJournal_data();
    void damagingJournal();
    void journalOfRunningWriterLeftAlone();
    void damagingJournalMovedOnlyAsJudged_data();
    void damagingJournalMovedOnlyAsJudged();
    void onlyOwnTrialFoldersRemoved_data();
    void onlyOwnTrialFoldersRemoved();
};

void TestCrashLeftovers::soundJournalRolledBack_data()
{
    QTest::addColumn<QString>("room");   // the room the free-space seam reports on the data folder's disk
    QTest::newRow("room for the trial") << "disk's own";
    QTest::newRow("no room for the trial copy") << "journal only";
}

// A writer killed in the middle of a save: the journal rolls the file back
// to its last save, every page is read, nothing is told. Where there is no
// room to try the rollback on a copy first, it is still rolled back: a trial
// that cannot be made is no damage.
void TestCrashLeftovers::soundJournalRolledBack()
{
    QFETCH(QString, room);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    QString error;
    QVERIFY2(arqtest::leaveUnfinishedWrite(path, arqtest::WriterJournal::Rollback, &error), qPrintable(error));
    const qint64 journalSize = QFileInfo(path + QStringLiteral("-journal")).size();
    QVERIFY(journalSize > 0);
    if (room == QLatin1String("journal only"))
        setFreeSpaceReader([journalSize](const QString&) { return journalSize + 64 * 1024 + 4096; });

    CheckSpy spy;
    const AfterStop after = dataFileAfterStop(path, FileScan::Quick, spy.check());
    setFreeSpaceReader(nullptr);
    QCOMPARE(after.refusal, QString());
    QCOMPARE(after.notices, QStringList());
    QCOMPARE(spy.scans, QList<FileScan>{FileScan::Whole});
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    QCOMPARE(arqtest::writerRowsIn(path), QStringLiteral("committed 1, unfinished 0"));
    QCOMPARE(arqtest::keptCopies(path), QStringList());
    QCOMPARE(QDir(fx.path()).entryList({QStringLiteral(".arqb.db.*")}, QDir::AllEntries | QDir::Hidden),
             QStringList());
}

// Without room even for a copy of the journal the start is refused with the
// reason, in a few lines, and file and journal stay as they are.
void TestCrashLeftovers::noRoomToKeepJournal()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    QString error;
    QVERIFY2(arqtest::leaveUnfinishedWrite(path, arqtest::WriterJournal::Rollback, &error), qPrintable(error));
    const QMap<QString, QByteArray> before = arqtest::filesAsTheyAre(path);
    setFreeSpaceReader([](const QString&) { return qint64(64 * 1024 + 4096); });
    CheckSpy spy;
    const AfterStop after = dataFileAfterStop(path, FileScan::Quick, spy.check());
    setFreeSpaceReader(nullptr);
    QCOMPARE(after.refusal, QStringLiteral("The disk that holds arqb.db has no room to check the changes a stopped "
                                           "save left.  Nothing was changed; free some space on it and start "
                                           "Arquebel again."));
    const int lines = arqtest::messageLinesOnScreen(after.refusal, Icon::Critical, 1.2);
    QVERIFY2(lines <= 4, qPrintable(QString::number(lines)));
    QCOMPARE(after.notices, QStringList());
    QCOMPARE(spy.scans, QList<FileScan>{});
    QCOMPARE(arqtest::filesAsTheyAre(path), before);
    QCOMPARE(QDir(fx.path()).entryList({QStringLiteral(".arqb.db.*")}, QDir::AllEntries | QDir::Hidden),
             QStringList());
}

void TestCrashLeftovers::damagingJournal_data()
{
    QTest::addColumn<bool>("roomForTrial");
    QTest::addColumn<bool>("placedDamaged");   // the placed file has damage only a read of every page finds
    QTest::newRow("tried on a copy first") << true << false;
    QTest::newRow("tried first, the placed file damaged too") << true << true;
    QTest::newRow("no room to try it") << false << false;
}

// Another collection put in the place of the file while its journal was
// left beside it (a restore over a crashed save): rolled back, the journal
// writes the other file's pages into this one. Tried on a copy first, it is
// moved into the dated folder, byte for byte, the file stays as placed and
// opens, and the owner is told in the program's words. Where there was no
// room to try it, SQLite rolls it back; the file then fails the read of
// every page and is refused, the journal kept, byte for byte, in the dated
// folder. Every page is read either way: a placed file that fails it is
// refused, its journal set aside.
void TestCrashLeftovers::damagingJournal()
{
    QFETCH(bool, roomForTrial);
    QFETCH(bool, placedDamaged);
    PlacedOverStoppedSave p;
    QVERIFY2(p.place(placedDamaged), qPrintable(p.error));
    const QString& path = p.path;
    const QString& journal = p.journal;
    const QByteArray& journalBytes = p.journalBytes;
    const QByteArray& placed = p.placed;
    const arqtest::CollectionFixture& fx = p.fx;
    const qint64 journalSize = journalBytes.size();
    if (!roomForTrial)
        setFreeSpaceReader([journalSize](const QString&) { return journalSize + 64 * 1024 + 4096; });

    CheckSpy spy;
    const AfterStop after = dataFileAfterStop(path, FileScan::Quick, spy.check());
    setFreeSpaceReader(nullptr);
    const QStringList kept = arqtest::keptCopies(path);
    QCOMPARE(kept.size(), 1);
    const QString keptIn = QStringLiteral("kept in \"") + kept.first() + QStringLiteral("\".");
    if (roomForTrial) {
        QCOMPARE(after.refusal, placedDamaged ? QStringLiteral("The collection database ") + path
                                                    + QStringLiteral(" is damaged.  Put a backup copy of it in its "
                                                                     "place and start Arquebel again.")
                                              : QString());
        QCOMPARE(after.notices,
                 QStringList{QStringLiteral("The changes a stopped save left beside arqb.db would damage it, so they "
                                            "were not applied: your file opens as it stands.  They are ")
                             + keptIn});
        QCOMPARE(contentsOf(path), placed);
    } else {
        QCOMPARE(after.refusal, QStringLiteral("The collection database ") + path
                                    + QStringLiteral(" is damaged.  Put a backup copy of it in its place and start "
                                                     "Arquebel again.  The changes the stopped save left are ")
                                    + keptIn);
        QCOMPARE(after.notices, QStringList());
    }
    QCOMPARE(contentsOf(QDir(fx.path()).filePath(kept.first() + QStringLiteral("/arqb.db-journal"))), journalBytes);
    QVERIFY(!QFileInfo::exists(journal));
    QCOMPARE(spy.scans, QList<FileScan>{FileScan::Whole});
    QCOMPARE(QDir(fx.path()).entryList({QStringLiteral(".arqb.db.*")}, QDir::AllEntries | QDir::Hidden),
             QStringList());
}

// A journal whose writer still runs (it holds the file's write lock) is
// that writer's: nothing reads or moves it.
void TestCrashLeftovers::journalOfRunningWriterLeftAlone()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    // The writer: another program, in a process of its own, in the middle
    // of a save until the test lets it go.
    int ready[2];
    int release[2];
    QVERIFY(::pipe(ready) == 0 && ::pipe(release) == 0);
    const pid_t child = ::fork();
    if (child == 0) {
        sqlite3* writer = nullptr;
        const bool written = sqlite3_open(QFile::encodeName(path).constData(), &writer) == SQLITE_OK
            && sqlite3_exec(writer,
                            "PRAGMA cache_size = 2; BEGIN; UPDATE Firearm SET Model = 'UNFINISHED'; "
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                            "INSERT INTO Manufacturer (MFGCode, Description) SELECT 'Unfinished ' || i, 'x' FROM n",
                            nullptr, nullptr, nullptr)
                == SQLITE_OK;
        const char done = written ? 'w' : 'f';
        (void)!::write(ready[1], &done, 1);
        char go = 0;
        (void)!::read(release[0], &go, 1);
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        ::_exit(0);
    }
    char state = 0;
    QCOMPARE(::read(ready[0], &state, 1), ssize_t(1));
    struct Release {
        int fd;
        pid_t child;
        ~Release()
        {
            (void)!::write(fd, "g", 1);
            int status = 0;
            ::waitpid(child, &status, 0);
        }
    } letGo{release[1], child};
    QCOMPARE(state, 'w');
    const QString journal = path + QStringLiteral("-journal");
    QVERIFY(QFileInfo(journal).size() > 0);
    const QByteArray before = contentsOf(journal);
    QVERIFY(!updateLogPath().isEmpty());
    QFile::remove(updateLogPath());

    const AfterStop after = dataFileAfterStop(path, FileScan::Quick, [](const QString&, FileScan) {
        return QString();
    });
    QCOMPARE(after.notices, QStringList());
    QCOMPARE(contentsOf(journal), before);
    QCOMPARE(arqtest::keptCopies(path), QStringList());
    // Not taken for a save cut short.
    QCOMPARE(QString::fromUtf8(contentsOf(updateLogPath())), QString());
}

void TestCrashLeftovers::damagingJournalMovedOnlyAsJudged_data()
{
    QTest::addColumn<int>("otherCase");
    QTest::newRow("journal unchanged: set aside") << int(Other::None);
    QTest::newRow("rolled back by another program") << int(Other::RollsBack);
    QTest::newRow("replaced by another program's save in progress") << int(Other::SavesAndHolds);
    QTest::newRow("replaced by another program's save cut short") << int(Other::SavesAndIsKilled);
}

// A journal judged damaging is moved only if it is still the journal judged
// and still hot as SQLite sees it, just before the move. Another program
// that opened the file between the judgement and the move (made certain by
// the seam) rolled it back, and may have begun a save of its own: nothing is
// moved, the update log says why, and the file is read, every page, as
// SQLite leaves it; another program's journal stays its own.
void TestCrashLeftovers::damagingJournalMovedOnlyAsJudged()
{
    QFETCH(int, otherCase);
    const Other other = Other(otherCase);
    PlacedOverStoppedSave p;
    QVERIFY2(p.place(false), qPrintable(p.error));
    const QString& path = p.path;
    const QString& journal = p.journal;
    QString& error = p.error;
    QVERIFY(!updateLogPath().isEmpty());
    QFile::remove(updateLogPath());

    int ready[2];
    int release[2];
    QVERIFY(::pipe(ready) == 0 && ::pipe(release) == 0);
    pid_t child = -1;
    QByteArray othersJournal;   // the journal of the other program's save, as it left it
    char state = 0;
    setBeforeJournalSetAside([&](const QString& judgedPath) {
        if (other == Other::None || judgedPath != path)
            return;
        child = runOtherProgram(path, other, ready[1], release[0]);
        if (child > 0 && ::read(ready[0], &state, 1) != 1)
            state = 0;
        if (other == Other::RollsBack)
            ::waitpid(child, nullptr, 0);
        else if (other == Other::SavesAndIsKilled && !arqtest::killedChild(child, &error))
            state = 0;
        othersJournal = contentsOf(journal);
    });
    struct Release {
        int fd;
        const pid_t& child;
        ~Release()
        {
            setBeforeJournalSetAside(nullptr);
            (void)!::write(fd, "g", 1);
            if (child > 0)
                ::waitpid(child, nullptr, 0);
        }
    } letGo{release[1], child};

    CheckSpy spy;
    const AfterStop after = dataFileAfterStop(path, FileScan::Quick, spy.check());
    QCOMPARE(spy.scans, QList<FileScan>{FileScan::Whole});
    const QString log = QString::fromUtf8(contentsOf(updateLogPath()));
    const QStringList kept = arqtest::keptCopies(path);
    if (other == Other::None) {
        QCOMPARE(kept.size(), 1);
        QCOMPARE(after.notices,
                 QStringList{QStringLiteral("The changes a stopped save left beside arqb.db would damage it, so they "
                                            "were not applied: your file opens as it stands.  They are kept in \"")
                             + kept.first() + QStringLiteral("\".")});
        QCOMPARE(after.refusal, QString());
        QCOMPARE(contentsOf(path), p.placed);
        QCOMPARE(contentsOf(QDir(p.fx.path()).filePath(kept.first() + QStringLiteral("/arqb.db-journal"))),
                 p.journalBytes);
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY2(!log.contains(QStringLiteral("was not set aside")), qPrintable(log));
        return;
    }
    QVERIFY2(state == 'w', qPrintable(error));
    // The other program's journal (none once it rolled back) was never the start's to move.
    if (other == Other::RollsBack)
        QVERIFY(othersJournal.isEmpty());
    else
        QVERIFY(!othersJournal.isEmpty() && othersJournal != p.journalBytes);
    QCOMPARE(after.notices, QStringList());
    QVERIFY2(log.contains(QStringLiteral("The journal beside ") + path + QStringLiteral(" was not set aside: ")),
             qPrintable(log));
    // Rolled back by the other program, the journal damaged the file, which
    // the read of every page finds.
    const QString damaged = QStringLiteral("The collection database ") + path
        + QStringLiteral(" is damaged.  Put a backup copy of it in its place and start Arquebel again.");
    if (other == Other::SavesAndHolds) {
        // The running save's journal stays beside the file, as it wrote it.
        QCOMPARE(after.refusal, damaged);
        QCOMPARE(contentsOf(journal), othersJournal);
        QCOMPARE(kept, QStringList());
    } else {
        // The journal the start judged, kept from its copy, is set aside
        // once no journal stands beside the file.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(after.refusal, damaged + QStringLiteral("  The changes the stopped save left are kept in \"")
                                    + kept.first() + QStringLiteral("\"."));
        QCOMPARE(contentsOf(QDir(p.fx.path()).filePath(kept.first() + QStringLiteral("/arqb.db-journal"))),
                 p.journalBytes);
        QVERIFY(!QFileInfo::exists(journal));
    }
}

// The start removes only this version's own trial folders, a stopped
// start or restore left beside a data file: a folder of the user's by that
// name that holds nothing but what a trial makes, with a line in the update
// log. A symbolic link by that name to the owner's folder (whose contents a
// removal through it would take), another user's folder, or a folder of
// the user's that holds the owner's file (or a link to it) stays as it is,
// named in the update log. What
// earlier versions left of their own beside the file (records, their
// temporaries, their trial folders) is no file this version makes: it
// stays, as does a dated "as found" folder, the owner's.
void TestCrashLeftovers::onlyOwnTrialFoldersRemoved_data()
{
    QTest::addColumn<QString>("trial");    // what stands at a trial folder's name
    QTest::addColumn<QString>("inside");   // what the user's folder there holds besides "kept"
    QTest::addColumn<bool>("removed");
    QTest::newRow("this version's trial folder") << "own" << "nothing" << true;
    QTest::newRow("a trial's copies") << "own" << "copies" << true;
    QTest::newRow("the owner's file") << "own" << "owner's file" << false;
    QTest::newRow("a link to the owner's file") << "own" << "link" << false;
    QTest::newRow("the owner's file named as the copy") << "own" << "owner's file as the copy" << false;
    QTest::newRow("a link to the owner's folder") << "link" << "nothing" << false;
    QTest::newRow("another user's folder") << "another user's" << "nothing" << false;
}

void TestCrashLeftovers::onlyOwnTrialFoldersRemoved()
{
    QFETCH(QString, trial);
    QFETCH(QString, inside);
    QFETCH(bool, removed);
    if (trial == QLatin1String("another user's") && ::geteuid() != 0)
        QSKIP("Only the superuser can make a folder of another user's here.");
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QTemporaryDir owners;
    QVERIFY(owners.isValid());
    const QDir folder(fx.path());
    const QStringList earlier{QStringLiteral(".arqb.db.identity"), QStringLiteral(".arqb.db.identity.a1B2c3"),
                              QStringLiteral(".security.db.identity")};
    for (const QString& name : earlier) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("record");
    }
    QVERIFY(folder.mkpath(QStringLiteral(".arqb.db.trial-Xy12Z9/inside")));
    QVERIFY(folder.mkpath(QStringLiteral("arqb.db as found 2026-12-01 10-00-00")));
    const QString path = folder.filePath(QStringLiteral(".arqb.db.rollback-trial-Ab34Cd"));
    const QString notes = QDir(owners.path()).filePath(QStringLiteral("notes.txt"));
    {
        QFile f(notes);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the owner's");
    }
    if (trial == QLatin1String("link")) {
        QVERIFY(QFile::link(owners.path(), path));
    } else {
        QVERIFY(folder.mkpath(path + QStringLiteral("/kept")));
        if (trial == QLatin1String("another user's"))
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    // What a trial makes: the kept journal, the copy of the file (read as
    // SQLite's) and of its journal; or the owner's in their place.
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QString letter = path + QStringLiteral("/letter to the insurer.txt");
    if (inside == QLatin1String("copies")) {
        QVERIFY(QFile::copy(fx.collectionPath(), path + QStringLiteral("/arqb.db")));
        QVERIFY(write(path + QStringLiteral("/arqb.db-journal"), "journal"));
        QVERIFY(write(path + QStringLiteral("/kept/arqb.db-journal"), "journal"));
    } else if (inside == QLatin1String("owner's file")) {
        QVERIFY(write(letter, "the owner's letter"));
    } else if (inside == QLatin1String("owner's file as the copy")) {
        QVERIFY(write(path + QStringLiteral("/arqb.db"), "the owner's letter"));
    } else if (inside == QLatin1String("link")) {
        QVERIFY(QFile::link(notes, path + QStringLiteral("/arqb.db")));
    }
    QVERIFY(!updateLogPath().isEmpty());
    QFile::remove(updateLogPath());

    QCOMPARE(dataFileAfterStop(fx.collectionPath(), FileScan::Quick, [](const QString&, FileScan) { return QString(); })
                 .refusal,
             QString());

    const QString log = QString::fromUtf8(contentsOf(updateLogPath()));
    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
    QCOMPARE(log,
             (removed                              ? QStringLiteral("The trial folder a stopped program left was removed: ")
                  : inside != QLatin1String("nothing") ? QStringLiteral("What is named as a trial folder holds what no "
                                                                      "trial makes and was left as it is: ")
                                                   : QStringLiteral("What is named as a trial folder but is no folder of "
                                                                    "the user's was left as it is: "))
                 + path + QStringLiteral("\r\n"));
    if (inside == QLatin1String("owner's file"))
        QCOMPARE(contentsOf(letter), QByteArray("the owner's letter"));
    if (inside == QLatin1String("owner's file as the copy"))
        QCOMPARE(contentsOf(path + QStringLiteral("/arqb.db")), QByteArray("the owner's letter"));
    if (inside == QLatin1String("link"))
        QCOMPARE(QFileInfo(path + QStringLiteral("/arqb.db")).symLinkTarget(), notes);
    if (trial == QLatin1String("link"))
        QCOMPARE(QFileInfo(path).symLinkTarget(), owners.path());
    if (trial == QLatin1String("another user's"))
        QVERIFY(QFileInfo(path + QStringLiteral("/kept")).isDir());
    QCOMPARE(contentsOf(notes), QByteArray("the owner's"));
    for (const QString& name : earlier)
        QCOMPARE(contentsOf(folder.filePath(name)), QByteArray("record"));
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral(".arqb.db.trial-Xy12Z9/inside"))).isDir());
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("arqb.db as found 2026-12-01 10-00-00"))).isDir());
}

QTEST_MAIN(TestCrashLeftovers)
#include "tst_crash_leftovers.moc"
