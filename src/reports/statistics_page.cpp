#include "reports/statistics_page.h"

#include "platform/widgets/flow_layout.h"
#include "platform/widgets/form_builders.h"
#include "platform/widgets/twips.h"
#include "platform/widgets/value_start.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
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
}

void StatisticsPage::buildControls()
{
    setObjectName(QStringLiteral("tabStatistics"));
    using namespace forms;
    QWidget* p = this;
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(twipsToPxX(120, this), twipsToPxY(120, this),
                          twipsToPxX(120, this), twipsToPxY(120, this));
    auto* head = new QHBoxLayout;
    cmdCriteria = button(p, QStringLiteral("cmdCriteria"), QStringLiteral("Criteria"));
    Frame4 = make<QGroupBox>(p, QStringLiteral("Frame4"));
    Frame4->setTitle(QStringLiteral("Go To Item"));
    auto* fl = new QHBoxLayout(Frame4);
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
    head->addWidget(cmdCriteria, 0, Qt::AlignBottom);
    head->addWidget(Frame4);
    head->addWidget(cmdPrintRpt, 0, Qt::AlignBottom);
    // The hint about the grid's header takes the rest of the row, wrapped
    // within it: a row of its own would take the grid's height in a small
    // window.
    Label47 = label(p,
                    QStringLiteral("Click on column name to change sort order. (Vertical scroll bar may get out of "
                                   "synch ... use up and down arrows.)"),
                    QStringLiteral("Label47"));
    Label47->setWordWrap(true);
    Label47->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    head->addSpacing(twipsToPxX(120, this));
    head->addWidget(Label47, 1);
    v->addLayout(head);

    // The three groups of totals side by side where the page is wide enough
    // for them, else on as many rows as it takes: the totals show whole
    // without making the page wider than its view.
    auto* totals = new FlowLayout;
    totals->setSpacings(twipsToPxX(240, this), twipsToPxY(60, this));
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
        auto* grid = new QGridLayout(group);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setVerticalSpacing(1);
        const int columns = int(gr.boxes.size());
        grid->addWidget(label(group, QLatin1String(gr.caption)), 0, 0, 1, columns);
        auto* line = new QFrame(group);
        line->setFrameShape(QFrame::HLine);
        grid->addWidget(line, 1, 0, 1, columns);
        int col = 0;
        for (const Box& b : gr.boxes) {
            grid->addWidget(label(group, QLatin1String(b.caption)), 2, col);
            QLineEdit* e = make<QLineEdit>(group, QLatin1String(b.name));
            *b.member = e;
            e->setEnabled(false);
            e->setAlignment(Qt::AlignRight);
            e->setMaximumWidth(designedTotalWidth(e));
            grid->addWidget(e, 3, col);
            ++col;
        }
        totals->addWidget(group);
    }
    QFont bold = txtItemCount->font();
    bold.setBold(true);
    txtItemCount->setFont(bold);
    v->addLayout(totals);

    DataGridStatistics = make<QTableView>(p, QStringLiteral("DataGridStatistics"));
    v->addWidget(DataGridStatistics, 1);
}

} // namespace arq
