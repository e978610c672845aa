#pragma once
// The Basic Instructions window, with the switch that decides whether it is
// shown at start-up (System.numInstalls: 0 shown, 1 not). A change of the
// switch is written when the window closes.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace arq {
class LinkLabel;
class Session;
}

class frmBasicInstr : public QDialog {
    Q_OBJECT
public:
    // The window over the session's System row.
    explicit frmBasicInstr(arq::Session& session, QWidget* parent = nullptr);
    ~frmBasicInstr() override;

    // The window, created once: from the Help menu without blocking the main
    // window; modally while the main window loads.
    static frmBasicInstr* showModeless(arq::Session& session, QWidget* parent);
    static void showModal(arq::Session& session, QWidget* parent);
    static frmBasicInstr* current();

    QLabel* picIcon = nullptr;
    QLabel* lblWelcome = nullptr;
    arq::LinkLabel* lblURL0 = nullptr;
    QCheckBox* chkDisplayAtStartup = nullptr;
    QLabel* lblSeeAnyTime = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void done(int r) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void loadSwitch();
    void chkDisplayAtStartup_Click(bool checked);
    void writeSwitch();

    arq::Session& m_session;
    bool m_loading = true;
    bool m_written = false;
};
