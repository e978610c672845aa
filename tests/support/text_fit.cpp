#include "support/text_fit.h"

#include "platform/widgets/grid_format.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

namespace arqtest {

namespace {

// The text as drawn: without the mnemonic marks; the widest line of several.
int textWidth(const QFontMetrics& fm, QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

QString describe(QWidget* window, QWidget* w, const QString& text)
{
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                   : w->objectName();
    const QString win = window->objectName().isEmpty() ? window->windowTitle() : window->objectName();
    return QStringLiteral("%1 %2 \"%3\"").arg(win, name, text.left(40));
}

bool shown(QWidget* w, QWidget* window)
{
    return w->isVisibleTo(window) && w->width() > 0 && w->height() > 0;
}

void checkLabel(QWidget* window, QLabel* l, QStringList* out)
{
    if (l->text().isEmpty() || !l->pixmap().isNull() || l->textFormat() == Qt::RichText
        || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
        return;
    const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const int indent = qMax(0, l->indent());
    if (l->wordWrap()) {
        const int needed = l->heightForWidth(l->width());
        if (needed > l->height() + 1)
            *out << describe(window, l, l->text())
                        + QStringLiteral(": needs %1 px of height, has %2 px").arg(needed).arg(l->height());
        // A word longer than the line runs past the label's edge.
        const int wide = l->fontMetrics()
                             .boundingRect(QRect(0, 0, room.width() - indent, 1 << 20), Qt::TextWordWrap, l->text())
                             .width() + indent;
        if (wide > room.width())
            *out << describe(window, l, l->text())
                        + QStringLiteral(": needs %1 px, has %2 px").arg(wide).arg(room.width());
        return;
    }
    const int needed = textWidth(l->fontMetrics(), l->text()) + indent;
    if (needed > room.width())
        *out << describe(window, l, l->text())
                    + QStringLiteral(": needs %1 px, has %2 px").arg(needed).arg(room.width());
    const int lines = int(l->text().count(QLatin1Char('\n'))) + 1;
    const int tall = l->fontMetrics().height() + (lines - 1) * l->fontMetrics().lineSpacing();
    if (tall > room.height() + 1)
        *out << describe(window, l, l->text())
                    + QStringLiteral(": needs %1 px of height, has %2 px").arg(tall).arg(room.height());
}

// A box that shows one line of text: cut at its top and bottom when it is
// lower than the line and its frame.
void checkTextBox(QWidget* window, QWidget* box, const QString& text, QStringList* out)
{
    QStyleOptionFrame opt;
    opt.initFrom(box);
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box);
    const int needed = box->fontMetrics().height() + 2 * frame;
    if (needed > box->height())
        *out << describe(window, box, text)
                    + QStringLiteral(": needs %1 px of height, has %2 px").arg(needed).arg(box->height());
}

// A box the user types a value into, whose width its layout gives: room for
// a few characters at least (a box sized by name keeps its size).
void checkTypingRoom(QWidget* window, QLineEdit* box, QStringList* out)
{
    if (box->isReadOnly() || box->minimumWidth() > 0 || box->maximumWidth() < QWIDGETSIZE_MAX
        || !box->parentWidget() || !box->parentWidget()->layout())
        return;
    QStyleOptionFrame opt;
    opt.initFrom(box);
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box);
    const int needed = 8 * box->fontMetrics().averageCharWidth() + 2 * frame;
    if (needed > box->width())
        *out << describe(window, box, box->text())
                    + QStringLiteral(": needs %1 px to type in, has %2 px").arg(needed).arg(box->width());
}

// The captions of a grid's columns, each whole in its column, but for the
// columns whose width is fixed by name.
void checkHeader(QWidget* window, QTableView* grid, QStringList* out)
{
    const QHeaderView* header = grid->horizontalHeader();
    if (!header->isVisible() || !grid->model())
        return;
    const QString formName = window->objectName();
    QStyleOptionHeader opt;
    opt.initFrom(header);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, header);
    const QFontMetrics fm(header->font());
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString caption = grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (caption.isEmpty() || arq::columnWidthTwips(caption, formName, grid->objectName()))
            continue;
        const int needed = fm.horizontalAdvance(caption) + 2 * margin;
        if (needed > header->sectionSize(c))
            *out << describe(window, grid, caption)
                        + QStringLiteral(": column needs %1 px, has %2 px").arg(needed).arg(header->sectionSize(c));
    }
}

