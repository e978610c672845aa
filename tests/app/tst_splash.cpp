// The splash window, the owner-name dialog and the pre-upgrade backup.
#include "app/run_session.h"
#include "core/core_test_helpers.h"

#include "core/frmChangeName.h"
#include "core/rules/version.h"
#include "platform/data_folder.h"
#include "platform/ini_file.h"
#include "support/close_while_modal.h"
#include "support/fixtures.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Drives frmSplash through its version caption, licence lines, owner-name change and backup copy,
// checking each against labels, results and files on disk. Most tests build a temporary data
// folder or collection first, then take the splash from its single instance, because the databases
// and ini files must be ready when it reads them. Scripted prompts stand in for the user: queued
// handlers click the buttons, and the recorded boxes are compared afterwards. The splash and the
// run session are shared by the whole process, so cleanup() resets them after each test.
class TestSplash : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the catch-all prompts are in place for
    // tests that script none, such as licenceLines().
    void initTestCase() { coretest::installCatchAllPrompts(); }
    void cleanup();

    void versionCaption_data();
    void versionCaption();

    void licenceLines_data();
    void licenceLines();

    void changeName_data();
    void changeName();
    void unloadingTheSplashWhileChangeNameIsOpenStoresNothing();

    void backupDB();
    void backupCancelled();
    void backupOverExistingFile_data();
    void backupOverExistingFile();

private:
    // Opens the collection with 'Old Owner' stored and a user who may change it.
    bool openWithOldOwner(arqtest::CollectionFixture& fx)
    {
        // The name goes into the file before the connections open, so the record set read through
        // them already holds 'Old Owner'. The session gets the same name by hand, because no
        // start-up runs here to load it.
        if (!coretest::execOn(fx.collectionPath(), {QStringLiteral("UPDATE System SET UserName = 'Old Owner'")})
            || !fx.openConnections())
            return false;
        fx.session().setOwnerName(QStringLiteral("Old Owner"));
        fx.session().setAccessLevel(QStringLiteral("2"));
        fx.databases().adoSystemRS->moveFirst();
        return true;
    }
    // Reads the name by the file's path instead of from the session, so a test can tell a name
    // that reached the database from one that only changed in memory.
    QString storedName(const arqtest::CollectionFixture& fx)
    {
        return coretest::scalarOn(fx.collectionPath(), QStringLiteral("SELECT UserName FROM System")).toString();
    }
};

// Qt Test calls this after every test function and every data row, also after a failed check, so
// no row meets the splash or session of the row before.
void TestSplash::cleanup()
{
    coretest::tearDownRun();
    arq::runSession().reset();
}

void TestSplash::versionCaption_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("caption");
    // Each part is read as a number, so "00" becomes 0 and "0002" becomes 2. The "two parts" row
    // shows a missing third part filled in as 0.
    QTest::newRow("leading zeros") << "6.00.0002" << "Version 6.0.2";
    QTest::newRow("plain") << "6.0.0" << "Version 6.0.0";
    QTest::newRow("two parts") << "7.1" << "Version 7.1.0";
}

void TestSplash::versionCaption()
{
    QFETCH(QString, version);
    QFETCH(QString, caption);
    QCOMPARE(frmSplash::versionCaption(version), caption);
}

void TestSplash::licenceLines_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("shown");
    // The date is valid here, so this row shows that the missing number alone hides all four
    // licence labels.
    QTest::newRow("no licence number") << "" << "2030-05-31" << false;
    QTest::newRow("date without time") << "1-23-456-78-9A-12345" << "2030-05-31" << true;
    QTest::newRow("date with time") << "1-23-456-78-9A-12345" << "2030-05-31 14:30:00" << true;
}

