#include "platform/widgets/value_start.h"

#include "platform/db/schema_registry.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace arq {

void limitToColumn(QWidget* field, const db::ColumnDef* column)
{
    if (!column || column->size <= 0
        || (column->type != db::FieldType::Text && column->type != db::FieldType::Memo))
        return;
    QLineEdit* box = qobject_cast<QLineEdit*>(field);
    if (auto* combo = qobject_cast<QComboBox*>(field))
        box = combo->lineEdit();
    if (box)
        box->setMaxLength(column->size);
}

namespace {

// Space QLineEdit keeps between its text and its frame, on either side.
constexpr int kHorizontalMargin = 2;

const char* const kTipKept = "arqValueTipKept";

// The tooltip of the box: its text while the text does not show whole.
void updateTip(QLineEdit* box)
{
    const QString text = box->displayText();
    const QString tip = text.isEmpty() || showsWhole(box) ? QString() : box->text();
    if (box->toolTip() != tip)
        box->setToolTip(tip);
}

// Keeps a box's tooltip up to date through changes of its width, font and
// text.
class TipKeeper : public QObject {
public:
    explicit TipKeeper(QLineEdit* box) : QObject(box), m_box(box)
    {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this] { updateTip(m_box); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_box
            && (e->type() == QEvent::Resize || e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange))
            updateTip(m_box);
        return false;
    }

private:
    QLineEdit* m_box;
};

// The user is at work in the box: it has the focus and shows value already.
bool atWork(const QLineEdit* box, const QString& value)
{
    return box->hasFocus() && box->text() == value;
}

void keepTip(QLineEdit* box)
{
    if (box->property(kTipKept).toBool())
        return;
    box->setProperty(kTipKept, true);
    new TipKeeper(box);
}

} // namespace

namespace {

// The room QLineEdit gives its text at the box's present width, as it lays
// the text out when painting.
int textRoom(const QLineEdit* box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box)
                               .marginsRemoved(box->textMargins());
    return contents.width() - 2 * kHorizontalMargin;
}

// The room the box's text takes, with the cursor after it.
int textNeed(const QLineEdit* box)
{
    const int cursor = box->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, box);
    return box->fontMetrics().horizontalAdvance(box->displayText()) + 1 + cursor;
}

} // namespace

bool showsWhole(const QLineEdit* box)
{
    return !box || textNeed(box) <= textRoom(box);
}

int widthShowingWhole(const QLineEdit* box)
{
    // The room grows with the box's width, pixel for pixel.
    return box ? box->width() - textRoom(box) + textNeed(box) : 0;
}

void showValue(QLineEdit* box, const QString& value)
{
    if (!box)
        return;
    keepTip(box);
    if (!atWork(box, value)) {
        box->setText(value);
        box->setCursorPosition(0);
    }
    updateTip(box);   // also while the box's signals are blocked
}

void showValue(QComboBox* combo, const QString& value, int entry)
{
    if (!combo)
        return;
    QLineEdit* edit = combo->isEditable() ? combo->lineEdit() : nullptr;
    // Selecting an entry puts the entry's text into the box first.
    const bool kept = edit && atWork(edit, value);
    const int cursor = edit ? edit->cursorPosition() : 0;
    combo->setCurrentIndex(entry);
    if (!edit)
        return;
    keepTip(edit);
    if (!kept || edit->text() != value)
        edit->setText(value);
    edit->setCursorPosition(kept ? cursor : 0);
    updateTip(edit);
}

void showFromStart(QComboBox* combo)
{
    QLineEdit* edit = combo && combo->isEditable() ? combo->lineEdit() : nullptr;
    if (!edit)
        return;
    keepTip(edit);
    edit->setCursorPosition(0);
    updateTip(edit);
}

} // namespace arq
