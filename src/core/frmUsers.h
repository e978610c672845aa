#pragma once
// The Users window: browses and maintains the accounts of the security
// database one record at a time.
#include "core/rules/user_accounts.h"
#include "platform/db/connection.h"
#include <QDialog>
#include <QVector>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace arq {
class ReadRetry;
class Session;
}

class frmUsers : public QDialog {
    Q_OBJECT
public:
    // The accounts of the security database, for the session's user (whose
    // level allows changes or not) and security switch.
    explicit frmUsers(const arq::Session& session, QWidget* parent = nullptr);
    ~frmUsers() override;

    // Shows the window modally (the User Management menu command).
    static void showModal(const arq::Session& session, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* lblEnabled = nullptr;
    QLabel* lblNotRead = nullptr;   // shown while the accounts could not be read
    QLabel* lblLabels[3] = {};
    QLineEdit* txtFields[3] = {};   // user ID, password (never shows a stored value), hidden level
    QComboBox* cmbAccessLevel = nullptr;
    QWidget* picButtons = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdClose = nullptr;
    QWidget* picStatBox = nullptr;
    QPushButton* cmdFirst = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdLast = nullptr;

    bool adding() const { return blnAdding; }
    bool editing() const { return blnEditing; }
    // The account shown (nullopt when none).
    std::optional<arq::UserAccount> currentAccount() const;

    void setBrowseMode(bool blnBrowse);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildLayout();
    void loadAccounts();
    // Reads the accounts and shows the first; false (m_readError says why)
    // leaves the accounts shown as they were.
    bool readAccounts();
    // The window's connection, opened again (without waiting for another
    // program's lock) when its opening failed; nullptr when not open.
    arq::db::Connection* openConnection();
    void showReadState();
    void showRecord();
    void moveTo(qsizetype pos);
    void enableFields(bool on);
    bool handleKey(QKeyEvent* e);
    void showError(const QString& description);

    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdUpdate_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();
    void cmdRefresh_Click();
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void cmbAccessLevel_Click(int index);
    void levelBox_Change(const QString& text);

    const arq::Session& m_session;
    arq::db::Connection m_conn;
    arq::UserAccounts m_accounts;
    QVector<arq::UserAccount> m_rows;
    qsizetype m_pos = -1;
    bool blnAdding = false;
    bool blnEditing = false;
    std::optional<qint64> varReturnBookmark;   // row id of the record shown at the last Add
    bool blnLevelFromList = false;
    bool m_accountsRead = false;
    arq::db::DbError m_readError;
    arq::ReadRetry* m_retry = nullptr;
};
