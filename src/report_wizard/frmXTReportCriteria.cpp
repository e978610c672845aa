/*
 * Builds the criteria form and turns what the user picks into the WHERE and ORDER BY clauses of
 * the wizard's report. setReportCriteria is the way in: it runs the dialog modally and, after OK,
 * copies the built clauses into the context's report and has the SQL rebuilt. In between, ok()
 * gathers the rows and passes them to buildCriteria, which either reports an error or yields both
 * clauses. The report description is written only after the dialog has closed with OK, so a
 * cancelled dialog changes nothing.
 */
#include "report_wizard/frmXTReportCriteria.h"

#include "platform/widgets/own_dialog.h"
#include "platform/prompt.h"
#include "platform/widgets/dialog_layout.h"
#include "report_wizard/frmWizard.h"
#include "report_wizard/report_windows.h"
#include "report_wizard/rules/criteria.h"
#include "report_wizard/rules/wizard_context.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace arq::wizard {

namespace {
// The index is set to -1 after the items are added, because a filled combo box would otherwise
// show its first item. With no selection currentText() is empty, which is how the handlers and
// ok() see a control that was not used.
QComboBox* combo(const QString& name, int i, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setEnabled(false);
    return c;
}
} // namespace

// The context is kept by reference and read again in ok(), so it must outlive the dialog.
frmXTReportCriteria::frmXTReportCriteria(const WizardContext& context, const QStringList& columns, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmXTReportCriteria"));
    setWindowTitle(criteriaCaption(m_context.profile));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    QFont narrow(QStringLiteral("Arial Narrow"));
    narrow.setPointSizeF(9.75);
    // Note i is given object name i from noteNames, so the two arrays and the loop's bound of 5
    // must change together.
    const char* notes[] = {
        "Please specify filter and sort options then click OK button to continue.  For no filter and default sort, "
        "click OK without making any selections.  NOTE:  not all combinations will work.",
        "Hint1:  To select only firearms that are in your possession, set Filter By: criteria to DispDate = Null",
        "Hint2:  To select only firearms that you have disposed of, set Filter By: criteria to DispDate <> Null",
        "Hint3:  To select an individual firearm, set Filter By: criteria to = it's serial number.",
        "Hint4:  With the Like operator, use % as a widcard character. (ManufacturerLike %Sav%) "};
    const char* noteNames[] = {"Label1", "lblHint1", "lblHint2", "Label4", "Label5"};
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(QString::fromLatin1(notes[i]), this);
        l->setObjectName(QLatin1String(noteNames[i]));
        l->setFont(narrow);
        l->setWordWrap(true);
        v->addWidget(l);
    }
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Sort By:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Filter By:"), this), 0, 3);
    const QStringList ops = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<>"),
                             QStringLiteral("Like")};
    for (int i = 0; i < 4; ++i) {
        // Row 0 holds the headings, so criteria rows 0 to 3 land on grid rows 1, 3, 5 and 7; the
        // rows between them, 2, 4 and 6, carry "Then" and the And/Or box.
        const int row = 1 + 2 * i;
        cmbSortField << combo(QStringLiteral("cmbSortField"), i, columns, this);
        cmbSortOrder << combo(QStringLiteral("cmbSortOrder"), i, {QStringLiteral("ASC"), QStringLiteral("DESC")}, this);
        cmbFilterField << combo(QStringLiteral("cmbFilterField"), i, columns, this);
        cmbCompOp << combo(QStringLiteral("cmbCompOp"), i, ops, this);
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("txtFltrBy_%1").arg(i));
        t->setEnabled(false);
        txtFltrBy << t;
        grid->addWidget(cmbSortField[i], row, 0);
        grid->addWidget(cmbSortOrder[i], row, 1);
        grid->addWidget(cmbFilterField[i], row, 3);
        grid->addWidget(cmbCompOp[i], row, 4);
        grid->addWidget(t, row, 5);
        if (i < 3) {
            grid->addWidget(new QLabel(QStringLiteral("Then"), this), row + 1, 0);
            cmbAndOr << combo(QStringLiteral("cmbAndOr"), i, {QStringLiteral("And"), QStringLiteral("Or")}, this);
            grid->addWidget(cmbAndOr[i], row + 1, 3);
        }
    }
    grid->setColumnMinimumWidth(2, 24);
    v->addLayout(grid);
    v->addStretch();
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OKButton"));
    okButton->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(okButton);
    v->addLayout(buttons);
    // Cancel leaves blnCancel at its initial true; only a successful ok() clears it.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &frmXTReportCriteria::ok);
    fixSizeToContents(this, 8880, 6690);

    // The filter chain and the sort chain each start open at their first field and advance
    // independently of one another.
    enable(cmbFilterField[0]);
    enable(cmbSortField[0]);
    for (int i = 0; i < 4; ++i) {
        // The filter chain runs field, comparison, value, And/Or, then the field of the next row.
        // Row 3 is the last and has no And/Or box, so its chain ends at the value.
        connect(cmbFilterField[i], &QComboBox::activated, this, [this, i] {
            if (!cmbFilterField[i]->currentText().isEmpty())
                enable(cmbCompOp[i]);
        });
        connect(cmbCompOp[i], &QComboBox::activated, this, [this, i] { enable(txtFltrBy[i]); });
        if (i < 3) {
            connect(txtFltrBy[i], &QLineEdit::textChanged, this, [this, i](const QString& t) {
                if (!t.isEmpty())
                    enable(cmbAndOr[i]);
            });
            connect(cmbAndOr[i], &QComboBox::activated, this, [this, i] {
                if (!cmbFilterField[i]->currentText().isEmpty())
                    enable(cmbFilterField[i + 1]);
            });
        }
        // Picking a sort field also presets its order to ASC, even when the field is picked a
        // second time.
        connect(cmbSortField[i], &QComboBox::activated, this, [this, i] {
            if (cmbSortField[i]->currentText().isEmpty())
                return;
            enable(cmbSortOrder[i]);
            cmbSortOrder[i]->setCurrentIndex(0);
            // setCurrentIndex does not emit activated, which reports user choices only. Emitting
            // it here runs the handler below, so choosing a field in sort row 0 opens the field of
            // row 1 without the user touching the order.
            emit cmbSortOrder[i]->activated(0);
        });
        connect(cmbSortOrder[i], &QComboBox::activated, this, [this, i] {
            if (!cmbSortOrder[i]->currentText().isEmpty() && i + 1 < 4)
                enable(cmbSortField[i + 1]);
        });
    }
}

