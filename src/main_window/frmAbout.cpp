/*
 * Builds the About window once in its constructor and fills its system information panel only on
 * request. The panel starts hidden; the System Info button runs StartSysInfo, which joins the
 * lines of systemInformation into one label and reveals the panel. OK closes the dialog through
 * accept. showAbout covers creation and the modal run, so a caller needs no other step.
 */
#include "main_window/frmAbout.h"

#include "core/rules/version.h"
#include "main_window/help/help_viewer.h"
#include "main_window/help/links.h"
#include "platform/data_folder.h"
#include "platform/prompt.h"
#include "platform/widgets/own_dialog.h"

#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <sqlite3.h>

frmAbout::frmAbout(QWidget* parent) : QDialog(parent, arq::fixedDialogFlags())
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + arq::applicationTitle());

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    picIcon = arq::makeProgramIcon(this);
    top->addWidget(picIcon);

    auto* text = new QVBoxLayout;
    lblTitle = new QLabel(arq::applicationTitle(), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblTitle->setFont(big);
    const QStringList parts = arq::programVersion().split(QLatin1Char('.'));
    lblVersion = new QLabel(QStringLiteral("Version ") + parts.value(0, QStringLiteral("0")) + QLatin1Char('.') +
                                parts.value(1, QStringLiteral("0")) + QLatin1Char('.') +
                                parts.value(2, QStringLiteral("0")),
                            this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDescription = new QLabel(QStringLiteral("Your gun collection management and enjoyment software."), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    auto* linkRow = new QHBoxLayout;
    lblBarCodeBy = new QLabel(QStringLiteral("Bar codes drawn by"), this);
    lblBarCodeBy->setObjectName(QStringLiteral("lblBarCodeBy"));
    lblURL0 = new arq::LinkLabel(0, QStringLiteral("Zint Barcode Generator"), QStringLiteral("barCode"), this);
    linkRow->addWidget(lblBarCodeBy);
    linkRow->addWidget(lblURL0);
    linkRow->addStretch();
    for (QLabel* l : {lblTitle, lblVersion, lblDescription})
        text->addWidget(l);
    text->addLayout(linkRow);
    top->addLayout(text, 1);
    v->addLayout(top);

    lblDisclaimer =
        new QLabel(QStringLiteral("Warning:  Do not use for BATFE recordkeeping without prior BATFE Approval."), this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);
    v->addWidget(lblDisclaimer);

    fraSysInfo = new QGroupBox(QStringLiteral("System Information"), this);
    fraSysInfo->setObjectName(QStringLiteral("fraSysInfo"));
    auto* info = new QVBoxLayout(fraSysInfo);
    lblSysInfo = new QLabel(fraSysInfo);
    lblSysInfo->setObjectName(QStringLiteral("lblSysInfo"));
    lblSysInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    info->addWidget(lblSysInfo);
    // A hidden widget takes no room in the layout, so the window opens without a gap here.
    fraSysInfo->hide();
    v->addWidget(fraSysInfo);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    v->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Without this, the button would become the default whenever it has the focus, and Enter would
    // press it. So Enter goes to OK wherever the focus is among the two buttons.
    cmdSysInfo->setAutoDefault(false);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    v->addLayout(buttons);
    // Ties the window's size to the layout's size hint: it grows by itself when the panel appears,
    // and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
}

QStringList frmAbout::systemInformation()
{
    // Both library versions are asked of the libraries at run time, so they name what is loaded,
    // not the headers compiled against.
    return {QStringLiteral("Program version: ") + arq::programVersion(),
            QStringLiteral("Qt version: ") + QString::fromLatin1(qVersion()),
            QStringLiteral("SQLite version: ") + QString::fromLatin1(sqlite3_libversion()),
            QStringLiteral("Data folder: ") + QDir::toNativeSeparators(arq::dataFolder())};
}

void frmAbout::StartSysInfo()
{
    // The text is renewed on each press; a second press leaves the panel open, as nothing here
    // hides it again.
    lblSysInfo->setText(systemInformation().join(QLatin1Char('\n')));
    fraSysInfo->show();
}

void frmAbout::showAbout(QWidget* parent)
{
    // Nothing is deleted here: disposing of the dialog is left to execOwnDialog.
    arq::execOwnDialog(new frmAbout(parent));
}
