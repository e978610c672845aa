#include "support/text_fit.h"

#include <QAbstractButton>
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
        return;
    }
    const int needed = textWidth(l->fontMetrics(), l->text()) + indent;
    if (needed > room.width())
        *out << describe(window, l, l->text())
                    + QStringLiteral(": needs %1 px, has %2 px").arg(needed).arg(room.width());
}

void checkButton(QWidget* window, QAbstractButton* b, QStringList* out)
{
    if (b->text().isEmpty())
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
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!shown(w, window) || w->window() != window)
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            checkLabel(window, l, &out);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            checkButton(window, b, &out);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            checkGroupBox(window, g, &out);
    }
    return out;
}

} // namespace arqtest
