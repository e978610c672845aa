// The start-up sequence: its end states, messages and log lines.
#include "app/run_session.h"
#include "core/core_test_helpers.h"
#include "main_window/description_page.h"
#include "main_window/item_records.h"

#include "core/frmLogin.h"
#include "core/frmUtilityProgress.h"
#include "core/rules/owner_name.h"
#include "core/rules/passwords.h"
#include "app/startup.h"
#include "core/rules/support_email.h"
#include "schema/firearm_extra_fields.h"
#include "schema/aux_seed.h"
#include "platform/data_folder.h"
#include "platform/update_log.h"
#include "support/fixtures.h"
#include "support/file_faults.h"
#include "support/description_controls.h"
#include "support/message_lines.h"
#include "support/outside_sqlite.h"

#include <algorithm>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using arq::StartupOutcome;
using End = StartupOutcome::End;

namespace {

enum class Setup {
    FreshFolder,
    SecurityOffExisting,
    SecurityOnValidLogin,
    SecurityOnCancel,
    SecondCopy,
    MissingSecurity,
    SecurityWithoutSystemTable,
    MissingCollection,
    EmptySystemTable,
    FailedFirstUpgrade,
};

enum class LoginAction { ValidLogin, Cancel, MissThenCancel };

// A model for the custom-field tables that cannot be read.
class BrokenModel : public arq::CustomFieldModelSource {
public:
    bool open(arq::db::DbError* error) const override
    {
        *error = arq::db::DbError{53, QStringLiteral("The model database cannot be found.")};
        return false;
    }
    bool valueRows(arq::CustomFieldKind, QList<arq::ModelValueRow>*, arq::db::DbError* error) const override
    {
        return open(error);
    }
    bool headingRows(arq::CustomFieldKind, QList<arq::ModelHeadingRow>*, arq::db::DbError* error) const override
    {
        return open(error);
    }
};

QStringList logLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The account the start runs under in fileOfAnotherAccount ("nobody").
constexpr uid_t kOtherAccount = 65534;

// Runs work in a copy of this process (fork) under the account kOtherAccount
// and hands back the text it returns; false when that account cannot be
// taken.
bool runAsOtherAccount(const std::function<QString()>& work, QString* text)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        QByteArray out = "\x01";
        if (::setgroups(0, nullptr) == 0 && ::setgid(kOtherAccount) == 0 && ::setuid(kOtherAccount) == 0)
            out = work().toUtf8();
        for (qsizetype at = 0; at < out.size();) {
            const ssize_t n = ::write(fds[1], out.constData() + at, size_t(out.size() - at));
            if (n <= 0)
                break;
            at += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (child < 0 || out == "\x01")
        return false;
    *text = QString::fromUtf8(out);
    return true;
}

// Gives the folder and everything in it to the account.
bool giveFolderTo(const QString& folder, uid_t account)
{
    bool ok = ::chown(QFile::encodeName(folder).constData(), account, account) == 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), account, account) == 0 && ok;
    return ok;
}

// The data folder of a user whose name runs long, as real ones do.
const QString kLongDataFolder = QStringLiteral("/home/margaret.fitzgerald-oneill/.local/share/Arquebel");

// The message a copy already running is told with, without an icon.
const QString kAlreadyRunning = QStringLiteral("ARQB Already Running|Arquebel Software is already running!  This "
                                               "copy will close when you click OK");

// The lines a box the start showed ("title|text") takes on screen with the
// data folder at kLongDataFolder, with the application's fonts at fontScale
// times their size: a refusal has the critical icon, the box of a copy
// already running none.
int linesWithLongFolder(const QString& shown, qreal fontScale = 1.0)
{
    QString text = shown.section(QLatin1Char('|'), 1);
    text.replace(arq::dataFolder(), kLongDataFolder);
    const arq::Icon icon = shown == kAlreadyRunning ? arq::Icon::None : arq::Icon::Critical;
    return arqtest::messageLinesOnScreen(text, icon, fontScale);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { coretest::installCatchAllPrompts(); }
    void cleanup();

    void scenarios_data();
    void scenarios();

    void logFromPreviousRunIsReplaced();

    void brokenDataFiles_data();
    void brokenDataFiles();
    void missingSecurityDatabaseMadeAnew();
    void startUnderAnotherProgramsHold_data();
    void startUnderAnotherProgramsHold();
    void readOnlyCollectionLeavesNoTrap_data();
    void readOnlyCollectionLeavesNoTrap();
    void dataFolderThatCannotBeMadePrivate();
    void unfinishedWriteRolledBackAtStart_data();
    void unfinishedWriteRolledBackAtStart();
    void partialBackupCopiesRemovedAtStart_data();
    void partialBackupCopiesRemovedAtStart();
    void unfinishedSecurityWriteRolledBackAtStart_data();
    void unfinishedSecurityWriteRolledBackAtStart();
    void wholeFileReadAfterUncleanEnd_data();
    void wholeFileReadAfterUncleanEnd();
    void untoldSetAsideToldOnce_data();
    void untoldSetAsideToldOnce();
    void fullDiskAtStart_data();
    void fullDiskAtStart();
    void endedStartLeavesLicenceFileAlone();
    void fileOfAnotherAccount_data();
    void fileOfAnotherAccount();
    void lockOfEarlierBoot_data();
    void lockOfEarlierBoot();
    void lockOfAnotherComputer_data();
    void lockOfAnotherComputer();
    void removalLockOfStoppedStart_data();
    void removalLockOfStoppedStart();
    void lockPlaceNeitherReadNorRemoved_data();
    void lockPlaceNeitherReadNorRemoved();
    void upgradeWithoutBackupSaysSo_data();
    void upgradeWithoutBackupSaysSo();

    void welcomeCaption_data();
    void welcomeCaption();
    void welcomeOnSplash_data();
    void welcomeOnSplash();

    void changeNameFollowsLevel_data();
    void changeNameFollowsLevel();

    void startTab_data();
    void startTab();
    void showMainFormOpensStoredTab_data();
    void showMainFormOpensStoredTab();

    void extraFields();

private:
    // Answers every modal dialog of a start-up by its name.
    void queueDispatcher(arq::ScriptedPrompts& prompts, int count = 8);
    // Starts the program in a copy of this process under the account
    // kOtherAccount: the start's end and the boxes shown, one a line; nothing
    // when that account cannot be taken. A start that gets through ends as
    // File Exit ends it.
    std::optional<QString> startAsOtherAccount();

    LoginAction m_login = LoginAction::ValidLogin;
    QString m_userID = QStringLiteral("Bob");
    QString m_password = QStringLiteral("s3cret pw");
    std::function<void(frmSplash*)> m_onSplash;
    int m_supportShown = 0;
};

void TestStartup::cleanup()
{
    coretest::tearDownRun();
    arq::setCustomFieldModelSource(nullptr);
    m_onSplash = nullptr;
    m_login = LoginAction::ValidLogin;
    m_supportShown = 0;
}

void TestStartup::queueDispatcher(arq::ScriptedPrompts& prompts, int count)
{
    for (int i = 0; i < count; ++i) {
        prompts.queueDialog([this](QDialog* d) -> int {
            if (auto* login = qobject_cast<frmLogin*>(d)) {
                switch (m_login) {
                case LoginAction::ValidLogin:
                    login->txtUserName->setText(m_userID);
                    login->txtPassword->setText(m_password);
                    login->cmdOK->click();
                    break;
                case LoginAction::MissThenCancel:
                    login->txtUserName->setText(m_userID);
                    login->txtPassword->setText(m_password);
                    login->cmdOK->click();
                    login->cmdCancel->click();
                    break;
                case LoginAction::Cancel:
                    login->cmdCancel->click();
                    break;
                }
                return login->result();
            }
            if (auto* splash = qobject_cast<frmSplash*>(d)) {
                if (m_onSplash)
                    m_onSplash(splash);
                splash->cmdOK->click();
                return frmSplash::OkPressed;
            }
            return QDialog::Rejected;
        });
    }
}

std::optional<QString> TestStartup::startAsOtherAccount()
{
    QString shown;
    const bool ran = runAsOtherAccount(
        [this] {
            arq::ScriptedPrompts prompts;
            queueDispatcher(prompts);
            const int ended = int(arq::startProgram().end);
            if (ended == int(End::MainWindow))
                arq::endProgram();
            return QString::number(ended) + QLatin1Char('\n') + coretest::messages(prompts).join(QLatin1Char('\n'));
        },
        &shown);
    if (!ran)
        return std::nullopt;
    return shown;
}

