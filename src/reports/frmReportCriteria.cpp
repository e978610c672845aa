/*
 * Builds the modal dialog in which the user picks sort and filter rows for a report, and gives the
 * picks back as plain text. The controls open one after another: filter field, operator, value,
 * And/Or, then the next row's field; and beside it sort field, order, then the next sort field.
 * The handlers only open controls and do not close them again. setFieldNames fills the field
 * lists, fieldsNotRead keeps them shut until the names can be read, and rows() collects the
 * result.
 */
#include "reports/frmReportCriteria.h"

#include "platform/widgets/grid_format.h"
#include "platform/widgets/read_retry.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// All positions in this dialog are in twips; at 15 twips to the pixel a left of 1020 becomes 68.
void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(arq::twipsToPixels(left, w), arq::twipsToPixels(top, w), arq::twipsToPixels(width, w),
                   arq::twipsToPixels(height, w));
}

QString indexed(const char* name, int i) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i); }

// A row control that waits for the row before it: disabled, in the menu colour.
void startDisabled(QWidget* w)
{
    w->setEnabled(false);
    QPalette p = w->palette();
    const QColor menu = QApplication::palette().color(QPalette::Button);
    // All three groups are set, so the colour stays the same whether or not the window is active.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Base, menu);
        p.setColor(g, QPalette::Window, menu);
    }
    w->setPalette(p);
}

// Opens a row control: enabled, in the window-background colour.
void openControl(QWidget* w)
{
    w->setEnabled(true);
    // An empty palette drops the colours set by startDisabled, and the control takes its inherited
    // ones again.
    w->setPalette(QPalette());
}

QLabel* hintLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    QFont f(QStringLiteral("Arial Narrow"));
    f.setPointSizeF(9.75);
    l->setFont(f);
    place(l, left, top, width, height);
    return l;
}

QComboBox* list(QWidget* parent, const QString& name, const QStringList& entries)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(entries);
    // A combo box selects its first entry when it is filled; -1 leaves nothing chosen. currentText
    // is then empty, which the handlers test for, and picking the first entry counts as a change.
    c->setCurrentIndex(-1);
    return c;
}

} // namespace

