#include "transactions/party_side.h"
#include "lookups/party_tabs.h"
#include "main_window/frmCollection.h"
#include "main_window/options.h"
#include "platform/app_state.h"
#include "platform/db/recordset.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace arq {

namespace {

// Runs a function on every event of a watched object; never eats it.
class EventTap : public QObject {
public:
    EventTap(QObject* watched, std::function<void(QEvent*)> fn)
        : QObject(watched), m_fn(std::move(fn))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        m_fn(e);
        return false;
    }

private:
    std::function<void(QEvent*)> m_fn;
};

} // namespace

qint64& PartySide::personKey() const
{
    return receipt ? partyTabMemory().recPersonKey : partyTabMemory().dispPersonKey;
}

QString& PartySide::oldName() const
{
    return receipt ? partyTabMemory().gstrOldRecName : partyTabMemory().gstrOldDispName;
}

QString& PartySide::oldBusName() const
{
    return receipt ? partyTabMemory().gstrOldRecBusName : partyTabMemory().gstrOldDispBusName;
}

bool& PartySide::changed() const
{
    frmCollection* f = frmCollection::instance();
    return receipt ? f->gblnRecPersonChanged : f->gblnDispPersonChanged;
}

PartySide receiptParty()
{
    frmCollection* f = frmCollection::instance();
    PartySide s;
    s.receipt = true;
    s.name = f->ComboRecName;
    s.busName = f->ComboRecBusName;
    s.newPerson = f->cmdRecNewPerson;
    s.licence = f->txtRecLic;
    s.street1 = f->txtRecStreet1;
    s.street2 = f->txtRecStreet2;
    s.city = f->ComboRecCity;
    s.state = f->ComboRecState;
    s.zip = f->ComboRecZip;
    s.removeRecord = f->cmdRemoveRec;
    s.records = &app().adoReceiptRS;
    s.load = &loadReceipt;
    s.enable = &enableReceiptFields;
    s.loadPersonLists = &loadComboRecName;
    s.updateError = QStringLiteral("error updating receipt information");
    return s;
}

PartySide dispositionParty()
{
    frmCollection* f = frmCollection::instance();
    PartySide s;
    s.receipt = false;
    s.name = f->ComboDispName;
    s.busName = f->ComboDispBusName;
    s.newPerson = f->cmdDispNewPers;
    s.licence = f->txtDispLic;
    s.street1 = f->txtDispStreet1;
    s.street2 = f->txtDispStreet2;
    s.city = f->ComboDispCity;
    s.state = f->ComboDispState;
    s.zip = f->ComboDispZip;
    s.removeRecord = f->cmdRemoveDisp;
    s.records = &app().adoDispositionRS;
    s.load = &loadDisposition;
    s.enable = &enableDispositionFields;
    s.loadPersonLists = &loadComboDispName;
    s.updateError = QStringLiteral("error updating disposition information");
    return s;
}

PartySide otherParty(const PartySide& side)
{
    return side.receipt ? dispositionParty() : receiptParty();
}

qint64 currentItemKey()
{
    const db::Recordset* items = app().adoFirearmRS.get();
    if (items && items->isOpen() && !items->bof() && !items->eof())
        return items->value(QStringLiteral("seqKey")).toLongLong();
    return frmCollection::instance()->txtSeqKey->text().toLongLong();
}

void installTabOnReturn(QWidget* field)
{
    new EventTap(field, [](QEvent* e) {
        if (e->type() == QEvent::KeyPress) {
            int key = static_cast<QKeyEvent*>(e)->key();
            tabOnReturn(key);
        }
    });
}

void installAutoDropDown(QComboBox* combo)
{
    new EventTap(combo, [combo](QEvent* e) {
        if (e->type() != QEvent::FocusIn)
            return;
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !combo->view()->isVisible())
            autoDropDown(combo);
    });
}

} // namespace arq
