// The main window's history buttons: each opens its history window for the
// current item, or re-points the open one to it.
// Gunsmithing, Wish List, Data Sheets and Accessories, the all-items views
// of the history windows, and the wish list's adding of an item.
#include "main_window/description_page.h"

#include "histories/frmMaintGridArray.h"
#include "histories/frmMaintGridArray3.h"
#include "histories/frmGridArrayAdd.h"
#include "histories/frmGridForm.h"
#include "histories/frmMaintGridArrayPrint.h"
#include "main_window/item_records.h"
#include "main_window/frmCollection.h"
#include "core/current_item.h"
#include "platform/prompt.h"

#include "platform/request_runner.h"

#include <QPointer>
#include <QPushButton>

namespace arq {

namespace {

// The current item's key, or nullopt (after telling the user) when the
// collection has no current item.
std::optional<qint64> currentItemKey(frmCollection& w)
{
    if (w.connection() && w.currentItem().key())
        return w.currentItem().key();
    msgBox(QStringLiteral("There is no current item. Please add or choose an item first."), Buttons::Ok,
           Icon::Information, QStringLiteral("ARQB Notice"));
    return std::nullopt;
}

void launchMaint(frmCollection& w, const QString& kind)
{
    const auto key = currentItemKey(w);
    if (!key)
        return;
    WindowPlace& place = frmMaintGridArray::rememberedPlace();
    frmMaintGridArray::launch(w.session(), *w.connection(), kind, *key, w.currentItem().caption(), place,
                              rememberIn(place), &frmMaintGridArrayPrint::showModalView, &w.previewGrid());
}

void launchUsage(frmCollection& w, const QString& kind)
{
    const auto key = currentItemKey(w);
    if (!key)
        return;
    WindowPlace& place = frmMaintGridArray3::rememberedPlace();
    frmMaintGridArray3::launch(w.session(), *w.connection(), kind, *key, w.currentItem().caption(), place,
                               rememberIn(place), &frmMaintGridArrayPrint::showModalView, &w.previewGrid());
}

} // namespace

} // namespace arq

// The history buttons: each opens its history window for the current item,
// or re-points the open one to it.
void frmCollection::connectHistoryButtons()
{
    using namespace arq;
    frmCollection& w = *this;
    // Each opens or re-points its window as a request: in its turn, after
    // a store that runs.
    QObject::connect(w.tabDescription, &DescriptionPage::historyRequested, &w, [&w](const QString& kind) {
        w.requests().runOrQueue(RequestKind::Repoint, &w, [&w, kind] {
            if (kind == QLatin1String("FieldTrip") || kind == QLatin1String("Maintenance")) {
                launchMaint(w, kind);
            } else if (kind == QLatin1String("LoadData") || kind == QLatin1String("Ammo")) {
                launchUsage(w, kind);
            } else if (kind == QLatin1String("Gunsmithing")) {
                if (const auto key = currentItemKey(w))
                    frmMaintGridArrayPrint::launch(w.session(), *w.connection(), kind, *key, w.currentItem().caption());
            }
        });
    });
    connectItemListButtons();
}

// Gunsmithing, Wish List, Data Sheets and Accessories, the all-items views
// of the history windows, and the wish list's adding of an item.
void frmCollection::connectItemListButtons()
{
    using namespace arq;
    frmCollection& w = *this;
    QObject::connect(w.cmdWishlist, &QPushButton::clicked, &w, [&w] {
        w.requests().runOrQueue(RequestKind::Repoint, &w, [&w] {
            if (!w.connection())
                return;
            frmMaintGridArrayPrint* list =
                frmMaintGridArrayPrint::launch(w.session(), *w.connection(), QStringLiteral("WishList"), 0, QString());
            if (!list)
                return;
            // The wish list adds its chosen row to this window: a move off
            // the item shown, as Add is.
            QObject::disconnect(list, &frmMaintGridArrayPrint::addToCollectionRequested, &w, nullptr);
            QObject::connect(list, &frmMaintGridArrayPrint::addToCollectionRequested, &w, [&w](const WishListPick& p) {
                w.requestMove([&w, p] {
                    w.addItemFromWishList(p.manufacturer, p.model, p.type, p.calOrGauge, p.conditionCode, p.candR);
                });
            });
        });
    });
    QObject::connect(w.tabDescription, &DescriptionPage::dataSheetsRequested, &w, [&w] {
        w.requests().runOrQueue(RequestKind::Repoint, &w, [&w] {
            const auto key = currentItemKey(w);
            if (!key)
                return;
            WindowPlace& place = frmGridForm::rememberedPlace();
            frmGridForm::launch(w.session(), *w.connection(), *key, w.currentItem().caption(), place,
                                rememberIn(place), &frmMaintGridArrayPrint::showModalView);
        });
    });
    QObject::connect(w.tabDescription, &DescriptionPage::accessoriesRequested, &w, [&w] {
        w.requests().runOrQueue(RequestKind::Repoint, &w, [&w] {
            if (const auto key = currentItemKey(w))
                frmGridArrayAdd::launch(w.session(), *w.connection(), *key, w.currentItem().caption(),
                                        &w.previewGrid());
        });
    });
}