void TestStartup::scenarios_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("end");
    QTest::addColumn<QStringList>("expectedMessages");   // "*" matches any box
    QTest::addColumn<QStringList>("expectedDialogs");    // a prefix of the dialogs run
    QTest::addColumn<int>("openConnectionErrorLines");
    QTest::addColumn<QString>("accessLevel");

    const QString login = QStringLiteral("Login Failed|Login Failed!  Arquebel Software will close when you click OK");
    const QString connectionFailure
        = QStringLiteral("Arquebel Software|Connection failure.  Please send {folder}/arqbUpdate.log to {email}");
    const QString databaseError
        = QStringLiteral("ARQB Startup Database Error|Database Error.  Please contact {email}");

    QTest::newRow("security off, first start") << int(Setup::FreshFolder) << int(End::MainWindow) << QStringList{}
                                               << QStringList{QStringLiteral("frmSplash")} << 0 << "3";
    QTest::newRow("security off, existing data folder") << int(Setup::SecurityOffExisting) << int(End::MainWindow) << QStringList{}
                                          << QStringList{QStringLiteral("frmSplash")} << 0 << "3";
    QTest::newRow("security on, valid login")
        << int(Setup::SecurityOnValidLogin) << int(End::MainWindow) << QStringList{}
        << QStringList{QStringLiteral("frmLogin"), QStringLiteral("frmSplash")} << 0 << "2";
    QTest::newRow("security on, login cancelled") << int(Setup::SecurityOnCancel) << int(End::LoginFailed)
                                                  << QStringList{login} << QStringList{QStringLiteral("frmLogin")}
                                                  << 0 << "";
    // Refused before anything of the data files is read: no access level either.
    QTest::newRow("second copy")
        << int(Setup::SecondCopy) << int(End::AlreadyRunning)
        << QStringList{QStringLiteral(
               "ARQB Already Running|Arquebel Software is already running!  This copy will close when you click OK")}
        << QStringList{} << 0 << "";
    // A missing or broken data file is told once, by name and cause, before any login.
    QTest::newRow("security database missing, not made anew")
        << int(Setup::MissingSecurity) << int(End::DataFilesFailed)
        << QStringList{QStringLiteral("ARQB Startup Error|The security database {folder}/security.db is missing.  To "
                                      "keep your user accounts, answer No, restore it from a backup and start Arquebel "
                                      "again.  Answer Yes to make a new one with security off and no user accounts.")}
        << QStringList{} << 0 << "";
    QTest::newRow("security database without System table")
        << int(Setup::SecurityWithoutSystemTable) << int(End::DataFilesFailed)
        << QStringList{QStringLiteral("ARQB Startup Error|The security database {folder}/security.db is not an Arquebel "
                                      "security database: it has no System table.  Restore it from a backup, or remove "
                                      "it to start with security off and no user accounts.")}
        << QStringList{} << 0 << "";
    QTest::newRow("collection database missing")
        << int(Setup::MissingCollection) << int(End::DataFilesFailed)
        << QStringList{QStringLiteral("ARQB Startup Error|The collection database {folder}/arqb.db is missing.  Put a "
                                      "backup copy of it in its place and start Arquebel again.")}
        << QStringList{} << 0 << "";
    QTest::newRow("empty System table") << int(Setup::EmptySystemTable) << int(End::DatabaseError)
                                        << QStringList{databaseError} << QStringList{} << 0 << "3";
    QTest::newRow("first upgrade fails")
        << int(Setup::FailedFirstUpgrade) << int(End::UpgradeFailed)
        << QStringList{QStringLiteral("Arquebel Software|Preparing to upgrade Arquebel Software.  Please backup your "
                                      "database to a safe location in case you run into problems."),
                       QStringLiteral("Arquebel Software|No backup copy was made.  The upgrade goes on without one."),
                       QStringLiteral("Arquebel Software|Arquebel Upgrade failed program will shut down.  Please keep "
                                      "trying by repeatedly starting Arquebel until upgrade is successful.  If it "
                                      "continues to fail please send {folder}/arqbUpdate.log to {email}")}
        << QStringList{} << 0 << "3";
}

void TestStartup::scenarios()
{
    QFETCH(int, setup);
    QFETCH(int, end);
    QFETCH(QStringList, expectedMessages);
    QFETCH(QStringList, expectedDialogs);
    QFETCH(int, openConnectionErrorLines);
    QFETCH(QString, accessLevel);

    std::unique_ptr<arqtest::TempDataFolder> folder;
    std::unique_ptr<arqtest::CollectionFixture> fx;
    BrokenModel broken;
    std::unique_ptr<QLockFile> otherCopy;
    const Setup s = Setup(setup);
    if (s == Setup::FreshFolder) {
        folder = std::make_unique<arqtest::TempDataFolder>();
    } else {
        fx = std::make_unique<arqtest::CollectionFixture>();
        QVERIFY2(fx->ok(), qPrintable(fx->error()));
        const QString sec = fx->securityPath();
        switch (s) {
        case Setup::SecurityOnValidLogin:
            QVERIFY(coretest::setSecurityOn(sec, 1));
            QVERIFY(coretest::addUser(sec, m_userID, arq::hashPassword(m_password), QStringLiteral("2")));
            break;
        case Setup::SecurityOnCancel:
            QVERIFY(coretest::setSecurityOn(sec, 1));
            m_login = LoginAction::Cancel;
            break;
        case Setup::SecondCopy:
            otherCopy = std::make_unique<QLockFile>(arq::instanceLockPath());
            QVERIFY(otherCopy->tryLock(0));
            break;
        case Setup::MissingSecurity:
            QVERIFY(QFile::remove(sec));
            m_login = LoginAction::MissThenCancel;
            break;
        case Setup::SecurityWithoutSystemTable:
            QVERIFY(QFile::remove(sec));
            {
                arq::db::Connection c;
                QVERIFY(c.open(sec, false));
                QVERIFY(c.execute(QStringLiteral("CREATE TABLE Users (userID TEXT, password TEXT, accessLevel TEXT)")));
                c.close();
            }
            QVERIFY(coretest::addUser(sec, m_userID, arq::hashPassword(m_password), QStringLiteral("3")));
            break;
        case Setup::MissingCollection:
            QVERIFY(QFile::remove(fx->collectionPath()));
            break;
        case Setup::EmptySystemTable:
            QVERIFY(coretest::execOn(fx->collectionPath(), {QStringLiteral("DELETE FROM System")}));
            break;
        case Setup::FailedFirstUpgrade: {
            QVERIFY(QFile::remove(fx->collectionPath()));
            QString error;
            QVERIFY2(arqtest::buildCollectionAtVersion(fx->collectionPath(), QStringLiteral("4.8.24"), &error),
                     qPrintable(error));
            arq::setCustomFieldModelSource(&broken);
            break;
        }
        default:
            break;
        }
    }
    coretest::RunGuard guard;

    // Leftovers of a previous run are replaced (by the copy that takes the lock).
    QFile old(arq::dataPath(QStringLiteral("arqbUpdate.log")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("a line of the previous run\r\n");
    old.close();

    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    const StartupOutcome outcome = arq::startProgram([this] { ++m_supportShown; });

    QCOMPARE(int(outcome.end), end);

    QStringList expected;
    for (QString m : expectedMessages)
        expected << m.replace(QStringLiteral("{folder}"), arq::dataFolder())
                        .replace(QStringLiteral("{email}"), arq::supportEmail());
    const QStringList shown = coretest::messages(prompts);
    QCOMPARE(shown.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        if (expected.at(i) != QLatin1String("*"))
            QCOMPARE(shown.at(i), expected.at(i));
    }
    const QStringList ran = coretest::dialogs(prompts);
    QVERIFY2(ran.mid(0, expectedDialogs.size()) == expectedDialogs, qPrintable(ran.join(QLatin1Char(','))));

    // The log was made anew: its first line is its own path and the time;
    // a copy refused because another runs adds to the running copy's log.
    const QStringList log = logLines(arq::dataPath(QStringLiteral("arqbUpdate.log")));
    QVERIFY(!log.isEmpty());
    if (s == Setup::SecondCopy) {
        QCOMPARE(log.first(), QStringLiteral("a line of the previous run"));
        QVERIFY(log.last().startsWith(QStringLiteral("Error, Main; Arquebel Software is already running!")));
        return;
    }
    QVERIFY(log.first().startsWith(arq::dataPath(QStringLiteral("arqbUpdate.log"))));
    QVERIFY(!log.contains(QStringLiteral("a line of the previous run")));
    int errorLines = 0;
    for (const QString& line : log)
        errorLines += line.startsWith(QLatin1String("Error, openConnection; Err.Number = ")) ? 1 : 0;
    QCOMPARE(errorLines, openConnectionErrorLines);

    // End state.
    QCOMPARE(outcome.mainWindowShown(), end == int(End::MainWindow));
    QCOMPARE((arq::loadedMainWindow() != nullptr) && arq::loadedMainWindow()->isVisible(), outcome.mainWindowShown());
    QCOMPARE(m_supportShown, outcome.supportShown() ? 1 : 0);
    QVERIFY(!frmSplash::isLoaded());
    const arqtest::TempDataFolder& run = fx ? *fx : *folder;
    QCOMPARE(run.session().accessLevel(), accessLevel);
    QCOMPARE(run.session().firearmExtraFields(), arq::firearmExtraFields());
    if (outcome.mainWindowShown()) {
        // The running copy's lock file is the owner's only, like every file of the data folder.
        const QFileDevice::Permissions lockMode = QFile::permissions(arq::instanceLockPath());
        QVERIFY(lockMode & QFileDevice::ReadOwner);
        QCOMPARE(lockMode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }
    if (!outcome.mainWindowShown()) {
        QVERIFY(!run.databases().adoMainConn);
        QVERIFY(!run.databases().adoSecurityConn);
    }
    if (s == Setup::FreshFolder) {
        for (const char* f : {"arqb.db", "security.db", "clearARQB.db"})
            QVERIFY(QFile::exists(arq::dataPath(QLatin1String(f))));
    }
    if (s == Setup::MissingSecurity || s == Setup::MissingCollection)   // nothing is made in its place unasked
        QVERIFY(!QFile::exists(s == Setup::MissingSecurity ? fx->securityPath() : fx->collectionPath()));
}

void TestStartup::brokenDataFiles_data()
{
    QTest::addColumn<QString>("file");        // the file made broken
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");    // the one message; {path} is the file's path
    const QString backup = QStringLiteral("  Put a backup copy of it in its place and start Arquebel again.");
    const QString recover = QStringLiteral("  Restore it from a backup, or remove it to start with security off and "
                                           "no user accounts.");
    QTest::newRow("zero-byte collection") << "arqb.db" << "empty"
        << QStringLiteral("The collection database {path} is not an Arquebel collection: the file is empty.") + backup;
    QTest::newRow("text file as collection") << "arqb.db" << "text"
        << QStringLiteral("The collection database {path} is not an Arquebel collection: it is not a database.") + backup;
    QTest::newRow("foreign SQLite collection") << "arqb.db" << "foreign"
        << QStringLiteral("The collection database {path} is not an Arquebel collection: it has no System table.")
               + backup;
    QTest::newRow("corrupt collection") << "arqb.db" << "corrupt"
        << QStringLiteral("The collection database {path} is damaged.") + backup;
    QTest::newRow("folder in the collection's place") << "arqb.db" << "folder"
        << QStringLiteral("The collection database {path} cannot be read: *");
    QTest::newRow("read-only collection") << "arqb.db" << "read-only"
        << QStringLiteral("The collection database {path} cannot be written: permission denied.  Give your user "
                          "account read and write access to it and start Arquebel again.");
    QTest::newRow("newer collection") << "arqb.db" << "version 7.1"
        << QStringLiteral("The collection database {path} is of version 7.1, made by a newer Arquebel than this one "
                          "(version " ARQ_VERSION ").  The file has not been changed; open it with that version of "
                          "Arquebel or a later one.");
    QTest::newRow("collection of no version") << "arqb.db" << "version banana"
        << QStringLiteral("The collection database {path} holds the version \"banana\", which is not a version of "
                          "Arquebel.  The file has not been changed.");
    QTest::newRow("unfinished write in a collection that may not be written") << "arqb.db" << "unfinished, protected"
        << QStringLiteral("The collection database {path} holds changes left unfinished when Arquebel or the computer "
                          "stopped while writing, and they cannot be rolled back: the file {path} cannot be written.  "
                          "Give your user account read and write access to the folder {folder} and its files and "
                          "start Arquebel again.  Do not remove {path}-journal: it is needed to make the database "
                          "whole.");
    QTest::newRow("zero-byte security") << "security.db" << "empty"
        << QStringLiteral("The security database {path} is not an Arquebel security database: the file is empty.")
               + recover;
    QTest::newRow("corrupt security") << "security.db" << "corrupt"
        << QStringLiteral("The security database {path} is damaged.") + recover;
}

void TestStartup::brokenDataFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, how);
    QFETCH(QString, expected);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = arq::dataPath(file);
    std::unique_ptr<arqtest::WriteProtection> protection;
    if (how == QLatin1String("empty") || how == QLatin1String("text") || how == QLatin1String("folder")) {
        QVERIFY(QFile::remove(path));
        if (how == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (how == QLatin1String("text"))
                f.write("Colt,Python,1234\r\n");
        }
    } else if (how == QLatin1String("foreign")) {
        QVERIFY(QFile::remove(path));
        arq::db::Connection c;
        QVERIFY(c.open(path, false));
        QVERIFY(c.execute(QStringLiteral("CREATE TABLE Recipes (name TEXT)")));
    } else if (how == QLatin1String("corrupt")) {
        // Pages past the header overwritten: the file still starts like a database.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 8192);
        f.seek(100);
        f.write(QByteArray(int(f.size()) - 100, '\x5a'));
    } else if (how == QLatin1String("unfinished, protected")) {
        QString error;
        QVERIFY2(arqtest::leaveUnfinishedWrite(path, arqtest::WriterJournal::Rollback, &error), qPrintable(error));
        protection = std::make_unique<arqtest::WriteProtection>(path);
        if (!protection->ok())
            QSKIP("the file system cannot keep a file from being written");
    } else if (how == QLatin1String("read-only")) {
        if (::geteuid() == 0)
            QSKIP("the superuser may write any file");
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    } else if (how.startsWith(QLatin1String("version "))) {
        QVERIFY(coretest::execOn(path, {QStringLiteral("UPDATE System SET Version = ?")}, {{how.mid(8)}}));
    }
    QFile broken(QFileInfo(path).isDir() ? QString() : path);
    QByteArray before;
    if (broken.open(QIODevice::ReadOnly))
        before = broken.readAll();
    broken.close();
    coretest::RunGuard guard;

    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    const StartupOutcome outcome = arq::startProgram([this] { ++m_supportShown; });
    QCOMPARE(int(outcome.end), int(End::DataFilesFailed));
    QVERIFY(outcome.programEnds());
    const QStringList shown = coretest::messages(prompts);
    QCOMPARE(shown.size(), 1);
    const QString want = QStringLiteral("ARQB Startup Error|")
        + QString(expected).replace(QStringLiteral("{path}"), path).replace(QStringLiteral("{folder}"), fx.path());
    QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(
                                    want, QRegularExpression::UnanchoredWildcardConversion)
                                    .prepend(u'^')
                                    .append(u'$'))
                 .match(shown.first())
                 .hasMatch(),
             qPrintable(shown.first()));
    QCOMPARE(coretest::dialogs(prompts), QStringList());   // no login, no splash dialog
    QCOMPARE(m_supportShown, 0);
    QVERIFY(!fx.databases().adoMainConn);
    QVERIFY(!fx.databases().adoSecurityConn);
    // The broken file is as it was.
    if (!before.isEmpty()) {
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }
    // The refusal is in the update log (after what the check found, for a
    // damaged file).
    const QStringList log = logLines(arq::dataPath(QStringLiteral("arqbUpdate.log")));
    QVERIFY(log.size() >= 2
            && std::any_of(log.cbegin() + 1, log.cend(),
                           [](const QString& line) { return line.startsWith(QStringLiteral("Error, Main; ")); }));
}

