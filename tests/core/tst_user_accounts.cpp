// The account rules and the Users window.
#include "app/run_session.h"
#include "core/rules/connections.h"
#include "core/frmLogin.h"
#include "core/frmUsers.h"
#include "core/rules/passwords.h"
#include "core/rules/user_accounts.h"
#include "platform/db/connection.h"
#include "platform/prompt.h"
#include "platform/prompts_about.h"
#include "platform/session.h"
#include "schema/create_databases.h"
#include "support/active_opener.h"
#include "support/file_bytes.h"
#include "support/outside_sqlite.h"
#include "support/test_env.h"

#include <QComboBox>
#include <QtEndian>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace arq;

namespace {

// A security database with the given accounts ("id:level", password "pw-<id>").
struct SecurityFixture {
    // Declared before conn, so it is built first and destroyed last: the connection is gone before
    // the folder object is.
    arqtest::TempDataFolder folder;
    db::Connection conn;
    // False until the constructor has created, opened and filled the database. A constructor
    // returns nothing, so each test checks this before it relies on the accounts.
    bool ok = false;

    // With no accounts given, the Users table stays empty. The rows go in by plain SQL, past
    // UserAccounts::save, so neither the account rules nor the hashing apply to them: "boss:3" is
    // stored with the password text "pw-boss". passwordMatches is expected to accept such a stored
    // value too (windowEditLevelKeepsPassword).
    explicit SecurityFixture(const QStringList& accounts = {})
    {
        folder.session().setAccessLevel(QStringLiteral("3"));   // the window is an administrator's
        db::DbError error;
        // The open is tried only once the file has been created; a failure of either leaves ok
        // false.
        ok = createSecurityDatabase(securityDbPath(), &error) && conn.open(securityDbPath());
        for (const QString& a : accounts) {
            // "boss:3" gives the ID "boss" here and the level "3" below. An ID in these lists
            // cannot hold a colon, as the text after the first one is taken for the level.
            const QString id = a.section(QLatin1Char(':'), 0, 0);
            // Testing ok first stops the inserts at the first failure, and no later success can
            // turn ok true again.
            ok = ok && conn.execute(QStringLiteral("INSERT INTO Users (userID, password, accessLevel) VALUES (?, ?, ?)"),
                                    {id, QStringLiteral("pw-") + id, a.section(QLatin1Char(':'), 1, 1)});
        }
    }
    // Reads the accounts anew at each call through the fixture's own connection, so a test
    // compares what is in the file, not what the window holds. A read that finds nothing to return
    // gives an empty list, the same as an empty table.
    QVector<UserAccount> rows()
    {
        db::ReadResult<QVector<UserAccount>> r = UserAccounts(conn).load();
        return r.found() ? std::move(r).takeValue() : QVector<UserAccount>();
    }
    // The accounts in the "id:level" form the constructor takes, in the order load() gives them.
    // Passwords are left out, so a changed password does not show here.
    QStringList summary()
    {
        QStringList s;
        for (const UserAccount& a : rows())
            s << a.userID + QLatin1Char(':') + a.accessLevel;
        return s;
    }
    // Finds an account by its exact ID, letter case included. The result is a copy: changing it
    // alters nothing stored until it is passed to save(). An unknown ID gives an account with
    // empty texts, on which a comparison with the expected level fails.
    UserAccount account(const QString& id)
    {
        for (const UserAccount& a : rows()) {
            if (a.userID == id)
                return a;
        }
        return {};
    }
};

// Used as a truth value: null reads as false. A widget counts as visible only when its window is
// shown too, so a test calls w.show() before it asks.
QPushButton* visibleButton(QPushButton* b)
{
    return b->isVisible() ? b : nullptr;
}

} // namespace

// The first four tests call UserAccounts directly; the window tests work frmUsers through its
// buttons and fields, then mostly check the file through the fixture. Each test and each data row
// builds its own SecurityFixture, before the window, so no test depends on accounts another one
// left.
class TestUserAccounts : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void passwordIsStoredAsHash();
    void userIdsDifferInLetterCase();

    void windowShowsNoStoredPassword();
    void windowAddOnEmptyTableRefusesMissingLevel();
    void windowAddKeepsShownLevel();
    void windowEditLevelKeepsPassword();
    void nonAsciiPasswordLogsIn();
    void windowRefusesDeletingLastAdministrator();
    void windowReportsFailedUpdate();
    void windowNamesTheUsersDatabaseHeld_data();
    void windowNamesTheUsersDatabaseHeld();
    void windowMoveButtonsStopAtTheEnds();
    void windowCancelReturns_data();
    void windowCancelReturns();
    void windowEscape();
    void windowOpenedUnderAHoldTellsOnceAndReadsAfter();
};

