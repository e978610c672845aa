#include "support/message_lines.h"

#include "platform/widgets/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextLayout>
#include <memory>

namespace arqtest {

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
    const int width = label->contentsRect().width() - 2 * label->margin();
    // The label breaks its plain text at spaces, and a word longer than the
    // line where it must; a line break starts a line.
    QString shown = label->text();
    shown.replace(QStringLiteral("\r\n"), QChar(QChar::LineSeparator));
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, label->font());
    QTextOption option(label->alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    box->hide();
    return lines;
}

} // namespace arqtest
