#include "support/message_lines.h"

#include "platform/widgets/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QTextLayout>
#include <memory>

namespace arqtest {

namespace {

// Where each line of a label's plain text stands in the label, laid out as
// the label lays it out: broken at spaces, and in a word longer than the
// line where it must; a line break starts a line.
QList<QRectF> textLines(const QLabel& label)
{
    const QRect room = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    QString shown = label.text();
    shown.replace(QStringLiteral("\r\n"), QChar(QChar::LineSeparator));
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, label.font());
    QTextOption option(label.alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(label.font()).leading();
    QList<QRectF> lines;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        if (!lines.isEmpty())
            y += leading;
        lines << QRectF(room.left(), room.top() + y, room.width(), line.height());
        y += line.height();
    }
    layout.endLayout();
    return lines;
}

} // namespace

int messageLinesOnScreen(const QString& text, arq::Icon icon, qreal fontScale)
{
    const std::unique_ptr<QMessageBox> box(arq::makeMessageBox(text, arq::Buttons::Ok, icon, QString(), nullptr));
    if (fontScale != 1.0) {
        QFont font = box->font();
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * fontScale);
        else
            font.setPixelSize(qRound(font.pixelSize() * fontScale));
        box->setFont(font);
    }
    // Shown, the box sizes itself for its screen: its text label gets the
    // width it has when the user reads it.
    box->show();
    QApplication::processEvents();
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return -1;
    const int lines = int(textLines(*label).size());
    box->hide();
    return lines;
}

QStringList linesCutInScrollArea(const QScrollArea& scroll)
{
    const auto* label = qobject_cast<const QLabel*>(scroll.widget());
    if (!label)
        return {QStringLiteral("no label in the scroll area")};
    const QRectF view(QPointF(0, 0), QSizeF(scroll.viewport()->size()));
    QStringList cut;
    int number = 0;
    for (const QRectF& line : textLines(*label)) {
        ++number;
        const QRectF inView = line.translated(QPointF(label->mapTo(scroll.viewport(), QPoint(0, 0))));
        // Half a pixel either way is rounding, not a cut.
        if (inView.bottom() > 0.5 && inView.top() < view.bottom() - 0.5
            && (inView.top() < -0.5 || inView.bottom() > view.bottom() + 0.5))
            cut << QStringLiteral("line %1 of %2: %3 to %4, the view %5 high")
                       .arg(number)
                       .arg(textLines(*label).size())
                       .arg(inView.top())
                       .arg(inView.bottom())
                       .arg(view.height());
    }
    return cut;
}

} // namespace arqtest