// One row is one request put to a fresh database. The values follow the order of the columns, and
// plain literals such as "add" arrive in the QString columns as QString.
void TestUserAccounts::rules_data()
{
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<bool>("security");
    QTest::addColumn<QString>("operation");   // add, edit:<id>, delete:<id>
    QTest::addColumn<QString>("userID");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");      // empty: allowed

    // Level 3 is the administrator's. With the first list boss is the last administrator; with the
    // second, chief remains when boss goes.
    const QStringList one = {QStringLiteral("boss:3"), QStringLiteral("clerk:2")};
    const QStringList two = {QStringLiteral("boss:3"), QStringLiteral("chief:3"), QStringLiteral("clerk:2")};
    QTest::newRow("empty user ID") << one << false << "add" << "" << "2" << "pw" << msgUserIdRequired();
    // Spaces alone count as no user ID: the same message as for the empty one.
    QTest::newRow("blank user ID") << one << false << "add" << "   " << "2" << "pw" << msgUserIdRequired();
    QTest::newRow("duplicate user ID") << one << false << "add" << "clerk" << "1" << "pw" << msgUserIdTaken("clerk");
    // The edited account is clerk, and the ID it would take belongs to another row. The empty
    // password is no reason for refusal on an edit, unlike on an add.
    QTest::newRow("edit to a taken user ID") << one << false << "edit:clerk" << "boss" << "2" << "" << msgUserIdTaken("boss");
    // "0" and, in the next row, an empty text are both refused as no level chosen.
    QTest::newRow("no level") << one << false << "add" << "new" << "0" << "pw" << msgLevelRequired();
    QTest::newRow("level not a number") << one << false << "add" << "new" << "" << "pw" << msgLevelRequired();
    QTest::newRow("new account without password") << one << false << "add" << "new" << "1" << "" << msgPasswordRequired();
    QTest::newRow("new account") << one << false << "add" << "new" << "1" << "pw" << QString();
    // A delete uses neither user ID, level nor password, so those columns are empty. The same
    // request is allowed two rows further down, where only the security flag differs.
    QTest::newRow("delete last administrator, security on") << one << true << "delete:boss" << "" << "" << "" << msgLastAdministrator();
    QTest::newRow("demote last administrator, security on") << one << true << "edit:boss" << "boss" << "2" << "" << msgLastAdministrator();
    QTest::newRow("delete last administrator, security off") << one << false << "delete:boss" << "" << "" << "" << QString();
    QTest::newRow("demote last administrator, security off") << one << false << "edit:boss" << "boss" << "1" << "" << QString();
    QTest::newRow("delete one of two administrators") << two << true << "delete:boss" << "" << "" << "" << QString();
    // chief goes from 3 to 2 while boss:3 stays, so an administrator is left and the change is
    // stored.
    QTest::newRow("demote one of two administrators") << two << true << "edit:chief" << "chief" << "2" << "" << QString();
    // The rule looks at the level, not the name: the account is still at level 3 under its new ID,
    // so this is no loss of the last administrator.
    QTest::newRow("rename last administrator") << one << true << "edit:boss" << "owner" << "3" << "" << QString();
    QTest::newRow("delete a user beside the last administrator") << one << true << "delete:clerk" << "" << "" << "" << QString();
}

