// The login dialog, password storage and the security switch.
#include "app/run_session.h"
#include "core_test_helpers.h"
#include "core/write_access.h"

#include "core/rules/access_levels.h"
#include "core/frmLogin.h"
#include "core/rules/passwords.h"
#include "core/rules/security_switch.h"
#include "platform/data_folder.h"
#include "platform/session.h"
#include "schema/create_databases.h"
#include "support/test_env.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// One row for the Users table as a test case describes it; makeAccounts() writes it into the
// security database.
struct Account {
    QString id;
    QString password;   // typed form
    // False stores the password just as typed, a form the login still accepts and then replaces
    // with a hash.
    bool hashed;
    // Kept as text: the tests below treat "1" as read only, "2" as read/write and "3" as
    // administrator.
    QString level;
};

// Messages are compared as window title, a bar, then the text, the form coretest::messages() gives
// them in.
const QString kInvalid = QStringLiteral("Login|Invalid UserID/Password combination, try again!");
const QString kNoAdmin = QStringLiteral("Arquebel Software|No administrative level user has been established.  "
                                        "Please set up an administrative level user before enabling security");

} // namespace

// The test tables keep their columns as meta types, so addColumn and QFETCH need the list
// declared. The macro specializes a Qt template and therefore has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(QList<Account>)

class TestLogin : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test, while init() and cleanup() run around each
    // test and around each data row of it.
    void initTestCase() { coretest::installCatchAllPrompts(); }
    void init();
    void cleanup();

    void passwords();

    void login_data();
    void login();
    void plainPasswordIsStoredAsHash();
    void missLeavesPasswordSelected();
    void accountsNotReadAreNoWrongPassword();
    void leavingWithoutLogin_data();
    void leavingWithoutLogin();

    void securitySwitch_data();
    void securitySwitch();
    void switchWithoutSecurityDatabase();
    void flippingTwiceRestores();
    void switchNeedsAdministrator_data();
    void switchNeedsAdministrator();
    void switchStoredOnlyForAdministrator_data();
    void switchStoredOnlyForAdministrator();

private:
    bool makeAccounts(const QList<Account>& accounts);
    // Made anew by init() and dropped by cleanup(), so accounts and switch settings of one row
    // never reach the next.
    std::unique_ptr<arqtest::TempDataFolder> m_folder;
};

// The folder is made before the database path is asked for, and the accounts database is created
// in a fresh state for each row. If a check fails here, Qt Test does not run the test itself.
void TestLogin::init()
{
    m_folder = std::make_unique<arqtest::TempDataFolder>();
    arq::db::DbError e;
    QVERIFY2(arq::createSecurityDatabase(arq::securityDbPath(), &e), qPrintable(e.description));
}

void TestLogin::cleanup()
{
    // Runs after a failed test too, so the folder goes at once and does not wait for the next
    // init() to replace it.
    m_folder.reset();
}

// Adds the accounts in list order and stops at the first that cannot be written, leaving the
// earlier ones in place. An empty list writes nothing and counts as success. Repeated user IDs are
// passed on as they are, since two login rows depend on them.
bool TestLogin::makeAccounts(const QList<Account>& accounts)
{
    for (const Account& a : accounts) {
        if (!coretest::addUser(arq::securityDbPath(), a.id, a.hashed ? arq::hashPassword(a.password) : a.password,
                               a.level))
            return false;
    }
    return true;
}

// Two hashes of one password differ, so a stored password can only be checked through
// passwordMatches(), never by comparing hashes. That function takes both stored forms: a hash, and
// plain text, which has to match to the letter.
void TestLogin::passwords()
{
    const QString a = arq::hashPassword(QStringLiteral("Secret 1"));
    const QString b = arq::hashPassword(QStringLiteral("Secret 1"));
    QVERIFY(arq::isPasswordHash(a));
    QVERIFY(a != b);   // salted
    QVERIFY(!a.contains(QLatin1String("Secret 1")));
    QVERIFY(arq::passwordMatches(QStringLiteral("Secret 1"), a));
    QVERIFY(!arq::passwordMatches(QStringLiteral("secret 1"), a));
    // A plain comparison of the two texts would succeed here, so this shows that a stored hash is
    // never compared as plain text.
    QVERIFY(!arq::passwordMatches(a, a));   // the stored hash itself is no password
    QVERIFY(!arq::isPasswordHash(QStringLiteral("Secret 1")));
    QVERIFY(arq::passwordMatches(QStringLiteral("plain"), QStringLiteral("plain")));
    // Blanks count: nothing is trimmed from the typed password before the comparison.
    QVERIFY(!arq::passwordMatches(QStringLiteral("plain "), QStringLiteral("plain")));
}

