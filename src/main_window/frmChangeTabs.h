#pragma once
// The tab-caption dialog: the six current captions beside six boxes for the
// new ones. "Set" sets Succeeded and hides the dialog; "Cancel" (the default
// button, so Enter presses it) and the frame's close box hide it and leave
// Succeeded false.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmChangeTabs : public QDialog {
    Q_OBJECT
public:
    explicit frmChangeTabs(QWidget* parent = nullptr);

    bool Succeeded = false;
    QLabel* lblOldTabLabel[6] = {};
    QLineEdit* txtNewTabLabel[6] = {};
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;
};