// Works out from the row what the table should hold, carries out the request, then compares the
// result and the table with it. An empty message in the row means the request must succeed.
void TestUserAccounts::rules()
{
    QFETCH(QStringList, accounts);
    QFETCH(bool, security);
    QFETCH(QString, operation);
    QFETCH(QString, userID);
    QFETCH(QString, level);
    QFETCH(QString, password);
    QFETCH(QString, message);

    SecurityFixture fx(accounts);
    QVERIFY(fx.ok);
    // Read before the request, as both outcomes are measured against it: a success as this list
    // with one change, a refusal as this very list.
    const QStringList before = fx.summary();
    UserAccounts store(fx.conn);
    AccountResult result;
    QStringList expected = before;
    if (operation == QLatin1String("add")) {
        // Row ID 0 marks an account not stored yet. Its password member stays empty, as the typed
        // password goes to save() as a separate argument.
        UserAccount a{0, userID, QString(), level};
        result = store.save(a, password, security);
        expected << userID + QLatin1Char(':') + level;
    } else if (operation.startsWith(QLatin1String("edit:"))) {
        // "edit:" is five characters, so "edit:clerk" leaves "clerk". The account must be one of
        // the row's accounts, or the entry looked up next is not found.
        UserAccount a = fx.account(operation.mid(5));
        // Done before the two assignments below, because the entry is looked up by the old ID and
        // level: for "edit:chief" it finds "chief:3" and puts "chief:2" in its place.
        expected.replace(expected.indexOf(a.userID + QLatin1Char(':') + a.accessLevel), userID + QLatin1Char(':') + level);
        a.userID = userID;
        a.accessLevel = level;
        result = store.save(a, password, security);
    } else {
        // "delete:" is seven characters, so "delete:boss" leaves "boss".
        const UserAccount a = fx.account(operation.mid(7));
        expected.removeAll(a.userID + QLatin1Char(':') + a.accessLevel);
        // The account is removed by its row ID, which is why it is read from the table first.
        result = store.remove(a.rowId, security);
    }
    QCOMPARE(result.ok, message.isEmpty());
    QCOMPARE(result.message, message);
    // In these rows refused is the opposite of ok, since each failure expected here comes from a
    // rule and none from the database.
    QCOMPARE(result.refused, !message.isEmpty());
    // Both lists are sorted because the prediction keeps its own order. Renaming boss to owner
    // gives "owner:3", "clerk:2" here, whatever order the table is read in.
    expected.sort();
    QStringList after = fx.summary();
    after.sort();
    if (message.isEmpty())
        QCOMPARE(after, expected);
    else
        QCOMPARE(fx.summary(), before);   // a refusal stores nothing
}

// Follows one account through three saves: a new password is stored as a hash, an edit with no
// password leaves that hash, and an edit with another password replaces it.
void TestUserAccounts::passwordIsStoredAsHash()
{
    SecurityFixture fx;
    QVERIFY(fx.ok);
    UserAccounts store(fx.conn);
    UserAccount a{0, QStringLiteral("owner"), QString(), QStringLiteral("3")};
    QVERIFY(store.save(a, QStringLiteral("Secret 1"), true).ok);
    const QString stored = fx.account(QStringLiteral("owner")).password;
    // The encoded form of an Argon2 hash begins with its variant's name, such as "$argon2id$", so
    // the prefix tells a hash from the typed text.
    QVERIFY(stored.startsWith(QLatin1String("$argon2")));
    QVERIFY(!stored.contains(QLatin1String("Secret")));
    QVERIFY(passwordMatches(QStringLiteral("Secret 1"), stored));
    // Only the first letter's case differs, and that is enough for no match.
    QVERIFY(!passwordMatches(QStringLiteral("secret 1"), stored));

    // An empty password on an edit keeps the stored one; a typed one replaces it.
    a = fx.account(QStringLiteral("owner"));
    a.accessLevel = QStringLiteral("3");
    QVERIFY(store.save(a, QString(), true).ok);
    // Compared as text, not with passwordMatches: hashing the same password again with a new salt
    // would still match but give another string.
    QCOMPARE(fx.account(QStringLiteral("owner")).password, stored);
    QVERIFY(store.save(a, QStringLiteral("Other"), true).ok);
    QVERIFY(passwordMatches(QStringLiteral("Other"), fx.account(QStringLiteral("owner")).password));
}

// "Admin" is there already, and "admin" is saved beside it instead of being refused as taken: the
// duplicate check goes by exact letters.
void TestUserAccounts::userIdsDifferInLetterCase()
{
    SecurityFixture fx({QStringLiteral("Admin:3")});
    QVERIFY(fx.ok);
    UserAccount a{0, QStringLiteral("admin"), QString(), QStringLiteral("2")};
    QVERIFY(UserAccounts(fx.conn).save(a, QStringLiteral("pw"), true).ok);
    QCOMPARE(fx.rows().size(), 2);
}

// ---- The window ---------------------------------------------------------------