// User ID and password both have to match exactly, in letter case and blanks, whether the password
// is stored hashed or plain. For a refused login the expected level is empty.
void TestLogin::login_data()
{
    QTest::addColumn<QList<Account>>("accounts");
    QTest::addColumn<QString>("typedID");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("level");

    const QList<Account> bob{{QStringLiteral("Bob"), QStringLiteral("Pass word"), true, QStringLiteral("2")}};
    const QList<Account> plainBob{{QStringLiteral("Bob"), QStringLiteral("Pass word"), false, QStringLiteral("2")}};
    QTest::newRow("hashed, exact") << bob << "Bob" << "Pass word" << true << "2";
    QTest::newRow("user ID in other letter case") << bob << "bob" << "Pass word" << false << "";
    QTest::newRow("user ID with trailing blank") << bob << "Bob " << "Pass word" << false << "";
    QTest::newRow("password in other letter case") << bob << "Bob" << "pass word" << false << "";
    QTest::newRow("password with trailing blank") << bob << "Bob" << "Pass word " << false << "";
    QTest::newRow("plain stored, exact") << plainBob << "Bob" << "Pass word" << true << "2";
    QTest::newRow("plain stored, other case") << plainBob << "Bob" << "PASS WORD" << false << "";
    QTest::newRow("no accounts") << QList<Account>{} << "Bob" << "Pass word" << false << "";
    // Two accounts may share a user ID, so the search must not end at the first row with that ID.
    // The level comes from the row whose password matched: "second" gives level 3, "first" in the
    // next case gives level 1.
    QTest::newRow("same user ID twice, second password")
        << QList<Account>{{QStringLiteral("Ann"), QStringLiteral("first"), true, QStringLiteral("1")},
                          {QStringLiteral("Ann"), QStringLiteral("second"), true, QStringLiteral("3")}}
        << "Ann" << "second" << true << "3";
    QTest::newRow("same user ID twice, first password")
        << QList<Account>{{QStringLiteral("Ann"), QStringLiteral("first"), true, QStringLiteral("1")},
                          {QStringLiteral("Ann"), QStringLiteral("second"), true, QStringLiteral("3")}}
        << "Ann" << "first" << true << "1";
}

// Drives the dialog without showing it: click() runs the OK handler before it returns, so the
// outcome can be read right after. A miss must leave the session with neither user nor level.
void TestLogin::login()
{
    QFETCH(QList<Account>, accounts);
    QFETCH(QString, typedID);
    QFETCH(QString, typedPassword);
    QFETCH(bool, succeeded);
    QFETCH(QString, level);
    QVERIFY(makeAccounts(accounts));

    arq::ScriptedPrompts prompts;
    arq::Session session;
    frmLogin dlg(session);
    dlg.txtUserName->setText(typedID);
    dlg.txtPassword->setText(typedPassword);
    dlg.cmdOK->click();
    QCOMPARE(dlg.LoginSucceeded, succeeded);
    // A login that succeeds is silent, and a miss gives exactly one message.
    QCOMPARE(coretest::messages(prompts), succeeded ? QStringList{} : QStringList{kInvalid});
    QCOMPARE(session.accessLevel(), level);
    QCOMPARE(session.userId(), succeeded ? typedID : QString());
}

// Logging in with a password stored as plain text replaces it by its hash without telling the
// user. The second login then shows that the same typed password still works against the new
// stored form.
void TestLogin::plainPasswordIsStoredAsHash()
{
    arq::Session session;

    QVERIFY(makeAccounts({{QStringLiteral("Bob"), QStringLiteral("old plain"), false, QStringLiteral("3")}}));
    arq::ScriptedPrompts prompts;
    {
        frmLogin dlg(session);
        dlg.txtUserName->setText(QStringLiteral("Bob"));
        dlg.txtPassword->setText(QStringLiteral("old plain"));
        dlg.cmdOK->click();
        QVERIFY(dlg.LoginSucceeded);
    }
    // Only one account exists, so the query needs no condition to find Bob's row.
    const QString stored
        = coretest::scalarOn(arq::securityDbPath(), QStringLiteral("SELECT password FROM Users")).toString();
    QVERIFY(arq::isPasswordHash(stored));
    QVERIFY(arq::passwordMatches(QStringLiteral("old plain"), stored));
    QVERIFY(coretest::messages(prompts).isEmpty());

    // The next login goes through the hash.
    frmLogin again(session);
    again.txtUserName->setText(QStringLiteral("Bob"));
    again.txtPassword->setText(QStringLiteral("old plain"));
    again.cmdOK->click();
    QVERIFY(again.LoginSucceeded);
}

