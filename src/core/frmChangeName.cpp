/*
 * Builds a fixed-size modal dialog with one text box and hands the answer back through public
 * members. Nothing is stored here: whoever runs the dialog reads Succeeded once it has ended and
 * takes the name from txtUserName, which keeps its text as long as the dialog object lives. Set is
 * the one path that raises Succeeded; every other way out leaves it false.
 */
#include "core/frmChangeName.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmChangeName::frmChangeName(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangeName"));
    setWindowTitle(QStringLiteral(" Arquebel - Set User Name"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(48, 48));

    auto* text = new QLabel(QStringLiteral("If you wish, you can take this opportunity to enter your name.  "
                                           "The name you enter here will show up on the welcome screen and on "
                                           "the reports. "),
                            this);
    text->setWordWrap(true);

    auto* caption = new QLabel(QStringLiteral("Your Name:"), this);
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    caption->setBuddy(txtUserName);

    cmdOK = new QPushButton(QStringLiteral("Set"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter in the name box presses this button, so typing a name and pressing Enter confirms it.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(caption);
    nameRow->addWidget(txtUserName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);
    setFixedWidth(420);

    // Succeeded is raised before accept ends the modal loop, so it is already true when the caller
    // continues. The text goes unchecked, so an empty box confirms as well.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        Succeeded = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}
