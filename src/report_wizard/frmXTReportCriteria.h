#pragma once
// The criteria dialog: four filter rows (field, comparison, value, and And
// or Or towards the next row) and four sort rows (field, order) over the
// report's columns. A control is enabled once the one before it is filled.
#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;

namespace arq::wizard {

struct WizardContext;

class frmXTReportCriteria : public QDialog {
    Q_OBJECT
public:
    // The criteria over the columns of the context's report.
    frmXTReportCriteria(const WizardContext& context, const QStringList& columns, QWidget* parent = nullptr);

    bool blnCancel = true;
    QList<QComboBox*> cmbFilterField, cmbCompOp, cmbAndOr, cmbSortField, cmbSortOrder;
    QList<QLineEdit*> txtFltrBy;

    // OK: the clauses are built from the rows; a row that cannot be used is
    // told and the dialog stays open. The built clauses then stand here.
    void ok();
    QString builtWhere;
    QString builtOrderBy;

private:
    void enable(QWidget* w);

    const WizardContext& m_context;
};

} // namespace arq::wizard