void TestStartup::missingSecurityDatabaseMadeAnew()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(QFile::remove(fx.securityPath()));
    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    prompts.queueAnswer(arq::Answer::Yes);
    queueDispatcher(prompts);
    QCOMPARE(arq::startProgram().end, End::MainWindow);
    QCOMPARE(coretest::dialogs(prompts).value(0), QStringLiteral("frmSplash"));   // no login: security is off
    QCOMPARE(fx.session().accessLevel(), QStringLiteral("3"));
    QVERIFY(QFile::exists(fx.securityPath()));
    QCOMPARE(QFile::permissions(fx.securityPath()) & 0x0077, QFileDevice::Permissions());
}

void TestStartup::startUnderAnotherProgramsHold_data()
{
    QTest::addColumn<QString>("file");   // the data file another program holds
    QTest::addColumn<bool>("saving");    // its lock is a save's (with its journal), else BEGIN EXCLUSIVE alone
    QTest::addColumn<QString>("end");    // how the hold ends for the start
    QTest::newRow("arqb.db, BEGIN EXCLUSIVE, let go after 2 s") << "arqb.db" << false << "let go";
    QTest::newRow("arqb.db, a save's lock, let go after 2 s") << "arqb.db" << true << "let go";
    QTest::newRow("arqb.db, BEGIN EXCLUSIVE, held past the wait") << "arqb.db" << false << "past the wait";
    QTest::newRow("arqb.db, a save's lock, held past the wait") << "arqb.db" << true << "past the wait";
    QTest::newRow("arqb.db, BEGIN EXCLUSIVE, the wait cancelled") << "arqb.db" << false << "cancelled";
    QTest::newRow("security.db, BEGIN EXCLUSIVE, let go after 2 s") << "security.db" << false << "let go";
    QTest::newRow("security.db, BEGIN EXCLUSIVE, held past the wait") << "security.db" << false << "past the wait";
}

// A start while another program holds a data file waits for it as a save
// does: the waiting window, with its Cancel and its bound, from the first
// hold. Let go within the wait, the start goes on as ever; held past it, or
// cancelled, the start says the file is in use and to start again, never
// that it is damaged, and the file and the other program's save in its
// journal stay as they were (the other program's commit goes through).
void TestStartup::startUnderAnotherProgramsHold()
{
    QFETCH(QString, file);
    QFETCH(bool, saving);
    QFETCH(QString, end);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = arq::dataPath(file);
    const bool letGo = end == QLatin1String("let go");
    arqtest::OutsideHolder holder(path, letGo ? 2000 : 30000,
                                  saving ? arqtest::OutsideHolder::Work::SaveItem
                                         : arqtest::OutsideHolder::Work::Nothing);
    QVERIFY(holder.holding());
    const QMap<QString, QByteArray> held = arqtest::filesAsTheyAre(path);
    QCOMPARE(held.contains(QFileInfo(path).fileName() + QStringLiteral("-journal")), saving);
    const std::chrono::milliseconds bound = end == QLatin1String("past the wait") ? std::chrono::milliseconds(3000)
                                                                                  : arq::kOtherProgramWaitBound;
    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    // The waiting window a second in, and its Cancel when the row cancels.
    QStringList window;
    QTimer::singleShot(1000, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<frmUtilityProgress*>(top); w && w->isVisible()) {
                window << w->windowTitle() << w->lblAction->text() << w->lblStep->text();
                if (w->lblWaiting->isVisible())
                    window << w->lblWaiting->text() << w->lblBound->text();
                if (end == QLatin1String("cancelled"))
                    w->cmdCancel->click();
            }
    });
    QElapsedTimer clock;
    clock.start();
    const StartupOutcome outcome = arq::startProgram({}, bound);
    const qint64 took = clock.elapsed();
    const QString waitingFor = file == QLatin1String("arqb.db") ? QStringLiteral("the collection") : file;
    QCOMPARE(window, (QStringList{QStringLiteral("Arquebel"), QStringLiteral("Starting Arquebel"),
                                  QStringLiteral("Checking arqb.db and security.db\u2026"),
                                  QStringLiteral("Waiting for another program to finish with ") + waitingFor
                                      + QStringLiteral("\u2026"),
                                  QStringLiteral("Arquebel waits up to ")
                                      + (bound == arq::kOtherProgramWaitBound ? QStringLiteral("1 minute")
                                                                              : QStringLiteral("3 seconds"))
                                      + QStringLiteral(".  If that program is still using it then, or if you cancel, "
                                                       "Arquebel does not start, and nothing is changed.")}));
    const QStringList log = logLines(arq::dataPath(QStringLiteral("arqbUpdate.log")));
    QCOMPARE(log.filter(QStringLiteral("damaged")), QStringList());
    if (letGo) {
        QCOMPARE(int(outcome.end), int(End::MainWindow));
        QCOMPARE(coretest::messages(prompts), QStringList());
        QVERIFY2(took >= 1500, qPrintable(QString::number(took)));
        QVERIFY(holder.committed());
        return;
    }
    QCOMPARE(int(outcome.end), int(End::DataFilesFailed));
    const QString subject = file == QLatin1String("arqb.db") ? QStringLiteral("The collection database ")
                                                             : QStringLiteral("The security database ");
    QCOMPARE(coretest::messages(prompts),
             QStringList{QStringLiteral("ARQB Startup Error|") + subject + path
                         + QStringLiteral(" is in use by another program.  Start Arquebel again when that program "
                                          "has finished with it.")});
    if (end == QLatin1String("past the wait"))
        QVERIFY2(took >= 2900 && took < 10000, qPrintable(QString::number(took)));
    else
        QVERIFY2(took < 5000, qPrintable(QString::number(took)));
    QCOMPARE(coretest::dialogs(prompts), QStringList());   // no login, no splash
    QCOMPARE(log.filter(QStringLiteral("The start waited for another program")),
             QStringList{QStringLiteral("The start waited for another program that held ") + path
                         + (end == QLatin1String("cancelled") ? QStringLiteral(" until the owner cancelled the wait")
                                                              : QStringLiteral(" for 3 s, the whole of its wait"))});
    // Nothing was written: the file and the other program's journal are as
    // they were, and its save goes through.
    QCOMPARE(arqtest::filesAsTheyAre(path), held);
    QVERIFY(holder.end());
}

