/*
 * Binds the Receipt or Disposition page into a PartySide, so that one handler can serve both tabs.
 * Each call builds the struct anew with pointers to the page's controls and to the application's
 * recordset slot. The remembered key, names and changed flag stay in the shared tab memory or the
 * page and are looked up through the receipt flag. The installers below add Enter and focus
 * behaviour to a field through an event filter.
 */
#include "transactions/party_side.h"
#include "transactions/party_tabs.h"
#include "core/item_shell.h"
#include "transactions/party_page.h"
#include "core/options.h"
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
    // The watched object becomes the parent and deletes the tap with itself, so the installers
    // keep no pointer to it.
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

// Gives a reference into the shared tab memory: assigning through it, even on a const PartySide,
// changes the value for the whole tab.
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
    return receipt ? receiptPage()->personChanged : dispositionPage()->personChanged;
}

// The page must already exist, since its pointers are read without a test.
PartySide receiptParty()
{
    PartySide s;
    s.receipt = true;
    s.name = receiptPage()->ComboName;
    s.busName = receiptPage()->ComboBusName;
    s.newPerson = receiptPage()->cmdNewPerson;
    s.licence = receiptPage()->txtLic;
    s.street1 = receiptPage()->txtStreet1;
    s.street2 = receiptPage()->txtStreet2;
    s.city = receiptPage()->ComboCity;
    s.state = receiptPage()->ComboState;
    s.zip = receiptPage()->ComboZip;
    s.removeRecord = receiptPage()->cmdRemove;
    // The address of the owning pointer, so a recordset created or replaced later is still reached
    // through this struct.
    s.records = &app().adoReceiptRS;
    s.load = &loadReceipt;
    s.enable = &enableReceiptFields;
    s.loadPersonLists = &loadComboRecName;
    s.updateError = QStringLiteral("error updating receipt information");
    return s;
}

PartySide dispositionParty()
{
    PartySide s;
    s.receipt = false;
    s.name = dispositionPage()->ComboName;
    s.busName = dispositionPage()->ComboBusName;
    s.newPerson = dispositionPage()->cmdNewPerson;
    s.licence = dispositionPage()->txtLic;
    s.street1 = dispositionPage()->txtStreet1;
    s.street2 = dispositionPage()->txtStreet2;
    s.city = dispositionPage()->ComboCity;
    s.state = dispositionPage()->ComboState;
    s.zip = dispositionPage()->ComboZip;
    s.removeRecord = dispositionPage()->cmdRemove;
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
    // Before the first or after the last row there is no seqKey to read, so the shown key serves
    // instead; without a page the result is 0.
    const db::Recordset* items = app().adoFirearmRS.get();
    if (items && items->isOpen() && !items->bof() && !items->eof())
        return items->value(QStringLiteral("seqKey")).toLongLong();
    const PartyPage* page = receiptPage();
    return page ? page->shell().shownItemKey().toLongLong() : 0;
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
        // Closing the list returns the focus with the popup reason; without this test the list
        // would open again at once.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !combo->view()->isVisible())
            autoDropDown(combo);
    });
}

} // namespace arq
