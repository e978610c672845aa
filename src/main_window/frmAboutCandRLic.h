#pragma once
// The curio-and-relic licence window: a quotation on the licence's purpose
// and links to related web sites.
#include <QDialog>
#include <QVector>

class QLabel;
class QPlainTextEdit;

namespace arq {
class LinkLabel;
}

class frmAboutCandRLic : public QDialog {
    Q_OBJECT
public:
    explicit frmAboutCandRLic(QWidget* parent = nullptr);

    // Shows the window modally; it is gone when its close box closes it.
    static void showCandR(QWidget* parent);

    QLabel* lblReference = nullptr;
    QPlainTextEdit* txtQuotation = nullptr;
    QLabel* lblWebSites = nullptr;
    QVector<arq::LinkLabel*> lblURL;   // index 0 to 8; 1 and 2 hidden
};