void TestStartup::readOnlyCollectionLeavesNoTrap_data()
{
    QTest::addColumn<bool>("refusedStart");   // else a program that could only read it left its log files
    QTest::newRow("after the refused start") << true;
    QTest::newRow("log files left read-only") << false;
}

// A collection the user may only read is refused without leaving files of
// the check behind; once the user has given write access, the next start
// stores an Add and an edit, also where an earlier program that could only
// read the collection left its log files with the file's read-only mode. The
// superuser, whom modes do not stop, runs it on a file the file system keeps
// from being written, and again as another user account with the file's
// mode, the way a user meets it.
void TestStartup::readOnlyCollectionLeavesNoTrap()
{
    QFETCH(bool, refusedStart);
    const bool superuser = ::geteuid() == 0;
    if (superuser && refusedStart) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), QDir::tempPath());
        env.insert(QStringLiteral("TMPDIR"), QDir::tempPath());
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.setChildProcessModifier([] {
            const gid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(127);
        });
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("readOnlyCollectionLeavesNoTrap")});
        const bool finished = child.waitForFinished(120000);
        const QByteArray output = child.readAll();
        // The other account may not reach this test program where it was
        // built (a folder only its owner may enter): the run as that account
        // is then left out.
        if (child.error() == QProcess::FailedToStart || (finished && child.exitCode() == 127)) {
            qWarning("not run as another user account: the user account 65534 cannot be taken or cannot reach %s",
                     qPrintable(QCoreApplication::applicationFilePath()));
        } else {
            QVERIFY(finished);
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        }
    }

    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    {
        // A collection an earlier version left keeps the write-ahead log in its header.
        arq::db::Connection c;
        QVERIFY(c.open(path));
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).value().toString(), QStringLiteral("wal"));
    }
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    std::unique_ptr<arqtest::WriteProtection> protection;
    if (superuser) {
        protection = std::make_unique<arqtest::WriteProtection>(path);
        if (!protection->ok())
            QSKIP("the file system cannot keep a file from being written");
    } else {
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    }
    if (refusedStart) {
        {
            coretest::RunGuard guard;
            arq::ScriptedPrompts prompts;
            queueDispatcher(prompts);
            QCOMPARE(int(arq::startProgram().end), int(End::DataFilesFailed));
            QCOMPARE(coretest::messages(prompts),
                     QStringList{QStringLiteral("ARQB Startup Error|The collection database ") + path
                                 + QStringLiteral(" cannot be written: permission denied.  Give your user account "
                                                  "read and write access to it and start Arquebel again.")});
        }
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            QVERIFY2(!QFile::exists(path + QLatin1String(suffix)), suffix);
    } else {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read-only look"));
        reader.setDatabaseName(path);
        QVERIFY(reader.open());
        QSqlQuery q(reader);
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")));
        q.finish();
        reader.close();
        reader = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("read-only look"));
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
    }

    // The user does what the message says and starts again.
    if (superuser)
        protection.reset();
    else
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    QCOMPARE(int(arq::startProgram().end), int(End::MainWindow));
    frmCollection* w = arq::loadedMainWindow();
    const qint64 items = fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toLongLong();
    w->addItem();
    arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber")->setText(QStringLiteral("RO-0400"));
    QVERIFY(w->tabDescription->storeField(QStringLiteral("txtSerialNumber")).stored());
    QCOMPARE(coretest::messages(prompts), QStringList());
    arq::db::Connection reader;
    QVERIFY(reader.open(path));
    QCOMPARE(reader.scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toLongLong(), items + 1);
    QCOMPARE(reader.scalar(QStringLiteral("SELECT count(*) FROM Firearm WHERE SerialNo = 'RO-0400'")).value().toLongLong(),
             qint64(1));
}

// A data folder whose permissions the user may not set is refused at once,
// with the system's cause and what to do.
void TestStartup::dataFolderThatCannotBeMadePrivate()
{
    if (::geteuid() != 0)
        QSKIP("only the superuser can keep a folder of its own from being changed");
    arqtest::TempDataFolder folder;
    const QString data = folder.file(QStringLiteral("Arquebel"));
    QVERIFY(QDir().mkpath(data));
    arq::setDataFolder(data);
    arqtest::WriteProtection protection(data);
    if (!protection.ok())
        QSKIP("the file system cannot keep a folder from being changed");
    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    QCOMPARE(int(arq::startProgram().end), int(End::DataFilesFailed));
    QCOMPARE(coretest::messages(prompts),
             QStringList{QStringLiteral("ARQB Startup Error|The permissions of the data folder ") + data
                         + QStringLiteral(" cannot be set: operation not permitted (only the folder's owner may set "
                                          "them).  Make your user account the owner of the folder, with read and "
                                          "write access, and start Arquebel again.")});
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestStartup::unfinishedWriteRolledBackAtStart_data()
{
    QTest::addColumn<int>("journal");
    QTest::newRow("rollback journal") << int(arqtest::WriterJournal::Rollback);
    QTest::newRow("write-ahead log") << int(arqtest::WriterJournal::WriteAhead);
}

// A collection left by a writer killed in the middle of a transaction opens:
// SQLite rolls the unfinished changes back, and every committed row is there.
void TestStartup::unfinishedWriteRolledBackAtStart()
{
    QFETCH(int, journal);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QString error;
    QVERIFY2(arqtest::leaveUnfinishedWrite(fx.collectionPath(), arqtest::WriterJournal(journal), &error),
             qPrintable(error));
    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    QCOMPARE(arq::startProgram().end, End::MainWindow);
    // SQLite rolls back the journal, or applies the log and the file goes
    // back on the journal, without a word.
    QCOMPARE(coretest::messages(prompts), QStringList());
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("PRAGMA journal_mode")).value().toString(),
             QStringLiteral("delete"));
    QVERIFY(!QFileInfo::exists(fx.collectionPath() + QStringLiteral("-wal")));
    QCOMPARE(arqtest::writerRowsIn(fx.collectionPath()), QStringLiteral("committed 1, unfinished 0"));
    QCOMPARE(fx.databases().adoMainConn->scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(),
             fx.data.items.size());
}

// The partial copies a backup and a compaction's safety copy left when the
// program was stopped, which it recorded in the data folder before making
// them, go at the next start wherever they are, with one line in the
// update log, and the record goes; files that only look like such copies
// (the owner's, or another program's copy under way) stay, in the data
// folder and beside the backups.
void TestStartup::partialBackupCopiesRemovedAtStart_data()
{
    QTest::addColumn<bool>("copiedFolder");   // the record came with a copy of another data folder
    QTest::newRow("the record written here") << false;
    QTest::newRow("a record copied from another data folder") << true;
}

void TestStartup::partialBackupCopiesRemovedAtStart()
{
    QFETCH(bool, copiedFolder);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QTemporaryDir backups;
    QVERIFY(backups.isValid());
    const QDir folder(fx.path());
    const QStringList partial{folder.filePath(QStringLiteral(".arqbPreRCBackup.db.arqb-a1B2c3.tmp")),
                              QDir(backups.path()).filePath(QStringLiteral(".ARQBBU.db.arqb-Zz9Yy8.tmp"))};
    const QStringList kept{folder.filePath(QStringLiteral("arqbPreRCBackup.db")),
                           folder.filePath(QStringLiteral("ARQBBU.db.arqb-a1B2c3.tmp")),
                           folder.filePath(QStringLiteral(".ARQBBU.db.arqb-Qq1Ww2.tmp")),
                           QDir(backups.path()).filePath(QStringLiteral(".MyNotes.txt.arqb-backup.tmp")),
                           QDir(backups.path()).filePath(QStringLiteral(".a.db.arqb-ABC123.tmp"))};
    for (const QString& path : partial + kept) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("copy");
    }
    // The record names the partial copies and one a finished backup already
    // renamed into place.
    {
        QFile record(folder.filePath(QStringLiteral("arqbCopiesUnderWay.txt")));
        QVERIFY(record.open(QIODevice::WriteOnly));
        const QString heading = QStringLiteral("folder ")
            + (copiedFolder ? QStringLiteral("/home/ann/.local/share/Arquebel") : QDir(fx.path()).canonicalPath());
        record.write((heading + u'\n' + partial.join(u'\n') + QStringLiteral("\n")
                      + QDir(backups.path()).filePath(".b.db.arqb-Rr5Tt6.tmp") + QStringLiteral("\n"))
                         .toUtf8());
    }
    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    QCOMPARE(arq::startProgram().end, End::MainWindow);
    QCOMPARE(coretest::messages(prompts), QStringList());
    // A record of another data folder names copies of another program's:
    // they stay, and the record goes.
    for (const QString& path : partial)
        QVERIFY2(QFileInfo::exists(path) == copiedFolder, qPrintable(path));
    for (const QString& path : kept)
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("arqbCopiesUnderWay.txt"))));
    QFile log(arq::updateLogPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList logLines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"));
    const QStringList lines = logLines.filter(QStringLiteral("Partial copies a stopped backup left were removed: "));
    QCOMPARE(lines, copiedFolder ? QStringList()
                                 : QStringList{QStringLiteral("Partial copies a stopped backup left were removed: ")
                                               + partial.join(QStringLiteral(", "))});
    QCOMPARE(logLines.filter(QStringLiteral(" was not written in this data folder; nothing it names was removed and "
                                            "the record dropped"))
                 .size(),
             copiedFolder ? 1 : 0);
}

