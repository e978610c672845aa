// The File and Database Utilities window driven as the user does.
#include "core/rules/access_levels.h"
#include "core/busy_indicator.h"
#include "core/rules/compact.h"
#include "core/rules/connections.h"
#include "core/rules/database_copies.h"
#include "core/rules/instance_lock.h"
#include "core/rules/utility_folders.h"
#include "app/run_session.h"
#include "core/frmUtilities.h"
#include "core/frmUtilityProgress.h"
#include "app/startup.h"
#include "main_window/frmCollection.h"
#include "platform/data_folder.h"
#include "platform/end_signals.h"
#include "platform/prompt.h"
#include "support/cursor_prompts.h"
#include "support/file_bytes.h"
#include "support/file_faults.h"
#include "support/message_lines.h"
#include "support/fixtures.h"
#include "support/outside_sqlite.h"
#include "support/shell_controls.h"
#include "support/window_system_input.h"
#include "platform/widgets/message_box.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QAction>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QMessageBox>
#include <QStorageInfo>
#include <QtTest>

#include <functional>
#include <csignal>
#include <memory>
#include <optional>

using namespace arq;

namespace {

using arqtest::readAll;

qint64 itemCount(const QString& path)
{
    db::Connection c;
    return c.open(path) ? c.scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toLongLong() : -1;
}

qint64 itemsWithSerial(const QString& path, const QString& serial)
{
    db::Connection c;
    return c.open(path) ? c.scalar(QStringLiteral("SELECT count(*) FROM Firearm WHERE SerialNo = ?"), {serial}).value().toLongLong()
                        : -1;
}

// Records the reopening steps and does them on the fixture's connections,
// noting whether the collection was closed while its file changed.
class RecordingReopener : public CollectionReopener {
public:
    explicit RecordingReopener(arqtest::CollectionFixture& fx) : m_fx(fx) {}
    void closeMainWindow(arq::Databases& databases) override
    {
        steps << QStringLiteral("close");
        if (beforeClose)
            beforeClose(databases);
        m_fx.closeConnections();
        if (onClose)
            onClose();
    }
    bool openConnection(arq::Databases&) override
    {
        steps << QStringLiteral("open");
        return m_fx.openConnections();
    }
    void showMainForm() override { steps << QStringLiteral("show"); }
    std::chrono::milliseconds otherProgramWaitBound() const override { return bound; }

    QStringList steps;
    std::chrono::milliseconds bound = kOtherProgramWaitBound;
    std::function<void()> onClose;   // run once the main window is closed
    // What the main window's closing does first, on the collection still open.
    std::function<void(arq::Databases&)> beforeClose;

private:
    arqtest::CollectionFixture& m_fx;
};

// A populated data folder with its connections open, the reopening steps
// recorded and the prompts scripted.
struct Bench {
    arqtest::CollectionFixture fx;
    bool ok = fx.ok() && fx.openConnections();
    RecordingReopener reopener{fx};
    ScriptedPrompts prompts;
    Bench() { fx.session().setAccessLevel(QStringLiteral("3")); }
    ~Bench() { fx.closeConnections(); }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    arqtest::writeFile(path, bytes);
}

void clickOption(frmUtilities& w, int index)
{
    QRadioButton* opt = w.OptSelUtility[index];
    QVERIFY(opt);
    QTest::mouseClick(opt, Qt::LeftButton, {}, QPoint(8, opt->height() / 2));
}

// Opens the window as the menu command does and clicks one option in it.
void runFromMenu(ScriptedPrompts& prompts, CollectionReopener& reopener, int index)
{
    prompts.queueDialog([index](QDialog* d) {
        auto* w = qobject_cast<frmUtilities*>(d);
        w->show();
        clickOption(*w, index);
        return w->result();
    });
    frmUtilities::showModal(arq::runSession(), reopener);
}

// The texts of the message boxes shown.
QStringList messages(const ScriptedPrompts& prompts)
{
    QStringList texts;
    for (const PromptRecord& r : prompts.shown()) {
        if (r.kind == QLatin1String("message"))
            texts << r.text;
    }
    return texts;
}

const QStringList kReopened = {QStringLiteral("close"), QStringLiteral("open"), QStringLiteral("show")};

// A file the program made holds personal data: its owner's only.
bool ownerOnly(const QString& path)
{
    const QFileDevice::Permissions p = QFile::permissions(path);
    return QFile::exists(path) && (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner)
           && !(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                     | QFileDevice::WriteOther));
}

// A backup of the collection beside it (ARQBBU.db) without the item of
// that key, or without any item when the key is 0.
QString backupWithout(arqtest::CollectionFixture& fx, qint64 key)
{
    const QString saved = fx.file(QStringLiteral("ARQBBU.db"));
    db::Connection c;
    if (!backupDatabase(fx.collectionPath(), saved) || !c.open(saved)
        || !c.execute(QStringLiteral("DELETE FROM Firearm WHERE seqKey = ? OR ? = 0"), {key, key}))
        return QString();
    return saved;
}

// The utilities window the menu command opens chooses option, and the
// owner goes ahead (restoring saved).
void queueGoAhead(ScriptedPrompts& prompts, int option, const QString& saved)
{
    prompts.queueDialog([option](QDialog* d) {
        auto* w = qobject_cast<frmUtilities*>(d);
        w->show();
        clickOption(*w, option);
        return w->result();
    });
    if (option == frmUtilities::OptRestore)
        prompts.queueFile(saved);
    if (option != frmUtilities::OptCompact)
        prompts.queueAnswer(Answer::Yes);
}

// A populated data folder with the program's main window open on it, a
// backup without one item beside it (saved), and the prompts scripted.
struct MainWindowBench {
    arqtest::CollectionFixture fx;
    QString saved;
    ScriptedPrompts prompts;
    QPointer<frmCollection> before;
    MainWindowBench()
    {
        if (!fx.ok())
            return;
        fx.session().setAccessLevel(QStringLiteral("3"));
        saved = backupWithout(fx, fx.data.scope);
        if (saved.isEmpty() || !fx.openConnections())
            return;
        showMainForm();
        before = arq::loadedMainWindow();
    }
    ~MainWindowBench()
    {
        arq::unloadMainWindow();
        fx.closeConnections();
    }
};

// A Bench whose work waits for other programs 4 s in all, with a backup
// of the collection without its items (saved) and the collection's bytes
// as they were (before).
struct WaitBench : Bench {
    QString saved;
    QByteArray before;
    WaitBench()
    {
        reopener.bound = std::chrono::milliseconds(4000);
        saved = backupWithout(fx, 0);
        before = readAll(fx.collectionPath());
    }
};

// The window shown while clear, compact or restore works, if any.
frmUtilityProgress* progressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<frmUtilityProgress*>(w))
            return p;
    return nullptr;
}

bool showsWaiting(const frmUtilityProgress* p)
{
    return p && p->isVisible() && p->lblWaiting->isVisible();
}

const QString kWaitingWords = QStringLiteral("Waiting for another program to finish with the collection…");

// Looks at the program's windows every 50 ms while a utility works (its
// waits let events run): whether one is on the screen, and what the waiting
// window says.
struct WindowWatch {
    explicit WindowWatch(const arqtest::OutsideReader& reader) : reader(reader)
    {
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { sample(); });
        timer.start();
    }
    void sample()
    {
        ++samples;
        bool shown = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            shown = shown || (w->isVisible() && !qobject_cast<QMenu*>(w));
        withoutWindow += shown ? 0 : 1;
        const frmUtilityProgress* p = progressWindow();
        if (!showsWaiting(p)) {
            stoppedWaiting = waitingWhileRead > 0;
            return;
        }
        // Once shown, the waiting words stay while the other program reads.
        waitingResumed += stoppedWaiting ? 1 : 0;
        stoppedWaiting = false;
        if (!reader.ended())
            ++waitingWhileRead;
        if (firstWaitingAt < 0)
            firstWaitingAt = reader.sinceStart();
        words.insert(QStringList{p->lblAction->text(), p->lblStep->text(), p->lblWaiting->text(), p->lblBound->text()}
                         .join(QLatin1Char('|')));
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busyCursor = busyCursor && cursor && cursor->shape() == Qt::BusyCursor;
    }

    const arqtest::OutsideReader& reader;
    QTimer timer;
    int samples = 0;
    int withoutWindow = 0;
    int waitingWhileRead = 0;
    int waitingResumed = 0;
    qint64 firstWaitingAt = -1;   // from the other program's start
    bool stoppedWaiting = false;
    bool busyCursor = true;
    QSet<QString> words;
};

// A backup of the collection at saved, with beside it the journal or log of
// a writer killed in the middle of a save.
void backUpWithUnfinishedWrite(arqtest::CollectionFixture& fx, const QString& saved, arqtest::WriterJournal kind)
{
    QVERIFY(QDir().mkpath(QFileInfo(saved).absolutePath()));
    QVERIFY(backupDatabase(fx.collectionPath(), saved));
    QString failure;
    QVERIFY2(arqtest::leaveUnfinishedWrite(saved, kind, &failure), qPrintable(failure));
}

} // namespace

