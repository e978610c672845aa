#include "reports/statistics_page.h"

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
    head->addStretch();
    v->addLayout(head);

    auto* totals = new QGridLayout;
    totals->setVerticalSpacing(1);
    struct Group { const char* caption; int firstColumn; int columns; };
    const Group groups[] = {{"Cumulative", 0, 4}, {"Current Values", 4, 2}, {"Dispositioned Values", 6, 2}};
    for (const Group& gr : groups) {
        totals->addWidget(label(p, QLatin1String(gr.caption)), 0, gr.firstColumn, 1, gr.columns);
        auto* line = new QFrame(p);
        line->setFrameShape(QFrame::HLine);
        totals->addWidget(line, 1, gr.firstColumn, 1, gr.columns);
    }
    struct Box { QLineEdit** member; const char* name; const char* caption; };
    Box boxes[] = {
        {&txtItemCount, "txtItemCount", "Count:"},       {&txtTotalCost, "txtTotalCost", "Cost:"},
        {&txtTotCumValue, "txtTotCumValue", "Value:"},   {&txtTotCumNetValue, "txtTotCumNetValue", "Net Value:"},
        {&txtTotalValue, "txtTotalValue", "Total:"},     {&txtNetValue, "txtNetValue", "Net:"},
        {&txtTotalProceeds, "txtTotalProceeds", "Total:"}, {&txtNetProceeds, "txtNetProceeds", "Net:"},
    };
    int col = 0;
    for (Box& b : boxes) {
        totals->addWidget(label(p, QLatin1String(b.caption)), 2, col);
        QLineEdit* e = make<QLineEdit>(p, QLatin1String(b.name));
        *b.member = e;
        e->setEnabled(false);
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(designedTotalWidth(e));
        totals->addWidget(e, 3, col);
        ++col;
    }
    QFont bold = txtItemCount->font();
    bold.setBold(true);
    txtItemCount->setFont(bold);
    totals->setColumnStretch(8, 1);
    v->addLayout(totals);

    Label47 = label(p,
                    QStringLiteral("Click on column name to change sort order. (Vertical scroll bar may get out of "
                                   "synch ... use up and down arrows.)"),
                    QStringLiteral("Label47"));
    Label47->setWordWrap(true);
    DataGridStatistics = make<QTableView>(p, QStringLiteral("DataGridStatistics"));
    v->addWidget(Label47);
    v->addWidget(DataGridStatistics, 1);
}

} // namespace arq