void TestStartup::unfinishedSecurityWriteRolledBackAtStart_data() { unfinishedWriteRolledBackAtStart_data(); }

// A security database left by a writer killed in the middle of a
// transaction (the switch turned off, the users changed and added to)
// opens: the start asks for the login of the users as last committed, and
// the switch and the users are as they were committed.
void TestStartup::unfinishedSecurityWriteRolledBackAtStart()
{
    QFETCH(int, journal);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString security = fx.securityPath();
    QVERIFY(coretest::setSecurityOn(security, 1));
    QVERIFY(coretest::addUser(security, m_userID, arq::hashPassword(m_password), QStringLiteral("3")));
    QString error;
    QVERIFY2(arqtest::leaveUnfinishedWrite(
                 security, arqtest::WriterJournal(journal),
                 {"INSERT INTO Users (userID, password, accessLevel) VALUES ('Committed', 'none', '1')"},
                 {"UPDATE System SET Enabled = 0", "UPDATE Users SET password = 'unfinished', accessLevel = '0'",
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                  "INSERT INTO Users (userID, password, accessLevel) SELECT 'Unfinished ' || i, 'none', '1' FROM n"},
                 &error),
             qPrintable(error));
    // The unfinished work is in the file or its log.
    const QString left = journal == int(arqtest::WriterJournal::Rollback) ? QStringLiteral("-journal")
                                                                          : QStringLiteral("-wal");
    QVERIFY(QFileInfo(security + left).size() > 0);

    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    QCOMPARE(arq::startProgram().end, End::MainWindow);
    QCOMPARE(coretest::messages(prompts), QStringList());
    QVERIFY(!QFileInfo::exists(security + QStringLiteral("-wal")));
    QCOMPARE(coretest::dialogs(prompts).value(0), QStringLiteral("frmLogin"));
    QVERIFY(fx.session().securityEnabled());
    QCOMPARE(fx.session().accessLevel(), QStringLiteral("3"));
    QCOMPARE(fx.databases().adoSecurityConn
                 ->scalar(QStringLiteral("SELECT group_concat(userID || ' ' || accessLevel, ', ') FROM "
                                         "(SELECT userID, accessLevel FROM Users ORDER BY userID)")).value()
                 .toString(),
             QStringLiteral("Bob 3, Committed 1"));
    QCOMPARE(fx.databases().adoSecurityConn->scalar(QStringLiteral("SELECT Enabled FROM System")).value().toInt(), 1);
}

void TestStartup::wholeFileReadAfterUncleanEnd_data()
{
    QTest::addColumn<bool>("killedRun");    // the last run was killed, leaving its lock file
    QTest::addColumn<bool>("unusedPages");  // damage only a check of every page finds
    QTest::addColumn<int>("end");
    QTest::newRow("clean end, damage not looked for") << false << true << int(End::MainWindow);
    QTest::newRow("killed run, damage found") << true << true << int(End::DataFilesFailed);
    QTest::newRow("killed run, sound collection") << true << false << int(End::MainWindow);
}

// A start reads what it needs of the collection, whatever its size; every
// page is read only when the last run did not end cleanly. A start that got
// through takes the lock over, and the next start reads what it needs again.
void TestStartup::wholeFileReadAfterUncleanEnd()
{
    QFETCH(bool, killedRun);
    QFETCH(bool, unusedPages);
    QFETCH(int, end);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QString error;
    if (unusedPages)
        QVERIFY2(arqtest::leaveUnusedPages(fx.collectionPath(), &error), qPrintable(error));
    if (killedRun)
        QVERIFY2(arqtest::leaveLockOfKilledRun(arq::instanceLockPath(), &error), qPrintable(error));
    QCOMPARE(arq::lastRunEndedUncleanly(), killedRun);
    {
        coretest::RunGuard guard;
        arq::ScriptedPrompts prompts;
        queueDispatcher(prompts);
        QCOMPARE(int(arq::startProgram().end), end);
        if (end == int(End::DataFilesFailed)) {
            const QStringList shown = coretest::messages(prompts);
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first(), QStringLiteral("ARQB Startup Error|The collection database ")
                                        + fx.collectionPath()
                                        + QStringLiteral(" is damaged.  Put a backup copy of it in its place and "
                                                         "start Arquebel again."));
            // SQLite's list of what is wrong goes to the update log.
            QVERIFY(logLines(arq::dataPath(QStringLiteral("arqbUpdate.log")))
                        .filter(QStringLiteral("is never used"))
                        .size()
                    > 0);
        }
    }
    // Until a start gets through, every start reads the whole file.
    QCOMPARE(arq::lastRunEndedUncleanly(), end != int(End::MainWindow));
}

void TestStartup::untoldSetAsideToldOnce_data()
{
    QTest::addColumn<QString>("file");        // the data file the folder stands beside
    QTest::addColumn<QStringList>("held");    // what the folder holds beside the mark
    QTest::addColumn<QString>("expected");    // the one box; {folder} is the folder's name
    const QString setAside = QStringLiteral(", without applying it, in the folder \"{folder}\".");
    QTest::newRow("collection's journal set aside")
        << "arqb.db" << QStringList{QStringLiteral("arqb.db-journal")}
        << QStringLiteral("An earlier version of Arquebel set aside what it found beside arqb.db") + setAside;
    QTest::newRow("security database's log set aside")
        << "security.db" << QStringList{QStringLiteral("security.db-wal"), QStringLiteral("security.db-shm")}
        << QStringLiteral("An earlier version of Arquebel set aside what it found beside security.db") + setAside;
    QTest::newRow("collection kept as found")
        << "arqb.db" << QStringList{QStringLiteral("arqb.db"), QStringLiteral("arqb.db-wal")}
        << QStringLiteral("An earlier version of Arquebel kept a copy of arqb.db as it found it, in the folder "
                          "\"{folder}\".");
}

// An earlier version set files it found beside a data file aside (or kept a
// copy of the file) in an "as found" folder and marked it .untold for its
// next start. The words tell only what the mark and the folder show. The start tells it once, in a few lines that
// name the folder and what it holds; the mark goes, the folder and what it
// holds stay, and the next start tells nothing.
void TestStartup::untoldSetAsideToldOnce()
{
    QFETCH(QString, file);
    QFETCH(QStringList, held);
    QFETCH(QString, expected);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString name = file + QStringLiteral(" as found 2026-11-30 21-14-05");
    const QDir folder(arq::dataPath(name));
    QVERIFY(QDir().mkpath(folder.path()));
    for (const QString& each : held) {
        QFile f(folder.filePath(each));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("held by an earlier version");
    }
    {
        QFile mark(folder.filePath(QStringLiteral(".untold")));
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.write("The changes found beside the collection database (arqb.db) would damage it, so they were not "
                   "applied: your file opens as it stands. They are kept in \"" + name.toUtf8() + "\".");
    }
    expected.replace(QStringLiteral("{folder}"), name);
    for (int start = 0; start < 2; ++start) {
        coretest::RunGuard guard;
        arq::ScriptedPrompts prompts;
        queueDispatcher(prompts);
        QCOMPARE(int(arq::startProgram().end), int(End::MainWindow));
        arq::endProgram();
        QCOMPARE(coretest::messages(prompts),
                 start == 0 ? QStringList{QStringLiteral("Arquebel Software|") + expected} : QStringList());
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral(".untold"))));
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), held.size());
    }
    // At most four lines, also with fonts at 120 %.
    for (const qreal scale : {1.0, 1.2}) {
        const int lines = arqtest::messageLinesOnScreen(expected, arq::Icon::Information, scale);
        QVERIFY2(lines <= 4, qPrintable(QString::number(lines) + QLatin1Char(' ') + expected));
    }
    QCOMPARE(logLines(arq::dataPath(QStringLiteral("arqbUpdate.log"))).filter(QStringLiteral(" is told now")).size(),
             0);   // the log of the second start: nothing told
}

void TestStartup::fullDiskAtStart_data()
{
    QTest::addColumn<bool>("firstStart");
    QTest::newRow("existing data folder") << false;
    QTest::newRow("first start") << true;
}

// A full disk is told once, before anything is written there: no log, no
// databases, no lock, and not the message of a copy already running.
void TestStartup::fullDiskAtStart()
{
    QFETCH(bool, firstStart);
    std::unique_ptr<arqtest::TempDataFolder> folder;
    std::unique_ptr<arqtest::CollectionFixture> fx;
    if (firstStart) {
        folder = std::make_unique<arqtest::TempDataFolder>();
    } else {
        fx = std::make_unique<arqtest::CollectionFixture>();
        QVERIFY(fx->ok());
    }
    QFile::remove(arq::dataPath(QStringLiteral("arqbUpdate.log")));
    const QStringList before = QDir(arq::dataFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    arq::setFreeSpaceReader([](const QString&) { return qint64(4096); });
    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    const StartupOutcome outcome = arq::startProgram();
    arq::endProgram();
    arq::setFreeSpaceReader(nullptr);
    QCOMPARE(int(outcome.end), int(End::DataFilesFailed));
    QCOMPARE(coretest::messages(prompts),
             QStringList{QStringLiteral("ARQB Startup Error|The disk that holds ") + arq::dataFolder()
                         + QStringLiteral(" is full.  Arquebel cannot start until some space is freed on it.")});
    QCOMPARE(coretest::dialogs(prompts), QStringList());
    QCOMPARE(QDir(arq::dataFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot), before);
}

// A start that ends before the main window (here: another copy runs) writes
// no licence file, neither at its end nor later when the program's objects go.
void TestStartup::endedStartLeavesLicenceFileAlone()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString ffl = arq::classFFL::iniPath();
    QFile::remove(ffl);
    QLockFile otherCopy(arq::instanceLockPath());
    QVERIFY(otherCopy.tryLock(0));
    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    QCOMPARE(int(arq::startProgram().end), int(End::AlreadyRunning));
    arq::endProgram();
    QVERIFY(!arq::loadedMainWindow());   // no main window is left holding licence data to write
    QVERIFY(!QFile::exists(ffl));
    QCOMPARE(coretest::messages(prompts).size(), 1);
}