class TestUtilitiesWindow : public QObject {
    Q_OBJECT
private slots:
    void layoutAndDefaultFolders();
    void closingWritesIni();
    void backup();
    void backupDeclinedKeepsExistingFile();
    void backupCancelled();
    void failedBackupsBoxShowsWithTheNormalCursor();
    void backupKeepsWhatLooksLikeItsCopies_data();
    void backupKeepsWhatLooksLikeItsCopies();
    void restoreRefusesNonDatabase();
    void restoreBringsBackupBack();
    void restoreReadsRowsStillInTheJournal();
    void restoreOfUnfinishedWriteSaysWhatToDo_data();
    void restoreOfUnfinishedWriteSaysWhatToDo();
    void restoreRollsBackOnACopy();
    void ownDatabasesRefused_data();
    void ownDatabasesRefused();
    void restoreRefusesNewerCollection_data();
    void restoreRefusesNewerCollection();
    void clear_data();
    void clear();
    void clearFailureKeepsCollection();
    void readOnlyUserReplacesNothing_data();
    void readOnlyUserReplacesNothing();
    void compact();
    void clearFromTheRealMainWindow();
    void otherProgramKeepsItsConnection_data();
    void otherProgramKeepsItsConnection();
    void windowWhileAnotherProgramReads_data();
    void windowWhileAnotherProgramReads();
    void fileWorkWaitsForAnotherProgram_data();
    void fileWorkWaitsForAnotherProgram();
    void backupAndRestoreWaitForAHeldFile_data();
    void backupAndRestoreWaitForAHeldFile();
    void compactWaitsForAnExclusiveHold_data();
    void compactWaitsForAnExclusiveHold();
    void endSignalDuringTheFileWork_data();
    void endSignalDuringTheFileWork();
    void oneBoundForEveryHold();
    void compactRefusedBeforeAnythingCloses_data();
    void compactRefusedBeforeAnythingCloses();
    void waitingWindowGoesBeforeBasicInstructions();
    void eventLoopAnswersUnderAWriteLock_data();
    void eventLoopAnswersUnderAWriteLock();
};

void TestUtilitiesWindow::layoutAndDefaultFolders()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    RecordingReopener reopener(fx);
    frmUtilities w(arq::runSession(), reopener);
    QCOMPARE(w.windowTitle(), QStringLiteral(" Arquebel - File and Database Utilities"));
    QCOMPARE(w.OptSelUtility[1]->text(), QStringLiteral("Backup database (arqb.db) to a safe location."));
    QCOMPARE(w.OptSelUtility[2]->text(), QStringLiteral("Clear database (will erase all records in arqb.db)."));
    QCOMPARE(w.OptSelUtility[5]->text(), QStringLiteral("Compact and Repair arqb.db."));
    QCOMPARE(w.OptSelUtility[6]->text(), QStringLiteral("Restore database (will overwrite arqb.db with the one you specify)."));
    QCOMPARE(w.OptSelUtility[3]->text(), QStringLiteral("Export Data to a text (.txt) file"));
    QCOMPARE(w.OptSelUtility[4]->text(),
             QStringLiteral("Import Data from a text (.txt) file (appends to database).  Backup Database First."));
    for (int i : {1, 2, 3, 4, 5, 6})
        QVERIFY(!w.OptSelUtility[i]->isChecked());
    QVERIFY(w.anmAVI->isHidden());
    QCOMPARE(w.backupFolder, dataFolder());
    QCOMPARE(w.exportFolder, dataFolder());
}

void TestUtilitiesWindow::closingWritesIni()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(!QFile::exists(arqbIniPath()));
    RecordingReopener reopener(fx);
    frmUtilities w(arq::runSession(), reopener);
    w.show();
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(readAll(arqbIniPath()),
             (QStringLiteral("[Paths]\r\ndefBU=") + dataFolder() + QStringLiteral("\r\ndefExp=") + dataFolder()
              + QStringLiteral("\r\n")).toUtf8());
}

void TestUtilitiesWindow::backup()
{
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    QVERIFY(QDir().mkpath(fx.file(QStringLiteral("safe"))));
    prompts.queueFile(fx.file(QStringLiteral("safe/mybackup")));   // no extension typed
    frmUtilities w(arq::runSession(), b.reopener);
    w.show();
    clickOption(w, frmUtilities::OptBackup);

    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.last().kind, QStringLiteral("saveFile"));
    QCOMPARE(prompts.last().defaultValue, dataFolder() + QStringLiteral("/ARQBBU.db"));
    QCOMPARE(prompts.last().filter, QStringLiteral("Database (*.db)"));
    QCOMPARE(itemCount(fx.file(QStringLiteral("safe/mybackup.db"))), 5);
    QVERIFY(ownerOnly(fx.file(QStringLiteral("safe/mybackup.db"))));
    QCOMPARE(w.backupFolder, fx.file(QStringLiteral("safe")));
    QVERIFY(reopener.steps.isEmpty());   // the database stays open
    QVERIFY(fx.databases().adoMainConn->isOpen());
    QVERIFY(w.isVisible());
    QVERIFY(w.anmAVI->isHidden());

    // The next dialog starts in the chosen folder.
    prompts.queueFile(QString());
    clickOption(w, frmUtilities::OptBackup);
    QCOMPARE(prompts.last().defaultValue, fx.file(QStringLiteral("safe/ARQBBU.db")));
}

// A Backup that fails tells it in a box shown with the normal cursor, not
// under the busy cursor of its work, and no busy cursor is left after it.
void TestUtilitiesWindow::failedBackupsBoxShowsWithTheNormalCursor()
{
    Bench b;
    QVERIFY(b.ok);
    auto& fx = b.fx;
    arqtest::CursorWatchingPrompts prompts;
    const QString target = fx.file(QStringLiteral("gone/ARQBBU.db"));
    prompts.queueFile(target);
    frmUtilities w(arq::runSession(), b.reopener);
    w.show();
    clickOption(w, frmUtilities::OptBackup);
    QCOMPARE(prompts.shown().size(), 2);
    QCOMPARE(prompts.last().title, QStringLiteral("ARQB Backup Error"));
    QVERIFY2(prompts.last().text.startsWith(QStringLiteral("The database could not be backed up to ") + target),
             qPrintable(prompts.last().text));
    QCOMPARE(prompts.cursors, (QStringList{QStringLiteral("normal"), QStringLiteral("normal")}));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(!QFileInfo::exists(target));
}

void TestUtilitiesWindow::backupDeclinedKeepsExistingFile()
{
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    const QString target = fx.file(QStringLiteral("old/ARQBBU.db"));
    writeFile(target, "keep me");
    prompts.queueFile(target);
    prompts.queueAnswer(Answer::No);
    frmUtilities w(arq::runSession(), b.reopener);
    w.show();
    clickOption(w, frmUtilities::OptBackup);
    QCOMPARE(prompts.shown().size(), 2);
    // The program asks once: its file dialog asks nothing of its own.
    QCOMPARE(prompts.shown().first().kind, QStringLiteral("saveFile"));
    QVERIFY(!prompts.shown().first().asksToReplace);
    QCOMPARE(prompts.last().text, target + QStringLiteral(" exists.  Are you sure you want to replace it?"));
    QCOMPARE(prompts.last().buttons, Buttons::YesNo);
    QCOMPARE(prompts.last().title, applicationTitle());
    QCOMPARE(readAll(target), QByteArray("keep me"));
    QCOMPARE(w.backupFolder, fx.file(QStringLiteral("old")));   // moved even though No was answered
    QVERIFY(w.isVisible());
}

void TestUtilitiesWindow::backupCancelled()
{
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    frmUtilities w(arq::runSession(), b.reopener);
    w.show();
    clickOption(w, frmUtilities::OptBackup);
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(w.backupFolder, dataFolder());
    QCOMPARE(QDir(fx.path()).entryList({QStringLiteral("ARQBBU*")}), QStringList());
}

void TestUtilitiesWindow::backupKeepsWhatLooksLikeItsCopies_data()
{
    QTest::addColumn<QString>("name");     // the backup's file name, chosen in the dialog
    QTest::addColumn<QStringList>("kept"); // files that look like its hidden copies, or like other names'
    // A copy's name as this version and an earlier one gave it, and a
    // journal beside it: the owner's files here, or another program's copy
    // under way, which no backup removes.
    auto alike = [](const QString& name) {
        return QStringList{QLatin1Char('.') + name + QStringLiteral(".arqb-a1B2c3.tmp"),
                           QLatin1Char('.') + name + QStringLiteral(".Qw3Er4.tmp"),
                           QLatin1Char('.') + name + QStringLiteral(".arqb-a1B2c3.tmp-journal"),
                           QStringLiteral(".MyNotes.txt.arqb-backup.tmp")};
    };
    QTest::newRow("parentheses") << "ARQBBU (2).db"
                                 << QStringList{".ARQBBU 2.db.Qw3Er4.tmp", ".ARQBBU (2)xdb.Qw3Er4.tmp",
                                                ".ARQBBU (22).db.Qw3Er4.tmp", "ARQBBU (2).db.Qw3Er4.tmp",
                                                "ARQBBU 2.db"}
                                        + alike(QStringLiteral("ARQBBU (2).db"));
    QTest::newRow("brackets") << "bk[1].db"
                              << QStringList{".bk1.db.Qw3Er4.tmp", ".bk[1].db.Qw3Er4.tmp.old", ".bk.db.Qw3Er4.tmp",
                                             ".bk[1]1.db.Qw3Er4.tmp", "bk1.db"}
                                     + alike(QStringLiteral("bk[1].db"));
}

// A backup through the window, to a name with characters that patterns
// treat apart, writes its file and leaves every other file of the folder
// as it was, however much it looks like a copy of a backup.
void TestUtilitiesWindow::backupKeepsWhatLooksLikeItsCopies()
{
    QFETCH(QString, name);
    QFETCH(QStringList, kept);
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    const QString folder = fx.file(QStringLiteral("safe"));
    for (const QString& file : kept)
        writeFile(QDir(folder).filePath(file), "the owner's");
    prompts.queueFile(QDir(folder).filePath(name));
    frmUtilities w(arq::runSession(), b.reopener);
    w.show();
    clickOption(w, frmUtilities::OptBackup);

    QCOMPARE(messages(prompts), QStringList());
    QCOMPARE(itemCount(QDir(folder).filePath(name)), 5);
    QStringList expected = kept + QStringList{name};
    expected.sort();
    QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    QCOMPARE(found, expected);
    for (const QString& file : kept)
        QCOMPARE(readAll(QDir(folder).filePath(file)), QByteArray("the owner's"));
}

