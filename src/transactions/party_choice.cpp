#include "transactions/party_choice.h"
#include "core/rules/access_levels.h"
#include "lookups/combo_lists.h"
#include "transactions/party_tabs.h"
#include "core/rules/field_writes.h"
#include "transactions/party_page.h"
#include "core/options.h"
#include "platform/app_state.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "platform/widgets/focus_commit.h"
#include "transactions/party_side.h"
#include "transactions/rules/person_match.h"
#include "transactions/select_person.h"
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <functional>

namespace arq {

namespace {

qint64 chosenPersonKey()
{
    return app().adoPersonRS->value(QStringLiteral("seqKey")).toLongLong();
}

void chooseByName(const PartySide& s)
{
    if (!requireWriteAccess()) {
        setComboText(s.name, s.oldName());
        return;
    }
    QString text = comboText(s.name);
    QString lastName, prefix, firstName, mi, suffix;
    if (!extractNames(text, lastName, prefix, firstName, mi, suffix)) {
        if (s.receipt)
            s.street2->setFocus();
        return;
    }
    if (selectPersonByName(lastName, firstName, prefix, mi, suffix) <= 0) {
        // The record keeps its party; the box shows it again when left.
        showInvalidNameMessage();
        s.enable();
        s.street2->setFocus();
        return;
    }
    assignParty(s, chosenPersonKey());
    s.enable();
    s.street2->setFocus();
}

void chooseByBusName(const PartySide& s)
{
    if (!requireWriteAccess()) {
        setComboText(s.busName, s.oldBusName());
        return;
    }
    const QString text = comboText(s.busName);
    // A blank box names no business (it would match every person without one).
    if (trimBlanks(text).isEmpty())
        return;
    if (selectPersonByBusName(text) <= 0) {
        showInvalidNameMessage();
        setComboText(s.busName, QString());
        return;
    }
    assignParty(s, chosenPersonKey());
}

// The keyboard and wheel of one party box: no typing; moving through the
// list chooses nothing until the user confirms the shown entry.
class PartyComboGuard : public QObject {
public:
    PartyComboGuard(QComboBox* combo, std::function<void()> choose, std::function<void()> leave)
        : QObject(combo), m_combo(combo), m_choose(std::move(choose)), m_leave(std::move(leave))
    {
        combo->installEventFilter(this);
        if (QLineEdit* edit = combo->lineEdit())
            edit->setReadOnly(true);
        // A click (or Enter) in the open list is a confirmed choice.
        connect(combo, qOverload<int>(&QComboBox::activated), this, [this](int) {
            m_pending = false;
            m_choose();
        });
        new FocusCommit(combo, [this] {
            confirm();
            if (m_leave)
                m_leave();
        });
    }

    void confirm()
    {
        if (!m_pending)
            return;
        m_pending = false;
        m_choose();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_combo)
            return false;
        if (event->type() == QEvent::KeyPress)
            return keyPress(static_cast<QKeyEvent*>(event));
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
            if (!tabOnReturn(key))
                confirm();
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
            if (m_pending) {
                m_pending = false;
                setComboText(m_combo, m_before);
            }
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
        if (!m_pending) {
            m_before = comboText(m_combo);
            m_pending = true;
        }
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
    QComboBox* m_combo;
    std::function<void()> m_choose;
    std::function<void()> m_leave;
    bool m_pending = false;
    QString m_before;
};

void partyWriteFailed(const PartySide& s, const db::DbError& e)
{
    showWriteError(s.receipt ? QStringLiteral("The party of the receipt")
                             : QStringLiteral("The party of the disposition"),
                   e);
}

} // namespace

void assignParty(const PartySide& s, qint64 personKey)
{
    db::Recordset* rs = s.records->get();
    if (!rs || !rs->isOpen() || !rs->requery() || rs->recordCount() <= 0) {
        msgBox(s.updateError);
    } else {
        rs->moveFirst();
        rs->setValue(QStringLiteral("PersonSeqKey"), personKey);
        if (!rs->update()) {
            const db::DbError e = rs->lastError();
            rs->cancelUpdate();
            partyWriteFailed(s, e);
        }
    }
    s.load(currentItemKey());
}

QString partyTypingRefusalText()
{
    return QStringLiteral("Please do not type in this field.  Select from those already available or add new "
                          "person using New Person button.");
}

void ComboRecName_Click() { chooseByName(receiptParty()); }
void ComboDispName_Click() { chooseByName(dispositionParty()); }
void ComboRecBusName_Click() { chooseByBusName(receiptParty()); }
void ComboDispBusName_Click() { chooseByBusName(dispositionParty()); }

void ComboRecName_LostFocus()
{
    const PartySide s = receiptParty();
    setComboText(s.name, s.oldName());
}

void ComboDispName_LostFocus()
{
    const PartySide s = dispositionParty();
    setComboText(s.name, s.oldName());
}

void installPartyChoiceHandlers(PartyPage& receipt, PartyPage& disposition)
{
    new PartyComboGuard(receipt.ComboName, &ComboRecName_Click, &ComboRecName_LostFocus);
    new PartyComboGuard(disposition.ComboName, &ComboDispName_Click, &ComboDispName_LostFocus);
    new PartyComboGuard(receipt.ComboBusName, &ComboRecBusName_Click, {});
    new PartyComboGuard(disposition.ComboBusName, &ComboDispBusName_Click, {});
}

} // namespace arq