void TestSplash::licenceLines()
{
    QFETCH(QString, number);
    QFETCH(QString, date);
    QFETCH(bool, shown);
    arqtest::TempDataFolder folder;
    coretest::RunGuard guard;
    arq::IniFile ini;
    ini.setLines({QStringLiteral("[FFL]"), QStringLiteral("LicenseeLastName=Doe"),
                  QStringLiteral("LicenseeFirstName=Jane"), QStringLiteral("LicenseeMiddleName="),
                  QStringLiteral("LicenseNumber=") + number, QStringLiteral("ExpirationDate=") + date});
    // FFL.ini must be written before instance() is first called, since the labels are checked
    // without any further load step.
    QVERIFY(ini.write(arq::dataPath(QStringLiteral("FFL.ini"))));

    frmSplash* s = frmSplash::instance();
    QCOMPARE(s->lblVersion->text(), frmSplash::versionCaption(arq::programVersion()));
    QCOMPARE(s->lblWarning->text(), QStringLiteral("WARNING:  Get BATFE approval before using as Alternate Record."));
    // At the splash's own size every legal line shows whole, none cut off at the right edge.
    s->show();
    QVERIFY(QTest::qWaitForWindowExposed(s));
    for (QLabel* line : {s->lblWarning, s->lblCopyright, s->lblCompany}) {
        // Measures the text as word-wrapped within the label's own contents. A word too long for
        // the line shows as excess width, too many lines as excess height.
        const QRect needed = line->fontMetrics().boundingRect(line->contentsRect(), int(line->alignment()) | Qt::TextWordWrap,
                                                               line->text());
        QVERIFY2(needed.width() <= line->contentsRect().width() && needed.height() <= line->contentsRect().height(),
                 qPrintable(line->objectName()));
        // QRect::right() is left + width - 1, so a contents rectangle 400 wide from 0 has right
        // 399, and a label ending at 399 still passes.
        QVERIFY(line->geometry().right() < s->Frame1->contentsRect().right() + 1);
    }
    s->hide();
    // The splash itself is hidden by now, so isVisible() would be false for every label.
    // isHidden() still tells which ones were hidden on their own account.
    QCOMPARE(!s->lblFFLNumber->isHidden(), shown);
    QCOMPARE(!s->lblFFLNumberCaption->isHidden(), shown);
    QCOMPARE(!s->lblFFLExpiration->isHidden(), shown);
    QCOMPARE(!s->lblFFLExpirationCaption->isHidden(), shown);
    QVERIFY(s->cmdOK->isHidden());
    QVERIFY(s->lblLoading->isHidden());
    if (shown) {
        QCOMPARE(s->lblFFLNumber->text(), number);
        // Both date rows expect the same text: a time such as 14:30:00 is dropped. The format
        // follows the locale the test runs in.
        QCOMPARE(s->lblFFLExpiration->text(), QLocale().toString(QDate(2030, 5, 31), QLocale::ShortFormat));
    }
    // OK ends the wait and starts the busy indicator.
    s->cmdOK->show();
    s->cmdOK->click();
    QCOMPARE(s->result(), int(frmSplash::OkPressed));
    QVERIFY(!s->lblLoading->isHidden());
}

void TestSplash::changeName_data()
{
    QTest::addColumn<bool>("set");           // Set, else Cancel
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stored");        // the database takes it
    QTest::newRow("Set a name") << true << "Jane Doe" << true;
    // An empty name is a valid choice and replaces the old one; it is not treated as Cancel.
    QTest::newRow("Set an empty name") << true << "" << true;
    QTest::newRow("Cancel") << false << "Jane Doe" << false;
    QTest::newRow("name longer than the column") << true << QString(300, QLatin1Char('x')) << false;
}