void TestUtilitiesWindow::restoreRefusesNonDatabase()
{
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    const QString bogus = fx.file(QStringLiteral("notes.db"));
    writeFile(bogus, "Colt,Python,1234\r\n");
    const QByteArray before = readAll(fx.collectionPath());
    prompts.queueFile(bogus);
    prompts.queueAnswer(Answer::Yes);
    frmUtilities w(arq::runSession(), b.reopener);
    w.show();
    clickOption(w, frmUtilities::OptRestore);

    QCOMPARE(prompts.shown().size(), 3);
    QCOMPARE(prompts.shown().at(0).kind, QStringLiteral("openFile"));
    QCOMPARE(prompts.shown().at(1).text,
             QStringLiteral("Recovering ARQB.db database from ") + bogus
                 + QStringLiteral(".  Are you sure you want to replace your current main database with this one?"));
    QCOMPARE(prompts.shown().at(1).buttons, Buttons::YesNo);
    QCOMPARE(prompts.last().title, QStringLiteral("ARQB Restore Error"));
    QVERIFY(prompts.last().text.startsWith(
        QStringLiteral("The file ") + bogus
        + QStringLiteral(" is not an Arquebel collection database.  Your database has not been changed.\r\n")));
    QVERIFY(reopener.steps.isEmpty());
    QCOMPARE(readAll(fx.collectionPath()), before);
    QVERIFY(w.isVisible());
}

void TestUtilitiesWindow::restoreBringsBackupBack()
{
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    const QString saved = fx.file(QStringLiteral("ARQBBU.db"));
    QVERIFY(backupDatabase(fx.collectionPath(), saved));
    QVERIFY(fx.databases().adoMainConn->execute(QStringLiteral("DELETE FROM Firearm")));
    QCOMPARE(itemCount(fx.collectionPath()), 0);
    prompts.queueFile(saved);
    prompts.queueAnswer(Answer::Yes);
    runFromMenu(prompts, b.reopener, frmUtilities::OptRestore);

    QCOMPARE(messages(prompts).size(), 1);
    QVERIFY(reopener.steps.isEmpty());   // not before the menu command has returned
    QTRY_COMPARE(reopener.steps, kReopened);
    QCOMPARE(itemCount(fx.collectionPath()), 5);
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(), 5);
    QVERIFY(QFile::exists(arqbIniPath()));
    QCOMPARE(QDir(fx.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(ownerOnly(fx.collectionPath()));
}

void TestUtilitiesWindow::restoreReadsRowsStillInTheJournal()
{
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    const QString saved = fx.file(QStringLiteral("ARQBBU.db"));
    QVERIFY(backupDatabase(fx.collectionPath(), saved));
    // Another program still holds the backup open in WAL mode, with its last
    // rows only in the -wal file.
    db::Connection writer;
    QVERIFY(writer.open(saved));
    QVERIFY(writer.execute(QStringLiteral("PRAGMA journal_mode = WAL")));
    QVERIFY(writer.execute(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
    QVERIFY(writer.execute(QStringLiteral("INSERT INTO Firearm (Manufacturer) VALUES ('Journal Only')")));
    QVERIFY(QFileInfo(saved + QStringLiteral("-wal")).size() > 0);
    QCOMPARE(itemCount(saved), 6);
    prompts.queueFile(saved);
    prompts.queueAnswer(Answer::Yes);
    runFromMenu(prompts, b.reopener, frmUtilities::OptRestore);
    QTRY_COMPARE(reopener.steps, kReopened);
    writer.close();
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(), 6);
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm WHERE Manufacturer = 'Journal Only'")).value()
                 .toInt(),
             1);
}

void TestUtilitiesWindow::restoreOfUnfinishedWriteSaysWhatToDo_data()
{
    QTest::addColumn<int>("journal");
    QTest::addColumn<QString>("expected");   // {path}, {journal} and {folder} are replaced; then SQLite's words or the cause
    // The data folder's free space is read through the seam of freeSpaceOf.
    QTest::newRow("rollback journal, no room for the rolled-back copy")
        << int(arqtest::WriterJournal::Rollback)
        << "The file {path} holds changes left unfinished when the program writing it stopped; {journal} beside it "
           "keeps what is needed to roll them back.  Your database has not been changed.  Arquebel rolls them back "
           "on a copy in its data folder {data}, which needs about {size} free there: free some space on that disk "
           "and restore the file again; or restore an earlier backup.";
    QTest::newRow("write-ahead log in a folder that may not be written")
        << int(arqtest::WriterJournal::WriteAhead)
        << "The file {path} holds changes not yet copied into it from {journal} beside it, and they cannot be read "
           "where the file is.  Your database has not been changed.  Copy the file together with {journal} into a "
           "folder your user account may write and restore it from there.\r\nthe folder {folder} cannot be written";
}

// A file chosen for a restore with the journal of an unfinished write beside
// it is told as such, with what to do; the file, its journal and the
// collection stay as they were.
void TestUtilitiesWindow::restoreOfUnfinishedWriteSaysWhatToDo()
{
    QFETCH(int, journal);
    QFETCH(QString, expected);
    const auto kind = arqtest::WriterJournal(journal);
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    const QString folder = fx.file(QStringLiteral("copied"));
    const QString saved = folder + QStringLiteral("/ARQBBU.db");
    backUpWithUnfinishedWrite(fx, saved, kind);
    if (QTest::currentTestFailed())
        return;
    const QString left = saved + QLatin1String(kind == arqtest::WriterJournal::Rollback ? "-journal" : "-wal");
    QFile::remove(saved + QStringLiteral("-shm"));   // a copy brings the file and its log
    QVERIFY(QFileInfo(left).size() > 0);
    std::unique_ptr<arqtest::WriteProtection> protection;
    if (kind == arqtest::WriterJournal::WriteAhead) {
        protection = std::make_unique<arqtest::WriteProtection>(folder);
        if (!protection->ok())
            QSKIP("the file system cannot keep a folder from being written");
    }
    auto roomAsItIs = qScopeGuard([] { setFreeSpaceReader(nullptr); });
    if (kind == arqtest::WriterJournal::Rollback)
        setFreeSpaceReader([](const QString&) { return qint64(4096); });
    const QString size = QLocale::c().formattedDataSize(QFileInfo(saved).size() + QFileInfo(left).size(), 1,
                                                        QLocale::DataSizeTraditionalFormat);
    const QByteArray before = readAll(fx.collectionPath());
    const QByteArray savedBefore = readAll(saved);
    const QByteArray journalBefore = readAll(left);
    prompts.queueFile(saved);
    prompts.queueAnswer(Answer::Yes);
    frmUtilities w(arq::runSession(), b.reopener);
    w.show();
    clickOption(w, frmUtilities::OptRestore);
    protection.reset();

    QCOMPARE(prompts.last().title, QStringLiteral("ARQB Restore Error"));
    const QString want = expected.replace(QStringLiteral("{path}"), saved)
                             .replace(QStringLiteral("{journal}"), left)
                             .replace(QStringLiteral("{folder}"), folder)
                             .replace(QStringLiteral("{data}"), fx.path())
                             .replace(QStringLiteral("{size}"), size);
    if (want.endsWith(QLatin1String("\r\n")))
        QVERIFY2(prompts.last().text.startsWith(want) && prompts.last().text.size() > want.size(),
                 qPrintable(prompts.last().text));
    else
        QCOMPARE(prompts.last().text, want);
    QTest::qWait(20);
    QVERIFY(reopener.steps.isEmpty());
    QCOMPARE(readAll(fx.collectionPath()), before);
    QCOMPARE(readAll(saved), savedBefore);
    QCOMPARE(readAll(left), journalBefore);
    QVERIFY(w.isVisible());
    QCOMPARE(QDir(fx.path()).entryList({QStringLiteral(".arqb.db.rollback-trial-*")}, QDir::Dirs | QDir::Hidden),
             QStringList());
}

// A file chosen for a restore with the journal of a save a stopped program
// cut short beside it is rolled back on a copy, as the start does with the
// collection's own, and that copy is restored: the unfinished save is not in
// the collection, the committed one is, and the chosen file and its journal
// stay as they were.
void TestUtilitiesWindow::restoreRollsBackOnACopy()
{
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    const QString saved = fx.file(QStringLiteral("copied/ARQBBU.db"));
    backUpWithUnfinishedWrite(fx, saved, arqtest::WriterJournal::Rollback);
    if (QTest::currentTestFailed())
        return;
    const QString journal = saved + QStringLiteral("-journal");
    QVERIFY(QFileInfo(journal).size() > 0);
    const QByteArray savedBefore = readAll(saved);
    const QByteArray journalBefore = readAll(journal);
    QVERIFY(fx.databases().adoMainConn->execute(QStringLiteral("DELETE FROM Firearm")));
    prompts.queueFile(saved);
    prompts.queueAnswer(Answer::Yes);
    runFromMenu(prompts, b.reopener, frmUtilities::OptRestore);
    QTRY_COMPARE(reopener.steps, kReopened);

    QCOMPARE(messages(prompts).size(), 1);   // the question alone
    QCOMPARE(arqtest::writerRowsIn(fx.collectionPath()), QStringLiteral("committed 1, unfinished 0"));
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(), 5);
    QCOMPARE(readAll(saved), savedBefore);
    QCOMPARE(readAll(journal), journalBefore);
    QCOMPARE(QDir(fx.path()).entryList({QStringLiteral(".arqb.db.rollback-trial-*")}, QDir::Dirs | QDir::Hidden),
             QStringList());
}

