#pragma once
// The splash window: the first window of every start. It shows the product,
// the version, the owner's name and licence, the start-up progress, and waits
// for OK; "Change Name" lets a user above the read-only level set the owner
// name. It also carries the pre-upgrade backup.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace arq { class BusyIndicator; namespace db { struct DbError; } }

class frmSplash : public QDialog {
    Q_OBJECT
public:
    // The single instance, loaded on first use.
    static frmSplash* instance();
    static bool isLoaded();
    // Unloads the window (nothing happens when it is not loaded).
    static void unload();

    // How a modal showing ended.
    enum Result { Waiting = 0, OkPressed = 1, NameChanged = 2 };

    // Esc: presses Change Name while it is enabled; nothing else dismisses the splash.
    void reject() override;

    // The progress line of the start-up and the upgrades.
    void setProgressCaption(const QString& text);

    enum class BackupResult { Copied, Cancelled, Declined, Failed };
    // Offers a save dialog and copies the open collection database to the
    // chosen file (through SQLite, so the copy is consistent).
    BackupResult backupDB(const QString& strSuffix, arq::db::DbError* error = nullptr);

    // The "Version 6.0.2" text of a version string.
    static QString versionCaption(const QString& version);

    QFrame* Frame1 = nullptr;
    QLabel* lblCompanyProduct = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblLicenseTo = nullptr;
    QLabel* lblFFLNumberCaption = nullptr;
    QLabel* lblFFLNumber = nullptr;
    QLabel* lblFFLExpirationCaption = nullptr;
    QLabel* lblFFLExpiration = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblWarning = nullptr;
    arq::BusyIndicator* anmSplashAVI = nullptr;
    QLabel* lblLoading = nullptr;
    QPushButton* cmdChangeName = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void cmdOK_Click();
    void cmdChangeName_Click();
    bool m_unloading = false;
};
