#pragma once
// The About window: the program's title, version and description, the link
// to the maker of the bar-code drawing, the record-keeping warning, and an
// information panel with the versions and the data folder (in place of a
// system information program).
#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

namespace arq {
class LinkLabel;
}

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Shows the window modally; it is gone when the call returns.
    static void showAbout(QWidget* parent);

    // Shows the information panel.
    void StartSysInfo();
    // The lines of the information panel.
    static QStringList systemInformation();

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblBarCodeBy = nullptr;
    arq::LinkLabel* lblURL0 = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QGroupBox* fraSysInfo = nullptr;
    QLabel* lblSysInfo = nullptr;
};