void TestUtilitiesWindow::ownDatabasesRefused_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("file");       // in the data folder
    QTest::addColumn<QString>("expected");   // {path} is replaced
    const QString elsewhere = QStringLiteral(".\r\nChoose another file; nothing was changed.");
    const QString choose = QStringLiteral(".\r\nChoose a backup to restore from; nothing was changed.");
    QTest::newRow("backup onto arqb.db")
        << int(frmUtilities::OptBackup) << "arqb.db" << QStringLiteral("{path} is your collection itself") + elsewhere;
    QTest::newRow("backup onto security.db")
        << int(frmUtilities::OptBackup) << "security.db"
        << QStringLiteral("{path} is Arquebel's security database") + elsewhere;
    QTest::newRow("backup onto clearARQB.db")
        << int(frmUtilities::OptBackup) << "clearARQB.db"
        << QStringLiteral("{path} is the empty collection that Clear uses") + elsewhere;
    QTest::newRow("backup onto the update log")
        << int(frmUtilities::OptBackup) << "arqbUpdate.log" << QStringLiteral("{path} is Arquebel's update log") + elsewhere;
    QTest::newRow("backup onto Startup.ini")
        << int(frmUtilities::OptBackup) << "Startup.ini"
        << QStringLiteral("{path} is one of Arquebel's settings files") + elsewhere;
    QTest::newRow("backup onto the lock")
        << int(frmUtilities::OptBackup) << "arquebel.lock"
        << QStringLiteral("{path} is the lock of the running Arquebel") + elsewhere;
    QTest::newRow("restore from arqb.db")
        << int(frmUtilities::OptRestore) << "arqb.db"
        << QStringLiteral("{path} is your collection itself, not a backup") + choose;
    QTest::newRow("restore from security.db")
        << int(frmUtilities::OptRestore) << "security.db"
        << QStringLiteral("{path} is Arquebel's security database, not a collection") + choose;
}

// A backup onto the program's own files, or a restore from the collection
// or the security database, is refused before any question and with the
// main window open, in a box with its icon that takes at most four lines
// at the standard font; every file stays as it was.
void TestUtilitiesWindow::ownDatabasesRefused()
{
    QFETCH(int, option);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    if (!QFileInfo::exists(fx.file(file)))
        writeFile(fx.file(file), "the program's own");
    const QStringList own{fx.collectionPath(), fx.securityPath(), fx.clearPath(), fx.file(file)};
    QList<QByteArray> before;
    for (const QString& path : own)
        before << readAll(path);
    prompts.queueFile(fx.file(file));
    runFromMenu(prompts, b.reopener, option);
    QTest::qWait(20);

    QStringList kinds;   // the window, its file dialog and the refusal
    for (const PromptRecord& r : prompts.shown())
        kinds << r.kind;
    QCOMPARE(kinds, QStringList({QStringLiteral("dialog"),
                                 option == frmUtilities::OptBackup ? QStringLiteral("saveFile") : QStringLiteral("openFile"),
                                 QStringLiteral("message")}));
    QCOMPARE(messages(prompts), QStringList{QString(expected).replace(QStringLiteral("{path}"), fx.file(file))});
    QCOMPARE(prompts.last().title, option == frmUtilities::OptBackup ? QStringLiteral("ARQB Backup Error")
                                                                      : QStringLiteral("ARQB Restore Error"));
    QCOMPARE(prompts.last().icon, Icon::Critical);
    // The test's folder makes a long path (two lines of its own at 175 %).
    const int lines = arqtest::messageLinesOnScreen(prompts.last().text, Icon::Critical);
    const int largeLines = arqtest::messageLinesOnScreen(prompts.last().text, Icon::Critical, 1.75);
    QVERIFY2(lines <= 4 && largeLines <= 6, qPrintable(QStringLiteral("%1 and %2 lines").arg(lines).arg(largeLines)));
    QVERIFY(reopener.steps.isEmpty());
    QVERIFY(fx.databases().adoMainConn->isOpen());
    for (int i = 0; i < own.size(); ++i)
        QCOMPARE(readAll(own[i]), before[i]);
}

void TestUtilitiesWindow::restoreRefusesNewerCollection_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("newer") << "7.1"
                           << "The collection database {path} is of version 7.1, made by a newer Arquebel than this "
                              "one (version " ARQ_VERSION ").  The file has not been changed; open it with that "
                              "version of Arquebel or a later one.";
    QTest::newRow("no version") << "banana"
                                << "The collection database {path} holds the version \"banana\", which is not a "
                                   "version of Arquebel.  The file has not been changed.";
}

void TestUtilitiesWindow::restoreRefusesNewerCollection()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    const QString saved = fx.file(QStringLiteral("ARQBBU.db"));
    QVERIFY(backupDatabase(fx.collectionPath(), saved));
    {
        db::Connection c;
        QVERIFY(c.open(saved));
        QVERIFY(c.execute(QStringLiteral("UPDATE System SET Version = ?"), {version}));
    }
    const QByteArray before = readAll(fx.collectionPath());
    const QByteArray backupBefore = readAll(saved);
    prompts.queueFile(saved);
    prompts.queueAnswer(Answer::Yes);
    frmUtilities w(arq::runSession(), b.reopener);
    w.show();
    clickOption(w, frmUtilities::OptRestore);
    QCOMPARE(prompts.last().title, QStringLiteral("ARQB Restore Error"));
    QCOMPARE(prompts.last().text, expected.replace(QStringLiteral("{path}"), saved));
    QTest::qWait(20);
    QVERIFY(reopener.steps.isEmpty());
    QCOMPARE(readAll(fx.collectionPath()), before);
    QCOMPARE(readAll(saved), backupBefore);
    QVERIFY(w.isVisible());
}

void TestUtilitiesWindow::clear_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestUtilitiesWindow::clear()
{
    QFETCH(bool, confirm);
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    prompts.queueAnswer(confirm ? Answer::Yes : Answer::No);
    frmUtilities w(arq::runSession(), b.reopener);
    w.show();
    clickOption(w, frmUtilities::OptClear);

    QCOMPARE(messages(prompts), QStringList{QStringLiteral("Clearing arqb.db database.  Are you sure you want to reset "
                                                         "your database?  You will lose your data.")});
    QCOMPARE(prompts.last().buttons, Buttons::YesNo);
    QTRY_COMPARE(reopener.steps, confirm ? kReopened : QStringList());
    QCOMPARE(w.isVisible(), !confirm);
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(), confirm ? 0 : 5);
    QVERIFY(w.anmAVI->isHidden());
    QVERIFY(ownerOnly(fx.collectionPath()));
}

void TestUtilitiesWindow::clearFailureKeepsCollection()
{
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    QVERIFY(QFile::remove(fx.clearPath()));
    const QByteArray before = readAll(fx.collectionPath());
    prompts.queueAnswer(Answer::Yes);
    runFromMenu(prompts, b.reopener, frmUtilities::OptClear);

    QTRY_COMPARE(reopener.steps, kReopened);   // the main window comes back in any case
    QCOMPARE(messages(prompts).size(), 2);
    QCOMPARE(prompts.last().title, QStringLiteral("ARQB Clear Error"));
    QVERIFY(prompts.last().text.startsWith(QStringLiteral("The empty database ") + fx.clearPath()
                                           + QStringLiteral(" could not be copied.  Your database has not been changed.\r\n")));
    fx.closeConnections();
    QCOMPARE(readAll(fx.collectionPath()), before);
}

void TestUtilitiesWindow::readOnlyUserReplacesNothing_data()
{
    QTest::addColumn<int>("option");
    QTest::newRow("restore") << int(frmUtilities::OptRestore);
    QTest::newRow("clear") << int(frmUtilities::OptClear);
    QTest::newRow("compact") << int(frmUtilities::OptCompact);
}

void TestUtilitiesWindow::readOnlyUserReplacesNothing()
{
    QFETCH(int, option);
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    fx.session().setAccessLevel(QStringLiteral("1"));
    frmUtilities w(arq::runSession(), b.reopener);
    w.show();
    clickOption(w, option);

    QCOMPARE(messages(prompts), QStringList{readOnlyRefusalText()});
    QTest::qWait(20);
    QCOMPARE(reopener.steps, QStringList());
    QVERIFY(w.isVisible());
    QVERIFY(!w.OptSelUtility[option]->isChecked());
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(), 5);
}

void TestUtilitiesWindow::compact()
{
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    runFromMenu(prompts, b.reopener, frmUtilities::OptCompact);

    QTRY_COMPARE(reopener.steps, kReopened);
    QCOMPARE(messages(prompts), QStringList());
    QVERIFY(QFile::exists(compactionFiles(fx.collectionPath()).safetyCopy));
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(), 5);
    // The compacted collection and its safety copy are the owner's only.
    QVERIFY(ownerOnly(fx.collectionPath()));
    QVERIFY(ownerOnly(compactionFiles(fx.collectionPath()).safetyCopy));
    QVERIFY(QFile::exists(arqbIniPath()));
}

void TestUtilitiesWindow::clearFromTheRealMainWindow()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    fx.session().setAccessLevel(QStringLiteral("3"));
    QVERIFY(fx.openConnections());
    ScriptedPrompts prompts;
    showMainForm();
    QVERIFY((arq::loadedMainWindow() != nullptr));
    QPointer<frmCollection> before = arq::loadedMainWindow();

    // The menu command runs inside the main window that the clear unloads.
    prompts.queueDialog([](QDialog* d) {
        auto* w = qobject_cast<frmUtilities*>(d);
        w->show();
        clickOption(*w, frmUtilities::OptClear);
        return w->result();
    });
    prompts.queueAnswer(Answer::Yes);
    QSignalSpy reopenedNotice(&arq::runSession(), &arq::Session::collectionReopened);
    arqtest::shellControl<QAction>(before, "mnuDBUtilities")->trigger();

    QTRY_VERIFY(before.isNull());
    QTRY_VERIFY((arq::loadedMainWindow() != nullptr) && arq::loadedMainWindow()->isVisible());
    // The main window works on the collection opened again, emptied.
    arq::db::Connection* reopened = arq::loadedMainWindow()->connection();
    QVERIFY(reopened && reopened->isOpen());
    QCOMPARE(reopened->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(), 0);
    QCOMPARE(arqtest::shellControl<QComboBox>(arq::loadedMainWindow(), "comboItemSelect")->count(), 0);
    // The windows that outlive the reopening are told once it is done.
    QTRY_COMPARE(reopenedNotice.count(), 1);
    QCOMPARE(messages(prompts), QStringList{QStringLiteral("Clearing arqb.db database.  Are you sure you want to reset "
                                                           "your database?  You will lose your data.")});
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());   // set back once the new main window shows
    arq::unloadMainWindow();
    fx.closeConnections();
}