// Whether a widget paints over what lies beneath it: controls, and frames
// that fill their background.
bool paintsOver(QWidget* w)
{
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
        || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractScrollArea*>(w))
        return true;
    if (auto* l = qobject_cast<QLabel*>(w))
        return !l->text().isEmpty() || !l->pixmap().isNull();
    return w->autoFillBackground();
}

// Whether a is drawn above b: at their nearest common ancestor, a's branch
// comes later among the children.
bool drawnAbove(QWidget* a, QWidget* b)
{
    for (QWidget* pa = a; pa; pa = pa->parentWidget()) {
        for (QWidget* pb = b; pb; pb = pb->parentWidget()) {
            if (pa->parentWidget() && pa->parentWidget() == pb->parentWidget() && pa != pb) {
                const QObjectList& kids = pa->parentWidget()->children();
                return kids.indexOf(pa) > kids.indexOf(pb);
            }
        }
    }
    return false;
}

// The text a label or button shows ("" for other widgets).
QString shownText(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    return {};
}

// The part of a widget that shows its text, in window coordinates.
QRect textArea(QWidget* window, QWidget* w)
{
    QRect r = w->rect();
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap()) {
        const QRect room = l->contentsRect();
        const int width = qMin(room.width(), textWidth(l->fontMetrics(), l->text()) + qMax(0, l->indent()));
        const int height = qMin(room.height(), l->fontMetrics().height());
        const Qt::Alignment a = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
        const int x = (a & Qt::AlignRight) ? room.right() + 1 - width
                      : (a & Qt::AlignHCenter) ? room.left() + (room.width() - width) / 2
                                               : room.left();
        const int y = (a & Qt::AlignTop) ? room.top() : (a & Qt::AlignBottom) ? room.bottom() + 1 - height
                                                                                : room.top() + (room.height() - height) / 2;
        r = QRect(x, y, width, height);
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        r.setWidth(qMin(r.width(), w->minimumSizeHint().width()));
    }
    return QRect(w->mapTo(window, r.topLeft()), r.size());
}

// The part of the window in which a widget can be seen: its ancestors' rects
// up to the window; inside a scroll area, its viewport widened by what the
// scroll bars can still bring into view, where the viewport shows whole.
QRect reachable(QWidget* window, QWidget* w)
{
    QRect r(QPoint(-(1 << 24), -(1 << 24)), QPoint(1 << 24, 1 << 24));
    for (QWidget* a = w->parentWidget(); a && a != window; a = a->parentWidget()) {
        const QRect room(a->mapTo(window, QPoint(0, 0)), a->size());
        auto* area = qobject_cast<QAbstractScrollArea*>(a->parentWidget());
        if (!area || area->viewport() != a) {
            r &= room;
            continue;
        }
        QRect scrolled = room;
        const QScrollBar* h = area->horizontalScrollBar();
        const QScrollBar* v = area->verticalScrollBar();
        if (h->isVisibleTo(window))
            scrolled.adjust(-(h->value() - h->minimum()), 0, h->maximum() - h->value(), 0);
        if (v->isVisibleTo(window))
            scrolled.adjust(0, -(v->value() - v->minimum()), 0, v->maximum() - v->value());
        const QRect outer = reachable(window, a);
        return outer.contains(room) ? r & scrolled : r & room & outer;
    }
    return r & window->rect();
}

// The part of a control the window shows (in the window's coordinates): a
// part its scroll area has scrolled away, or that lies beyond the edge of a
// box it stands in, covers nothing.
QRect shownRect(QWidget* window, const QWidget* o)
{
    QRect r(o->mapTo(window, QPoint(0, 0)), o->size());
    for (const QWidget* a = o->parentWidget(); a && a != window; a = a->parentWidget())
        r &= QRect(a->mapTo(window, QPoint(0, 0)), a->size());
    return r;
}

