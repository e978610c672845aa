#include "lookups/list_edits_page.h"

#include "platform/widgets/form_builders.h"
#include "platform/widgets/twips.h"

#include <QGridLayout>
#include <QLayout>
#include <QTableView>

namespace arq {

QStringList ListEditsPage::listEditsLists()
{
    return {QStringLiteral("Appraiser"),       QStringLiteral("Caliber Or Gauge"),
            QStringLiteral("City"),            QStringLiteral("Disposition Alien Residence"),
            QStringLiteral("Disposition ID"),  QStringLiteral("Importer"),
            QStringLiteral("Manufacturer"),    QStringLiteral("MetalFinish"),
            QStringLiteral("Model"),           QStringLiteral("Nationality"),
            QStringLiteral("NRA Condition"),   QStringLiteral("Person"),
            QStringLiteral("State"),           QStringLiteral("StockOrGripType"),
            QStringLiteral("StorageLocation"), QStringLiteral("Type"),
            QStringLiteral("Zip")};
}

ListEditsPage::~ListEditsPage()
{
    // The handlers that watch the page's controls (the tab's state object)
    // go before the controls do: a control's last events must not reach
    // them through a page that is already being taken down.
    const QObjectList helpers = children();
    for (QObject* o : helpers) {
        if (!o->isWidgetType() && !qobject_cast<QLayout*>(o))
            delete o;
    }
}

ListEditsPage::ListEditsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabListEdits"));
    using namespace forms;
    QWidget* p = this;
    auto* g = new QGridLayout(p);
    g->setContentsMargins(twipsToPxX(240, this), twipsToPxY(120, this),
                          twipsToPxX(120, this), twipsToPxY(120, this));
    Label33 = label(p, QStringLiteral("Edit which list?"), QStringLiteral("Label33"));
    cmbSelectTable = make<QComboBox>(p, QStringLiteral("cmbSelectTable"));
    cmbSelectTable->setEditable(true);
    cmbSelectTable->setInsertPolicy(QComboBox::NoInsert);
    cmbSelectTable->setCompleter(nullptr);
    cmbSelectTable->setProperty("sorted", true);
    cmbSelectTable->addItems(listEditsLists());
    cmbSelectTable->setCurrentIndex(-1);
    cmbSelectTable->setEditText(QString());
    cmbSelectTable->setMinimumWidth(twipsToPxX(2170, this));
    lblHint1 = label(p, QStringLiteral("To Insert a row, type in the bottom row marked with an asterisk (*)"),
                     QStringLiteral("lblHint1"));
    lblHint1->setWordWrap(true);
    Label45 = label(p, QStringLiteral("To Delete a row, select the row and press delete key on keypad. "),
                    QStringLiteral("Label45"));
    Label46 = label(p, QStringLiteral("Click on column name to temporarily change sort order."),
                    QStringLiteral("Label46"));
    Label45->setWordWrap(true);
    Label46->setWordWrap(true);
    DataGridTableEdits = make<QTableView>(p, QStringLiteral("DataGridTableEdits"));
    g->addWidget(Label33, 0, 0);
    g->addWidget(cmbSelectTable, 0, 1);
    g->addWidget(lblHint1, 0, 3);
    g->addWidget(Label45, 1, 3);
    g->addWidget(Label46, 2, 3);
    g->addWidget(DataGridTableEdits, 3, 0, 1, 4);
    g->setColumnMinimumWidth(2, twipsToPxX(100, this));
    g->setColumnStretch(3, 1);
    g->setRowStretch(3, 1);
}

} // namespace arq