void TestUtilitiesWindow::otherProgramKeepsItsConnection_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("items");   // what the collection holds after it
    QTest::newRow("compact") << int(frmUtilities::OptCompact) << 5;
    QTest::newRow("clear") << int(frmUtilities::OptClear) << 0;
    QTest::newRow("restore") << int(frmUtilities::OptRestore) << 4;
}

// Another program keeps its connection to arqb.db while the main window
// runs Compact, Clear or Restore: afterwards it reads what the file holds,
// its next save is done, and the main window opened again sees that save.
void TestUtilitiesWindow::otherProgramKeepsItsConnection()
{
    QFETCH(int, option);
    QFETCH(int, items);
    MainWindowBench b;
    QVERIFY(b.before);
    auto& [fx, saved, prompts, before] = b;
    arqtest::OutsideKeeper keeper(fx.collectionPath());
    QCOMPARE(keeper.ask("count"), QStringLiteral("5"));

    queueGoAhead(prompts, option, saved);
    arqtest::shellControl<QAction>(before, "mnuDBUtilities")->trigger();
    QTRY_VERIFY(before.isNull());
    QTRY_VERIFY((arq::loadedMainWindow() != nullptr) && arq::loadedMainWindow()->isVisible());
    QCOMPARE(messages(prompts).filter(QStringLiteral("Error")), QStringList());

    QCOMPARE(keeper.ask("count"), QString::number(items));
    QCOMPARE(keeper.ask("save KEPT"), QStringLiteral("saved"));
    arq::db::Connection* reopened = arq::loadedMainWindow()->connection();
    QCOMPARE(reopened->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(), items + 1);
    QCOMPARE(reopened->scalar(QStringLiteral("SELECT count(*) FROM Firearm WHERE SerialNo = 'KEPT'")).value().toInt(), 1);
    arq::unloadMainWindow();
    fx.closeConnections();
    QVERIFY(!QFileInfo::exists(fx.collectionPath() + QStringLiteral("-journal")));
}

void TestUtilitiesWindow::windowWhileAnotherProgramReads_data()
{
    otherProgramKeepsItsConnection_data();
}

// Another program reads arqb.db for 12 s from before the owner's go-ahead:
// from then until the main window is back a window of the program is on
// the screen, the waiting window says what it waits for and how long, with
// the busy cursor, and the work is done soon after the other program's
// read ends.
void TestUtilitiesWindow::windowWhileAnotherProgramReads()
{
    QFETCH(int, option);
    QFETCH(int, items);
    MainWindowBench b;
    QVERIFY(b.before);
    auto& [fx, saved, prompts, before] = b;

    arqtest::OutsideReader reader(fx.collectionPath(), 12);
    QVERIFY(reader.waitUntilReading());
    qint64 backAt = -1;
    QObject listener;
    QObject::connect(&arq::runSession(), &arq::Session::collectionReopened, &listener,
                     [&] { backAt = reader.sinceStart(); });
    WindowWatch watch(reader);
    queueGoAhead(prompts, option, saved);
    const qint64 chosenAt = reader.sinceStart();
    arqtest::shellControl<QAction>(before, "mnuDBUtilities")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(backAt >= 0, 30000);
    QTRY_VERIFY((arq::loadedMainWindow() != nullptr) && arq::loadedMainWindow()->isVisible());
    watch.timer.stop();

    QCOMPARE(watch.withoutWindow, 0);
    QVERIFY2(watch.samples > 150, qPrintable(QString::number(watch.samples)));   // painted and answering all along
    QVERIFY2(watch.waitingWhileRead > 100, qPrintable(QString::number(watch.waitingWhileRead)));
    // The wait is told from its start (the main window's closing) on.
    QVERIFY2(watch.firstWaitingAt - chosenAt < 1000, qPrintable(QString::number(watch.firstWaitingAt - chosenAt)));
    QCOMPARE(watch.waitingResumed, 0);
    // The other program's read began before the go-ahead: the main window's
    // closing meets it.
    const QString doing = option == frmUtilities::OptRestore ? QStringLiteral("Restoring arqb.db from ") + saved
        : option == frmUtilities::OptClear                   ? QStringLiteral("Clearing arqb.db")
                                                             : QStringLiteral("Compacting and repairing arqb.db");
    QCOMPARE(watch.words, QSet<QString>{doing + QStringLiteral("|Closing the main window\u2026|") + kWaitingWords
                                        + QStringLiteral("|Arquebel waits up to 1 minute.  If that program is still "
                                                         "using it then, or if you cancel, arqb.db is left as it "
                                                         "was.")});
    QVERIFY(watch.busyCursor);
    // The work went on only once the read of 12 s had ended; the end of the
    // reader's process is seen from the event loop, perhaps only after.
    QVERIFY2(backAt >= 12000, qPrintable(QString::number(backAt)));
    QTRY_VERIFY_WITH_TIMEOUT(reader.ended(), 10000);
    QVERIFY2(backAt - reader.endedAt() < 2000,
             qPrintable(QStringLiteral("back %1 ms after the read ended").arg(backAt - reader.endedAt())));
    QCOMPARE(messages(prompts).filter(QStringLiteral("rror")), QStringList());
    QVERIFY(progressWindow() == nullptr || !progressWindow()->isVisible());
    arq::db::Connection* reopened = arq::loadedMainWindow()->connection();
    QCOMPARE(reopened->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(), items);
}

void TestUtilitiesWindow::fileWorkWaitsForAnotherProgram_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("readSeconds");   // how long the other program reads
    QTest::addColumn<QString>("cancel");    // how the owner cancels as soon as the wait shows ("click" on Cancel,
                                            // "escape"), as input from the window system; "" not at all
    QTest::addColumn<QString>("step");      // what the waiting window says it does
    QTest::addColumn<QString>("told");      // <file>: the restored file, <empty>: the empty collection
    QTest::addColumn<int>("items");         // what the collection holds after it; -1: as it was
    const QString restoring = QStringLiteral("Copying the backup into arqb.db\u2026");
    const QString compacting = QStringLiteral("Making the safety copy and compacting arqb.db\u2026");
    const QString inUse = QStringLiteral(
        "The collection is in use by another program.  Try again when that program has finished with it.");
    QTest::newRow("restore after the read") << int(frmUtilities::OptRestore) << 2 << QString() << restoring
                                            << QString() << 0;
    QTest::newRow("compact after the read") << int(frmUtilities::OptCompact) << 2 << QString() << compacting
                                            << QString() << 5;
    QTest::newRow("restore at the bound")
        << int(frmUtilities::OptRestore) << 12 << QString() << restoring
        << QStringLiteral("The database could not be restored from <file>.  Your database has not been changed.\r\n")
               + inUse
        << -1;
    QTest::newRow("clear at the bound")
        << int(frmUtilities::OptClear) << 12 << QString()
        << QStringLiteral("Copying the empty collection into arqb.db\u2026")
        << QStringLiteral("The empty database <empty> could not be copied.  Your database has not been changed.\r\n")
               + inUse
        << -1;
    QTest::newRow("restore cancelled")
        << int(frmUtilities::OptRestore) << 12 << QStringLiteral("click") << restoring
        << QStringLiteral("Restoring arqb.db was cancelled.  Your database has not been changed.") << -1;
    QTest::newRow("compact cancelled")
        << int(frmUtilities::OptCompact) << 12 << QStringLiteral("click") << compacting
        << QStringLiteral("Compacting arqb.db was cancelled.  Your database has not been changed.") << -1;
    QTest::newRow("compact cancelled by Escape")
        << int(frmUtilities::OptCompact) << 12 << QStringLiteral("escape") << compacting
        << QStringLiteral("Compacting arqb.db was cancelled.  Your database has not been changed.") << -1;
    QTest::newRow("clear cancelled by Escape")
        << int(frmUtilities::OptClear) << 12 << QStringLiteral("escape")
        << QStringLiteral("Copying the empty collection into arqb.db\u2026")
        << QStringLiteral("Clearing arqb.db was cancelled.  Your database has not been changed.") << -1;
}

