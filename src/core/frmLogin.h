#pragma once
// The login dialog shown at start-up when security is on.
#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace arq {
class Session;
namespace db { class Connection; class Recordset; }
}

class frmLogin : public QDialog {
    Q_OBJECT
public:
    // A login that succeeds gives the session its user and access level.
    explicit frmLogin(arq::Session& session, QWidget* parent = nullptr);
    ~frmLogin() override;

    bool LoginSucceeded = false;

    // The window's own connection to the security database and its accounts.
    std::unique_ptr<arq::db::Connection> dfwLoginDB;
    std::unique_ptr<arq::db::Recordset> adoPrimaryLoginRS;

    QLabel* lblUserName = nullptr;     // lblLabels(0)
    QLineEdit* txtUserName = nullptr;
    QLabel* lblPassword = nullptr;     // lblLabels(1)
    QLineEdit* txtPassword = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void reject() override;            // Cancel, Esc and the close box

private:
    void cmdOK_Click();
    arq::Session& m_session;
    void storeAsHash(const QString& password);
};