void TestLogin::missLeavesPasswordSelected()
{
    arq::Session session;

    QVERIFY(makeAccounts({{QStringLiteral("Bob"), QStringLiteral("right"), true, QStringLiteral("2")}}));
    arq::ScriptedPrompts prompts;
    frmLogin dlg(session);
    // Shown here, unlike in login(), because the check that a miss leaves the window open means
    // nothing for a dialog that was never visible.
    dlg.show();
    dlg.txtUserName->setText(QStringLiteral("Bob"));
    dlg.txtPassword->setText(QStringLiteral("wrong"));
    dlg.cmdOK->click();
    QVERIFY(!dlg.LoginSucceeded);
    // Asks the dialog for its own focus widget, which does not depend on the window being the
    // active one on the desktop.
    QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(dlg.txtPassword));
    // With the whole wrong password selected, the next typing replaces it.
    QCOMPARE(dlg.txtPassword->selectedText(), QStringLiteral("wrong"));
    QCOMPARE(dlg.txtUserName->text(), QStringLiteral("Bob"));
    QVERIFY(dlg.isVisible());   // the window stays open
    // The attempts are not limited.
    dlg.cmdOK->click();
    // The click just before repeated the wrong password, which is why two messages are expected at
    // the end, while this third attempt succeeds.
    dlg.txtPassword->setText(QStringLiteral("right"));
    dlg.cmdOK->click();
    QVERIFY(dlg.LoginSucceeded);
    QCOMPARE(coretest::messages(prompts), (QStringList{kInvalid, kInvalid}));
}

// Accounts that cannot be read are no wrong password: OK reads them again
// and says why they cannot be read; once they can, the login goes on.
void TestLogin::accountsNotReadAreNoWrongPassword()
{
    QVERIFY(makeAccounts({{QStringLiteral("Bob"), QStringLiteral("right"), true, QStringLiteral("2")}}));
    // Renaming the table makes reading the accounts fail while the database file stays usable, and
    // renaming it back later restores Bob's row untouched.
    QVERIFY(coretest::execOn(arq::securityDbPath(), {QStringLiteral("ALTER TABLE Users RENAME TO UsersAway")}));
    arq::ScriptedPrompts prompts;
    arq::Session session;
    frmLogin dlg(session);
    dlg.txtUserName->setText(QStringLiteral("Bob"));
    dlg.txtPassword->setText(QStringLiteral("right"));
    dlg.cmdOK->click();
    QVERIFY(!dlg.LoginSucceeded);
    QCOMPARE(coretest::messages(prompts),
             QStringList{QStringLiteral("Login|The user accounts cannot be read: no such table: Users (SQLite error 1)")});
    QVERIFY(coretest::execOn(arq::securityDbPath(), {QStringLiteral("ALTER TABLE UsersAway RENAME TO Users")}));
    // The same dialog is used without typing anything again: the failed read kept both fields, and
    // the accounts are read afresh on this click.
    dlg.cmdOK->click();
    QVERIFY(dlg.LoginSucceeded);
    QCOMPARE(session.userId(), QStringLiteral("Bob"));
}

void TestLogin::leavingWithoutLogin_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("close box") << 2;
}