// Controls are only ever opened: emptying a value later does not close the ones after it.
void frmXTReportCriteria::enable(QWidget* w)
{
    w->setEnabled(true);
}

void frmXTReportCriteria::ok()
{
    QList<FilterRow> filters;
    // All four rows are handed over, used or not. cmbAndOr has just three entries, so row 3 gets
    // an empty connector instead of an index past the end.
    for (int i = 0; i < 4; ++i)
        filters << FilterRow{cmbFilterField[i]->currentText(), cmbCompOp[i]->currentText(), txtFltrBy[i]->text(),
                             i < 3 ? cmbAndOr[i]->currentText() : QString()};
    QList<SortRow> sorts;
    for (int i = 0; i < 4; ++i)
        sorts << SortRow{cmbSortField[i]->currentText(), cmbSortOrder[i]->currentText()};
    const Criteria c = buildCriteria(filters, sorts, m_context.report.objReportFields);
    // On an error the function returns before accept(), so the dialog stays open with the user's
    // entries, and blnCancel and the built clauses keep their earlier values.
    if (!c.error.isEmpty()) {
        msgBox(c.error, Buttons::Ok, Icon::Warning);
        return;
    }
    builtWhere = c.where;
    builtOrderBy = c.orderBy;
    blnCancel = false;
    accept();
}

// Returns the new text for the criteria label, or nothing when there are no columns or the user
// cancelled; the caller should then leave its label as it is.
std::optional<QString> setReportCriteria(WizardContext& context, const QStringList& columns, QWidget* parent)
{
    if (columns.isEmpty()) {
        msgBox(QStringLiteral("Please back up and select fields to include in the report."));
        return std::nullopt;
    }
    // On the heap: the wizard takes the dialog with it when it is closed and
    // destroyed while the dialog is open, which counts as Cancel.
    OwnDialog<frmXTReportCriteria> dlg(context, columns, parent);
    dlg.exec();
    // gone() has to be tested first, since blnCancel can't be read from a dialog that was
    // destroyed during exec().
    if (dlg.gone() || dlg->blnCancel)
        return std::nullopt;   // Cancel keeps the criteria set before
    ReportDescription& r = context.report;
    // Both clauses are stored before buildReportSQL runs on the same description, and the label
    // text is taken from it last.
    r.strReportWhere = dlg->builtWhere;
    r.strReportOrderBy = dlg->builtOrderBy;
    buildReportSQL(r);
    return criteriaLabelText(r);
}

} // namespace arq::wizard
