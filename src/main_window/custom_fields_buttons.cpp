// The "Custom Fields" buttons of the Description, Pictures, Receipt and
// Disposition tabs, and the statistics SELECT the Statistics tab opens.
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
    QObject::connect(w.tabReceipt, &PartyPage::customFieldsRequested, &w, [&w](qint64 itemKey) {
        open(w, CustomFieldKind::Receipt, itemKey, w.currentItem().caption());
    });
    QObject::connect(w.tabDisposition, &PartyPage::customFieldsRequested, &w, [&w](qint64 itemKey) {
        open(w, CustomFieldKind::Disposition, itemKey, w.currentItem().caption());
    });
}