// Everything is placed at fixed positions without a layout, so the size is fixed too. The signals
// are connected last, so that filling the lists here runs no handler.
frmReportCriteria::frmReportCriteria(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReportCriteria"));
    setWindowTitle(QStringLiteral(" Arquebel - Criteria"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    setModal(true);
    // The window's inner area: the outer 8880 by 6690 twips less the frame.
    setFixedSize(arq::twipsToPixels(8790, this), arq::twipsToPixels(6660, this));

    Label1 = hintLabel(this, "Label1",
                       QStringLiteral("Please specify filter and sort options then click OK button to continue.  For "
                                      "no filter and default sort, click OK without making any selections.  NOTE:  "
                                      "not all combinations will work."),
                       240, 120, 7330, 490);
    lblHint1 = hintLabel(this, "lblHint1",
                         QStringLiteral("Hint1:  To select only firearms that are in your possession, set Filter By: "
                                        "criteria to DispDate = Null"),
                         240, 680, 7330, 250);
    lblHint2 = hintLabel(this, "lblHint2",
                         QStringLiteral("Hint2:  To select only firearms that you have disposed of, set Filter By: "
                                        "criteria to DispDate <> Null"),
                         240, 1000, 7330, 250);
    Label4 = hintLabel(this, "Label4",
                       QStringLiteral("Hint3:  To select an individual firearm, set Filter By: criteria to = it's "
                                      "serial number."),
                       240, 1320, 7330, 250);
    Label5 = hintLabel(this, "Label5",
                       QStringLiteral("Hint4:  With the Like operator, use % as a widcard character. "
                                      "(ManufacturerLike %Sav%) "),
                       240, 1680, 7335, 255);
    auto* sortBy = new QLabel(QStringLiteral("Sort By:"), this);
    sortBy->setObjectName(QStringLiteral("Label2_1"));
    place(sortBy, 1020, 2220, 1455, 255);
    auto* filterBy = new QLabel(QStringLiteral("Filter By:"), this);
    filterBy->setObjectName(QStringLiteral("Label2_0"));
    place(filterBy, 3900, 2220, 1455, 255);

    const int sortTops[kRows] = {2580, 3615, 4665, 5700};
    const int filterTops[kRows] = {2580, 3615, 4665, 5685};
    for (int i = 0; i < kRows; ++i) {
        // The last filter row sits 60 twips further right: its field list starts at 3960, not
        // 3900.
        const int shift = i == 3 ? 60 : 0;
        cmbSortField[i] = list(this, indexed("cmbSortField", i), {});
        place(cmbSortField[i], 1020, sortTops[i], 1692, 315);
        cmbSortOrder[i] = list(this, indexed("cmbSortOrder", i), {QStringLiteral("ASC"), QStringLiteral("DESC")});
        place(cmbSortOrder[i], 2700, sortTops[i], 850, 315);
        cmbFilterField[i] = list(this, indexed("cmbFilterField", i), {});
        place(cmbFilterField[i], 3900 + shift, filterTops[i], 1932, 315);
        cmbCompOp[i] = list(this, indexed("cmbCompOp", i),
                            {QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<>"),
                             QStringLiteral("Like")});
        place(cmbCompOp[i], 6060 + shift, filterTops[i], 732, 315);
        txtFltrBy[i] = new QLineEdit(this);
        txtFltrBy[i]->setObjectName(indexed("txtFltrBy", i));
        place(txtFltrBy[i], 7020 + shift, filterTops[i], 1332, 288);
        startDisabled(cmbSortOrder[i]);
        startDisabled(cmbCompOp[i]);
        startDisabled(txtFltrBy[i]);
        // Row 0 keeps its two field lists open, as the start of both chains; in the later rows
        // they wait for the row above.
        if (i > 0) {
            startDisabled(cmbSortField[i]);
            startDisabled(cmbFilterField[i]);
        }
    }
    const int thenTops[kRows - 1] = {3120, 4155, 5205};
    const int andOrTops[kRows - 1] = {3060, 4140, 5160};
    // One fewer than the rows: And/Or i joins filter row i to row i + 1, so the last row has none.
    for (int i = 0; i < kRows - 1; ++i) {
        auto* then = new QLabel(QStringLiteral("Then"), this);
        // These names do not follow the rows: i = 0, 1, 2 give Label3_3, Label3_4 and Label3_2.
        then->setObjectName(indexed("Label3", i == 0 ? 3 : i == 1 ? 4 : 2));
        place(then, 1260, thenTops[i], 1095, 255);
        cmbAndOr[i] = list(this, indexed("cmbAndOr", i), {QStringLiteral("And"), QStringLiteral("Or")});
        place(cmbAndOr[i], i == 2 ? 4080 : 4020, andOrTops[i], 1092, 315);
        startDisabled(cmbAndOr[i]);
    }

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Keeps Enter with OK even while Cancel has the focus.
    CancelButton->setAutoDefault(false);
    place(CancelButton, 5940, 6180, 1215, 375);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    place(OKButton, 7260, 6180, 1215, 375);

    for (int i = 0; i < kRows; ++i) {
        // currentIndexChanged is also sent when code changes the index, not only on a click;
        // cmbSortField_Click relies on that.
        connect(cmbFilterField[i], &QComboBox::currentIndexChanged, this, [this, i] { cmbFilterField_Click(i); });
        connect(cmbCompOp[i], &QComboBox::currentIndexChanged, this, [this, i] { cmbCompOp_Click(i); });
        connect(txtFltrBy[i], &QLineEdit::textChanged, this, [this, i] { txtFltrBy_Change(i); });
        connect(cmbSortField[i], &QComboBox::currentIndexChanged, this, [this, i] { cmbSortField_Click(i); });
        connect(cmbSortOrder[i], &QComboBox::currentIndexChanged, this, [this, i] { cmbSortOrder_Click(i); });
        if (i < kRows - 1)
            connect(cmbAndOr[i], &QComboBox::currentIndexChanged, this, [this, i] { cmbAndOr_Click(i); });
    }
    connect(OKButton, &QPushButton::clicked, this, &frmReportCriteria::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void frmReportCriteria::setFieldNames(const QStringList& names)
{
    for (int i = 0; i < kRows; ++i) {
        for (QComboBox* c : {cmbSortField[i], cmbFilterField[i]}) {
            // addItems selects the first name for a moment; unblocked, that would open the next
            // control although the user chose nothing.
            const QSignalBlocker block(c);
            c->clear();
            c->addItems(names);
            c->setCurrentIndex(-1);
        }
    }
}

// Gives one filter and one sort entry per row, blank rows included, with the texts unchecked.
// DispDate, = and Null in row 0 with no And/Or chosen give those three texts and an empty join;
// the last row's join is always empty.
arq::reports::CriteriaRows frmReportCriteria::rows() const
{
    arq::reports::CriteriaRows r;
    for (int i = 0; i < kRows; ++i) {
        r.filters.append({cmbFilterField[i]->currentText(), cmbCompOp[i]->currentText(), txtFltrBy[i]->text(),
                          i < kRows - 1 ? cmbAndOr[i]->currentText() : QString()});
        r.sorts.append({cmbSortField[i]->currentText(), cmbSortOrder[i]->currentText()});
    }
    return r;
}

// Shutting row 0 is enough while nothing is chosen, since the later controls open only from it. OK
// still works meanwhile, and rows() then gives blank entries.
void frmReportCriteria::fieldsNotRead(const arq::RuleNotice& notice, std::function<arq::db::Connection*()> connection,
                                      std::function<std::optional<QStringList>()> read)
{
    startDisabled(cmbSortField[0]);
    startDisabled(cmbFilterField[0]);
    // The callback uses this and m_unread, so it may run only after this assignment and while the
    // dialog exists.
    m_unread = new arq::UnreadView(this,
                                   QStringLiteral("The fields of this report could not be read. They cannot be "
                                                  "chosen until they are read; the window reads them again by itself."),
                                   std::move(connection), [this, read = std::move(read)] {
                                       // No value means that the read failed again, and the lists
                                       // stay shut. An empty list of names counts as read.
                                       const std::optional<QStringList> names = read();
                                       if (!names)
                                           return false;
                                       setFieldNames(*names);
                                       openControl(cmbSortField[0]);
                                       openControl(cmbFilterField[0]);
                                       m_unread->readDone(true);
                                       return true;
                                   });
    m_unread->readDone(false);
    arq::tellNotRead(this, notice);
}

void frmReportCriteria::keyPressEvent(QKeyEvent* e)
{
    // No button answers Escape; the close box still leaves the dialog as Cancel.
    if (e->key() == Qt::Key_Escape) {
        // Accepted without calling QDialog, whose own handling of Escape would reject the dialog.
        // Other keys go on to it, so Enter still presses the default button.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmReportCriteria::cmbFilterField_Click(int i)
{
    if (!cmbFilterField[i]->currentText().isEmpty())
        openControl(cmbCompOp[i]);
}

void frmReportCriteria::cmbCompOp_Click(int i) { openControl(txtFltrBy[i]); }

void frmReportCriteria::txtFltrBy_Change(int i)
{
    // Runs at each change of the text, so the first character opens And/Or. The index is tested
    // because the last row has no And/Or list.
    if (i < kRows - 1 && !txtFltrBy[i]->text().isEmpty())
        openControl(cmbAndOr[i]);
}

void frmReportCriteria::cmbAndOr_Click(int i)
{
    // Only rows with an And/Or list are connected to this handler, so i + 1 is a row that exists.
    if (!cmbFilterField[i]->currentText().isEmpty())
        openControl(cmbFilterField[i + 1]);
}

// Picks ASC for a newly chosen sort field, which in turn opens the next row's sort field. Choosing
// another field later puts DESC back to ASC.
void frmReportCriteria::cmbSortField_Click(int i)
{
    if (cmbSortField[i]->currentText().isEmpty())
        return;
    openControl(cmbSortOrder[i]);
    // setCurrentIndex sends no signal when the index is already 0, so the handler is called
    // directly; from -1 or 1 the change sends the signal itself.
    if (cmbSortOrder[i]->currentIndex() == 0)
        cmbSortOrder_Click(i);
    else
        cmbSortOrder[i]->setCurrentIndex(0);   // runs cmbSortOrder_Click
}

void frmReportCriteria::cmbSortOrder_Click(int i)
{
    // The last row has no next sort field; the index test keeps i + 1 in range.
    if (!cmbSortOrder[i]->currentText().isEmpty() && i < kRows - 1)
        openControl(cmbSortField[i + 1]);
}

// Only OK clears blnCancel: Cancel and the close box end in reject, which leaves it as it was. It
// is cleared before accept, so it already holds when the dialog finishes.
void frmReportCriteria::OKButton_Click()
{
    blnCancel = false;
    accept();
}
