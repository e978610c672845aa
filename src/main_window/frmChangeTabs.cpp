/*
 * Builds a fixed-size dialog of six caption rows, placing each control by twips converted to
 * pixels instead of by a layout. Nothing here fills the labels or reads the boxes; the code that
 * opens the dialog does that through the public members.
 */
#include "main_window/frmChangeTabs.h"

#include "platform/widgets/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmChangeTabs::frmChangeTabs(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangeTabs"));
    setWindowTitle(QStringLiteral(" Arquebel - Change Tabs"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Horizontal and vertical distances are converted separately, since the two resolutions can
    // differ. At 96 dpi the 7410 by 5325 twips below make 494 by 355 pixels.
    auto tx = [this](int t) { return arq::twipsToPxX(t, this); };
    auto ty = [this](int t) { return arq::twipsToPxY(t, this); };
    setFixedSize(tx(7410), ty(5325));

    QFont heading = font();
    heading.setBold(true);
    heading.setUnderline(true);
    auto* current = new QLabel(QStringLiteral("Current Label"), this);
    current->setFont(heading);
    current->setGeometry(tx(240), ty(360), tx(2055), ty(375));
    auto* entered = new QLabel(QStringLiteral("Enter New Label"), this);
    entered->setFont(heading);
    entered->setGeometry(tx(3240), ty(360), tx(2055), ty(375));
    for (int i = 0; i < 6; ++i) {
        // Rows are 600 twips apart: row 0 starts at 840 and row 5 at 3840, ending at 4215, above
        // the buttons at 4680.
        const int top = 840 + 600 * i;
        lblOldTabLabel[i] = new QLabel(this);
        lblOldTabLabel[i]->setObjectName(QStringLiteral("lblOldTabLabel_%1").arg(i));
        lblOldTabLabel[i]->setGeometry(tx(240), ty(top), tx(2055), ty(375));
        txtNewTabLabel[i] = new QLineEdit(this);
        txtNewTabLabel[i]->setObjectName(QStringLiteral("txtNewTabLabel_%1").arg(i));
        txtNewTabLabel[i]->setGeometry(tx(3240), ty(top), tx(2055), ty(375));
    }
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(tx(4680), ty(4680), tx(1215), ty(375));
    cmdCancel->setDefault(true);
    cmdOK = new QPushButton(QStringLiteral("Set"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(tx(6000), ty(4680), tx(1215), ty(375));
    // Buttons in a dialog are auto-default, so Set would become the default on taking the focus.
    // Turning that off keeps Enter on Cancel.
    cmdOK->setAutoDefault(false);

    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // Set before accept(), so code that runs as the dialog finishes already sees it.
        Succeeded = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}
