// The go-to by bar-code number (asked by the Description page), the
// keyboard guard of the item selector and the wiring of the item selection
// to the main window.
#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption.h"
#include "main_window/item_load.h"
#include "main_window/item_selector.h"
#include "platform/db/connection.h"
#include "main_window/frmCollection.h"
#include "core/current_item.h"
#include "core/options.h"
#include "core/rules/field_writes.h"
#include "platform/session.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "main_window/description_page.h"
#include "platform/widgets/value_start.h"
#include "platform/prompts_about.h"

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

// The keyboard guard of comboItemSelect: the selector's text changes only
// through the fields below it, so a key that would type in it is refused
// and the text it showed is put back.
class ItemSelectorGuard : public QObject {
public:
    ItemSelectorGuard(QComboBox* selector, const MainWindowOptions& options, QObject* owner)
        : QObject(owner), m_selector(selector), m_options(options)
    {
        connect(selector, &QComboBox::editTextChanged, this, [this] { textChanged(); });
        selector->installEventFilter(this);
        if (selector->lineEdit())
            selector->lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const bool selector = watched == m_selector || watched == m_selector->lineEdit();
        if (selector) {
            if (e->type() == QEvent::KeyPress)
                return keyDown(static_cast<QKeyEvent*>(e)->key());
            if (e->type() == QEvent::FocusIn && watched == m_selector)
                autoDropDown(m_options, m_selector);
            return false;
        }
        return false;
    }

private:
    void restoreText()
    {
        QLineEdit* edit = m_selector->lineEdit();
        if (!edit)
            return;
        const QSignalBlocker blocker(m_selector);
        edit->setText(m_shownText);
        showFromStart(m_selector);
    }

    // The KeyDown of comboItemSelect. True when the key is swallowed.
    bool keyDown(int key)
    {
        m_restoreText = false;
        if (isListKey(key))
            return false;
        if (key == Qt::Key_Delete)
            m_restoreText = true;
        else if (isHarmlessKey(key))
            return false;
        else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            int code = key;
            if (tabOnReturn(m_options, code))
                return true;
        }
        m_shownText = comboText(m_selector);
        msgBox(QLatin1String(kNoTyping));
        restoreText();
        // The refused key never reaches the text, so nothing is left to undo.
        m_restoreText = false;
        return true;
    }

    // The Change of comboItemSelect: undoes a deletion by the Delete key.
    void textChanged()
    {
        if (!m_restoreText)
            return;
        m_restoreText = false;
        restoreText();
    }

    QComboBox* m_selector;
    const MainWindowOptions& m_options;
    // The selector's text when a key was refused, and whether the next
    // change of the text is to be undone.
    QString m_shownText;
    bool m_restoreText = false;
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

} // namespace arq

// Go: shows the item whose key is typed in the go-to box, or tells the user
// "Invalid bar code entered.  Please try again.", keeps the current item and
// empties the box. A read that failed is no invalid bar code: the owner is
// told the item could not be read, and the current item and the box stay.
void frmCollection::goToItem(const QString& typed)
{
    arq::db::Connection* conn = connection();
    const std::optional<qint64> key = arq::parseItemKey(typed);
    if (key && conn && conn->isOpen()) {
        const arq::db::ReadResult<QString> caption = arq::itemCaptionOfKey(*conn, *key);
        // The current item stays shown; its row was never left.
        if (caption.failed()) {
            arq::showNotice(arq::itemNotReadNotice(QString(), *key, caption.error(), currentItem().caption()), this);
            return;
        }
        if (caption.found()) {
            if (!selectItemOfKey(*key))
                showItemOfKey(*key, caption.value());
            return;
        }
    }
    arq::msgBox(QStringLiteral("Invalid bar code entered.  Please try again."));
    tabDescription->clearGoTo();
}

void frmCollection::installItemSelectionHandlers()
{
    connect(tabDescription, &arq::DescriptionPage::goToRequested, this,
            [this](const QString& typed) { requestMove([this, typed] { goToItem(typed); }); });
    new arq::ItemSelectorGuard(comboItemSelect, options(), this);
}
