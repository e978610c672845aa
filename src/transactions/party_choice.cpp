#include "transactions/party_page.h"
#include "core/item_shell.h"
#include "core/current_item.h"
#include "core/write_access.h"
#include "core/options.h"
#include "core/rules/access_levels.h"
#include "core/rules/field_writes.h"
#include "lookups/combo_lists.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "platform/widgets/focus_commit.h"
#include "transactions/frmNewName.h"
#include "transactions/rules/person_match.h"
#include "transactions/select_person.h"
#include <QComboBox>
#include <QPushButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <functional>

namespace arq {

namespace {

// The keyboard and wheel of one party box: no typing; moving through the
// list chooses nothing until the user confirms the shown entry.
class PartyComboGuard : public QObject {
public:
    PartyComboGuard(const MainWindowOptions& options, QComboBox* combo, std::function<StoreResult()> choose,
                    std::function<void()> leave, std::function<void()> forget, std::function<void()> takeBack)
        : QObject(combo), m_options(options), m_combo(combo), m_choose(std::move(choose)), m_leave(std::move(leave)),
          m_forget(std::move(forget))
    {
        combo->installEventFilter(this);
        if (QLineEdit* edit = combo->lineEdit())
            edit->setReadOnly(true);
        // The box's store: the entry shown, chosen and not yet stored (the
        // store pending), becomes the party. A choice the collection refused
        // stays shown and pending, to be stored at the next confirmation,
        // the box's leaving or the end.
        m_store = new FocusCommit(combo, [this] {
            StoreResult refused = m_store->isPending() ? m_choose() : StoreResult();
            if (!refused && m_leave)
                m_leave();
            return refused;
        });
        // Escape takes the choice back: both party boxes show the party
        // stored again, as the address beside them does.
        m_store->takesBackWith(std::move(takeBack));
        // A click (or Enter) in the open list is a confirmed choice.
        connect(combo, qOverload<int>(&QComboBox::activated), this, [this](int) {
            m_forget();
            m_store->setPending();
            m_store->storeAndTell();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_combo)
            return false;
        if (event->type() == QEvent::KeyPress)
            return keyPress(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusOut && m_leave && !m_store->isPending() && !m_store->isCommitting()) {
            // Left with no choice pending (its store runs no more): the box
            // shows the page's party again.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                m_leave();
            return false;
        }
        if (event->type() == QEvent::Wheel) {
            // Scrolling over a box without the focus changes nothing.
            if (m_combo->hasFocus()) {
                const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
                if (delta != 0)
                    moveTo(m_combo->currentIndex() + (delta > 0 ? -1 : 1));
            }
            return true;
        }
        return false;
    }

private:
    bool keyPress(QKeyEvent* e)
    {
        int key = e->key();
        const int index = m_combo->currentIndex();
        const bool alt = e->modifiers() & Qt::AltModifier;
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter confirms the choice shown, if one is pending.
            if (!tabOnReturn(m_options, key) && m_store->isPending())
                m_store->storeAndTell();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (alt)
                return false;   // opens or closes the list
            moveTo(index < 0 ? 0 : index + (key == Qt::Key_Up ? -1 : 1));
            return true;
        case Qt::Key_PageUp: moveTo(index - kPage); return true;
        case Qt::Key_PageDown: moveTo(index < 0 ? kPage - 1 : index + kPage); return true;
        case Qt::Key_Home: moveTo(0); return true;
        case Qt::Key_End: moveTo(m_combo->count() - 1); return true;
        case Qt::Key_Escape:
            // A choice pending is taken back by the box's store (FocusCommit)
            // before the key comes here.
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_F4:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
        case Qt::Key_Clear:
            return false;
        default:
            refuse();
            return true;
        }
    }

    void moveTo(int index)
    {
        const int count = m_combo->count();
        if (count == 0)
            return;
        index = qBound(0, index, count - 1);
        if (index == m_combo->currentIndex() && comboText(m_combo) == m_combo->itemText(index))
            return;
        m_store->setPending();
        m_forget();   // another entry: the person chosen before is no longer the choice
        const QSignalBlocker blocker(m_combo);
        m_combo->setCurrentIndex(index);
        m_combo->setEditText(m_combo->itemText(index));
    }

    void refuse()
    {
        const QString text = comboText(m_combo);
        msgBox(partyTypingRefusalText());
        setComboText(m_combo, text);
    }