void TestSplash::changeName()
{
    QFETCH(bool, set);
    QFETCH(QString, typed);
    QFETCH(bool, stored);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    coretest::RunGuard guard;
    QVERIFY(openWithOldOwner(fx));

    arq::ScriptedPrompts prompts;
    // A QPointer, because a stored name makes the splash unload itself; the pointer then turns
    // null instead of dangling.
    QPointer<frmSplash> splash = frmSplash::instance();
    splash->cmdOK->show();
    int splashResult = -1;
    // The two handlers run nested: this one answers the splash, and its click on Change Name opens
    // the dialog that takes the second handler before click() returns. They must therefore be
    // queued in this order.
    prompts.queueDialog([&](QDialog* d) {
        auto* s = static_cast<frmSplash*>(d);
        s->cmdChangeName->click();
        return s->result();
    });
    prompts.queueDialog([&](QDialog* d) {
        auto* dlg = qobject_cast<frmChangeName*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        if (!dlg->txtUserName->text().isEmpty())   // empty when it opens
            return int(QDialog::Rejected);
        // The name is typed before either button is pressed, so the Cancel row shows that typed
        // text is discarded.
        dlg->txtUserName->setText(typed);
        (set ? dlg->cmdOK : dlg->cmdCancel)->click();
        return dlg->result();
    });
    splashResult = arq::prompts().exec(splash);
    // Carries out pending deletions; without it the splash could still exist when splash.isNull()
    // is checked below.
    coretest::flushDeletes();

    QCOMPARE(coretest::dialogs(prompts), (QStringList{QStringLiteral("frmSplash"), QStringLiteral("frmChangeName")}));
    // File and session must agree in every row: both take the new name, or both keep 'Old Owner'
    // when the write is refused.
    const QString expectedName = stored ? typed : QStringLiteral("Old Owner");
    QCOMPARE(storedName(fx), expectedName);
    QCOMPARE(fx.session().ownerName(), expectedName);
    if (stored) {
        // The splash unloaded itself: start-up goes on as after OK.
        QCOMPARE(splashResult, int(frmSplash::NameChanged));
        QVERIFY(!frmSplash::isLoaded());
        QVERIFY(splash.isNull());
        QVERIFY(coretest::messages(prompts).isEmpty());
    } else {
        // The splash keeps waiting for OK.
        QCOMPARE(splashResult, int(frmSplash::Waiting));
        QVERIFY(frmSplash::isLoaded());
        const QStringList shown = coretest::messages(prompts);
        if (set) {
            QCOMPARE(shown.size(), 1);
            // Only the start and end are compared, which leaves the text between the two line
            // breaks free to vary.
            QVERIFY2(shown.first().startsWith(QLatin1String("Arquebel Software|The owner name could not be stored.\n"))
                         && shown.first().endsWith(QLatin1String("\nThe owner name stays as it was.")),
                     qPrintable(shown.first()));
        } else {
            QVERIFY(shown.isEmpty());
        }
    }
}

// The splash is unloaded (the application quitting) while its Change Name
// dialog is open with a name typed in: the dialog goes with it, the stored
// name stays and nothing touches the windows that are gone.
void TestSplash::unloadingTheSplashWhileChangeNameIsOpenStoresNothing()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    coretest::RunGuard guard;
    QVERIFY(openWithOldOwner(fx));

    const QPointer<frmSplash> splash = frmSplash::instance();
    splash->cmdOK->show();
    // Drops the scripted prompts, since this test needs real modal windows that can be closed from
    // outside.
    arq::setPrompts(nullptr);
    const arqtest::RealDialogs dialogs;
    bool clicked = false;
    arqtest::CloseWhileModal closer(splash, [&](QWidget* modal) {
        if (modal == splash.data()) {
            // The callback may see the splash more than once, so the flag allows one click only.
            // The click is posted by a timer because it blocks while the dialog is open, and a
            // direct call would keep the callback from returning.
            if (!clicked)
                QTimer::singleShot(0, splash.data(), [&] { splash->cmdChangeName->click(); });
            clicked = true;
            return false;
        }
        auto* dialog = qobject_cast<frmChangeName*>(modal);
        if (!dialog)
            return false;
        // With a name typed in, a dialog that stored its text on closing would be caught by the
        // name checks at the end. Returning true reports that the moment to close has come.
        dialog->txtUserName->setText(QStringLiteral("Jane Doe"));
        return true;
    });
    closer.closeBy([] { frmSplash::unload(); });
    arq::prompts().exec(splash.data());
    coretest::flushDeletes();
    QVERIFY(closer.dialogWentWithWindow());
    QVERIFY(!splash);
    QVERIFY(!frmSplash::isLoaded());
    QCOMPARE(storedName(fx), QStringLiteral("Old Owner"));
    QCOMPARE(fx.session().ownerName(), QStringLiteral("Old Owner"));
}