void TestUserAccounts::windowShowsNoStoredPassword()
{
    SecurityFixture fx({QStringLiteral("alice:2"), QStringLiteral("bob:3")});
    QVERIFY(fx.ok);
    // Set before the window is built, which is expected to show it in its "Enabled" label from the
    // start.
    fx.folder.session().setSecurityEnabled(true);
    // The window is not shown in this test: the first record must be in the fields as soon as the
    // constructor returns.
    frmUsers w(arq::runSession());
    QCOMPARE(w.windowTitle(), QStringLiteral(" Arquebel - Users"));
    QCOMPARE(w.Label1->text() + w.lblEnabled->text(), QStringLiteral("Security is currently Enabled"));
    QCOMPARE(w.txtFields[0]->text(), QStringLiteral("alice"));
    // The password box stays empty although alice has a stored password. An empty box is also what
    // save() takes as "keep the stored one".
    QCOMPARE(w.txtFields[1]->text(), QString());
    QCOMPARE(w.txtFields[1]->echoMode(), QLineEdit::Password);
    // alice's level 2 reads as "Read/Write", and bob's level 3 below as "Administrator".
    QCOMPARE(w.cmbAccessLevel->currentText(), QStringLiteral("Read/Write"));
    QCOMPARE(w.lblStatus->text(), QStringLiteral("Record: 1"));
    // Outside Add and Edit the fields are locked.
    QVERIFY(!w.txtFields[0]->isEnabled());
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    QCOMPARE(w.txtFields[0]->text(), QStringLiteral("bob"));
    QCOMPARE(w.txtFields[1]->text(), QString());
    QCOMPARE(w.cmbAccessLevel->currentText(), QStringLiteral("Administrator"));
    QCOMPARE(w.lblStatus->text(), QStringLiteral("Record: 2"));
}

void TestUserAccounts::windowAddOnEmptyTableRefusesMissingLevel()
{
    SecurityFixture fx;
    QVERIFY(fx.ok);
    ScriptedPrompts prompts;
    frmUsers w(arq::runSession());
    w.show();
    QCOMPARE(w.lblEnabled->text(), QStringLiteral("Disabled"));
    // With no record there is no level to show, so nothing is selected; the Add below therefore
    // starts without one.
    QCOMPARE(w.cmbAccessLevel->currentIndex(), -1);
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    QCOMPARE(w.lblStatus->text(), QStringLiteral("Add record"));
    QVERIFY(visibleButton(w.cmdUpdate) && !visibleButton(w.cmdAdd));
    QTest::keyClicks(w.txtFields[0], QStringLiteral("owner"));
    QTest::keyClicks(w.txtFields[1], QStringLiteral("pa55"));
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);

    // Refused: the message, nothing stored, the typed text kept.
    QCOMPARE(prompts.texts(), QStringList{msgLevelRequired()});
    // A refusal by a rule carries this title. A failure of the database is told under
    // applicationTitle() instead, as windowReportsFailedUpdate checks.
    QCOMPARE(prompts.last().title, QStringLiteral("ARQB Notice"));
    QVERIFY(fx.rows().isEmpty());
    QVERIFY(w.adding());
    QCOMPARE(w.txtFields[0]->text(), QStringLiteral("owner"));

    // Entry 2 of the list stands for level "3", one more than its index.
    w.cmbAccessLevel->setCurrentIndex(2);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test sends the signal itself.
    emit w.cmbAccessLevel->activated(2);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    QVERIFY(!w.adding());
    const UserAccount stored = fx.account(QStringLiteral("owner"));
    QCOMPARE(stored.accessLevel, QStringLiteral("3"));
    QVERIFY(passwordMatches(QStringLiteral("pa55"), stored.password));
    QCOMPARE(w.lblStatus->text(), QStringLiteral("Record: 1"));
    // Once stored, the typed password is gone from the box.
    QCOMPARE(w.txtFields[1]->text(), QString());
    QVERIFY(!w.txtFields[0]->isEnabled());
}

// Add takes over the level of the record on view: with boss:3 shown and the level left alone, zed
// is stored at level 3.
void TestUserAccounts::windowAddKeepsShownLevel()
{
    SecurityFixture fx({QStringLiteral("boss:3")});
    QVERIFY(fx.ok);
    ScriptedPrompts prompts;
    frmUsers w(arq::runSession());
    w.show();
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    QTest::keyClicks(w.txtFields[0], QStringLiteral("zed"));
    QTest::keyClicks(w.txtFields[1], QStringLiteral("pw"));
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    QCOMPARE(prompts.texts(), QStringList());
    QCOMPARE(fx.account(QStringLiteral("zed")).accessLevel, QStringLiteral("3"));
    QCOMPARE(w.txtFields[0]->text(), QStringLiteral("zed"));
    QCOMPARE(w.lblStatus->text(), QStringLiteral("Record: 2"));

    // A second account with the same ID is refused.
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    QTest::keyClicks(w.txtFields[0], QStringLiteral("zed"));
    QTest::keyClicks(w.txtFields[1], QStringLiteral("pw"));
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    // The first save showed no message, so the list holds only this refusal.
    QCOMPARE(prompts.texts(), QStringList{msgUserIdTaken(QStringLiteral("zed"))});
    QCOMPARE(fx.rows().size(), 2);
}

