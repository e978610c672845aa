// The "Custom Fields" buttons of the Description, Pictures, Receipt and
// Disposition tabs, and the statistics SELECT the Statistics tab opens.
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
        frmCustomFields::showWindow(kind, key, description, w.session(), w.customHeadings(), w.auxRecordsets());
}

} // namespace

} // namespace arq

// The "Custom Fields" buttons of the Description, Pictures, Receipt and
// Disposition tabs.
void frmCollection::connectCustomFieldButtons()
{
    using namespace arq;
    frmCollection& w = *this;
    QObject::connect(w.tabDescription, &DescriptionPage::customFieldsRequested, &w, [&w] {
        open(w, CustomFieldKind::Firearm, w.currentItem().keyOrZero(), w.currentItem().caption());
    });
    QObject::connect(w.tabPictures, &PicturesPage::customFieldsRequested, &w, [&w] {
        open(w, CustomFieldKind::Picture, w.tabPictures->currentPictureKey(), w.tabPictures->caption());
    });
    QObject::connect(w.tabReceipt->cmdCustom, &QPushButton::clicked, &w, [&w] {
        open(w, CustomFieldKind::Receipt, currentKey(w.session().state().adoQryReceiptsRS.get(), QStringLiteral("ItemSeqKey")),
             w.currentItem().caption());
    });
    QObject::connect(w.tabDisposition->cmdCustom, &QPushButton::clicked, &w, [&w] {
        open(w, CustomFieldKind::Disposition, currentKey(w.session().state().adoQryDispositionsRS.get(), QStringLiteral("ItemSeqKey")),
             w.currentItem().caption());
    });
}
