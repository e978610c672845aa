/*
 * Builds a modal picker whose list starts empty: the code that shows it fills ComboPerson, runs
 * it, and reads selectedText() after OK, since accepting only hides the dialog and the selection
 * survives.
 */
#include "transactions/frmSelectPerson.h"
#include "platform/widgets/dialog_layout.h"
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

frmSelectPerson::frmSelectPerson(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectPerson"));
    setWindowTitle(QStringLiteral(" Arquebel - Select Person"));
    resize(arq::twipsToPxX(7995), arq::twipsToPxY(2805));

    Label1 = new QLabel(QStringLiteral("Multiple persons (or businesses) with the same name have been found.  "
                                       "Please select one of them from the list below."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Wrapping makes the height depend on the width, which the measurement of extra below relies
    // on.
    Label1->setWordWrap(true);
    arq::placeTwips(Label1, 120, 360, 7690, 370);

    ComboPerson = new QListWidget(this);
    ComboPerson->setObjectName(QStringLiteral("ComboPerson"));
    ComboPerson->setSelectionMode(QAbstractItemView::SingleSelection);
    // Entries stay in the order they were added, so equal texts can still be told apart by row.
    ComboPerson->setSortingEnabled(false);
    arq::placeTwips(ComboPerson, 170, 960, 7690, 1040);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setEnabled(false);
    arq::placeTwips(cmdOK, 6600, 2280, 1260, 345);

    // The note takes the height its text needs in the font in use; the list
    // and the button move down by as much.
    const int extra = Label1->heightForWidth(Label1->width()) - Label1->height();
    // If the note was placed 25 pixels high and needs 40, extra is 15; zero or less keeps the
    // layout as placed.
    if (extra > 0) {
        Label1->resize(Label1->width(), Label1->height() + extra);
        for (QWidget* below : {static_cast<QWidget*>(ComboPerson), static_cast<QWidget*>(cmdOK)})
            below->move(below->x(), below->y() + extra);
        resize(width(), height() + extra);
    }

    // Selecting an entry (mouse or keys) enables OK; OK ends the modal display.
    connect(ComboPerson, &QListWidget::itemSelectionChanged, this, [this] {
        // The signal also fires when a selection is cleared, hence the test.
        if (!ComboPerson->selectedItems().isEmpty())
            cmdOK->setEnabled(true);
    });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

QString frmSelectPerson::selectedText() const
{
    // Asks for the selection, not the current item, because a list can have a current item that is
    // not selected.
    const auto items = ComboPerson->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}