// Another program reads arqb.db as the file work begins (the main window's
// stand-in closes at once), and the work waits for it in the waiting
// window (a bound of 4 s here): it goes on soon after the read ends; past
// the bound, or when the owner cancels, the main window comes back at once,
// the owner is told what happened, and arqb.db is as it was. The owner's
// Cancel comes as the window system hands it over, queued: the window
// answers it between the tries, while the other program still reads; the
// update log says who cancelled, with no error of the work's.
void TestUtilitiesWindow::fileWorkWaitsForAnotherProgram()
{
    QFETCH(int, option);
    QFETCH(int, readSeconds);
    QFETCH(QString, cancel);
    QFETCH(QString, step);
    QFETCH(QString, told);
    QFETCH(int, items);
    WaitBench b;
    QVERIFY(b.ok && !b.saved.isEmpty());
    auto& [fx, ok, reopener, prompts] = static_cast<Bench&>(b);
    const QString& saved = b.saved;
    const QByteArray& before = b.before;
    arqtest::OutsideReader reader(fx.collectionPath(), readSeconds);
    QVERIFY(reader.waitUntilReading());
    QString waitingWords;
    qint64 cancelledAt = -1;
    QTimer owner;
    owner.setInterval(50);
    QObject::connect(&owner, &QTimer::timeout, &owner, [&] {
        frmUtilityProgress* p = progressWindow();
        if (!showsWaiting(p))
            return;
        waitingWords = p->lblStep->text() + QLatin1Char('|') + p->lblBound->text();
        if (!cancel.isEmpty() && cancelledAt < 0) {
            cancelledAt = reader.sinceStart();
            if (cancel == QLatin1String("escape"))
                arqtest::queueKey(p, Qt::Key_Escape);
            else
                arqtest::queueClick(p->cmdCancel);
        }
    });
    owner.start();
    queueGoAhead(prompts, option, saved);
    frmUtilities::showModal(arq::runSession(), b.reopener);
    QTRY_COMPARE_WITH_TIMEOUT(reopener.steps, kReopened, 10000);
    const qint64 backAt = reader.sinceStart();
    owner.stop();

    QCOMPARE(waitingWords, step + QStringLiteral("|Arquebel waits up to 4 seconds.  If that program is still using it "
                                                 "then, or if you cancel, arqb.db is left as it was."));
    QVERIFY(progressWindow() == nullptr || !progressWindow()->isVisible());
    if (told.isEmpty()) {
        // The work went on only once the read had ended; the end of the
        // reader's process is seen from the event loop, perhaps only after.
        QVERIFY2(backAt >= readSeconds * 1000, qPrintable(QString::number(backAt)));
        QTRY_VERIFY_WITH_TIMEOUT(reader.ended(), 10000);
        QVERIFY2(backAt - reader.endedAt() < 2000, qPrintable(QString::number(backAt - reader.endedAt())));
        QCOMPARE(messages(prompts).filter(QStringLiteral("rror")), QStringList());
        QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(), items);
        return;
    }
    QVERIFY(!reader.ended());   // given up while the other program still read
    const QString log = QString::fromUtf8(readAll(fx.session().logFile()));
    if (!cancel.isEmpty()) {
        QVERIFY2(cancelledAt >= 0 && backAt - cancelledAt < 1000, qPrintable(QString::number(backAt - cancelledAt)));
        const QString doing = option == frmUtilities::OptRestore ? QStringLiteral("Restoring arqb.db from ") + saved
            : option == frmUtilities::OptClear                   ? QStringLiteral("Clearing arqb.db")
                                                                 : QStringLiteral("Compacting and repairing arqb.db");
        QCOMPARE(log.count(doing
                           + QStringLiteral(": cancelled by the owner while another program held the collection; "
                                            "arqb.db was left as it was.")),
                 1);
        QVERIFY2(!log.contains(QStringLiteral("Error")), qPrintable(log));
    }
    QCOMPARE(messages(prompts).last(),
             told.replace(QStringLiteral("<file>"), saved).replace(QStringLiteral("<empty>"), fx.clearPath()));
    fx.closeConnections();
    QCOMPARE(readAll(fx.collectionPath()), before);
}

void TestUtilitiesWindow::backupAndRestoreWaitForAHeldFile_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("holdMs");    // how long the other program holds the file
    QTest::addColumn<bool>("atClose");  // the hold begins once the main window is closed (else before the go-ahead)
    QTest::addColumn<bool>("cancel");   // the owner cancels as soon as the wait shows
    QTest::addColumn<QString>("told");  // <target>, <source>, <collection> are replaced; empty: done
    const QString inUse = QStringLiteral(" is in use by another program.  Try again when that program has finished "
                                         "with it.");
    const QString restoreHeld = QStringLiteral("The database could not be restored from <source>.  Your database has "
                                               "not been changed.\r\nThe file <source>")
        + inUse;
    QTest::newRow("backup after the hold") << int(frmUtilities::OptBackup) << 2000 << false << false << QString();
    QTest::newRow("backup cancelled") << int(frmUtilities::OptBackup) << 8000 << false << true
                                      << "Backing up arqb.db was cancelled.  No backup file was written.";
    QTest::newRow("backup at the bound")
        << int(frmUtilities::OptBackup) << 8000 << false << false
        << QStringLiteral("The database could not be backed up to <target>.\r\nThe file <collection>") + inUse;
    QTest::newRow("restore after the hold") << int(frmUtilities::OptRestore) << 2000 << false << false << QString();
    QTest::newRow("restore cancelled") << int(frmUtilities::OptRestore) << 8000 << false << true
                                       << "Restoring arqb.db was cancelled.  Your database has not been changed.";
    QTest::newRow("restore at the bound") << int(frmUtilities::OptRestore) << 8000 << false << false << restoreHeld;
    QTest::newRow("restore, held from the close, after the hold")
        << int(frmUtilities::OptRestore) << 2000 << true << false << QString();
    QTest::newRow("restore, held from the close, at the bound")
        << int(frmUtilities::OptRestore) << 8000 << true << false << restoreHeld;
}

// Another program holds a file (BEGIN EXCLUSIVE) when the owner goes ahead,
// or from the main window's closing on: the collection for a Backup, the
// chosen backup for a Restore. The
// waiting window shows what the work does and which file it waits for,
// with the bound (4 s here) and Cancel; the work goes on soon after the
// hold ends. Past the bound, or when the owner cancels, the owner is told
// so, in true words (never that the backup is no collection), and arqb.db
// and any backup are as they were.
void TestUtilitiesWindow::backupAndRestoreWaitForAHeldFile()
{
    QFETCH(int, option);
    QFETCH(int, holdMs);
    QFETCH(bool, atClose);
    QFETCH(bool, cancel);
    QFETCH(QString, told);
    Bench b;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    reopener.bound = std::chrono::milliseconds(4000);
    const bool restore = option == frmUtilities::OptRestore;
    const QString saved = backupWithout(fx, 0);
    QVERIFY(!saved.isEmpty());
    const QString target = fx.file(QStringLiteral("safe/ARQBBU.db"));
    QVERIFY(QDir().mkpath(fx.file(QStringLiteral("safe"))));
    const QByteArray collectionBefore = readAll(fx.collectionPath());
    const QString held = restore ? saved : fx.collectionPath();
    std::optional<arqtest::OutsideHolder> holder;
    QByteArray heldBefore;
    QElapsedTimer clock;
    auto hold = [&] {
        holder.emplace(held, holdMs);
        QVERIFY(holder->holding());
        heldBefore = readAll(held);
        clock.start();
    };
    if (atClose)
        reopener.onClose = hold;
    else
        hold();
    QVERIFY(atClose || holder);

    QSet<QString> words;
    qint64 cancelledAt = -1;
    QTimer owner;
    owner.setInterval(50);
    QObject::connect(&owner, &QTimer::timeout, &owner, [&] {
        frmUtilityProgress* p = progressWindow();
        if (!showsWaiting(p))
            return;
        words.insert(QStringList{p->lblAction->text(), p->lblStep->text(), p->lblWaiting->text(), p->lblBound->text()}
                         .join(QLatin1Char('|')));
        if (cancel && cancelledAt < 0) {
            cancelledAt = clock.elapsed();
            QTest::mouseClick(p->cmdCancel, Qt::LeftButton);
        }
    });
    owner.start();
    prompts.queueDialog([option](QDialog* d) {
        auto* w = qobject_cast<frmUtilities*>(d);
        w->show();
        clickOption(*w, option);
        return w->result();
    });
    prompts.queueFile(restore ? saved : target);
    if (restore)
        prompts.queueAnswer(Answer::Yes);
    frmUtilities::showModal(arq::runSession(), b.reopener);
    // A Restore that went ahead reopens the main window afterwards.
    const bool reopens = restore && (told.isEmpty() || atClose);
    if (reopens)
        QTRY_COMPARE_WITH_TIMEOUT(reopener.steps, kReopened, 20000);
    const qint64 doneAt = clock.elapsed();
    owner.stop();
    QVERIFY(holder);

    const QString bound = QStringLiteral("|Arquebel waits up to 4 seconds.  If that program is still using it then, or "
                                         "if you cancel, arqb.db is left as it was.");
    const QString step = !restore ? QStringLiteral("|Copying arqb.db into the backup\u2026|")
        : atClose                 ? QStringLiteral("|Copying the backup into arqb.db\u2026|")
                                  : QStringLiteral("|Reading the backup\u2026|");
    QCOMPARE(words, QSet<QString>{(restore ? QStringLiteral("Restoring arqb.db from ") + saved
                                           : QStringLiteral("Backing up arqb.db to ") + target)
                                  + step
                                  + (restore ? QStringLiteral("Waiting for another program to finish with "
                                                              "ARQBBU.db\u2026")
                                             : kWaitingWords)
                                  + bound});
    QCOMPARE(messages(prompts).filter(QStringLiteral("not an Arquebel collection")), QStringList());
    QCOMPARE(reopener.steps, reopens ? kReopened : QStringList());
    if (told.isEmpty()) {
        // Done once the hold had ended, with what the other program saved
        // (its item "HELD").
        QVERIFY2(doneAt >= holdMs - 500, qPrintable(QString::number(doneAt)));
        if (restore)
            QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT SerialNo FROM Firearm")).value().toString(),
                     QStringLiteral("HELD"));
        else
            QCOMPARE(itemsWithSerial(target, QStringLiteral("HELD")), 1);
        QCOMPARE(messages(prompts).filter(QStringLiteral("rror")), QStringList());
    } else {
        if (cancel)
            QVERIFY2(cancelledAt >= 0 && doneAt - cancelledAt < 1000, qPrintable(QString::number(doneAt - cancelledAt)));
        else
            QVERIFY2(doneAt >= 4000 && doneAt < holdMs, qPrintable(QString::number(doneAt)));
        QCOMPARE(messages(prompts).last(), told.replace(QStringLiteral("<target>"), target)
                                               .replace(QStringLiteral("<source>"), saved)
                                               .replace(QStringLiteral("<collection>"), fx.collectionPath()));
        QCOMPARE(readAll(held), heldBefore);
        QCOMPARE(QDir(fx.file(QStringLiteral("safe"))).entryList(QDir::Files | QDir::Hidden), QStringList());
        if (restore)
            QCOMPARE(readAll(fx.collectionPath()), collectionBefore);
    }
    QVERIFY(progressWindow() == nullptr || !progressWindow()->isVisible());
}

