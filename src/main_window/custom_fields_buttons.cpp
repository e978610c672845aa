#include "main_window/custom_fields_buttons.h"
#include "core/current_item.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "transactions/party_page.h"

#include "custom_fields/custom_field_windows.h"
#include "main_window/ado_data_control.h"
#include "main_window/frmCollection.h"
#include "platform/app_state.h"
#include "platform/session.h"
#include "platform/db/recordset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace arq {

namespace {

// The key field of the current row of a recordset; 0 when there is none.
qint64 currentKey(const db::Recordset* rs, const QString& field)
{
    if (!rs || !rs->isOpen() || rs->bof() || rs->eof())
        return 0;
    return rs->value(field).toLongLong();
}

void open(frmCollection& w, CustomFieldKind kind, qint64 key, const QString& description)
{
    if (w.connection())
        frmCustomFields::showWindow(kind, key, description, w.session(), w.customHeadings());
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
    QObject::connect(w.tabReceipt->cmdCustom, &QPushButton::clicked, &w, [&w] {
        open(w, CustomFieldKind::Receipt, currentKey(w.session().state().adoQryReceiptsRS.get(), QStringLiteral("ItemSeqKey")),
             w.comboItemSelect->currentText());
    });
    QObject::connect(w.tabDisposition->cmdCustom, &QPushButton::clicked, &w, [&w] {
        open(w, CustomFieldKind::Disposition, currentKey(w.session().state().adoQryDispositionsRS.get(), QStringLiteral("ItemSeqKey")),
             w.comboItemSelect->currentText());
    });
}

} // namespace arq