void TestLogin::leavingWithoutLogin()
{
    arq::Session session;

    QFETCH(int, how);
    // The account and the typed password fit together, so pressing OK would log in. Leaving by any
    // other way must still not count as a login.
    QVERIFY(makeAccounts({{QStringLiteral("Bob"), QStringLiteral("right"), true, QStringLiteral("2")}}));
    arq::ScriptedPrompts prompts;
    frmLogin dlg(session);
    // Starting from true makes the later check meaningful: each way out has to set the flag back
    // to false itself.
    dlg.LoginSucceeded = true;   // as start-up leaves it before showing the dialog
    dlg.show();
    dlg.txtUserName->setText(QStringLiteral("Bob"));
    dlg.txtPassword->setText(QStringLiteral("right"));
    if (how == 0)
        dlg.cmdCancel->click();
    else if (how == 1)
        QTest::keyClick(&dlg, Qt::Key_Escape);
    else
        dlg.close();
    QVERIFY(!dlg.LoginSucceeded);
    QVERIFY(!dlg.isVisible());
    QVERIFY(coretest::messages(prompts).isEmpty());
}

// Turning security on needs an administrator account other than one named exactly "Admin"; turning
// it off needs none. The last column tells whether toggleSecurity() is expected to flip the
// switch.
void TestLogin::securitySwitch_data()
{
    QTest::addColumn<QList<Account>>("accounts");
    QTest::addColumn<bool>("startsOn");
    QTest::addColumn<bool>("flipped");

    // The passwords are never typed in these cases, so a short plain one will do.
    auto admin = [](const char* id) { return Account{QLatin1String(id), QStringLiteral("x"), false, QStringLiteral("3")}; };
    auto writer = [](const char* id) { return Account{QLatin1String(id), QStringLiteral("x"), false, QStringLiteral("2")}; };
    QTest::newRow("no administrator") << QList<Account>{writer("Bob")} << false << false;
    QTest::newRow("no accounts") << QList<Account>{} << false << false;
    QTest::newRow("only Admin") << QList<Account>{admin("Admin")} << false << false;
    QTest::newRow("only Admin, and a writer") << QList<Account>{admin("Admin"), writer("Bob")} << false << false;
    // The name is compared with letter case, so "admin" counts as an established administrator
    // where "Admin" alone does not.
    QTest::newRow("only admin in other case") << QList<Account>{admin("admin")} << false << true;
    QTest::newRow("only administrator named otherwise") << QList<Account>{admin("Boss")} << false << true;
    QTest::newRow("two administrators, one Admin") << QList<Account>{admin("Admin"), admin("Boss")} << false << true;
    QTest::newRow("turning off, no administrator") << QList<Account>{} << true << true;
}

void TestLogin::securitySwitch()
{
    arq::Session session;

    QFETCH(QList<Account>, accounts);
    QFETCH(bool, startsOn);
    QFETCH(bool, flipped);
    QVERIFY(makeAccounts(accounts));
    session.setSecurityEnabled(startsOn);
    // The run itself has administrator rights, so a refusal here can only come from the accounts.
    // switchNeedsAdministrator() covers the opposite case.
    session.setAccessLevel(QStringLiteral("3"));

    arq::ScriptedPrompts prompts;
    QCOMPARE(arq::toggleSecurity(session), flipped);
    // Turning off with no accounts starts on and flips, so off is expected; a refused switch stays
    // as it started.
    QCOMPARE(session.securityEnabled(), flipped ? !startsOn : startsOn);
    QCOMPARE(coretest::messages(prompts), flipped ? QStringList{} : QStringList{kNoAdmin});
    QCOMPARE(session.accessLevel(), QStringLiteral("3"));
    // Nothing is stored by the switch itself.
    QCOMPARE(coretest::scalarOn(arq::securityDbPath(), QStringLiteral("SELECT Enabled FROM System")).toInt(), 0);
}

void TestLogin::switchWithoutSecurityDatabase()
{
    arq::Session session;

    // Removes the database init() made, so the accounts cannot be read at all. That has to give
    // its own message, not the one about a missing administrator.
    QVERIFY(QFile::remove(arq::securityDbPath()));
    session.setAccessLevel(QStringLiteral("3"));
    arq::ScriptedPrompts prompts;
    QVERIFY(!arq::toggleSecurity(session));
    QVERIFY(!session.securityEnabled());
    QCOMPARE(coretest::messages(prompts).size(), 1);
    // Only the start is compared; the reason that follows is left open.
    QVERIFY(coretest::messages(prompts).first().startsWith(
        QLatin1String("Arquebel Software|The user accounts cannot be read: ")));
    // The attempt to read the accounts must not leave a new, empty database behind.
    QVERIFY(!QFile::exists(arq::securityDbPath()));
}