void TestUtilitiesWindow::compactWaitsForAnExclusiveHold_data()
{
    QTest::addColumn<int>("holdMs");      // how long the other program holds arqb.db's exclusive lock
    QTest::addColumn<bool>("compacted");
    QTest::newRow("within the bound") << 2500 << true;
    QTest::newRow("past the bound") << 12000 << false;
}

// Another program holds arqb.db's exclusive lock (its save under way) as
// Compact begins: nothing freezes before the waiting window, which says
// from the start that it waits (a bound of 4 s here); the compaction goes
// on once the save is committed, or past the bound is told as in use, never
// as a file of no known format.
void TestUtilitiesWindow::compactWaitsForAnExclusiveHold()
{
    QFETCH(int, holdMs);
    QFETCH(bool, compacted);
    WaitBench b;
    QVERIFY(b.ok && !b.saved.isEmpty());
    auto& [fx, ok, reopener, prompts] = static_cast<Bench&>(b);
    arqtest::OutsideHolder holder(fx.collectionPath(), holdMs);
    QVERIFY(holder.holding());
    QElapsedTimer clock;
    qint64 waitingAt = -1;
    qint64 waitEndedAt = -1;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        const bool waiting = showsWaiting(progressWindow());
        if (waitingAt < 0 && waiting)
            waitingAt = clock.elapsed();
        if (waitingAt >= 0 && waitEndedAt < 0 && !waiting)
            waitEndedAt = clock.elapsed();
    });
    watch.start();
    clock.start();
    queueGoAhead(prompts, frmUtilities::OptCompact, b.saved);
    frmUtilities::showModal(arq::runSession(), b.reopener);
    QTRY_COMPARE_WITH_TIMEOUT(reopener.steps, kReopened, 20000);
    watch.stop();

    QVERIFY2(waitingAt >= 0 && waitingAt < 1000, qPrintable(QString::number(waitingAt)));
    // The wait ended with the hold, or at the bound.
    const qint64 waited = waitEndedAt - waitingAt;
    QVERIFY2(waitEndedAt >= 0 && waited > (compacted ? holdMs : 4000) - 1000
                 && waited < (compacted ? holdMs : 4000) + 1000,
             qPrintable(QString::number(waited)));
    if (compacted) {
        QCOMPARE(messages(prompts), QStringList());
        QVERIFY(QFile::exists(compactionFiles(fx.collectionPath()).safetyCopy));
    } else {
        QCOMPARE(messages(prompts).size(), 1);
        // What was not done, then the hold, in the program's words.
        QVERIFY2(messages(prompts).last().endsWith(QStringLiteral(" could not be compacted; it is kept as it was.\n")
                                                   + arq::db::kInUseByAnotherProgram),
                 qPrintable(messages(prompts).last()));
        QVERIFY(!QFile::exists(compactionFiles(fx.collectionPath()).safetyCopy));
    }
    // The other program's save committed, and nothing else changed.
    QTRY_COMPARE_WITH_TIMEOUT(itemCount(fx.collectionPath()), qint64(6), 15000);
}

void TestUtilitiesWindow::endSignalDuringTheFileWork_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("work");   // the work in the words of the update log; <file>: the restored file
    QTest::newRow("compact") << int(frmUtilities::OptCompact) << "Compacting and repairing arqb.db";
    QTest::newRow("restore") << int(frmUtilities::OptRestore) << "Restoring arqb.db from <file>";
}

// The system asks the program to end (SIGTERM, taken as the program takes
// it) while the file work waits for another program's read: the work gives
// up at once, the main window is not opened again and nothing is asked;
// the update log says the work was cancelled by the end, with no error of
// the work's, and arqb.db is as it was.
void TestUtilitiesWindow::endSignalDuringTheFileWork()
{
    QFETCH(int, option);
    QFETCH(QString, work);
    WaitBench b;
    QVERIFY(b.ok && !b.saved.isEmpty());
    auto& [fx, ok, reopener, prompts] = static_cast<Bench&>(b);
    arqtest::OutsideReader reader(fx.collectionPath(), 12);
    QVERIFY(reader.waitUntilReading());
    EndSignals::install();
    auto signalsAsBefore = qScopeGuard([] {
        QCoreApplication::processEvents();   // the signal read, as the program's loop reads it
        delete EndSignals::installed();
    });
    qint64 signalledAt = -1;
    QTimer system;
    system.setInterval(50);
    QObject::connect(&system, &QTimer::timeout, &system, [&] {
        if (signalledAt < 0 && showsWaiting(progressWindow())) {
            signalledAt = reader.sinceStart();
            ::raise(SIGTERM);
        }
    });
    system.start();
    queueGoAhead(prompts, option, b.saved);
    frmUtilities::showModal(arq::runSession(), b.reopener);
    QTRY_VERIFY_WITH_TIMEOUT(signalledAt >= 0 && progressWindow() == nullptr, 10000);
    const qint64 endedAt = reader.sinceStart();
    system.stop();
    QTest::qWait(100);

    QVERIFY2(endedAt - signalledAt < 1000, qPrintable(QString::number(endedAt - signalledAt)));
    QVERIFY(!reader.ended());
    QCOMPARE(reopener.steps, QStringList{QStringLiteral("close")});
    // Nothing told after the go-ahead (Restore's question).
    QCOMPARE(messages(prompts).size(), option == frmUtilities::OptRestore ? 1 : 0);
    QVERIFY(messages(prompts).filter(QStringLiteral("cancelled")).isEmpty());
    const QString log = QString::fromUtf8(readAll(fx.session().logFile()));
    QCOMPARE(log.count(work.replace(QStringLiteral("<file>"), b.saved)
                       + QStringLiteral(": cancelled as Arquebel was asked to end; arqb.db was left as it was.")),
             1);
    QVERIFY2(!log.contains(QStringLiteral("Error")), qPrintable(log));
    QCOMPARE(readAll(fx.collectionPath()), b.before);
}

// Another program reads arqb.db as the main window closes (its save waits),
// lets go, and a second program reads as the copy begins: the two waits
// count against the one bound of the work (4 s here), and the work is
// refused when together they reach it, while the second still reads.
void TestUtilitiesWindow::oneBoundForEveryHold()
{
    WaitBench b;
    QVERIFY(b.ok && !b.saved.isEmpty());
    auto& [fx, ok, reopener, prompts] = static_cast<Bench&>(b);
    const QString& saved = b.saved;
    const QByteArray& before = b.before;
    QElapsedTimer clock;
    std::unique_ptr<arqtest::OutsideReader> secondReader;
    qint64 secondAt = -1;
    bool savedAtClose = false;
    reopener.beforeClose = [&](arq::Databases& databases) {
        // As the main window saves its start tab on its way out.
        savedAtClose = databases.adoMainConn->execute(QStringLiteral("UPDATE System SET defaultTab = defaultTab"));
        secondReader = std::make_unique<arqtest::OutsideReader>(fx.collectionPath(), 20);
        QVERIFY(secondReader->waitUntilReading());
        secondAt = clock.elapsed();
    };
    arqtest::OutsideReader firstReader(fx.collectionPath(), 3);
    QVERIFY(firstReader.waitUntilReading());
    clock.start();
    queueGoAhead(prompts, frmUtilities::OptRestore, saved);
    frmUtilities::showModal(arq::runSession(), b.reopener);
    QTRY_COMPARE_WITH_TIMEOUT(reopener.steps, kReopened, 20000);
    const qint64 backAt = clock.elapsed();

    QVERIFY(savedAtClose);
    QVERIFY(secondAt >= 0);
    // The first wait took most of the bound; the second gets what is left.
    QVERIFY2(secondAt >= 2000, qPrintable(QString::number(secondAt)));
    QVERIFY2(backAt - secondAt < 4000 - secondAt + 1000,
             qPrintable(QStringLiteral("first wait %1 ms, second %2 ms").arg(secondAt).arg(backAt - secondAt)));
    QVERIFY(!secondReader->ended());
    QCOMPARE(messages(prompts).last(),
             QStringLiteral("The database could not be restored from ") + saved
                 + QStringLiteral(".  Your database has not been changed.\r\nThe collection is in use by another "
                                  "program.  Try again when that program has finished with it."));
    secondReader.reset();
    fx.closeConnections();
    QCOMPARE(readAll(fx.collectionPath()), before);
}

void TestUtilitiesWindow::compactRefusedBeforeAnythingCloses_data()
{
    QTest::addColumn<bool>("oneDisk");   // the data folder is on the small disk too
    QTest::newRow("SQLite's temporary folder short of room") << false;
    QTest::newRow("one disk, room for each need but not both") << true;
}