void TestStartup::fileOfAnotherAccount_data()
{
    QTest::addColumn<QString>("file");      // "lock" or "collection"
    QTest::addColumn<int>("mode");          // the mode the file is left with, owned by root
    QTest::addColumn<bool>("runningCopy");  // the lock names a process that runs
    QTest::addColumn<int>("end");
    QTest::newRow("lock, unreadable") << "lock" << 0600 << false << int(End::DataFilesFailed);
    QTest::newRow("lock, readable, its run ended") << "lock" << 0644 << false << int(End::DataFilesFailed);
    QTest::newRow("lock, readable, its copy runs") << "lock" << 0644 << true << int(End::AlreadyRunning);
    QTest::newRow("collection, read only") << "collection" << 0644 << false << int(End::DataFilesFailed);
    QTest::newRow("collection, unreadable") << "collection" << 0600 << false << int(End::DataFilesFailed);
}

// A run of the program as root (sudo) in the owner's data folder leaves its
// files owned by root. The start as the owner's account tells each such file
// with its path, the account that owns it and the way out, instead of a copy
// already running or a permission the owner cannot give.
void TestStartup::fileOfAnotherAccount()
{
    QFETCH(QString, file);
    QFETCH(int, mode);
    QFETCH(bool, runningCopy);
    QFETCH(int, end);
    if (::geteuid() != 0)
        QSKIP("Only the superuser can leave a file of another account for this test.");
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    fx.closeConnections();
    const QString lock = arq::instanceLockPath();
    QVERIFY(giveFolderTo(fx.path(), kOtherAccount));
    QString path = fx.collectionPath();
    if (file == QLatin1String("lock")) {
        path = lock;
        QString error;
        QVERIFY2(arqtest::leaveLockOfKilledRun(lock, &error), qPrintable(error));
        if (runningCopy) {   // this test program stands for the copy that runs
            QFile f(lock);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray contents = f.readAll();
            f.close();
            contents = QByteArray::number(qint64(::getpid())) + contents.mid(contents.indexOf('\n'));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(contents), contents.size());
        }
    }
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 0, 0), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

    const std::optional<QString> shown = startAsOtherAccount();
    if (!shown)
        QSKIP("The account 65534 cannot be taken here.");
    QString expected;
    if (runningCopy)
        expected = kAlreadyRunning;
    else if (file == QLatin1String("lock") && mode == 0600)
        expected = QStringLiteral("ARQB Startup Error|Arquebel cannot start: the lock file arquebel.lock in ")
            + QFileInfo(lock).absolutePath()
            + QStringLiteral(" belongs to the account root.  If Arquebel is not running under that account, remove "
                             "the file as root.");
    else if (file == QLatin1String("lock"))
        expected = QStringLiteral("ARQB Startup Error|Arquebel cannot start: the lock file arquebel.lock in ")
            + QFileInfo(lock).absolutePath()
            + QStringLiteral(" was left by an ended run under the account root.  Remove it as root.");
    else
        expected = QStringLiteral("ARQB Startup Error|The collection database arqb.db belongs to the account root: "
                                  "Arquebel cannot ")
            + (mode == 0644 ? QStringLiteral("write") : QStringLiteral("read"))
            + QStringLiteral(" it.  As root, make your account its owner (arqbUpdate.log has the command).");
    QCOMPARE(*shown, QString::number(end) + QLatin1Char('\n') + expected);
    QVERIFY(QFile::exists(path));   // nothing was taken away
    // A few lines on screen; the update log has the full path (and for a
    // collection of another account, the command that gives it back).
    QVERIFY2(linesWithLongFolder(expected) <= 4, qPrintable(expected));
    const QStringList log = logLines(arq::dataPath(QStringLiteral("arqbUpdate.log")));
    if (file == QLatin1String("lock")) {
        QVERIFY(log.filter(QStringLiteral("Error, Main; ")).value(0).contains(QStringLiteral("Lock file ") + lock
                                                                               + QLatin1Char(':')));
    } else {
        // With 120 % fonts too, the file named once, by its name.
        QVERIFY2(linesWithLongFolder(expected, 1.2) <= 4, qPrintable(expected));
        QVERIFY2(!expected.contains(QFileInfo(path).absolutePath()), qPrintable(expected));
        QCOMPARE(expected.count(QStringLiteral("arqb.db")), 1);
        QCOMPARE(log.filter(QStringLiteral("Error, collectionFileProblem; ")),
                 QStringList{QStringLiteral("Error, collectionFileProblem; ") + path + QStringLiteral(" cannot be ")
                             + (mode == 0644 ? QStringLiteral("written") : QStringLiteral("read"))
                             + QStringLiteral(": permission denied; it belongs to the account root.  As root, give "
                                              "it back to your account with: sudo chown nobody \"")
                             + path + QStringLiteral("\"")});
        QCOMPARE(log.filter(QStringLiteral("Error, Main; ")), QStringList{QStringLiteral("Error, Main; ")
                                                                          + expected.section(QLatin1Char('|'), 1)});
    }
}

void TestStartup::lockOfEarlierBoot_data()
{
    QTest::addColumn<bool>("rootsLock");       // the lock file is root's, else the starting account's own
    QTest::addColumn<int>("mode");             // the lock file's mode
    QTest::addColumn<bool>("immutable");       // the lock file cannot be removed (the file system's immutable flag)
    QTest::addColumn<QString>("process");      // the process it names: "init" (pid 1), "ended", "test" (this program)
    // The boot it names: "earlier", "this", "none" (no boot id line), or "another computer" (a computer of
    // this name with another host id, in a shared folder)
    QTest::addColumn<QString>("boot");
    QTest::addColumn<int>("end");
    // The one box shown, {folder} standing for the data folder and {host} for this computer's name
    QTest::addColumn<QString>("message");
    const QString running = kAlreadyRunning;
    const QString kept = QStringLiteral("ARQB Startup Error|Arquebel cannot start: the lock file arquebel.lock in "
                                        "{folder}, left by a run before the last restart, cannot be removed.  Remove "
                                        "it as root.");
    const QString elsewhere = QStringLiteral("ARQB Already Running|Arquebel is in use on another computer, {host}, "
                                             "with the data folder {folder}.  If it is not, remove arquebel.lock from "
                                             "that folder as root.");
    QTest::newRow("own, live process") << false << 0600 << false << "init" << "earlier" << int(End::MainWindow)
                                       << QString();
    QTest::newRow("own, read only") << false << 0400 << false << "init" << "earlier" << int(End::MainWindow)
                                    << QString();
    QTest::newRow("root's, live process") << true << 0644 << false << "init" << "earlier" << int(End::MainWindow)
                                          << QString();
    QTest::newRow("root's, ended run") << true << 0644 << false << "ended" << "earlier" << int(End::MainWindow)
                                       << QString();
    // A file it cannot read cannot be told of an earlier boot: it is another account's.
    QTest::newRow("root's, unreadable") << true << 0600 << false << "init" << "earlier" << int(End::DataFilesFailed)
                                        << QStringLiteral("ARQB Startup Error|Arquebel cannot start: the lock file "
                                                          "arquebel.lock in {folder} belongs to the account root.  If "
                                                          "Arquebel is not running under that account, remove the "
                                                          "file as root.");
    QTest::newRow("root's, cannot be removed") << true << 0644 << true << "init" << "earlier"
                                               << int(End::DataFilesFailed) << kept;
    QTest::newRow("root's, this boot, copy runs") << true << 0644 << false << "test" << "this"
                                                  << int(End::AlreadyRunning) << running;
    // Without a boot id the run is judged by its process: process 1 is
    // another program, so the run has ended; root's file stays root's.
    QTest::newRow("root's, no boot id") << true << 0644 << false << "init" << "none" << int(End::DataFilesFailed)
                                        << QStringLiteral("ARQB Startup Error|Arquebel cannot start: the lock file "
                                                          "arquebel.lock in {folder} was left by an ended run under "
                                                          "the account root.  Remove it as root.");
    QTest::newRow("root's, another computer") << true << 0644 << false << "init" << "another computer"
                                              << int(End::AlreadyRunning) << elsewhere;
}

// A lock file written before the computer was last started was left by a run
// the computer's stop ended, whatever process has the id it names now: the
// start removes it, whichever account wrote it, with a line in the update
// log, and takes the lock; only a file it cannot remove is told, with its
// folder and who can remove it, never as a copy already running. A lock of
// this boot whose copy runs, or one without a boot id, still stands for a
// running copy; one of another computer of this name names that computer.
void TestStartup::lockOfEarlierBoot()
{
    QFETCH(bool, rootsLock);
    QFETCH(int, mode);
    QFETCH(bool, immutable);
    QFETCH(QString, process);
    QFETCH(QString, boot);
    QFETCH(int, end);
    QFETCH(QString, message);
    if (::geteuid() != 0)
        QSKIP("Only the superuser can leave a file of another account for this test.");
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    fx.closeConnections();
    const QString lock = arq::instanceLockPath();
    QString error;
    QVERIFY2(arqtest::leaveLockOfKilledRun(lock, &error), qPrintable(error));
    QFile file(lock);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');   // process id, program, host, host id, boot id
    file.close();
    QVERIFY(lines.size() > 4);
    if (process == QLatin1String("init"))
        lines[0] = "1";
    else if (process == QLatin1String("test"))
        lines[0] = QByteArray::number(qint64(::getpid()));
    if (boot == QLatin1String("another computer"))
        lines[3] = "3f6e1c0a9b2d4e8f8a7c5d3b1e0f2a4c";
    if (boot == QLatin1String("earlier") || boot == QLatin1String("another computer"))
        lines[4] = "0c3d5b7e-5d47-4a41-9e2b-earlier0boot";
    else if (boot == QLatin1String("none"))
        lines = lines.mid(0, 3) << QByteArray();
    const QByteArray contents = lines.join('\n');
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
    file.close();
    QVERIFY(giveFolderTo(fx.path(), kOtherAccount));
    if (rootsLock)
        QCOMPARE(::chown(QFile::encodeName(lock).constData(), 0, 0), 0);
    QCOMPARE(::chmod(QFile::encodeName(lock).constData(), mode_t(mode)), 0);
    std::optional<arqtest::WriteProtection> kept;
    if (immutable) {
        kept.emplace(lock);
        if (!kept->ok())
            QSKIP("The lock file cannot be made immutable here.");
    }

    const std::optional<QString> shown = startAsOtherAccount();
    kept.reset();
    if (!shown)
        QSKIP("The account 65534 cannot be taken here.");
    message.replace(QStringLiteral("{folder}"), QFileInfo(lock).absolutePath())
        .replace(QStringLiteral("{host}"), QSysInfo::machineHostName());
    QCOMPARE(*shown, QString::number(end) + QLatin1Char('\n') + message);
    if (!message.isEmpty())
        QVERIFY2(linesWithLongFolder(message) <= 4, qPrintable(message));
    const QStringList log = logLines(arq::dataPath(QStringLiteral("arqbUpdate.log")));
    const QStringList removal = log.filter(QStringLiteral("Lock file ") + lock
                                           + QStringLiteral(" of a run before the computer was last started removed ("));
    QCOMPARE(removal.size(), end == int(End::MainWindow) ? 1 : 0);
    if (end == int(End::MainWindow)) {
        QVERIFY(!QFile::exists(lock));   // removed, taken, and let go at the end
    } else {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);   // left as it was
    }
}

