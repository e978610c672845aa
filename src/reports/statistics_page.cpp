#include "reports/statistics_page.h"

#include "platform/widgets/flow_layout.h"
#include "platform/widgets/form_builders.h"
#include "platform/widgets/grid_format.h"
#include "platform/widgets/twips.h"
#include "platform/widgets/value_start.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTableView>

namespace arq {

int StatisticsPage::designedTotalWidth(const QLineEdit* box) const
{
    return twipsToPxX(box == txtItemCount ? 700 : 1300, this);
}

// A total is never shown cut: its box keeps room for its value, wider than
// the box's designed width where the value needs that (a large sum, larger
// fonts), and shows the value from its start with a tooltip should it be
// cut all the same.
void StatisticsPage::showTotal(QLineEdit* box, const QString& value)
{
    showValue(box, value);
    const int whole = widthShowingWhole(box);
    box->setMaximumWidth(qMax(designedTotalWidth(box), whole));
    box->setMinimumWidth(whole);
    arrangeTotals();
}

// The width of the three groups side by side, each total under its caption.
int StatisticsPage::totalsWidthStacked() const
{
    int width = 0;
    for (QWidget* group : m_totalGroups) {
        int columns = 0;
        int groupWidth = 0;
        for (QBoxLayout* pair : m_totalPairs) {
            if (pair->parentWidget()->parentWidget() != group)
                continue;
            int column = 0;
            for (int i = 0; i < pair->count(); ++i) {
                const QLayoutItem* item = pair->itemAt(i);
                column = qMax(column, qBound(item->minimumSize().width(), item->sizeHint().width(),
                                             item->maximumSize().width()));
            }
            groupWidth += (columns++ > 0 ? twipsToPxX(120, this) : 0) + column;
        }
        // The group's caption, its one label of its own.
        if (const auto* caption = group->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            groupWidth = qMax(groupWidth, caption->sizeHint().width());
        width += (width > 0 ? twipsToPxX(240, this) : 0) + groupWidth;
    }
    return width;
}

void StatisticsPage::arrangeTotals()
{
    if (m_totalPairs.isEmpty() || !layout())
        return;
    const QMargins m = layout()->contentsMargins();
    const bool stacked = totalsWidthStacked() <= width() - m.left() - m.right();
    if (stacked == m_totalsStacked)
        return;
    m_totalsStacked = stacked;
    for (QBoxLayout* pair : m_totalPairs) {
        pair->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        pair->setSpacing(stacked ? 0 : twipsToPxX(60, this));
        pair->parentWidget()->updateGeometry();
    }
    for (QWidget* group : m_totalGroups)
        group->updateGeometry();
}

void StatisticsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeTotals();
}

void StatisticsPage::buildControls()
{
    setObjectName(QStringLiteral("tabStatistics"));
    using namespace forms;
    QWidget* p = this;
    const int gap = twipsToPxX(120, this);
    const int rowGap = twipsToPxY(45, this);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(gap, twipsToPxY(120, this), gap, twipsToPxY(120, this));
    v->setSpacing(rowGap);

    // The buttons, and the hint about the grid's header beside them where
    // it takes at most about three lines there, else across the page under
    // them: a narrow column of hint would take the grid's height.
    auto* head = new FlowLayout;
    head->setSpacings(gap, rowGap);
    cmdCriteria = button(p, QStringLiteral("cmdCriteria"), QStringLiteral("Criteria"));
    // The item to go to: the caption, the choice of tab and the button on
    // one line, as high as the buttons beside it.
    Frame4 = make<QFrame>(p, QStringLiteral("Frame4"));
    auto* fl = new QHBoxLayout(Frame4);
    const int inner = twipsToPxX(60, this);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(inner);
    fl->addWidget(label(Frame4, QStringLiteral("Go To Item"), QStringLiteral("lblGoToItem")));
    comboItemSelection = make<QComboBox>(Frame4, QStringLiteral("comboItemSelection"));
    comboItemSelection->addItems({QStringLiteral("Description"), QStringLiteral("Disposition"),
                                  QStringLiteral("Pictures"), QStringLiteral("Receipt")});
    comboItemSelection->setProperty("sorted", true);
    Command3 = button(Frame4, QStringLiteral("Command3"), QStringLiteral("Go"));
    fl->addWidget(comboItemSelection);
    fl->addWidget(Command3);
    cmdPrintRpt = button(p, QStringLiteral("cmdPrintRpt"), QStringLiteral("Report"));
    cmdRefresh = button(p, QStringLiteral("cmdRefresh"), QStringLiteral("Refresh"));
    cmdRefresh->hide();
    Label47 = label(p,
                    QStringLiteral("Click on column name to change sort order. (Vertical scroll bar may get out of "
                                   "synch ... use up and down arrows.)"),
                    QStringLiteral("Label47"));
    Label47->setWordWrap(true);
    Label47->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label47->setMinimumWidth(Label47->fontMetrics().horizontalAdvance(Label47->text()) / 3);
    // The buttons stand as high as the frame's line, centred on it.
    for (QWidget* b : {static_cast<QWidget*>(cmdCriteria), static_cast<QWidget*>(cmdPrintRpt)})
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    head->addWidget(cmdCriteria);
    head->addWidget(Frame4);
    head->addWidget(cmdPrintRpt);
    head->addRestOfRow(Label47);
    v->addLayout(head);
    lblNotRead = label(p, QStringLiteral("These figures could not be read. They are read when you choose this tab "
                                         "again."),
                       QStringLiteral("lblNotRead"));
    lblNotRead->setWordWrap(true);
    lblNotRead->hide();
    v->addWidget(lblNotRead);

    // The three groups of totals side by side where the page is wide enough
    // for them, else on as many rows as it takes, each total after its
    // caption and as many to a line as the group's width takes (see
    // arrangeTotals). The totals show whole without making the page wider
    // than its view, and take as little of the grid's height as they can.
    auto* totals = new FlowLayout;
    totals->setSpacings(twipsToPxX(240, this), twipsToPxY(30, this));
    struct Box { QLineEdit** member; const char* name; const char* caption; };
    struct Group { const char* name; const char* caption; std::initializer_list<Box> boxes; };
    const Group groups[] = {
        {"fraCumulative", "Cumulative",
         {{&txtItemCount, "txtItemCount", "Count:"}, {&txtTotalCost, "txtTotalCost", "Cost:"},
          {&txtTotCumValue, "txtTotCumValue", "Value:"}, {&txtTotCumNetValue, "txtTotCumNetValue", "Net Value:"}}},
        {"fraCurrentValues", "Current Values",
         {{&txtTotalValue, "txtTotalValue", "Total:"}, {&txtNetValue, "txtNetValue", "Net:"}}},
        {"fraDispositionedValues", "Dispositioned Values",
         {{&txtTotalProceeds, "txtTotalProceeds", "Total:"}, {&txtNetProceeds, "txtNetProceeds", "Net:"}}},
    };
    for (const Group& gr : groups) {
        auto* group = make<QWidget>(p, QLatin1String(gr.name));
        auto* gv = new QVBoxLayout(group);
        gv->setContentsMargins(0, 0, 0, 0);
        gv->setSpacing(0);
        gv->addWidget(label(group, QLatin1String(gr.caption)));
        auto* line = new QFrame(group);
        line->setFrameShape(QFrame::HLine);
        gv->addWidget(line);
        auto* pairs = new FlowLayout;
        pairs->setSpacings(gap, 1);
        for (const Box& b : gr.boxes) {
            auto* pair = new QWidget(group);
            auto* ph = new QBoxLayout(QBoxLayout::LeftToRight, pair);
            ph->setContentsMargins(0, 0, 0, 0);
            ph->setSpacing(inner);
            m_totalPairs << ph;
            QLabel* caption = label(pair, QLatin1String(b.caption));
            QLineEdit* e = make<QLineEdit>(pair, QLatin1String(b.name));
            caption->setBuddy(e);
            *b.member = e;
            e->setEnabled(false);
            e->setAlignment(Qt::AlignRight);
            e->setMaximumWidth(designedTotalWidth(e));
            ph->addWidget(caption);
            ph->addWidget(e);
            pairs->addWidget(pair);
        }
        gv->addLayout(pairs);
        totals->addWidget(group);
        m_totalGroups << group;
    }
    QFont bold = txtItemCount->font();
    bold.setBold(true);
    txtItemCount->setFont(bold);
    v->addLayout(totals);

    DataGridStatistics = make<QTableView>(p, QStringLiteral("DataGridStatistics"));
    sizeRowsToFont(DataGridStatistics);
    v->addWidget(DataGridStatistics, 1);
}

} // namespace arq
