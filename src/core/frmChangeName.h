#pragma once
// The owner-name dialog: the owner types the name that the welcome screen and
// the reports show.
#include <QDialog>

class QLineEdit;
class QPushButton;

class frmChangeName : public QDialog {
    Q_OBJECT
public:
    explicit frmChangeName(QWidget* parent = nullptr);

    bool Succeeded = false;   // true when a name was confirmed with Set

    QLineEdit* txtUserName = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