void TestStartup::lockOfAnotherComputer_data()
{
    QTest::addColumn<QByteArray>("host");     // the computer's name the lock names; empty: this computer's
    QTest::addColumn<QByteArray>("hostId");   // its host id
    QTest::newRow("another name") << QByteArray("margarets-laptop") << QByteArray("5b0c2e7d9a4f4c1e8d3b6a2f0e9c7d1a");
    QTest::newRow("this name, another host id") << QByteArray() << QByteArray("3f6e1c0a9b2d4e8f8a7c5d3b1e0f2a4c");
}

// A data folder another computer shares (a synced folder) with the lock of
// a copy there, which stopped with the data files open: the start is
// refused before anything reads a data file or a login is asked. The box names
// that computer and the one thing to do when Arquebel does not run there,
// in a few lines; the update log has the lock file's full path; the data
// files are left byte for byte, the lock too.
void TestStartup::lockOfAnotherComputer()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, hostId);
    if (host.isEmpty())
        host = QSysInfo::machineHostName().toUtf8();
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(coretest::setSecurityOn(fx.securityPath(), 1));
    fx.closeConnections();
    // The other computer's copy stopped with both databases open.
    QString error;
    QVERIFY2(arqtest::killProgramRun(fx.collectionPath(),
                                     {"INSERT INTO Manufacturer (MFGCode, Description) VALUES ('Elsewhere', 'x')"}, {},
                                     &error),
             qPrintable(error));
    QVERIFY2(arqtest::killProgramRun(fx.securityPath(),
                                     {"INSERT INTO Users (userID, password, accessLevel) VALUES ('Elsewhere', 'x', '1')"},
                                     {}, &error),
             qPrintable(error));
    const QString lock = arq::instanceLockPath();
    const QByteArray contents = "4242\nArquebel\n" + host + '\n' + hostId + "\n0c3d5b7e-5d47-4a41-9e2b-other0boot\n";
    {
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(contents), contents.size());
    }
    const QMap<QString, QByteArray> collection = arqtest::filesAsTheyAre(fx.collectionPath());
    const QMap<QString, QByteArray> security = arqtest::filesAsTheyAre(fx.securityPath());

    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    QCOMPARE(int(arq::startProgram().end), int(End::AlreadyRunning));
    const QString expected = QStringLiteral("ARQB Already Running|Arquebel is in use on another computer, ")
        + QString::fromUtf8(host) + QStringLiteral(", with the data folder ") + QFileInfo(lock).absolutePath()
        + QStringLiteral(".  If it is not, remove arquebel.lock from that folder.");
    QCOMPARE(coretest::messages(prompts), QStringList{expected});
    QCOMPARE(coretest::dialogs(prompts), QStringList());   // no login
    // A refusal of the start: the icon every refusal has.
    QCOMPARE(int(prompts.shown().first().icon), int(arq::Icon::Critical));
    QVERIFY2(linesWithLongFolder(expected) <= 4, qPrintable(expected));
    const QStringList log = logLines(arq::dataPath(QStringLiteral("arqbUpdate.log")));
    QVERIFY2(log.filter(QStringLiteral("Error, Main; Arquebel is in use on another computer, ")).value(0).contains(
                 QStringLiteral("Lock file ") + lock + QStringLiteral(": process 4242 (Arquebel) on computer ")
                 + QString::fromUtf8(host)),
             qPrintable(log.join(QLatin1Char('\n'))));

    QCOMPARE(arqtest::filesAsTheyAre(fx.collectionPath()), collection);
    QCOMPARE(arqtest::filesAsTheyAre(fx.securityPath()), security);
    QCOMPARE(arqtest::keptCopies(fx.collectionPath()), QStringList());
    QCOMPARE(arqtest::keptCopies(fx.securityPath()), QStringList());
    arq::endProgram();
    QFile file(lock);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), contents);
}

void TestStartup::removalLockOfStoppedStart_data()
{
    QTest::addColumn<QString>("removal");   // what stands where arquebel.lock.rmlock goes
    QTest::newRow("left by a start killed while removing") << "ended start's";
    QTest::newRow("of a start removing now") << "running start's";
    QTest::newRow("a folder") << "folder";
}

// A start killed while it removed the lock of a killed run left QLockFile's
// removal lock, before it wrote its lines. The next start opens at once,
// with a line in the update log, instead of saying a copy is already running
// until the file is 30 s old; the removal lock of a start that runs is
// respected. A folder in its place stays, and the refusal names it in a few
// lines, not the folder's write permission.
void TestStartup::removalLockOfStoppedStart()
{
    QFETCH(QString, removal);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString removalLock = arq::instanceLockPath() + QStringLiteral(".rmlock");
    QString error;
    QVERIFY2(arqtest::leaveLockOfKilledRun(arq::instanceLockPath(), &error), qPrintable(error));
    QLockFile otherStart(removalLock);
    const bool writerRuns = removal == QLatin1String("running start's");
    const bool folder = removal == QLatin1String("folder");
    if (writerRuns) {
        QVERIFY(otherStart.tryLock(0));
    } else if (folder) {
        QVERIFY(QDir().mkdir(removalLock));
    } else {
        QFile cutShort(removalLock);
        QVERIFY(cutShort.open(QIODevice::WriteOnly));
    }
    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    const End end = arq::startProgram().end;
    arq::endProgram();
    const QString inTheWay = QStringLiteral("ARQB Startup Error|Arquebel cannot start: arquebel.lock.rmlock in ")
        + fx.path() + QStringLiteral(" is in the way of its lock: it is a folder.  Move it out of that folder and "
                                     "start Arquebel again.");
    QCOMPARE(int(end), int(writerRuns ? End::AlreadyRunning : folder ? End::DataFilesFailed : End::MainWindow));
    QCOMPARE(coretest::messages(prompts), writerRuns ? QStringList{kAlreadyRunning}
                                          : folder   ? QStringList{inTheWay}
                                                     : QStringList());
    QCOMPARE(QFile::exists(removalLock), writerRuns || folder);
    const QStringList log = logLines(arq::dataPath(QStringLiteral("arqbUpdate.log")));
    if (folder) {
        QVERIFY(QFileInfo(removalLock).isDir());
        QVERIFY2(linesWithLongFolder(inTheWay) <= 4, qPrintable(inTheWay));
        QVERIFY(log.filter(QStringLiteral("Error, Main; ")).value(0).contains(QStringLiteral("Lock file ") + removalLock
                                                                               + QStringLiteral(": it is a folder")));
    }
    if (!writerRuns && !folder)
        QCOMPARE(log.filter(QStringLiteral("Lock file ") + removalLock
                            + QStringLiteral(" of a start stopped while it removed a stale lock removed ("))
                     .size(),
                 1);
}

void TestStartup::lockPlaceNeitherReadNorRemoved_data()
{
    QTest::addColumn<QString>("thing");    // what stands where arquebel.lock goes
    QTest::addColumn<bool>("duringRun");   // put there while the program runs, else before the start
    QTest::addColumn<QString>("problem");
    for (const bool duringRun : {false, true}) {
        const char* when = duringRun ? "put there during a run" : "there before the start";
        QTest::addRow("a named pipe, %s", when) << "named pipe" << duringRun << "it is not a regular file";
        QTest::addRow("a link to a link, %s", when) << "link to a link" << duringRun << "it is a symbolic link";
        QTest::addRow("a folder, %s", when) << "folder" << duringRun << "it is a folder";
    }
}