void TestUserAccounts::windowEditLevelKeepsPassword()
{
    SecurityFixture fx({QStringLiteral("alice:1"), QStringLiteral("boss:3")});
    QVERIFY(fx.ok);
    ScriptedPrompts prompts;
    frmUsers w(arq::runSession());
    w.show();
    // The window opens on the first record, alice, so she is the one edited.
    QTest::mouseClick(w.cmdEdit, Qt::LeftButton);
    QCOMPARE(w.lblStatus->text(), QStringLiteral("Edit record"));
    // Entry 1 is level "2"; as above, the signal has to be sent by hand.
    w.cmbAccessLevel->setCurrentIndex(1);
    emit w.cmbAccessLevel->activated(1);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    QCOMPARE(prompts.texts(), QStringList());
    const UserAccount alice = fx.account(QStringLiteral("alice"));
    QCOMPARE(alice.accessLevel, QStringLiteral("2"));
    // The password box was left empty during the edit, so the password the fixture stored must
    // still match.
    QVERIFY(passwordMatches(QStringLiteral("pw-alice"), alice.password));
}

// A password with letters beyond ASCII, typed in the accounts window, is
// the one the login accepts, and only it.
void TestUserAccounts::nonAsciiPasswordLogsIn()
{
    SecurityFixture fx({QStringLiteral("boss:3")});
    QVERIFY(fx.ok);
    ScriptedPrompts prompts;
    const QString password = QStringLiteral("M\u00fcller-p\u00e4ss");
    {
        // The window lives only in this block, so it is gone before the login is tried.
        frmUsers w(arq::runSession());
        w.show();
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        // insert() puts the text in without key events, so the letters beyond ASCII do not depend
        // on how the test library turns characters into keys.
        w.txtFields[0]->insert(QStringLiteral("J\u00fcrgen"));
        w.txtFields[1]->insert(password);
        QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
        QCOMPARE(prompts.texts(), QStringList());
    }
    // The fixture's connection is finished with; rows() and account() cannot be used from here on.
    fx.conn.close();
    fx.folder.session().setSecurityEnabled(true);
    // A session of its own, so that the user ID checked below can only have come from the login
    // dialog.
    Session loginSession;
    // Each attempt gets a new dialog, so LoginSucceeded never carries over from the one before.
    // The dialog is not shown: click() runs the OK button's handler directly.
    auto login = [&](const QString& typed) {
        frmLogin dlg(loginSession);
        dlg.txtUserName->setText(QStringLiteral("J\u00fcrgen"));
        dlg.txtPassword->setText(typed);
        dlg.cmdOK->click();
        return dlg.LoginSucceeded;
    };
    QVERIFY(login(password));
    QCOMPARE(loginSession.userId(), QStringLiteral("J\u00fcrgen"));
    // Three near misses: the same word without the marks, then in capitals, then one letter short.
    // They would pass if the password were simplified, compared without regard to case or cut at
    // its end.
    QVERIFY(!login(QStringLiteral("Muller-pass")));
    QVERIFY(!login(QStringLiteral("M\u00dcLLER-P\u00c4SS")));
    QVERIFY(!login(QStringLiteral("M\u00fcller-p\u00e4s")));
}

void TestUserAccounts::windowRefusesDeletingLastAdministrator()
{
    SecurityFixture fx({QStringLiteral("alice:1"), QStringLiteral("boss:3")});
    QVERIFY(fx.ok);
    // The last administrator is protected only while security is on; the rules() rows with it off
    // allow the same delete.
    fx.folder.session().setSecurityEnabled(true);
    ScriptedPrompts prompts;
    frmUsers w(arq::runSession());
    w.show();
    // The accounts are alice, then boss, so this moves to the administrator.
    QTest::mouseClick(w.cmdLast, Qt::LeftButton);
    QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
    QCOMPARE(prompts.texts(), QStringList{msgLastAdministrator()});
    QCOMPARE(fx.rows().size(), 2);
    QCOMPARE(w.txtFields[0]->text(), QStringLiteral("boss"));

    // Deleting another account moves to the next one, or the last.
    QTest::mouseClick(w.cmdFirst, Qt::LeftButton);
    QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
    QCOMPARE(fx.summary(), QStringList{QStringLiteral("boss:3")});
    QCOMPARE(w.txtFields[0]->text(), QStringLiteral("boss"));
    // Still the one refusal from above: the delete that succeeded showed no message.
    QCOMPARE(prompts.texts().size(), 1);
}