    static constexpr int kPage = 10;
    const MainWindowOptions& m_options;
    QComboBox* m_combo;
    std::function<StoreResult()> m_choose;
    std::function<void()> m_leave;
    std::function<void()> m_forget;   // the page forgets the person of a choice not stored
    FocusCommit* m_store = nullptr;
};

} // namespace

QString PartyPage::partyWhat() const
{
    return isReceipt() ? QStringLiteral("The party of the receipt") : QStringLiteral("The party of the disposition");
}

StoreResult PartyPage::assignParty(qint64 personKey, const QString& chosen, bool byBusName)
{
    m_pendingParty = PendingParty{currentItemKey(), m_shell.currentItem().caption().trimmed(), personKey, chosen,
                                  byBusName};
    return storeChosenParty();
}

StoreResult PartyPage::storeChosenParty()
{
    const PendingParty chosen = *m_pendingParty;
    auto refused = [&](const db::DbError& cause) -> StoreResult {
        // The choice stays pending: the box shows it, the page is not loaded again.
        return RefusedValue{partyWhat(), chosen.itemCaption, chosen.shown, cause};
    };
    const bool shownItem = chosen.itemKey == currentItemKey();
    // What was typed for the person the record names now is that person's:
    // stored before the record names another.
    if (shownItem && chosen.personKey != m_memory.personKey)
        if (StoreResult fieldRefused = storePersonFields())
            return refused(fieldRefused->cause);
    // The record of the item the choice was made for, whichever item is shown.
    db::Recordset* rs = shownItem ? records() : nullptr;
    db::Recordset own;
    const bool read = shownItem
        ? rs && !rs->requery().failed()
        : connection()
              && !own.open(*connection(),
                           isReceipt() ? QStringLiteral("Select * from Receipt Where Receipt.ItemSeqKey = ?")
                                       : QStringLiteral("Select * from Disposition Where Disposition.ItemSeqKey = ?"),
                           {chosen.itemKey})
                      .failed();
    if (!shownItem)
        rs = &own;
    // A read that fails refuses the store: it is no missing record.
    if (!read) {
        const db::DbError e = rs ? rs->lastError() : db::DbError();
        return refused(e.isError() ? e
                                   : db::DbError(db::ErrNotOpen,
                                                 QStringLiteral("Operation is not allowed when the object is closed.")));
    }
    if (rs->recordCount() <= 0)
        return refused({0, isReceipt() ? QStringLiteral("The item has no receipt.")
                                       : QStringLiteral("The item has no disposition.")});
    rs->moveFirst();
    rs->setValue(QStringLiteral("PersonSeqKey"), chosen.personKey);
    if (!rs->update()) {
        const db::DbError e = rs->lastError();
        rs->cancelUpdate();
        return refused(e);
    }
    m_pendingParty.reset();
    if (shownItem)
        load(currentItemKey());
    return {};
}

void PartyPage::forgetChosenParty()
{
    m_pendingParty.reset();
}

void PartyPage::takeBackParty()
{
    forgetChosenParty();
    setComboText(ComboName, m_memory.name);
    setComboText(ComboBusName, m_memory.busName);
    // One choice at a time: neither box keeps one.
    for (QComboBox* box : {ComboName, ComboBusName})
        if (FocusCommit* store = FocusCommit::of(box))
            store->takeBack();
}

namespace {

qint64 chosenPersonKey(const db::Recordset* persons)
{
    return persons ? persons->value(QStringLiteral("seqKey")).toLongLong() : 0;
}

void showInvalidNameMessage()
{
    msgBox(QStringLiteral("Invalid name selection.  Must select existing name or use New Person button to add a new name."));
}

} // namespace

StoreResult PartyPage::lookUpChosenParty(bool& nobody)
{
    PendingParty& chosen = *m_pendingParty;
    if (chosen.personKey != 0)
        return {};
    db::Recordset* rs = persons();
    qint64 row = kPersonsUnread;
    if (rs && chosen.byBusName) {
        row = selectPersonByBusName(*rs, chosen.shown);
    } else if (rs) {
        QString text = chosen.shown;
        QString lastName, prefix, firstName, mi, suffix;
        extractNames(text, lastName, prefix, firstName, mi, suffix);
        row = selectPersonByName(*rs, lastName, firstName, prefix, mi, suffix);
    }
    if (row == kPersonsUnread) {
        db::DbError cause = rs ? rs->lastError() : db::DbError();
        if (!cause.isError())
            cause = {db::ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")};
        return RefusedValue{partyWhat(), chosen.itemCaption, chosen.shown, cause};
    }
    if (row > 0) {
        chosen.personKey = chosenPersonKey(rs);
        return {};
    }
    // Nobody chosen: the choice is over, the record keeps its party.
    m_pendingParty.reset();
    showInvalidNameMessage();
    nobody = true;
    return {};
}

StoreResult PartyPage::chooseByName()
{
    if (!requireWriteAccess(m_shell.session())) {
        setComboText(ComboName, m_memory.name);
        return {};
    }
    // A choice refused before stays the choice, whatever the box shows
    // since (the item loaded again after another value's store shows the
    // party stored): its person is stored, looked up by the name chosen
    // when the persons could not be read then.
    const bool fresh = !m_pendingParty;
    if (fresh) {
        QString text = comboText(ComboName);
        QString lastName, prefix, firstName, mi, suffix;
        if (!extractNames(text, lastName, prefix, firstName, mi, suffix)) {
            if (isReceipt())
                txtStreet2->setFocus();
            return {};
        }
        m_pendingParty = PendingParty{currentItemKey(), m_shell.currentItem().caption().trimmed(), 0, text, false};
    }
    bool nobody = false;
    if (StoreResult refused = lookUpChosenParty(nobody))
        return refused;
    if (nobody) {
        // The record keeps its party; the box shows it again when left.
        enableFields();
        txtStreet2->setFocus();
        return {};
    }
    // A refused choice leaves the focus in the box that shows it.
    if (StoreResult refused = storeChosenParty())
        return refused;
    enableFields();
    if (fresh)
        txtStreet2->setFocus();
    return {};
}

StoreResult PartyPage::chooseByBusName()
{
    if (!requireWriteAccess(m_shell.session())) {
        setComboText(ComboBusName, m_memory.busName);
        return {};
    }
    if (!m_pendingParty) {
        const QString text = comboText(ComboBusName);
        // A blank box names no business (it would match every person without one).
        if (trimBlanks(text).isEmpty())
            return {};
        m_pendingParty = PendingParty{currentItemKey(), m_shell.currentItem().caption().trimmed(), 0, text, true};
    }
    bool nobody = false;
    if (StoreResult refused = lookUpChosenParty(nobody))
        return refused;
    if (nobody) {
        setComboText(ComboBusName, QString());
        return {};
    }
    return storeChosenParty();
}

void PartyPage::leaveNameBox()
{
    setComboText(ComboName, m_memory.name);
}

void PartyPage::newPerson()
{
    if (!requireWriteAccess(m_shell.session()))
        return;
    const QPointer<PartyPage> self(this);
    const std::optional<NewPersonEntry> entry = enterNewPerson(connection(), persons(), window());
    if (!self || !entry)
        return;   // cancelled, or the window went: the page's party and person row stay

    // The person row of the page; the look-up also requeries the persons for the lists.
    // A read of the persons that failed leaves the row unknown (-1) until
    // the next load reads them: the person itself was saved.
    db::Recordset* rs = persons();
    const db::ReadResult<qint64> row = rs ? findPerson(*rs, entry->lastName, entry->firstName, entry->busName,
                                                       entry->street1, entry->licenseNo, entry->prefix, entry->mi,
                                                       entry->suffix)
                                          : db::ReadResult<qint64>(db::noneFound);
    m_memory.personRow = row.found() ? row.value() : -1;
    setComboText(ComboName, entry->displayText());
    setComboText(ComboBusName, entry->busName);
    loadPersonLists();

    // The new person is the record's party by its key, whoever shares its
    // name: the name box's choice, pending until stored.
    if (FocusCommit* store = FocusCommit::of(ComboName)) {
        const StoreResult refused = assignParty(entry->seqKey, entry->displayText());
        if (refused)
            store->setPending();
        tellRefusedValue(refused);
    }
    enableFields();

    if (m_partner)
        m_partner->loadPersonLists();
    writeField(PartyField::Street1);
    ComboName->setFocus();
}

QString partyTypingRefusalText()
{
    return QStringLiteral("Please do not type in this field.  Select from those already available or add new "
                          "person using New Person button.");
}

void PartyPage::installChoiceHandlers()
{
    new PartyComboGuard(m_shell.options(), ComboName, [this] { return chooseByName(); }, [this] { leaveNameBox(); },
                        [this] { forgetChosenParty(); }, [this] { takeBackParty(); });
    new PartyComboGuard(m_shell.options(), ComboBusName, [this] { return chooseByBusName(); }, {},
                        [this] { forgetChosenParty(); }, [this] { takeBackParty(); });
    connect(cmdNewPerson, &QPushButton::clicked, this, [this] { newPerson(); });
}

} // namespace arq
