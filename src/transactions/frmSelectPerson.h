#pragma once
// The namesake dialog: lists the persons (or businesses) that share the chosen
// name and lets the user pick one. OK stays disabled until an entry is selected.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class frmSelectPerson : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectPerson(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* ComboPerson = nullptr;   // one entry per matching row
    QPushButton* cmdOK = nullptr;

    // The text of the selected entry, or empty text when none is selected.
    QString selectedText() const;
};
