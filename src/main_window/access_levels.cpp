// What the run's access level does to the main window's controls and menus.
#include "core/current_item.h"
#include "core/rules/access_levels.h"
#include "core/write_access.h"
#include "main_window/frmCollection.h"
#include "platform/session.h"
#include "platform/widgets/nullable_date_picker.h"
#include "lookups/list_edits_page.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "transactions/party_page.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

void frmCollection::enableItemButtons(bool blnEnable)
{
    m_itemButtonsOn = blnEnable;
    QPushButton* itemButtons[] = {cmdNew, CommandDeleteRecord, cmdDuplicate};
    if (!blnEnable) {
        comboItemSelect->setEnabled(false);
        for (QPushButton* b : itemButtons) {
            b->setEnabled(false);
            b->hide();
        }
        return;
    }
    comboItemSelect->setEnabled(true);
    if (arq::userIsReadOnly(session()))
        return;
    for (QPushButton* b : itemButtons)
        b->show();
    enableItemCommands();
}

// Add Item while the tab shows the item buttons to a user who may write;
// the commands on the item shown (Duplicate, Delete, the report of the
// current item) only while an item is shown as well.
void frmCollection::enableItemCommands()
{
    const bool shown = currentItem().key().has_value();
    const bool buttons = m_itemButtonsOn && !arq::userIsReadOnly(session());
    cmdNew->setEnabled(buttons);
    cmdDuplicate->setEnabled(buttons && shown);
    CommandDeleteRecord->setEnabled(buttons && shown);
    if (auto* single = mnuReports->findChild<QAction*>(QStringLiteral("mnuDescriptionSingle")))
        single->setEnabled(shown);
}

void frmCollection::setReadOnly()
{
    enableItemButtons(false);
    mnuUtilities->menuAction()->setEnabled(false);
    mnuUtilities->setEnabled(false);
    const QList<QWidget*> editing = {
        // item buttons
        cmdNew, CommandDeleteRecord, cmdDuplicate};
    for (QWidget* w : editing)
        if (w)
            w->setEnabled(false);
    tabPictures->setReadOnly();
    tabDisposition->setReadOnly();
    tabReceipt->setReadOnly();
    tabDescription->setReadOnly();
    tabListEdits->setReadOnly();
}

void frmCollection::disableSecurityMenu()
{
    mnuSecurity->menuAction()->setEnabled(false);
    mnuSecurity->setEnabled(false);
}

void frmCollection::applyAccessLevel()
{
    switch (arq::accessEffectFor(session().accessLevel())) {
    case arq::AccessEffect::ReadOnlyAndNoSecurity:
        setReadOnly();
        disableSecurityMenu();
        break;
    case arq::AccessEffect::NoSecurityMenu:
        disableSecurityMenu();
        break;
    case arq::AccessEffect::None:
        break;
    }
}
