#pragma once
// The support window: the link to the program's support page.
#include <QDialog>

class QLabel;
class QPushButton;

namespace arq {
class LinkLabel;
// Shows the support window modally and unloads it when it closes.
void showSupport(QWidget* parent = nullptr);
// Shows the support window without waiting (start-up, after a failure that
// ends the program when the window closes).
void showSupportModeless();
}

class frmSupport : public QDialog {
    Q_OBJECT
public:
    explicit frmSupport(QWidget* parent = nullptr);

    QLabel* picIcon = nullptr;
    arq::LinkLabel* lblURL0 = nullptr;
    QPushButton* cmdCancel = nullptr;
};
