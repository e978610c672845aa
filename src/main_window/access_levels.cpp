// What the run's access level does to the main window's controls and menus.
#include "core/rules/access_levels.h"
#include "main_window/frmCollection.h"
#include "platform/app_state.h"
#include "platform/widgets/nullable_date_picker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

void frmCollection::enableItemButtons(bool blnEnable)
{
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
    if (arq::userIsReadOnly())
        return;
    for (QPushButton* b : itemButtons) {
        b->setEnabled(true);
        b->show();
    }
}

void frmCollection::setReadOnly()
{
    enableItemButtons(false);
    mnuUtilities->menuAction()->setEnabled(false);
    mnuUtilities->setEnabled(false);
    cmbSelectTable->setEnabled(false);
    const QList<QWidget*> editing = {
        // item buttons
        cmdNew, CommandDeleteRecord, cmdDuplicate,
        // Pictures
        CommandDeletePicture, cmdLoad, DTPickerDateCaptured, txtPictureNote,
        // Description
        ComboManufacturer, ComboImporter, ComboModel, ChkCandR, ChkAccessory, ComboType, ComboCalOrGauge,
        txtSerialNumber, txtAppraisedValue, txtInsuredValue, txtHeadSpace, txtCustomTag, dtAppraised,
        dtManufactured, txtConditionComments, txtComments, comboAppraisedBy, comboCondition, ComboNationality,
        ComboMetalFinish, ComboStockOrGripType, ComboStorageLocation,
        // Disposition
        DTPickerDispDate, ComboDispName, txtSalesPrice, ComboDispCity, txtDispLic, ComboDispState,
        ComboDispBusName, txtDispStreet1, txtDispStreet2, ComboDispZip, DTPickerDispDOB, CheckKnown, ComboDispID,
        ComboDispAlienRes, cmdDispNewPers, cmdNewDisp, cmdRemoveDisp,
        // Receipt
        DTPickerRecDate, ComboRecName, txtPurchPrice, ComboRecCity, txtRecLic, ComboRecBusName, ComboRecState,
        txtRecStreet1, txtRecStreet2, ComboRecZip, cmdRecNewPerson, cmdNewRec, cmdRemoveRec};
    for (QWidget* w : editing)
        if (w)
            w->setEnabled(false);
}

void frmCollection::disableSecurityMenu()
{
    mnuSecurity->menuAction()->setEnabled(false);
    mnuSecurity->setEnabled(false);
}

void frmCollection::applyAccessLevel()
{
    switch (arq::accessEffectFor(arq::app().gstrAccessLevel)) {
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
