#include "main_window/custom_fields_buttons.h"
#include "core/current_item.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "transactions/party_page.h"

#include "custom_fields/custom_field_windows.h"
#include "main_window/ado_data_control.h"
#include "main_window/frmCollection.h"
#include "platform/session.h"
#include "platform/db/recordset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace arq {

namespace {

void open(const frmCollection& w, CustomFieldKind kind, qint64 key, const QString& description)
{
    if (w.connection())
        frmCustomFields::showWindow(kind, key, description, w.session());
}

} // namespace

void connectCustomFieldButtons(frmCollection& w)
{
    QObject::connect(w.tabDescription, &DescriptionPage::customFieldsRequested, &w, [&w] {
        open(w, CustomFieldKind::Firearm, w.currentItem().keyOrZero(), w.comboItemSelect->currentText());
    });
    QObject::connect(w.tabPictures->cmdCustomPicture, &QPushButton::clicked, &w, [&w] {
        open(w, CustomFieldKind::Picture, w.tabPictures->currentPictureKey(), w.tabPictures->caption());
    });
    QObject::connect(w.tabReceipt, &PartyPage::customFieldsRequested, &w, [&w](qint64 itemKey) {
        open(w, CustomFieldKind::Receipt, itemKey, w.comboItemSelect->currentText());
    });
    QObject::connect(w.tabDisposition, &PartyPage::customFieldsRequested, &w, [&w](qint64 itemKey) {
        open(w, CustomFieldKind::Disposition, itemKey, w.comboItemSelect->currentText());
    });
}

} // namespace arq