void TestSplash::backupDB()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    coretest::RunGuard guard;
    QVERIFY(fx.openConnections());
    // The proposed folder comes from ARQB.ini.
    QVERIFY(QDir(fx.path()).mkdir(QStringLiteral("backups")));
    const QString backups = fx.file(QStringLiteral("backups"));
    arq::IniFile ini;
    ini.setLines({QStringLiteral("[Paths]"), QStringLiteral("defBU=") + backups, QStringLiteral("defExp=")});
    QVERIFY(ini.write(arq::dataPath(QStringLiteral("ARQB.ini"))));

    arq::ScriptedPrompts prompts;
    // The argument of backupDB() goes before the extension: "Person" gives
    // ARQBBUpreUpgradePerson.db.
    const QString target = backups + QStringLiteral("/ARQBBUpreUpgradePerson.db");
    prompts.queueFile(target);
    QCOMPARE(frmSplash::instance()->backupDB(QStringLiteral("Person")), frmSplash::BackupResult::Copied);
    QCOMPARE(prompts.shown().first().kind, QStringLiteral("saveFile"));
    QCOMPARE(prompts.shown().first().defaultValue, target);
    const QString sql = QStringLiteral("SELECT count(*) FROM Firearm");
    QCOMPARE(coretest::scalarOn(target, sql).toLongLong(), coretest::scalarOn(fx.collectionPath(), sql).toLongLong());
    // Equal counts alone would also pass as 0 and 0, for instance if neither query returned a
    // value.
    QVERIFY(coretest::scalarOn(target, sql).toLongLong() > 0);
    // Masks out the owner's bits: mode 0600 leaves nothing, while 0644 would leave the read bits
    // of group and others and fail.
    QCOMPARE(QFile::permissions(target) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                       | QFileDevice::WriteOther),
             QFileDevice::Permissions());   // the owner's only
}

void TestSplash::backupCancelled()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    coretest::RunGuard guard;
    QVERIFY(fx.openConnections());
    arq::ScriptedPrompts prompts;   // the save dialog is cancelled
    QCOMPARE(frmSplash::instance()->backupDB(QString()), frmSplash::BackupResult::Cancelled);
    QCOMPARE(prompts.shown().size(), 1);
    // An empty argument adds nothing to the name, and with no backup folder set by this test the
    // data folder is proposed.
    QCOMPARE(prompts.shown().first().defaultValue, arq::dataPath(QStringLiteral("ARQBBUpreUpgrade.db")));
    QVERIFY(!QFile::exists(arq::dataPath(QStringLiteral("ARQBBUpreUpgrade.db"))));
}

void TestSplash::backupOverExistingFile_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestSplash::backupOverExistingFile()
{
    QFETCH(bool, replace);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    coretest::RunGuard guard;
    QVERIFY(fx.openConnections());
    const QString target = fx.file(QStringLiteral("old.db"));
    QFile f(target);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Recognisable text that no SQLite file can equal, so the final comparison shows whether the
    // file was replaced.
    f.write("not a database");
    f.close();

    arq::ScriptedPrompts prompts;
    prompts.queueFile(target);
    prompts.queueAnswer(replace ? arq::Answer::Yes : arq::Answer::No);
    QCOMPARE(frmSplash::instance()->backupDB(QStringLiteral("Firearms")),
             replace ? frmSplash::BackupResult::Copied : frmSplash::BackupResult::Declined);
    QCOMPARE(coretest::messages(prompts),
             QStringList{QStringLiteral("Arquebel Software|") + target
                         + QStringLiteral(" exists.  Are you sure you want to replace it?")});
    QFile again(target);
    QVERIFY(again.open(QIODevice::ReadOnly));
    // After Yes the contents must differ from the text; after No they must still be exactly that
    // text.
    QCOMPARE(again.readAll() == "not a database", !replace);
}

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