void TestUserAccounts::windowReportsFailedUpdate()
{
    SecurityFixture fx({QStringLiteral("boss:3")});
    QVERIFY(fx.ok);
    // The trigger makes SQLite fail each insert into Users with this text, a database failure
    // without a full disk. It is made after the fixture has stored boss, whose own insert it would
    // stop.
    QVERIFY(fx.conn.execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON Users BEGIN SELECT RAISE(ABORT, 'the disk is full'); END")));
    ScriptedPrompts prompts;
    frmUsers w(arq::runSession());
    w.show();
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    QTest::keyClicks(w.txtFields[0], QStringLiteral("clerk"));
    QTest::keyClicks(w.txtFields[1], QStringLiteral("pw"));
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY2(prompts.last().text.contains(QLatin1String("the disk is full")), qPrintable(prompts.last().text));
    QCOMPARE(prompts.last().title, applicationTitle());
    // After the failure the window is still in Add mode with the typed ID, so Update can be
    // pressed again.
    QVERIFY(w.adding());
    QCOMPARE(w.txtFields[0]->text(), QStringLiteral("clerk"));
    QCOMPARE(fx.rows().size(), 1);
}

void TestUserAccounts::windowNamesTheUsersDatabaseHeld_data()
{
    QTest::addColumn<QString>("button");
    // How long the other program keeps its hold, in milliseconds. What counts is its relation to
    // db::kBusyTimeoutMs, the wait of the program's own connections: the short rows need 1500 to
    // be less than that.
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QStringList>("stored");   // the accounts after the click
    QTest::addColumn<QString>("message");      // empty: none
    const QStringList before = {QStringLiteral("alice:1"), QStringLiteral("boss:3")};
    const QString inUse = QStringLiteral("The users' database is in use by another program.  Try again when that "
                                         "program has finished with it.");
    // A hold shorter than the wait: the save waits for it, then is stored.
    QTest::newRow("Update of a new account, short hold")
        << "update" << 1500 << QStringList{QStringLiteral("alice:1"), QStringLiteral("boss:3"), QStringLiteral("clerk:1")}
        << QString();
    // The window stands on the first record, alice, so boss is what remains.
    QTest::newRow("Delete, short hold") << "delete" << 1500 << QStringList{QStringLiteral("boss:3")} << QString();
    // A hold that outlasts the wait: refused, told as that database's
    // hold, not the collection's, with no error number; nothing changes.
    QTest::newRow("Update of a new account, hold past the wait")
        << "update" << db::kBusyTimeoutMs + 4000 << before
        << QStringLiteral("The account was not saved.\n") + inUse
               + QStringLiteral("\nThe accounts are kept as they were; the window still shows what you entered.");
    // Four seconds beyond the wait, so the hold is still there when the wait runs out, even if the
    // click comes a little after the hold began.
    QTest::newRow("Delete, hold past the wait") << "delete" << db::kBusyTimeoutMs + 4000 << before
                                                << QStringLiteral("The account was not removed.\n") + inUse
                                                       + QStringLiteral("\nThe account is kept.");
}

// Update and Delete are requests of the owner's: under another program's
// hold of the users' database they wait for it, then store, or say what
// was not done, the cause and what stays.
void TestUserAccounts::windowNamesTheUsersDatabaseHeld()
{
    QFETCH(QString, button);
    QFETCH(int, holdMs);
    QFETCH(QStringList, stored);
    QFETCH(QString, message);
    SecurityFixture fx({QStringLiteral("alice:1"), QStringLiteral("boss:3")});
    QVERIFY(fx.ok);
    ScriptedPrompts prompts;
    frmUsers w(arq::runSession());
    w.show();
    // The entry is typed before the hold starts, so the typing uses up none of a short hold and
    // only the save itself meets the lock.
    if (button == u"update") {
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        QTest::keyClicks(w.txtFields[0], QStringLiteral("clerk"));
        QTest::keyClicks(w.txtFields[1], QStringLiteral("pw"));
        // The third field holds the level as text; set here directly instead of through the list
        // of levels.
        w.txtFields[2]->setText(QStringLiteral("1"));
    }
    arqtest::OutsideHolder other(securityDbPath(), holdMs, arqtest::OutsideHolder::Work::Nothing);
    // The lock must be in place before the click, or the save could go through without meeting it.
    QVERIFY(other.holding());
    // The click returns only when the request has been stored or given up, so the messages can be
    // compared on the next line.
    QTest::mouseClick(button == u"update" ? w.cmdUpdate : w.cmdDelete, Qt::LeftButton);
    QCOMPARE(prompts.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(prompts.last().title, applicationTitle());
    // The hold is over before the fixture reads the table, so that this read does not meet it.
    QVERIFY(other.end());
    QCOMPARE(fx.summary(), stored);
    // A save refused keeps what was typed, in edit mode.
    if (button == u"update") {
        // Add mode lasts exactly where a message was expected. The ID reads "clerk" either way: as
        // the typed text after a refusal, as the new record after a save.
        QCOMPARE(w.adding(), !message.isEmpty());
        QCOMPARE(w.txtFields[0]->text(), QStringLiteral("clerk"));
    }
}

void TestUserAccounts::windowMoveButtonsStopAtTheEnds()
{
    SecurityFixture fx({QStringLiteral("a:1"), QStringLiteral("b:2"), QStringLiteral("c:3")});
    QVERIFY(fx.ok);
    frmUsers w(arq::runSession());
    w.show();
    // Previous on the first record and, below, Next on the last leave the record where it is
    // instead of wrapping round or emptying the fields.
    QTest::mouseClick(w.cmdPrevious, Qt::LeftButton);
    QCOMPARE(w.txtFields[0]->text(), QStringLiteral("a"));
    QTest::mouseClick(w.cmdLast, Qt::LeftButton);
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    QCOMPARE(w.txtFields[0]->text(), QStringLiteral("c"));
    QCOMPARE(w.lblStatus->text(), QStringLiteral("Record: 3"));
    // The keys move like the buttons: Home to a, Down to b, Ctrl+Down to c, Page Up back to b.
    QTest::keyClick(&w, Qt::Key_Home);
    QCOMPARE(w.txtFields[0]->text(), QStringLiteral("a"));
    QTest::keyClick(&w, Qt::Key_Down);
    QCOMPARE(w.txtFields[0]->text(), QStringLiteral("b"));
    QTest::keyClick(&w, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(w.txtFields[0]->text(), QStringLiteral("c"));
    QTest::keyClick(&w, Qt::Key_PageUp);
    QCOMPARE(w.txtFields[0]->text(), QStringLiteral("b"));
}

void TestUserAccounts::windowCancelReturns_data()
{
    QTest::addColumn<bool>("addFirst");
    QTest::addColumn<QString>("shown");
    // After an edit with no Add in this window: the first record.
    QTest::newRow("edit, cancel") << false << "a";
    // After an Add: the record shown when Add was pressed.
    QTest::newRow("add, cancel") << true << "c";
}

void TestUserAccounts::windowCancelReturns()
{
    QFETCH(bool, addFirst);
    QFETCH(QString, shown);
    SecurityFixture fx({QStringLiteral("a:1"), QStringLiteral("b:2"), QStringLiteral("c:3")});
    QVERIFY(fx.ok);
    frmUsers w(arq::runSession());
    w.show();
    // Starting from c makes the two outcomes differ: a cancelled Edit ends on a, a cancelled Add
    // comes back to c.
    QTest::mouseClick(w.cmdLast, Qt::LeftButton);
    QTest::mouseClick(addFirst ? w.cmdAdd : w.cmdEdit, Qt::LeftButton);
    // Changes the ID on screen, so a cancel that left the typed text, or stored it, would show in
    // the checks below.
    QTest::keyClicks(w.txtFields[0], QStringLiteral("x"));
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    QCOMPARE(w.txtFields[0]->text(), shown);
    QVERIFY(!w.txtFields[0]->isEnabled());
    QVERIFY(visibleButton(w.cmdAdd) && !visibleButton(w.cmdCancel));
    // The brackets around the list are needed: the preprocessor would take the commas between its
    // entries for commas between macro arguments.
    QCOMPARE(fx.summary(), (QStringList{QStringLiteral("a:1"), QStringLiteral("b:2"), QStringLiteral("c:3")}));
}

// Escape while editing neither closes the window nor ends the edit; once Cancel has ended it, the
// same key closes the window.
void TestUserAccounts::windowEscape()
{
    SecurityFixture fx({QStringLiteral("a:1")});
    QVERIFY(fx.ok);
    frmUsers w(arq::runSession());
    w.show();
    QTest::mouseClick(w.cmdEdit, Qt::LeftButton);
    QTest::keyClick(w.txtFields[0], Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QVERIFY(w.editing());
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

// The window opened, from another window, while another program holds the
// users' database (BEGIN EXCLUSIVE, where reads wait too): the accounts could
// not be read, told once in the users' database's words on the window
// itself, which is on top after OK; it says so above its fields and takes no
// Add, Edit or Delete. Once that program has finished the window reads them
// by itself, writing nothing.
void TestUserAccounts::windowOpenedUnderAHoldTellsOnceAndReadsAfter()
{
    SecurityFixture fx({QStringLiteral("alice:1"), QStringLiteral("boss:3")});
    QVERIFY(fx.ok);
    // The table the other program saves into while it holds the file.
    QVERIFY(fx.conn.execute(QStringLiteral(
        "CREATE TABLE Firearm (Manufacturer TEXT, Model TEXT, Type TEXT, CalOrGauge TEXT, SerialNo TEXT)")));
    // Closed so that the fixture's own connection stays out of the hold and adds no write to the
    // count below.
    fx.conn.close();
    // The file's change counter: the other program's save is the one write.
    const auto writes = [] {
        const QByteArray bytes = arqtest::readAll(securityDbPath());
        // An SQLite file keeps its change counter as four bytes, highest first, at offset 24, so
        // 28 bytes are needed to read it. A shorter or unread file gives 0.
        return bytes.size() >= 28 ? qFromBigEndian<quint32>(bytes.constData() + 24) : 0u;
    };
    const quint32 writesBefore = writes();
    // A zero would mean the counter was not read, and the comparison at the end would then prove
    // nothing.
    QVERIFY(writesBefore > 0);

    // Another window is active first, so it means something that the Users window is the active
    // one after the message.
    arqtest::ActiveOpener opener;
    QVERIFY(opener.active());

    ScriptedPrompts prompts;
    // Held by a pointer so that the test can end and destroy it while the Users window stays open.
    auto other = std::make_unique<arqtest::OutsideHold>(securityDbPath(), QStringLiteral("writer"), 120);
    QVERIFY(other->holding());
    frmUsers w(arq::runSession());
    w.show();
    QCoreApplication::processEvents();
    QCOMPARE(prompts.texts(), QStringList{QStringLiteral("The users' database is in use by another program.  Try "
                                                         "again when that program has finished with it.")});
    QCOMPARE(prompts.last().title, applicationTitle());
    // value(0) gives an empty entry when no message was recorded, so the comparison fails in the
    // ordinary way instead of the index being out of range.
    QCOMPARE(arq::shownOn(prompts).value(0).data(), static_cast<QObject*>(&w));
    // The window system activates windows in its own time, so this is tried repeatedly and not
    // compared once.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&w));
    QVERIFY(w.lblNotRead->isVisibleTo(&w));
    QCOMPARE(w.lblNotRead->text(), QStringLiteral("The accounts could not be read. They take no changes until they "
                                                  "are read; the window reads them again by itself."));
    for (QPushButton* b : {w.cmdAdd, w.cmdEdit, w.cmdDelete})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(!w.txtFields[0]->isEnabled());
    QCOMPARE(w.txtFields[0]->text(), QString());

    QVERIFY(other->end());
    other.reset();
    // Nothing is clicked or called here: the accounts must appear by the window's own repeated
    // reading, within five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(w.txtFields[0]->text(), QStringLiteral("alice"), 5000);
    QCOMPARE(w.lblStatus->text(), QStringLiteral("Record: 1"));
    QVERIFY(!w.lblNotRead->isVisibleTo(&w));
    for (QPushButton* b : {w.cmdAdd, w.cmdEdit, w.cmdDelete})
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    // The notice from the start is still the only one; the window's further tries told nothing.
    QCOMPARE(prompts.shown().size(), 1);
    // The one write is the save of the other program, so neither the reading nor the notice wrote
    // to the file.
    QCOMPARE(writes(), writesBefore + 1);
    // Opened after the counter was compared, so nothing this connection does can be counted.
    QVERIFY(fx.conn.open(securityDbPath()));
    QCOMPARE(fx.summary(), (QStringList{QStringLiteral("alice:1"), QStringLiteral("boss:3")}));
}

// Supplies main() with the application object that the windows need. The .moc file is included
// after it because the Q_OBJECT class is declared in a .cpp file, not in a header.
QTEST_MAIN(TestUserAccounts)
#include "tst_user_accounts.moc"
