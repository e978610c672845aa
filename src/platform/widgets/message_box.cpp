#include "platform/widgets/message_box.h"

#include "platform/widgets/on_screen.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>

namespace arq {

namespace {

QMessageBox::StandardButtons standardButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Characters of a line of text the box gives room for, as far as the screen
// allows: wide enough for a notice's sentence to keep to its line.
constexpr int kLineChars = 100;
// The share of the screen's width the box may take for its text.
constexpr qreal kScreenShare = 0.9;

// Qt's message box: the text's label no narrower than a line of kLineChars
// characters of its font (when the text needs it and the screen has the
// room), and, when the box would be taller than the screen, the text in a
// scroll area of whole lines, so that the buttons stay on the screen, its
// last line (the question, or what to do) below it with them.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        widenForText();
        QMessageBox::showEvent(event);   // sizes the box and places it
        keepOnScreen();
    }

    // The box sizes itself again whenever its layout asks: it stays on the
    // screen.
    void resizeEvent(QResizeEvent* event) override
    {
        QMessageBox::resizeEvent(event);
        if (isVisible())
            arq::placeOnScreen(this);
    }

private:
    QLabel* textLabel() const { return findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); }

    // The width Qt gives a wrapped text at most by itself: half the screen,
    // up to 500 pixels.
    int qtSoftLimit() const { return qMin(arq::screenRoom(this).width() / 2, 500); }

    // The width Qt never lets the box pass, whatever its text asks: the
    // screen's on one of 1,024 pixels or less, else 480 pixels less than
    // the screen, up to 1,000. A label wider than the box would be cut.
    int qtHardLimit() const
    {
        const int screenWidth = arq::screenRoom(this).width();
        return screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000);
    }

    // The width of the text's longest line, unwrapped.
    static int naturalWidth(const QLabel& label)
    {
        const QFontMetrics metrics(label.font());
        int widest = 0;
        for (const QString& line : label.text().split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
            widest = qMax(widest, metrics.horizontalAdvance(line));
        return widest;
    }

    void widenForText()
    {
        QLabel* label = textLabel();
        if (!label || m_scroll)
            return;
        label->setMinimumWidth(0);
        const int softLimit = qtSoftLimit();
        const QFontMetrics metrics(label->font());
        // The text's longest line with a little room, so that it is not
        // wrapped for a pixel of rounding.
        const int needed = naturalWidth(*label) + 2 * metrics.averageCharWidth();
        if (needed + besideText() <= softLimit)
            return;   // Qt's own box shows it unwrapped
        const int room = int(arq::screenRoom(this).width() * kScreenShare) - besideText();
        const int wanted = metrics.averageCharWidth() * kLineChars;
        // No narrower than Qt's own limit: the box is then wider than that
        // limit, and Qt wraps the label at its width (never leaving a label
        // narrower than its text unwrapped).
        if (room > softLimit)
            label->setMinimumWidth(
                qMin(qMax(qMin(qMin(wanted, room), needed), softLimit), qMax(softLimit, qtHardLimit() - besideText())));
    }

    // What the box takes beside its text, at most: the icon, the gap and
    // the margins.
    int besideText() const
    {
        const int margins = 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, this) + 24;
        const QPixmap pixmap = iconPixmap();
        return margins + (pixmap.isNull() ? 0 : int(pixmap.deviceIndependentSize().width()) + 8);
    }

    void keepOnScreen()
    {
        const QRect room = arq::screenRoom(this);
        QLabel* label = textLabel();
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (m_scroll || room.isEmpty() || !label || !grid)
            return;
        // The window's frame and title take some of the screen's height.
        const int frame = qMax(0, frameGeometry().height() - height());
        const int allowed = room.height() - qMax(frame, 40);
        if (height() <= allowed) {
            QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
            arq::placeOnScreen(this);
            return;
        }
        const int index = grid->indexOf(label);
        if (index < 0)
            return;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        const int aroundText = height() - label->height();
        const int labelWidth = qMax(label->width(), qtSoftLimit());
        grid->removeWidget(label);
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("arq_msgbox_scroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setWidgetResizable(true);
        label->setMinimumWidth(0);
        label->setWordWrap(true);
        // At least Qt's own limit wide, so that the box keeps the label
        // wrapped when it sizes itself again.
        const int barWidth = m_scroll->verticalScrollBar()->sizeHint().width();
        const int width = labelWidth + barWidth;
        // The text's last line (the question, or what to do) below the
        // scroll area, on view with the buttons from the start.
        int questionHeight = 0;
        if (QLabel* question = grid->itemAtPosition(row + rows, column) ? nullptr : splitLastLine(label, width)) {
            grid->addWidget(question, row + rows, column, 1, columns);
            questionHeight = question->heightForWidth(width) + qMax(0, grid->verticalSpacing());
        }
        m_scroll->setWidget(label);
        const int lineStep = linesHeight(*label, 2) - linesHeight(*label, 1);
        m_scroll->verticalScrollBar()->setSingleStep(qMax(1, lineStep));
        m_scroll->setFixedSize(width, wholeLinesHeight(*label, allowed - aroundText - questionHeight));
        grid->addWidget(m_scroll, row, column, rows, columns);
        m_scroll->show();
        QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
        adjustPosition(parentWidget());
        arq::placeOnScreen(this);
    }

    // The label's last line in a label of its own, made like it, the label
    // left with the lines above; none where the text is one line.
    QLabel* splitLastLine(QLabel* label, int width)
    {
        const QString text = label->text();
        const qsizetype cut = text.lastIndexOf(u'\n');
        if (cut <= 0 || cut + 1 >= text.size())
            return nullptr;
        auto* question = new QLabel(text.mid(cut + 1), this);
        question->setObjectName(QStringLiteral("arq_msgbox_question"));
        question->setTextFormat(label->textFormat());
        question->setTextInteractionFlags(label->textInteractionFlags());
        question->setContentsMargins(label->contentsMargins());
        question->setIndent(label->indent());
        question->setWordWrap(true);
        question->setFixedWidth(width);
        label->setText(text.left(text.at(cut - 1) == u'\r' ? cut - 1 : cut));
        return question;
    }

    // The height of a label like the given one that holds the given count
    // of lines.
    static int linesHeight(const QLabel& like, int lines)
    {
        QLabel probe;
        probe.setFont(like.font());
        probe.setTextFormat(like.textFormat());
        probe.setContentsMargins(like.contentsMargins());
        probe.setMargin(like.margin());
        probe.setIndent(like.indent());
        probe.setTextInteractionFlags(like.textInteractionFlags());
        probe.setWordWrap(true);
        probe.setText(QStringList(qMax(1, lines), QStringLiteral("X")).join(u'\n'));
        return probe.sizeHint().height();
    }

    // The greatest height of whole lines of the label (at least three) that
    // the room allows: no line on view is cut at the scroll area's edge.
    int wholeLinesHeight(const QLabel& label, int room) const
    {
        const int step = qMax(1, linesHeight(label, 2) - linesHeight(label, 1));
        int lines = qMax(3, (room - (linesHeight(label, 1) - step)) / step + 1);
        while (lines > 3 && linesHeight(label, lines) > room)
            --lines;
        return linesHeight(label, lines);
    }

    QScrollArea* m_scroll = nullptr;
};

} // namespace

QMessageBox* makeMessageBox(const QString& text, Buttons buttons, Icon icon, const QString& title, QWidget* parent)
{
    return new MessageBox(messageIcon(icon), promptCaption(title), text, standardButtons(buttons), parent);
}

} // namespace arq
