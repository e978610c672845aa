#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"
#include "platform/prompt.h"
#include "report_wizard/report_windows.h"
#include "report_wizard/rules/wizard_context.h"

#include <QDialog>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace arq::wizard {

namespace {
// The preview of the report's rows: a read-only grid over its recordset.
class frmReportPreview : public QDialog {
public:
    explicit frmReportPreview(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("frmReportPreview"));
        setWindowTitle(previewCaption(wizardContext().profile));
        setAttribute(Qt::WA_DeleteOnClose);
        resize(800, 500);
        auto* v = new QVBoxLayout(this);
        grid = new QTableView(this);
        grid->setObjectName(QStringLiteral("DataGrid1"));
        v->addWidget(grid);
        model = new db::RecordsetModel(this);
        model->setReadOnly(true);
        model->setRecordset(&rs);
        model->applyTo(grid);
    }
    ~frmReportPreview() override { model->setRecordset(nullptr); }

    db::Recordset rs;
    db::RecordsetModel* model = nullptr;
    QTableView* grid = nullptr;
};
} // namespace

bool showReportPreview(const QString&, QWidget* parent)
{
    auto* w = new frmReportPreview(parent);
    QString error;
    if (!openReportRows(w->rs, &error)) {
        delete w;
        msgBox(QStringLiteral("Data error.  Please report error to support@arquebelsoftware.com.\r\n") + error);
        return false;
    }
    w->model->refresh();
    w->show();
    return true;
}

} // namespace arq::wizard