// A compaction the disks have not the room for is refused with the main
// window open, before anything closes or is written: SQLite's temporary
// folder on a small file system of its own, or one small file system
// holding the data folder and SQLite's temporary folder, with room for the
// data folder's need (the safety copy and the journal) and for SQLite's
// rebuilt copy each, but not for both. The box names the folder and the
// room in a few lines, its title shows whole.
void TestUtilitiesWindow::compactRefusedBeforeAnythingCloses()
{
    QFETCH(bool, oneDisk);
    arqtest::SmallDisk disk(24 * 1024 * 1024);
    if (!disk.ok())
        QSKIP("A small file system cannot be mounted here (the test is not the superuser, or a sandbox forbids it).");
    std::optional<Bench> bench;
    {
        // The fixture's data folder is made in the temporary folder.
        const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray tmpdir = qgetenv("TMPDIR");
        if (oneDisk)
            qputenv("TMPDIR", QFile::encodeName(disk.path()));
        bench.emplace();
        if (hadTmpdir)
            qputenv("TMPDIR", tmpdir);
        else
            qunsetenv("TMPDIR");
    }
    Bench& b = *bench;
    QVERIFY(b.ok);
    auto& [fx, ok, reopener, prompts] = b;
    QCOMPARE(fx.path().startsWith(disk.path() + QLatin1Char('/')), oneDisk);
    QVERIFY(arqtest::addFillerRows(fx.collectionPath(), 1000, 2000));
    const qint64 size = QFileInfo(fx.collectionPath()).size();
    QVERIFY(size > 2 * 1024 * 1024);
    const QString tempFolder = disk.path() + QStringLiteral("/sqlite-temp");
    QVERIFY(QDir().mkpath(tempFolder));
    // The disk filled up to the room wanted: on one disk two and a half
    // times the file's size (the data folder needs twice, SQLite once); for
    // SQLite's folder alone half the file's size.
    const qint64 room = oneDisk ? size * 5 / 2 : size / 2;
    {
        QFile ballast(disk.path() + QStringLiteral("/ballast"));
        QVERIFY(ballast.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'b');
        qint64 left = QStorageInfo(disk.path()).bytesAvailable() - room;
        while (left > 0) {
            const qint64 written = ballast.write(block.constData(), std::min<qint64>(left, block.size()));
            QVERIFY(written > 0);
            left -= written;
        }
        QVERIFY(ballast.flush());
    }
    auto dataFiles = [&fx] {
        QMap<QString, QByteArray> files = arqtest::filesIn(fx.path());
        files.remove(QFileInfo(fx.session().logFile()).fileName());
        return files;
    };
    const QMap<QString, QByteArray> before = dataFiles();
    arqtest::SqliteTempFolder temp(tempFolder);
    const qint64 free = QStorageInfo(disk.path()).bytesAvailable();
    QVERIFY2(oneDisk ? free >= 2 * size && free < 3 * size : free < size,
             qPrintable(QStringLiteral("%1 free for a file of %2").arg(free).arg(size)));

    frmUtilities w(arq::runSession(), reopener);
    w.show();
    clickOption(w, frmUtilities::OptCompact);

    auto sizeText = [](qint64 bytes) {
        return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    };
    const QString expected = QStringLiteral("arqb.db was not compacted for want of room.\r\n")
        + (oneDisk ? QStringLiteral("The data folder ") + fx.path() + QStringLiteral(" needs about ") + sizeText(3 * size)
                   : QStringLiteral("SQLite's temporary folder ") + tempFolder + QStringLiteral(" needs about ")
                         + sizeText(size))
        + QStringLiteral("; ") + sizeText(free) + QStringLiteral(" is free.");
    QCOMPARE(messages(prompts), QStringList{expected});
    QCOMPARE(prompts.last().title, QStringLiteral("ARQB Compact Error"));
    QCOMPARE(prompts.last().icon, Icon::Critical);
    QVERIFY(!expected.contains(QString::number(db::ErrSqlite)));
    const int lines = arqtest::messageLinesOnScreen(expected, Icon::Critical);
    QVERIFY2(lines <= 4, qPrintable(QString::number(lines)));
    // The title, in the bold of a title bar, with room for the window's
    // icon and three buttons, fits the box as it shows.
    {
        const std::unique_ptr<QMessageBox> box(
            makeMessageBox(expected, Buttons::Ok, Icon::Critical, prompts.last().title, nullptr));
        box->show();
        QApplication::processEvents();
        QFont titleFont = box->font();
        titleFont.setBold(true);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle());
        QVERIFY2(titleWidth + 4 * 28 + 24 <= box->width(),
                 qPrintable(QStringLiteral("title %1 px, box %2 px").arg(titleWidth).arg(box->width())));
    }
    // Nothing closed, nothing written.
    QCOMPARE(reopener.steps, QStringList());
    QVERIFY(w.isVisible());
    QVERIFY(fx.databases().adoMainConn->isOpen());
    QVERIFY(dataFiles() == before);
    QCOMPARE(QDir(tempFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QString::fromUtf8(readAll(fx.session().logFile())).count(QStringLiteral("Error, CompactDB; ") + expected), 1);
}

// Basic Instructions, shown as the main window comes back after Clear,
// waits for the owner alone: the waiting window is down by then.
void TestUtilitiesWindow::waitingWindowGoesBeforeBasicInstructions()
{
    MainWindowBench b;
    QVERIFY(b.before);
    auto& [fx, saved, prompts, before] = b;
    fx.session().setShowBasicInstructions(true);
    queueGoAhead(prompts, frmUtilities::OptClear, saved);
    QString shown;
    bool waitingWindowUp = true;
    prompts.queueDialog([&](QDialog* d) {
        d->show();
        QApplication::processEvents();
        shown = d->objectName();
        waitingWindowUp = progressWindow() && progressWindow()->isVisible();
        return int(QDialog::Accepted);
    });
    arqtest::shellControl<QAction>(before, "mnuDBUtilities")->trigger();
    QTRY_VERIFY(before.isNull());
    QTRY_VERIFY((arq::loadedMainWindow() != nullptr) && arq::loadedMainWindow()->isVisible());
    QCOMPARE(shown, QStringLiteral("frmBasicInstr"));
    QVERIFY(!waitingWindowUp);
}

void TestUtilitiesWindow::eventLoopAnswersUnderAWriteLock_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("atFileWork");   // the lock taken once the main window closed (else before the go-ahead)
    QTest::addColumn<QString>("told");      // the box once cancelled
    const QString restore = QStringLiteral("Restoring arqb.db was cancelled.  Your database has not been changed.");
    const QString clear = QStringLiteral("Clearing arqb.db was cancelled.  Your database has not been changed.");
    QTest::newRow("backup") << int(frmUtilities::OptBackup) << false
                            << "Backing up arqb.db was cancelled.  No backup file was written.";
    QTest::newRow("restore") << int(frmUtilities::OptRestore) << false << restore;
    QTest::newRow("compact") << int(frmUtilities::OptCompact) << false
                             << "Compacting arqb.db was cancelled.  Your database has not been changed.";
    QTest::newRow("clear") << int(frmUtilities::OptClear) << false << clear;
    QTest::newRow("restore, locked at the file work") << int(frmUtilities::OptRestore) << true << restore;
    QTest::newRow("clear, locked at the file work") << int(frmUtilities::OptClear) << true << clear;
}

// Another program holds arqb.db's write lock (BEGIN EXCLUSIVE, its save
// under way) as the owner goes ahead with a utility from the real main
// window, or from the moment the main window is closed: no statement of the
// utility, of the main window's closing or of its coming back waits
// SQLite's whole bound with the event loop held. A timer of 10 ms never
// misses more than about 0.2 s until the main window is back, the waiting
// window shows, and the owner's Cancel (queued, as the window system hands
// it over) is answered within 0.2 s.
void TestUtilitiesWindow::eventLoopAnswersUnderAWriteLock()
{
    QFETCH(int, option);
    QFETCH(bool, atFileWork);
    QFETCH(QString, told);
    std::optional<MainWindowBench> window;
    std::optional<Bench> bench;
    ScriptedPrompts* prompts = nullptr;
    QString saved;
    arqtest::CollectionFixture* fx = nullptr;
    if (atFileWork) {
        bench.emplace();
        QVERIFY(bench->ok);
        fx = &bench->fx;
        prompts = &bench->prompts;
        saved = backupWithout(*fx, 0);
    } else {
        window.emplace();
        QVERIFY(window->before);
        fx = &window->fx;
        prompts = &window->prompts;
        saved = window->saved;
    }
    QVERIFY(!saved.isEmpty());
    const QString target = fx->file(QStringLiteral("new backup.db"));
    std::optional<arqtest::OutsideHolder> holder;
    auto hold = [&] {
        holder.emplace(fx->collectionPath(), 6000);
        QVERIFY(holder->holding());
    };
    if (atFileWork)
        bench->reopener.onClose = hold;
    else
        hold();

    QElapsedTimer clock;
    qint64 lastTick = -1;
    qint64 longestGap = 0;
    qint64 longestGapAt = -1;
    qint64 cancelledAt = -1;
    qint64 answeredAt = -1;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
        const qint64 now = clock.elapsed();
        if (lastTick >= 0 && now - lastTick > longestGap) {
            longestGap = now - lastTick;
            longestGapAt = now;
        }
        lastTick = now;
        if (cancelledAt < 0 && holder && showsWaiting(progressWindow())) {
            cancelledAt = now;
            arqtest::queueClick(progressWindow()->cmdCancel);
        }
        if (cancelledAt >= 0 && answeredAt < 0 && messages(*prompts).contains(told))
            answeredAt = now;
    });
    clock.start();
    ticks.start();
    prompts->queueDialog([option](QDialog* d) {
        auto* w = qobject_cast<frmUtilities*>(d);
        w->show();
        clickOption(*w, option);
        return w->result();
    });
    if (option == frmUtilities::OptRestore || option == frmUtilities::OptBackup)
        prompts->queueFile(option == frmUtilities::OptBackup ? target : saved);
    if (option == frmUtilities::OptRestore || option == frmUtilities::OptClear)
        prompts->queueAnswer(Answer::Yes);
    if (atFileWork) {
        frmUtilities::showModal(arq::runSession(), bench->reopener);
        QTRY_COMPARE_WITH_TIMEOUT(bench->reopener.steps, kReopened, 20000);
    } else {
        arqtest::shellControl<QAction>(window->before, "mnuDBUtilities")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT((arq::loadedMainWindow() != nullptr) && arq::loadedMainWindow()->isVisible()
                                     && answeredAt >= 0,
                                 20000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(answeredAt >= 0, 20000);
    QTest::qWait(100);
    ticks.stop();

    QVERIFY2(longestGap <= 250,
             qPrintable(QStringLiteral("the event loop held %1 ms, until %2 ms").arg(longestGap).arg(longestGapAt)));
    QVERIFY2(answeredAt - cancelledAt <= 200,
             qPrintable(QStringLiteral("Cancel answered in %1 ms").arg(answeredAt - cancelledAt)));
    QVERIFY(holder && holder->committed());
    QVERIFY(!QFile::exists(target));
}

QTEST_MAIN(TestUtilitiesWindow)
#include "tst_utilities_window.moc"