// Something other than a lock file where arquebel.lock goes: the start is
// refused at once (a named pipe never holds it up), in a few lines that say
// what stands there, never as a copy already running; the update log names
// the path, and nothing is read through a link. At File Exit only the lock
// the run made is removed: what was put under its name stays.
void TestStartup::lockPlaceNeitherReadNorRemoved()
{
    QFETCH(QString, thing);
    QFETCH(bool, duringRun);
    QFETCH(QString, problem);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    fx.closeConnections();
    const QString lock = arq::instanceLockPath();
    const QByteArray native = QFile::encodeName(lock);
    // The owner's file a link leads to reads like the lock of a copy that
    // runs: read through the link, it would refuse the start as one.
    QTemporaryDir owners;
    QVERIFY(owners.isValid());
    const QString notes = QDir(owners.path()).filePath(QStringLiteral("notes.txt"));
    const QByteArray notesText = QByteArray::number(qint64(::getpid())) + "\nthe owner's notes\n"
        + QSysInfo::machineHostName().toUtf8() + '\n';
    {
        QFile f(notes);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(notesText), notesText.size());
    }
    const QString middle = QDir(owners.path()).filePath(QStringLiteral("middle"));
    const auto put = [&](const QString& place) {
        if (thing == QLatin1String("named pipe"))
            return ::mkfifo(QFile::encodeName(place).constData(), 0600) == 0;
        if (thing == QLatin1String("folder"))
            return QDir().mkdir(place);
        return QFile::link(notes, middle) && QFile::link(middle, place);
    };
    // Ends the test program rather than let a start wait forever.
    ::alarm(120);
    if (duringRun) {
        coretest::RunGuard guard;
        arq::ScriptedPrompts prompts;
        queueDispatcher(prompts);
        QCOMPARE(arq::startProgram().end, End::MainWindow);
        const QString beside = lock + QStringLiteral(".beside");
        QVERIFY(put(beside));
        // A folder takes no file's name: the lock goes first.
        if (thing == QLatin1String("folder"))
            QCOMPARE(::unlink(native.constData()), 0);
        QCOMPARE(::rename(QFile::encodeName(beside).constData(), native.constData()), 0);
        arq::endProgram();
    } else {
        QVERIFY(put(lock));
    }
    struct stat before {};
    QCOMPARE(::lstat(native.constData(), &before), 0);

    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    QCOMPARE(int(arq::startProgram().end), int(End::DataFilesFailed));
    const QString expected = QStringLiteral("ARQB Startup Error|Arquebel cannot start: arquebel.lock in ")
        + QFileInfo(lock).absolutePath() + QStringLiteral(" is not its lock file: ") + problem
        + QStringLiteral(".  Move it out of that folder and start Arquebel again.");
    QCOMPARE(coretest::messages(prompts), QStringList{expected});
    QCOMPARE(coretest::dialogs(prompts), QStringList());   // no login
    QVERIFY2(linesWithLongFolder(expected) <= 4, qPrintable(expected));
    const QStringList log = logLines(arq::dataPath(QStringLiteral("arqbUpdate.log")));
    QCOMPARE(log.filter(QStringLiteral("Error, Main; ")),
             QStringList{QStringLiteral("Error, Main; ") + expected.section(QLatin1Char('|'), 1)
                         + QStringLiteral("  Lock file ") + lock + QStringLiteral(": ") + problem
                         + QStringLiteral("; nothing was read through it, and it stays as it is.")});
    QVERIFY(log.filter(QStringLiteral("the owner's notes")).isEmpty());
    arq::endProgram();
    ::alarm(0);
    struct stat after {};
    QCOMPARE(::lstat(native.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    if (thing == QLatin1String("link to a link"))
        QCOMPARE(QFile::symLinkTarget(lock), middle);
    QFile f(notes);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), notesText);
}

void TestStartup::upgradeWithoutBackupSaysSo_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("4.8.24") << "4.8.24"
                            << "Preparing to upgrade Arquebel Software.  Please backup your database to a safe "
                               "location in case you run into problems.";
    QTest::newRow("5.2") << "5.2"
                         << "Preparing to upgrade Firearms Table in Arquebel Software.  Please backup your database "
                            "to a safe location in case you run into problems.";
}

// Cancelling the backup offered before an upgrade: the upgrade goes on, and
// the user is told that no copy was made, whichever step offered it.
void TestStartup::upgradeWithoutBackupSaysSo()
{
    QFETCH(QString, version);
    QFETCH(QString, prompt);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(QFile::remove(fx.collectionPath()));
    QString error;
    QVERIFY2(arqtest::buildCollectionAtVersion(fx.collectionPath(), version, &error), qPrintable(error));
    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    QCOMPARE(arq::startProgram().end, End::MainWindow);   // the save dialog was cancelled
    const QStringList shown = coretest::messages(prompts);
    QCOMPARE(shown.mid(0, 2), (QStringList{QStringLiteral("Arquebel Software|") + prompt,
                                           QStringLiteral("Arquebel Software|No backup copy was made.  The upgrade goes "
                                                          "on without one.")}));
    QCOMPARE(coretest::scalarOn(fx.collectionPath(), QStringLiteral("SELECT Version FROM System")).toString(),
             QStringLiteral("6.0"));
}

void TestStartup::logFromPreviousRunIsReplaced()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    coretest::RunGuard guard;
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    QCOMPARE(arq::startProgram().end, End::MainWindow);
    coretest::tearDownRun();
    writeUpdateLog(QStringLiteral("written after the first run"));

    arq::ScriptedPrompts again;
    queueDispatcher(again);
    QCOMPARE(arq::startProgram().end, End::MainWindow);
    const QStringList log = logLines(arq::dataPath(QStringLiteral("arqbUpdate.log")));
    QVERIFY(log.first().startsWith(arq::dataPath(QStringLiteral("arqbUpdate.log"))));
    QVERIFY(!log.contains(QStringLiteral("written after the first run")));
}

void TestStartup::welcomeCaption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("two words") << "John Smith" << "Welcome Back John ";
    QTest::newRow("one word") << "John" << "Welcome Back John ";
    QTest::newRow("empty") << "" << "Welcome Back  ";
    QTest::newRow("three words") << "Mary Ann Jones" << "Welcome Back Mary ";
}

void TestStartup::welcomeCaption()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QCOMPARE(arq::welcomeCaption(name), caption);
}

void TestStartup::welcomeOnSplash_data()
{
    QTest::addColumn<QVariant>("userName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("owner");
    QTest::newRow("two words") << QVariant(QStringLiteral("John Smith")) << "Welcome Back John " << "John Smith";
    QTest::newRow("Null") << QVariant() << "Welcome Back  " << "";
}

void TestStartup::welcomeOnSplash()
{
    QFETCH(QVariant, userName);
    QFETCH(QString, caption);
    QFETCH(QString, owner);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    coretest::RunGuard guard;
    QVERIFY(coretest::execOn(fx.collectionPath(), {QStringLiteral("UPDATE System SET UserName = ?")}, {{userName}}));
    QString shownCaption, shownOwner;
    bool okVisible = false;
    m_onSplash = [&](frmSplash* s) {
        shownCaption = s->lblProductName->text();
        shownOwner = s->lblLicenseTo->text();
        okVisible = !s->cmdOK->isHidden();
    };
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    QCOMPARE(arq::startProgram().end, End::MainWindow);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownOwner, owner);
    QVERIFY(okVisible);
    QCOMPARE(fx.session().ownerName(), owner);
}

void TestStartup::changeNameFollowsLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("read only") << "1" << false;
    QTest::newRow("read/write") << "2" << true;
    QTest::newRow("administrator") << "3" << true;
    QTest::newRow("no level chosen") << "0" << false;
    QTest::newRow("empty level") << "" << false;
}

void TestStartup::changeNameFollowsLevel()
{
    QFETCH(QString, level);
    QFETCH(bool, enabled);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    coretest::RunGuard guard;
    QVERIFY(coretest::setSecurityOn(fx.securityPath(), 1));
    QVERIFY(coretest::addUser(fx.securityPath(), m_userID, arq::hashPassword(m_password), level));
    bool shownEnabled = !enabled;
    bool escUsed = false;
    m_onSplash = [&](frmSplash* s) {
        shownEnabled = s->cmdChangeName->isEnabled() && !s->cmdChangeName->isHidden();
        // Esc presses Change Name only while it is enabled.
        arq::ScriptedPrompts inner;
        inner.queueDialog([&escUsed](QDialog*) {
            escUsed = true;
            return int(QDialog::Rejected);
        });
        s->reject();
    };
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    QCOMPARE(arq::startProgram().end, End::MainWindow);
    QCOMPARE(shownEnabled, enabled);
    QCOMPARE(escUsed, enabled);
    QCOMPARE(fx.session().accessLevel(), level);
}

void TestStartup::startTab_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("index");
    const QStringList defaults{QStringLiteral("Pictures"),   QStringLiteral("Description"),
                               QStringLiteral("Receipt"),    QStringLiteral("Disposition"),
                               QStringLiteral("List Edits"), QStringLiteral("Statistics")};
    QStringList renamed = defaults;
    renamed[3] = QStringLiteral("Sold");
    QTest::newRow("Statistics") << defaults << "Statistics" << 5;
    QTest::newRow("Description") << defaults << "Description" << 1;
    QTest::newRow("other letter case") << defaults << "statistics" << 0;
    QTest::newRow("trailing blank") << defaults << "Statistics " << 0;
    QTest::newRow("empty") << defaults << "" << 0;
    QTest::newRow("caption the user gave") << renamed << "Sold" << 3;
    QTest::newRow("caption no longer borne") << renamed << "Disposition" << 0;
}

void TestStartup::startTab()
{
    QFETCH(QStringList, captions);
    QFETCH(QString, stored);
    QFETCH(int, index);
    QCOMPARE(arq::startTabIndex(captions, stored), index);
}

void TestStartup::showMainFormOpensStoredTab_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("index");
    QTest::newRow("Description") << QVariant(QStringLiteral("Description")) << 1;
    QTest::newRow("Statistics") << QVariant(QStringLiteral("Statistics")) << 5;
    QTest::newRow("Null") << QVariant() << 0;
}

void TestStartup::showMainFormOpensStoredTab()
{
    QFETCH(QVariant, stored);
    QFETCH(int, index);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    coretest::RunGuard guard;
    QVERIFY(coretest::execOn(fx.collectionPath(), {QStringLiteral("UPDATE System SET defaultTab = ?")}, {{stored}}));
    arq::ScriptedPrompts prompts;
    queueDispatcher(prompts);
    QCOMPARE(arq::startProgram().end, End::MainWindow);
    frmCollection* w = arq::loadedMainWindow();
    QCOMPARE(w->SSTab1->currentIndex(), index);
    QVERIFY(w->isVisible());
    if (index == 1)
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(arqtest::descriptionControl<QLineEdit>(w, "txtGoTo")));
    QVERIFY(!fx.databases().adoSystemRS || !fx.databases().adoSystemRS->isOpen());
}

void TestStartup::extraFields()
{
    const QString f = arq::firearmExtraFields();
    QVERIFY(f.startsWith(QLatin1String("Firearm.MetalFinish As MetalFinish, Firearm.Nationality As Nationality, ")));
    QVERIFY(f.endsWith(QLatin1String("Firearm.HeadSpace As HeadSpace, Firearm.InsuredValue As InsuredValue, ")));
    QCOMPARE(f.count(QLatin1String(" As ")), 9);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
