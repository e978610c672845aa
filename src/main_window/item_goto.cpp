// The go-to by bar-code number (asked by the Description page), the
// keyboard guard of the item selector and the wiring of the item selection
// to the main window.
#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption.h"
#include "main_window/item_load.h"
#include "main_window/item_selector.h"
#include "platform/db/connection.h"
#include "main_window/frmCollection.h"
#include "core/options.h"
#include "platform/app_state.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "main_window/description_page.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace arq {

namespace {

const char* const kNoTyping =
    "Please do not type in this field.  It is automatically updated by changing the fields below.";

// Keys that move in or open the selector's list.
bool isListKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_F4:
        return true;
    default:
        return false;
    }
}

// Lock and clear keys, which change no text, and Tab, which moves the focus
// before the field ever sees it as a key.
bool isHarmlessKey(int key)
{
    return key == Qt::Key_Clear || key == Qt::Key_CapsLock || key == Qt::Key_NumLock
           || key == Qt::Key_ScrollLock || key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

void restoreSelectorText(frmCollection* f)
{
    QLineEdit* edit = f->comboItemSelect->lineEdit();
    if (!edit)
        return;
    const QSignalBlocker blocker(f->comboItemSelect);
    edit->setText(f->strItemSelectText);
}

// The KeyDown of comboItemSelect. True when the key is swallowed.
bool itemSelectKeyDown(frmCollection* f, int key)
{
    f->blnRestoreItemSelect = false;
    if (isListKey(key))
        return false;
    if (key == Qt::Key_Delete)
        f->blnRestoreItemSelect = true;
    else if (isHarmlessKey(key))
        return false;
    else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        int code = key;
        if (tabOnReturn(f->options(), code))
            return true;
    }
    f->strItemSelectText = comboText(f->comboItemSelect);
    msgBox(QLatin1String(kNoTyping));
    restoreSelectorText(f);
    // The refused key never reaches the text, so nothing is left to undo.
    f->blnRestoreItemSelect = false;
    return true;
}

// The Change of comboItemSelect: undoes a deletion by the Delete key.
void itemSelectChange(frmCollection* f)
{
    if (!f->blnRestoreItemSelect)
        return;
    f->blnRestoreItemSelect = false;
    restoreSelectorText(f);
}

class ItemSelectionFilter : public QObject {
public:
    explicit ItemSelectionFilter(frmCollection* f) : QObject(f), m_form(f) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        frmCollection* f = m_form;
        const bool selector = watched == f->comboItemSelect || watched == f->comboItemSelect->lineEdit();
        if (selector) {
            if (e->type() == QEvent::KeyPress)
                return itemSelectKeyDown(f, static_cast<QKeyEvent*>(e)->key());
            if (e->type() == QEvent::FocusIn && watched == f->comboItemSelect)
                autoDropDown(f->options(), f->comboItemSelect);
            return false;
        }
        return false;
    }

private:
    frmCollection* m_form;
};

} // namespace

std::optional<qint64> parseItemKey(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (!c.isDigit() || c.unicode() > 0x7f)
            return std::nullopt;
    }
    bool ok = false;
    const qint64 key = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(key) : std::nullopt;
}

void goToItem(frmCollection& w, const QString& typed)
{
    frmCollection* f = &w;
    db::Connection* conn = w.connection();
    const std::optional<qint64> key = parseItemKey(typed);
    const std::optional<QString> caption =
        key && conn && conn->isOpen() ? itemCaptionOfKey(*conn, *key) : std::nullopt;
    if (caption) {
        const int entry = f->findItemSelectEntry(*caption);
        if (entry >= 0) {
            f->setItemSelectListIndex(entry);
        } else {
            setComboText(f->comboItemSelect, *caption);
            comboItemSelect_Click(w);
        }
        return;
    }
    // The current item stays shown; its row was never left.
    msgBox(QStringLiteral("Invalid bar code entered.  Please try again."));
    f->tabDescription->clearGoTo();
}

void installItemSelectionHandlers(frmCollection* f)
{
    static const char* const kInstalled = "arqItemSelectionInstalled";
    if (!f || f->property(kInstalled).toBool())
        return;
    f->setProperty(kInstalled, true);

    QObject::connect(f, &frmCollection::itemSelectClick, f, [f] { comboItemSelect_Click(*f); });
    QObject::connect(f->tabDescription, &DescriptionPage::goToRequested, f,
                     [f](const QString& typed) { goToItem(*f, typed); });
    QObject::connect(f->comboItemSelect, &QComboBox::editTextChanged, f, [f] { itemSelectChange(f); });

    auto* filter = new ItemSelectionFilter(f);
    f->comboItemSelect->installEventFilter(filter);
    if (f->comboItemSelect->lineEdit())
        f->comboItemSelect->lineEdit()->installEventFilter(filter);
}

} // namespace arq