// Texts that another control of the window covers, or that lie partly
// outside what the window shows or can scroll to (cut by the window's edge or
// by a frame around them).
void checkCoveredOrCut(QWidget* window, const QList<QWidget*>& shownWidgets, QStringList* out)
{
    for (QWidget* w : shownWidgets) {
        const QString text = shownText(w);
        if (text.isEmpty())
            continue;
        const QRect area = textArea(window, w);
        const QRect room = reachable(window, w).adjusted(-1, -1, 1, 1);
        if (!room.contains(area)) {
            const QRect seen = area & room;
            *out << describe(window, w, text)
                        + QStringLiteral(": cut by the window's edge, shows %1 x %2 px of %3 x %4 px")
                              .arg(qMax(0, seen.width()))
                              .arg(qMax(0, seen.height()))
                              .arg(area.width())
                              .arg(area.height());
        }
        for (QWidget* o : shownWidgets) {
            if (o == w || o->isAncestorOf(w) || w->isAncestorOf(o) || !paintsOver(o) || !drawnAbove(o, w))
                continue;
            const QRect over = shownRect(window, o).intersected(area);
            if (over.width() > 1 && over.height() > 1) {
                const QString by = o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                             : o->objectName();
                *out << describe(window, w, text) + QStringLiteral(": covered by %1").arg(by);
            }
        }
    }
}

void checkButton(QWidget* window, QAbstractButton* b, QStringList* out)
{
    if (b->text().isEmpty())
        return;
    // A tool button showing its icon alone keeps its text for its tip.
    if (auto* t = qobject_cast<QToolButton*>(b); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
        return;
    int needed = 0;
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
        needed = b->minimumSizeHint().width();
    } else {
        // Text and icon inside the button's frame and margins, as the style draws them.
        QStyleOptionButton opt;
        opt.initFrom(b);
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
        needed = textWidth(b->fontMetrics(), b->text()) + 2 * frame + margin;
        if (!b->icon().isNull())
            needed += b->iconSize().width() + 4;
    }
    if (needed > b->width())
        *out << describe(window, b, b->text())
                    + QStringLiteral(": needs %1 px, has %2 px").arg(needed).arg(b->width());
}

void checkGroupBox(QWidget* window, QGroupBox* g, QStringList* out)
{
    if (g->title().isEmpty())
        return;
    const int needed = textWidth(g->fontMetrics(), g->title()) + 2 * g->fontMetrics().averageCharWidth();
    if (needed > g->width())
        *out << describe(window, g, g->title())
                    + QStringLiteral(": needs %1 px, has %2 px").arg(needed).arg(g->width());
}

} // namespace

QStringList textFitProblems(QWidget* window)
{
    QStringList out;
    QList<QWidget*> shownWidgets;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!shown(w, window) || w->window() != window)
            continue;
        shownWidgets << w;
        if (auto* l = qobject_cast<QLabel*>(w))
            checkLabel(window, l, &out);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            checkButton(window, b, &out);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            checkGroupBox(window, g, &out);
        else if (auto* e = qobject_cast<QLineEdit*>(w); e && e->hasFrame()) {
            if (!e->text().isEmpty())
                checkTextBox(window, e, e->text(), &out);
            checkTypingRoom(window, e, &out);
        }
        else if (auto* t = qobject_cast<QTableView*>(w))
            checkHeader(window, t, &out);
    }
    checkCoveredOrCut(window, shownWidgets, &out);
    return out;
}

QStringList squeezedControls(QWidget* window)
{
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        int needed = 0;
        QString text;
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            needed = c->sizeHint().height();
            text = c->currentText();
        } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
            needed = s->minimumSizeHint().height();
            text = s->text();
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // The editor of a combo box or a spin box takes the room its box gives.
            if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                continue;
            needed = e->minimumSizeHint().height();
            text = e->text();
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
            needed = l->minimumSizeHint().height();
            text = l->text();
        } else {
            continue;
        }
        if (w->height() < needed)
            out << describe(window, w, text) + QStringLiteral(": %1 px high, needs %2 px").arg(w->height()).arg(needed);
    }
    return out;
}

} // namespace arqtest
