/*
 * Builds a small support dialog from the program icon, a link label and a Cancel button. It can be
 * shown through execOwnDialog or on its own without waiting.
 */
#include "main_window/frmSupport.h"

#include "main_window/help/help_viewer.h"
#include "main_window/help/links.h"
#include "platform/widgets/own_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmSupport::frmSupport(QWidget* parent) : QDialog(parent, arq::fixedDialogFlags())
{
    setObjectName(QStringLiteral("frmSupport"));
    setWindowTitle(QStringLiteral(" Arquebel - Support"));
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    picIcon = arq::makeProgramIcon(this);
    lblURL0 = new arq::LinkLabel(0, QStringLiteral("Support"), QStringLiteral("support"), this);
    top->addWidget(picIcon);
    top->addSpacing(16);
    top->addWidget(lblURL0);
    top->addStretch();
    v->addLayout(top);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setDefault(true);
    v->addWidget(cmdCancel, 0, Qt::AlignRight);
    // Holds the dialog at the size its contents ask for, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Enter presses the default button; Escape rejects, which closes the window the same way.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

namespace arq {

void showSupport(QWidget* parent)
{
    execOwnDialog(new frmSupport(parent));
}

void showSupportModeless()
{
    auto* window = new frmSupport;
    // This window has no parent and its pointer is not kept, so it must delete itself when it
    // closes.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

} // namespace arq