void TestLogin::flippingTwiceRestores()
{
    arq::Session session;

    // An administrator not named "Admin", so that the first flip, which turns security on, is
    // allowed.
    QVERIFY(makeAccounts({{QStringLiteral("Boss"), QStringLiteral("x"), true, QStringLiteral("3")}}));
    session.setAccessLevel(QStringLiteral("3"));
    arq::ScriptedPrompts prompts;
    QVERIFY(arq::toggleSecurity(session));
    QVERIFY(session.securityEnabled());
    QVERIFY(arq::toggleSecurity(session));
    QVERIFY(!session.securityEnabled());
    QVERIFY(coretest::messages(prompts).isEmpty());
}

void TestLogin::switchNeedsAdministrator_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("refusal");   // "" when the switch flips
    const QString readOnly = QStringLiteral("ARQB Notice|") + arq::readOnlyRefusalText();
    QTest::newRow("read only") << "1" << readOnly;
    // Text that is no known level is treated like the lowest one and gets the read-only refusal.
    QTest::newRow("not a level") << "banana" << readOnly;
    QTest::newRow("read/write") << "2"
                                << "ARQB Notice|Only an administrator can change the security setting.";
    QTest::newRow("administrator") << "3" << "";
}

// Like every other write, the switch checks the run's level itself,
// whatever state the menu is in.
void TestLogin::switchNeedsAdministrator()
{
    arq::Session session;

    QFETCH(QString, level);
    QFETCH(QString, refusal);
    // With this account present the check of the accounts would pass, so each refusal comes from
    // the run's own level.
    QVERIFY(makeAccounts({{QStringLiteral("Boss"), QStringLiteral("x"), true, QStringLiteral("3")}}));
    session.setAccessLevel(level);
    // The level matters in both directions: a read/write user can turn security neither on nor
    // off. Each pass has its own prompts, so exactly one refusal is expected per pass.
    for (const bool startsOn : {false, true}) {
        session.setSecurityEnabled(startsOn);
        arq::ScriptedPrompts prompts;
        QCOMPARE(arq::toggleSecurity(session), refusal.isEmpty());
        QCOMPARE(session.securityEnabled(), refusal.isEmpty() ? !startsOn : startsOn);
        QCOMPARE(coretest::messages(prompts), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
    }
}

void TestLogin::switchStoredOnlyForAdministrator_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("stored");
    QTest::newRow("read only") << "1" << 0;
    QTest::newRow("read/write") << "2" << 0;
    QTest::newRow("administrator") << "3" << 1;
}

// The closing stores the switch only for a run that may change it: a switch
// turned on behind the menu's back by a lesser user is never written.
void TestLogin::switchStoredOnlyForAdministrator()
{
    QFETCH(QString, level);
    QFETCH(int, stored);
    // Session and databases both come from the folder, because the closing below is handed only
    // the session.
    arq::Session& session = m_folder->session();
    arq::Databases& databases = m_folder->databases();
    session.setAccessLevel(level);
    // Sets up by hand the open connection and recordset on the stored setting that the closing
    // finds at the end of a run.
    databases.adoSecurityConn = std::make_unique<arq::db::Connection>();
    QVERIFY(databases.adoSecurityConn->open(arq::securityDbPath(), true));
    databases.adoSecurityRS = std::make_unique<arq::db::Recordset>();
    QVERIFY(!databases.adoSecurityRS->open(*databases.adoSecurityConn, QStringLiteral("select enabled from System")).failed());
    // Set directly and not through toggleSecurity(), which would refuse the lesser levels before
    // the closing could be tested.
    session.setSecurityEnabled(true);
    arq::ScriptedPrompts prompts;
    arq::closeDatabaseAndTell(session, false);
    // The recordset was opened on the connection and so goes first. Both are closed before the
    // stored value is read back from the file.
    databases.adoSecurityRS.reset();
    databases.adoSecurityConn.reset();
    // Only zero or not zero is compared, so the test does not depend on which number stands for
    // on.
    QCOMPARE(coretest::scalarOn(arq::securityDbPath(), QStringLiteral("SELECT Enabled FROM System")).toInt() != 0,
             stored != 0);
    // A switch that is not stored is passed over silently: the lesser user gets no message about
    // it.
    QCOMPARE(coretest::messages(prompts), QStringList{});
}

// The dialog tests need widgets, hence the main function that makes a full application object and
// not the one without a GUI.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
