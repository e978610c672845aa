/*
 * Checks a typed user name and password against the account rows of the security database and, on
 * a match, gives the session its user and access level. The constructor opens the dialog's own
 * connection and reads the accounts into a recordset that stays open until the dialog is
 * destroyed. OK walks that recordset, and a password found stored as plain text is replaced by its
 * hash on the row just matched. The caller learns the outcome from LoginSucceeded or from the
 * dialog's result code.
 */
#include "core/frmLogin.h"

#include "core/rules/connections.h"
#include "platform/widgets/wait_cursor.h"
#include "core/rules/passwords.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "platform/request_runner.h"
#include "platform/session.h"
#include "schema/schema.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmLogin::frmLogin(arq::Session& session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral(" Arquebel - Login"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    setModal(true);

    lblUserName = new QLabel(QStringLiteral("&User Name:"), this);
    lblUserName->setObjectName(QStringLiteral("lblLabels_0"));
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    lblUserName->setBuddy(txtUserName);
    lblPassword = new QLabel(QStringLiteral("&Password:"), this);
    lblPassword->setObjectName(QStringLiteral("lblLabels_1"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(txtPassword);
    Label1 = new QLabel(QStringLiteral("UserID and Password are case sensitive."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setStyleSheet(QStringLiteral("color: #C00000;"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Without this the button would become the default while it has the focus, and Enter would
    // cancel instead of pressing OK.
    cmdCancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(lblUserName, 0, 0);
    grid->addWidget(txtUserName, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Label1);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::reject);

    // Load: the default pointer, then the accounts.
    arq::releaseWaitCursor();
    arq::registerSchemas();
    // Both objects are made even if the opening below fails, since OK uses the recordset without a
    // null test.
    dfwLoginDB = std::make_unique<arq::db::Connection>();
    dfwLoginDB->setRegistry(&arq::db::SchemaRegistry::security());
    adoPrimaryLoginRS = std::make_unique<arq::db::Recordset>();
    // Accounts not read here (another program's hold) are read again at OK.
    if (dfwLoginDB->open(arq::securityDbPath(), true))
        static_cast<void>(adoPrimaryLoginRS->open(
            *dfwLoginDB, QStringLiteral("select userID,password,accessLevel from Users Order by userID")));
}

// The recordset reads through the connection, so it is closed and released first.
frmLogin::~frmLogin()
{
    if (adoPrimaryLoginRS)
        adoPrimaryLoginRS->close();
    adoPrimaryLoginRS.reset();
    if (dfwLoginDB)
        dfwLoginDB->close();
    dfwLoginDB.reset();
}

void frmLogin::cmdOK_Click()
{
    // A failed attempt must not keep the result of an earlier one; the flag is raised again only
    // at a match.
    LoginSucceeded = false;
    const QString user = txtUserName->text();
    const QString password = txtPassword->text();
    arq::db::Recordset& rs = *adoPrimaryLoginRS;
    // Accounts that could not be read are no wrong password: read again,
    // and told with the cause while they cannot be.
    if (const arq::db::ReadDone read = rs.isOpen() ? arq::db::ReadDone() : rs.requery(); read.failed()) {
        arq::msgBox(QStringLiteral("The user accounts cannot be read: ") + read.error().description, arq::Buttons::Ok,
                    arq::Icon::None, QStringLiteral("Login"));
        // The dialog stays open with what was typed, so OK can be pressed again.
        return;
    }
    if (rs.isOpen()) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            // QString compares exactly, which makes the user name case sensitive: Admin does not
            // match admin.
            if (rs.text(QStringLiteral("userID")) != user)
                continue;
            const QString stored = rs.text(QStringLiteral("password"));
            // A wrong password does not end the walk; a later row with the same userID is still
            // tried.
            if (!arq::passwordMatches(password, stored))
                continue;
            // This must run while the recordset stands on the matched row, because storeAsHash
            // writes to the current row. A failure there is told, and the login continues below.
            if (!arq::isPasswordHash(stored))
                storeAsHash(password);
            m_session.setUser(rs.text(QStringLiteral("userID")), rs.text(QStringLiteral("accessLevel")));
            LoginSucceeded = true;
            // Ends the dialog without passing through reject, which would set LoginSucceeded back
            // to false.
            done(QDialog::Accepted);
            return;
        }
    }
    arq::msgBox(QStringLiteral("Invalid UserID/Password combination, try again!"), arq::Buttons::Ok, arq::Icon::None,
                QStringLiteral("Login"));
    txtPassword->setFocus();
    txtPassword->selectAll();
}

// A password still stored as plain text is replaced by its hash once it has
// been proved. The login goes on when that cannot be stored.
void frmLogin::storeAsHash(const QString& password)
{
    // An empty hash means that hashing failed. It is not written, so the stored password remains
    // usable.
    const QString hash = arq::hashPassword(password);
    arq::db::Recordset& rs = *adoPrimaryLoginRS;
    // The save is a request of the owner's: it waits there for another
    // program's hold.
    const arq::RequestRunner::Running request(m_session.requests(), arq::RequestKind::Save);
    if (!hash.isEmpty()) {
        rs.setValue(QStringLiteral("password"), hash);
        if (rs.update())
            return;
    }
    // The error is taken before cancelUpdate, so that the message tells why the update failed and
    // not the state left by the cancelling.
    const arq::db::DbError error = hash.isEmpty() ? arq::db::DbError() : rs.lastError();
    // Drops the pending value, so that the unsaved hash does not stay on the row that cmdOK_Click
    // goes on reading.
    rs.cancelUpdate();
    arq::db::DbError cause = error;
    if (hash.isEmpty())
        cause.description = QStringLiteral("The password could not be hashed.");
    arq::msgBox(arq::db::writeFailureText(QStringLiteral("The password was not stored in protected form."), cause,
                                          QStringLiteral("The password is kept as it was stored.")));
}

// LoginSucceeded is cleared here so that every way of dismissing the dialog counts as no login.
void frmLogin::reject()
{
    LoginSucceeded = false;
    QDialog::reject();
}
