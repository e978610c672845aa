/*
 * Leads the user through six steps that fill one report description in the shared WizardContext.
 * setStep is the hub: entering a step carries the earlier choices on, from the field lists (2) to
 * the column order (3), the column expressions (4) and the finished SQL (5), so the steps must be
 * walked in order. navigate moves one step at a time and raises m_back while going back, which
 * keeps the field lists as they are. The buttons of the last step hand the result to the preview
 * grid, the format window, the export window or a file. The window deletes itself on closing, so
 * code that waits for a dialog checks a QPointer before touching it again.
 */
#include "report_wizard/frmWizard.h"

#include "platform/data_folder.h"
#include "platform/prompt.h"
#include "platform/widgets/dialog_layout.h"
#include "report_wizard/report_windows.h"
#include "report_wizard/rules/report_query.h"
#include "report_wizard/rules/wizard_context.h"
#include "report_wizard/rules/wizard_strings.h"
#include "report_wizard/wizard_help.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arq::wizard {

namespace {

// Doubles as a marker: enterFieldStep compares the box's text with it to tell that no file was
// chosen.
const QString kClickToSelect = QStringLiteral("Click to Select Report");
const QString kWizardTitle = QStringLiteral("Arquebel Software Report Wizard");
// Resource numbers indexed by step: step 3 takes its title from 2004 and its text from 2005. Both
// arrays need one entry for each frame made in buildSteps.
const int kPanelTags[6] = {1000, 2000, 2002, 2004, 2006, 3000};
const int kTextTags[6] = {1001, 2001, 2003, 2005, 2007, 3001};

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default otherwise, and Enter would press one of them.
    // Here Enter presses only a button made default explicitly, as setStep does with cmdPreview.
    b->setAutoDefault(false);
    return b;
}

QListWidget* list(const QString& name, bool multi, QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    // The column order list takes single selection because the move up and down procedures handle
    // one row, the current one.
    l->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    return l;
}

QLabel* heading(const QString& text, int points, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(points);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}
} // namespace

// --- the list procedures ---------------------------------------------------

void moveListItems(QListWidget* source, QListWidget* target, bool all, bool remove)
{
    if (!all && source->selectedItems().isEmpty())
        return;
    // Items arrive at the end of the target in list order, not in the order they were clicked, and
    // only their text is carried over. Texts the target already holds are not looked for.
    for (int i = 0; i < source->count(); ++i)
        if (all || source->item(i)->isSelected())
            target->addItem(source->item(i)->text());
    // Removal waits until the copying is done, as both go by the same selection and row numbers.
    if (remove)
        removeListItems(source, all);
}

void removeListItems(QListWidget* list, bool all)
{
    if (!all && list->selectedItems().isEmpty())
        return;
    // Runs from the end so that a removal does not shift rows still to be visited: with rows 1 and
    // 2 selected, 2 goes first and 1 keeps its number. takeItem hands over ownership, hence the
    // delete.
    for (int i = list->count() - 1; i >= 0; --i)
        if (all || list->item(i)->isSelected())
            delete list->takeItem(i);
}

void copyListItems(QListWidget* source, QListWidget* target)
{
    // Appends without clearing the target; setStep empties the column order list before calling
    // this.
    for (int i = 0; i < source->count(); ++i)
        target->addItem(source->item(i)->text());
}

void moveListItemUp(QListWidget* list)
{
    const int row = list->currentRow();
    // The first row cannot rise, and an empty list reports row -1, which stops here too. The
    // current row can be unselected, for example after a Ctrl click, and then stays put.
    if (row <= 0 || !list->item(row)->isSelected())
        return;
    QListWidgetItem* it = list->takeItem(row);
    list->insertItem(row - 1, it);
    // The moved item becomes current again, so repeated clicks carry the same item further.
    list->setCurrentRow(row - 1);
}

void moveListItemDown(QListWidget* list)
{
    const int row = list->currentRow();
    // The range is tested before item(row) is used, so -1 for an empty list never reaches it.
    if (row < 0 || row >= list->count() - 1 || !list->item(row)->isSelected())
        return;
    QListWidgetItem* it = list->takeItem(row);
    // Taking the item moves those below it up by one, so row + 1 lands behind the former
    // neighbour: A, B, C with row 0 becomes B, C and then B, A, C.
    list->insertItem(row + 1, it);
    list->setCurrentRow(row + 1);
}

// --- the window ------------------------------------------------------------

frmWizard* frmWizard::showWizard(WizardHolder& holder, QWidget* parent)
{
    // One window per holder: a wizard already open is brought forward in the step it stands in,
    // and nothing is reset.
    if (!holder.window)
        holder.window = new frmWizard(holder.context, holder.previewGrid, parent);
    frmWizard* w = holder.window;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// Context and preview grid are held by reference, so both must outlive the window.
frmWizard::frmWizard(WizardContext& context, PreviewGridKeeper& previewGrid, QWidget* parent)
    : QDialog(parent), m_context(context), m_previewGrid(previewGrid)
{
    setObjectName(QStringLiteral("frmWizard"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    setWindowTitle(resourceString(10));
    // Must come before setStep, which uses the frames, lists and navigation buttons made here.
    buildSteps();
    fixSizeToContents(this, 8655, 8280);
    // F1 in this window opens the wizard's own help, before the program's
    // general F1 handler sees the key.
    qApp->installEventFilter(this);

    // Load.
    m_finish = false;
    // setStep hides only the frame it leaves, so all of them have to start hidden.
    for (QFrame* f : fraStep)
        f->hide();
    ReportDescription& r = m_context.report;
    // A new window starts without criteria and sorting, even when the context still holds a report
    // from an earlier one.
    r.strReportWhere.clear();
    r.strReportOrderBy.clear();
    // On a match the window opens at step 1; step 0 can still be reached with Back.
    if (wizardSetting(QStringLiteral("IntroductionScreen")) == QLatin1String("ShowIntro")) {
        // setChecked does not emit clicked, so the setting is not written again here.
        chkShowIntro->setChecked(true);
        setStep(1);
    } else {
        setStep(0);
    }
}

frmWizard::~frmWizard() = default;

void frmWizard::buildSteps()
{
    auto* outer = new QVBoxLayout(this);
    auto* stack = new QWidget(this);
    auto* stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(stack, 1);
    // A frame's place in fraStep is its step number, by which setStep finds it. All frames share
    // one layout, and visibility decides which one is seen. Each has a QVBoxLayout, which the
    // casts further down rely on.
    for (int i = 0; i < 6; ++i) {
        auto* f = new QFrame(stack);
        f->setObjectName(QStringLiteral("fraStep_%1").arg(i));
        f->setFrameShape(QFrame::NoFrame);
        auto* v = new QVBoxLayout(f);
        auto* text = new QLabel(loadResText(kTextTags[i]), f);
        text->setObjectName(QStringLiteral("lblStep_%1").arg(i));
        text->setWordWrap(true);
        lblStepText << text;
        if (i == 0)
            v->addWidget(heading(QStringLiteral("Arquebel Software Report Wizard"), 16, f));
        v->addWidget(text);
        fraStep << f;
        stackLayout->addWidget(f);
    }

    // Step 0.
    chkShowIntro = new QCheckBox(resourceString(1002), fraStep[0]);
    chkShowIntro->setObjectName(QStringLiteral("chkShowIntro"));
    chkShowIntro->hide();
    connect(chkShowIntro, &QCheckBox::clicked, this, [this] {
        setWizardSetting(QStringLiteral("IntroductionScreen"),
                         chkShowIntro->isChecked() ? QStringLiteral("ShowIntro") : QString());
    });
    fraStep[0]->layout()->addWidget(chkShowIntro);
    static_cast<QVBoxLayout*>(fraStep[0]->layout())->addStretch();

    // Step 1.
    {
        auto* box = new QGroupBox(fraStep[1]);
        auto* h = new QVBoxLayout(box);
        // Radio buttons with the same parent exclude each other, so the group box is what ties
        // these two together.
        optExisting = new QRadioButton(QStringLiteral("Existing"), box);
        optExisting->setObjectName(QStringLiteral("Option1_0"));
        optNew = new QRadioButton(QStringLiteral("New"), box);
        optNew->setObjectName(QStringLiteral("Option1_1"));
        h->addWidget(optExisting);
        h->addWidget(optNew);
        txtOpenFile = new QLineEdit(kClickToSelect, fraStep[1]);
        txtOpenFile->setObjectName(QStringLiteral("txtOpenFile"));
        txtOpenFile->setReadOnly(true);
        // A line edit has no clicked signal; eventFilter turns a mouse click on this read-only box
        // into the file dialog.
        txtOpenFile->installEventFilter(this);
        auto* v = static_cast<QVBoxLayout*>(fraStep[1]->layout());
        v->addWidget(box);
        v->addWidget(txtOpenFile);
        v->addStretch();
        // setChecked does not emit clicked, so chooseExisting does not run and its effects for a
        // new report are set by hand below.
        optNew->setChecked(true);
        txtOpenFile->hide();
        m_context.report.blnNewReport = true;
        // clicked comes from the user and not from setChecked, so chooseExisting can set the
        // buttons itself without being called again.
        connect(optNew, &QRadioButton::clicked, this, [this] { chooseExisting(false); });
        connect(optExisting, &QRadioButton::clicked, this, [this] { chooseExisting(true); });
    }

    // Step 2.
    {
        auto* grid = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->addWidget(new QLabel(QStringLiteral("Available Fields"), fraStep[2]));
        listAvailable = list(QStringLiteral("listAvailable"), true, fraStep[2]);
        left->addWidget(listAvailable);
        auto* mid = new QVBoxLayout;
        cmdSelect = button(QStringLiteral("cmdSelect"), QStringLiteral(">"), fraStep[2]);
        cmdSelectAll = button(QStringLiteral("cmdSelectAll"), QStringLiteral(">>"), fraStep[2]);
        cmdDeselect = button(QStringLiteral("cmdDeselect"), QStringLiteral("<"), fraStep[2]);
        cmdDeselectAll = button(QStringLiteral("cmdDeselectAll"), QStringLiteral("<<"), fraStep[2]);
        mid->addStretch();
        for (QPushButton* b : {cmdSelect, cmdSelectAll, cmdDeselect, cmdDeselectAll})
            mid->addWidget(b);
        mid->addStretch();
        auto* right = new QVBoxLayout;
        right->addWidget(new QLabel(QStringLiteral("Selected Fields"), fraStep[2]));
        listSelected = list(QStringLiteral("listSelected"), true, fraStep[2]);
        right->addWidget(listSelected);
        grid->addLayout(left, 1);
        grid->addLayout(mid);
        grid->addLayout(right, 1);
        static_cast<QVBoxLayout*>(fraStep[2]->layout())->addLayout(grid, 1);
        // Each of these moves removes the items from the list they leave, so a field passes from
        // one list to the other and is not shown in both.
        connect(cmdSelect, &QPushButton::clicked, this, [this] { moveListItems(listAvailable, listSelected, false, true); });
        connect(cmdSelectAll, &QPushButton::clicked, this, [this] { moveListItems(listAvailable, listSelected, true, true); });
        connect(cmdDeselect, &QPushButton::clicked, this, [this] { moveListItems(listSelected, listAvailable, false, true); });
        connect(cmdDeselectAll, &QPushButton::clicked, this, [this] { moveListItems(listSelected, listAvailable, true, true); });
        // The clicked item is not looked at: whatever is selected moves, which after a plain
        // double click is that item.
        connect(listAvailable, &QListWidget::itemDoubleClicked, this, [this] { moveListItems(listAvailable, listSelected, false, true); });
        connect(listSelected, &QListWidget::itemDoubleClicked, this, [this] { moveListItems(listSelected, listAvailable, false, true); });
    }

    // Step 3.
    {
        auto* h = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->addWidget(new QLabel(QStringLiteral("Column Order"), fraStep[3]));
        listColumnOrder = list(QStringLiteral("listColumnOrder"), false, fraStep[3]);
        left->addWidget(listColumnOrder);
        auto* right = new QVBoxLayout;
        cmdUp = button(QStringLiteral("cmdUp"), QStringLiteral("Move Up"), fraStep[3]);
        cmdDown = button(QStringLiteral("cmdDown"), QStringLiteral("Move Down"), fraStep[3]);
        right->addStretch();
        right->addWidget(cmdUp);
        right->addWidget(cmdDown);
        right->addStretch();
        h->addLayout(left, 1);
        h->addLayout(right);
        static_cast<QVBoxLayout*>(fraStep[3]->layout())->addLayout(h, 1);
        connect(cmdUp, &QPushButton::clicked, this, [this] { moveListItemUp(listColumnOrder); });
        connect(cmdDown, &QPushButton::clicked, this, [this] { moveListItemDown(listColumnOrder); });
    }

    // Step 4.
    {
        auto* v = static_cast<QVBoxLayout*>(fraStep[4]->layout());
        cmdSetCriteria = button(QStringLiteral("cmdSetCriteria"), QStringLiteral("Set Criteria"), fraStep[4]);
        v->addWidget(cmdSetCriteria, 0, Qt::AlignLeft);
        v->addWidget(new QLabel(QStringLiteral("Press Next button to continue."), fraStep[4]));
        lblCriteria = new QLabel(QStringLiteral("No criteria established yet."), fraStep[4]);
        lblCriteria->setObjectName(QStringLiteral("lblCriteria"));
        lblCriteria->setWordWrap(true);
        lblCriteria->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->addWidget(lblCriteria);
        v->addStretch();
        connect(cmdSetCriteria, &QPushButton::clicked, this, [this] { setCriteria(); });
    }

    // Step 5.
    {
        auto* v = static_cast<QVBoxLayout*>(fraStep[5]->layout());
        v->addWidget(heading(QStringLiteral("Report is now ready for viewing"), 12, fraStep[5]));
        cmdPreview = button(QStringLiteral("cmdPreview"), QStringLiteral("Preview Report"), fraStep[5]);
        cmdWebPage = button(QStringLiteral("cmdWebPage"), QStringLiteral("View as Web Page"), fraStep[5]);
        cmdSaveReport = button(QStringLiteral("cmdSaveReport"), QStringLiteral("Save Report"), fraStep[5]);
        cmdExport = button(QStringLiteral("cmdExport"), QStringLiteral("Export Report"), fraStep[5]);
        for (QPushButton* b : {cmdPreview, cmdWebPage, cmdSaveReport, cmdExport}) {
            b->setMinimumWidth(160);
            v->addWidget(b, 0, Qt::AlignLeft);
        }
        auto* hidden = new QCheckBox(resourceString(3003), fraStep[5]);
        hidden->hide();
        v->addStretch();
        connect(cmdPreview, &QPushButton::clicked, this, [this] { preview(); });
        connect(cmdWebPage, &QPushButton::clicked, this, [this] { webPage(); });
        connect(cmdSaveReport, &QPushButton::clicked, this, [this] { saveReport(); });
        connect(cmdExport, &QPushButton::clicked, this, [this] { exportReport(); });
    }

    // The navigation bar.
    auto* bar = new QHBoxLayout;
    // The button's index is also the case number in navigate, and its caption is resource 100 + i,
    // so Next (3) takes 103.
    for (int i = 0; i < 5; ++i) {
        QPushButton* b = button(QStringLiteral("cmdNav_%1").arg(i), resourceString(100 + i), this);
        cmdNav << b;
        connect(b, &QPushButton::clicked, this, [this, i] { navigate(i); });
    }
    // The help button exists to keep the indexes in step with navigate, but stays hidden and out
    // of the bar; F1 opens the help instead.
    cmdNav[0]->hide();
    bar->addStretch();
    for (int i = 1; i < 5; ++i)
        bar->addWidget(cmdNav[i]);
    outer->addLayout(bar);
}

// Case 0 is help, 1 Cancel, 2 Back, 3 Next and 4 Finish. Esc comes through here as well.
void frmWizard::navigate(int index)
{
    m_back = false;
    switch (index) {
    case 0: help(); break;
    case 1:
    // Cancel and Finish do the same: the context was changed as the steps went by, and nothing is
    // undone or committed here.
    case 4: unloadWindow(); break;
    case 2:
        // Raised only while setStep runs, so that going from step 3 to 2 leaves the field lists
        // untouched. A later Next must find it down again, or the lists would not be filled.
        m_back = true;
        if (m_step > 0)
            setStep(m_step - 1);
        m_back = false;
        break;
    case 3:
        if (m_step < 5)
            setStep(m_step + 1);
        break;
    default: break;
    }
}

frmWizardHelp* frmWizard::helpWindow() const { return m_help; }

void frmWizard::help()
{
    openWizardHelp(m_help, m_step, this);
}

// Sets the radio buttons itself, so a direct call has the same effect as a click. blnNewReport
// decides in enterFieldStep whether the catalogue is rebuilt.
void frmWizard::chooseExisting(bool existing)
{
    ReportDescription& r = m_context.report;
    if (existing) {
        optExisting->setChecked(true);
        txtOpenFile->show();
        r.blnNewReport = false;
    } else {
        optNew->setChecked(true);
        txtOpenFile->hide();
        r.blnNewReport = true;
        // Forgets a file chosen earlier, while switching to Existing keeps the text the box holds.
        txtOpenFile->setText(kClickToSelect);
    }
}

void frmWizard::chooseFile()
{
    const QPointer<frmWizard> self(this);
    const QString path = prompts().openFile(QStringLiteral("Open Report"), m_context.folder.isEmpty()
                                                                                ? dataFolder()
                                                                                : m_context.folder,
                                            QStringLiteral("Arquebel Report (*.arq)"));
    if (!self)
        return;   // the window went away while the dialog was open
    // A cancelled dialog leaves "*.arq" in the box, a third state besides the prompt and a path:
    // enterFieldStep then loads nothing but selects all the fields it lists.
    txtOpenFile->setText(path.isEmpty() ? QStringLiteral("*.arq") : path);
}

// The text of the file box chooses the path: a real file is loaded into the report, "*.arq" only
// clears the criteria label, and the prompt leaves the report as it is. After that the lists are
// refilled, except when going back or when a file is refused after they were filled once.
void frmWizard::enterFieldStep()
{
    ReportDescription& r = m_context.report;
    m_opened = false;
    bool refused = false;
    const QString file = txtOpenFile->text();
    if (file != kClickToSelect && file != QLatin1String("*.arq") && !optNew->isChecked()) {
        QString error;
        db::Connection* conn = wizardConnection(m_context);
        // The connection is tested first, so it is dereferenced only when there is one; the
        // message below gives the matching reason.
        if (conn && openReportDefinition(r, file, *conn, &error)) {
            lblCriteria->setText(criteriaLabelText(r));
            m_opened = true;
        } else {
            msgBox(QStringLiteral("The report definition \"%1\" cannot be opened.\r\n%2\r\nThe current report is kept.")
                       .arg(file, conn ? error : QStringLiteral("The collection is not open.")),
                   Buttons::Ok, Icon::Warning, QStringLiteral("ARQB Report Wizard"));
            refused = true;
        }
    } else if (file == QLatin1String("*.arq")) {
        lblCriteria->clear();
    }
    // A refused definition leaves the report as it was: the fields listed
    // and chosen so far stay, with their expressions.
    if (m_back || (refused && m_fieldsListed))
        return;
    // Every forward entry gets this far unless a file was refused, so going back to step 1 and
    // pressing Next again starts the selection afresh.
    listAvailable->clear();
    listSelected->clear();
    // Emptied together with the lists, as step 4 looks expressions up by the names listed here.
    r.colFieldExpressions.clear();
    // Only a new report gets a rebuilt catalogue; otherwise the fields come from the description
    // as it stands, such as one just loaded from a file.
    if (r.blnNewReport)
        rebuildCatalogue(m_context, r);
    listAvailable->addItems(fillAvailableFields(r));
    if (m_opened || file == QLatin1String("*.arq")) {
        m_opened = false;
        // Everything listed goes to Selected Fields at once, so the user of an existing report
        // starts from its full set and takes fields away.
        moveListItems(listAvailable, listSelected, true, true);
    }
    // From now on a refused file keeps the lists. Before the first filling there is nothing to
    // keep, so a refusal still fills them.
    m_fieldsListed = true;
}

// n must be 0 to 5, as it indexes the frames and the resource numbers. The entry work comes first,
// then the frames are exchanged, and the navigation buttons follow last.
void frmWizard::setStep(int n)
{
    ReportDescription& r = m_context.report;
    // On for each step; step 5 switches it off again below.
    cmdNav[1]->setEnabled(true);
    switch (n) {
    case 2: enterFieldStep(); break;
    case 3:
        // Refilled on entry from either side, in the order of Selected Fields.
        listColumnOrder->clear();
        copyListItems(listSelected, listColumnOrder);
        break;
    case 4:
        // The names shown become expressions in the order the user gave them: with B above A, the
        // expression of B is the first column.
        r.colReportColumns.clear();
        for (int i = 0; i < listColumnOrder->count(); ++i)
            r.colReportColumns << r.colFieldExpressions.value(listColumnOrder->item(i)->text());
        // Coming back from step 5 thereby switches Finish off again, once setNavButtons reads the
        // flag.
        m_finish = false;
        break;
    case 5:
        // navigate reaches step 5 only from step 4, so the columns are already set when the query
        // is built.
        buildReportSQL(r);
        // Esc is off in this step too, because keyPressEvent goes by this button; the window is
        // left with Finish.
        cmdNav[1]->setEnabled(false);
        m_finish = true;
        break;
    default: break;
    }
    // m_step still names the step being left until setNavButtons moves it on, so the old frame has
    // to be hidden before that call. The first call may find the same number, and then there is
    // nothing to hide.
    if (m_step != n && m_step >= 0 && m_step < fraStep.size()) {
        fraStep[m_step]->setEnabled(false);
        fraStep[m_step]->hide();
    }
    fraStep[n]->show();
    fraStep[n]->setEnabled(true);
    setStepCaption(n);
    setNavButtons(n);
    if (n == 5)
        cmdPreview->setDefault(true);
}

void frmWizard::setStepCaption(int n)
{
    setWindowTitle(kWizardTitle + QStringLiteral(" - ") + resourceString(kPanelTags[n]));
}

void frmWizard::setNavButtons(int n)
{
    // The current step changes here, at the end of setStep; Back and Next go off at the two ends,
    // and Finish follows m_finish.
    m_step = n;
    cmdNav[2]->setEnabled(n != 0);
    cmdNav[3]->setEnabled(n != 5);
    cmdNav[4]->setEnabled(m_finish);
}

namespace {
// A report without columns is neither shown nor saved: its query selects nothing.
bool refuseWithoutColumns(const ReportDescription& r)
{
    // True tells the caller to stop; the user has then already seen the reason.
    if (!r.colReportColumns.isEmpty())
        return false;
    msgBox(QStringLiteral("No report columns selected.  Please go back and make selections."));
    return true;
}
} // namespace

void frmWizard::preview()
{
    const ReportDescription& r = m_context.report;
    if (refuseWithoutColumns(r))
        return;
    if (!wizardSetting(QStringLiteral("ConfirmScreen")).isEmpty())
        return;
    // The query is the one built on entering step 5. It goes to the owner's shared grid window, so
    // an earlier preview there may be replaced.
    showReportPreview(m_previewGrid, m_context, r.objReportFormat.reportSQL, this);
}

void frmWizard::webPage() { showFormatWindow(m_context, this); }

void frmWizard::saveReport()
{
    if (refuseWithoutColumns(m_context.report))
        return;
    const QString folder = m_context.folder.isEmpty() ? dataFolder() : m_context.folder;
    const QPointer<frmWizard> self(this);
    QString path = prompts().saveFile(QStringLiteral("Save Report"), folder + QStringLiteral("/Report.arq"),
                                      QStringLiteral("Arquebel Report (*.arq)"));
    if (!self || path.isEmpty())
        return;   // cancelled, or the window went away while the dialog was open
    // Only a dot in the file name counts as a suffix: "/my.reports/Stock" becomes
    // "/my.reports/Stock.arq", while "/reports/Stock.txt" stays as typed.
    if (!path.contains(QLatin1Char('.')) || !path.section(QLatin1Char('/'), -1).contains(QLatin1Char('.')))
        path += QStringLiteral(".arq");
    QString error;
    // A failed save leaves the wizard open with its report, so the user can try another place.
    if (!saveReportDefinition(m_context.report, path, &error))
        msgBox(QStringLiteral("The report definition could not be saved to \"%1\".\r\n%2").arg(path, error),
               Buttons::Ok, Icon::Critical, QStringLiteral("ARQB Report Wizard"));
}

void frmWizard::exportReport() { showExportWindow(m_context, this); }

void frmWizard::setCriteria()
{
    QStringList columns;
    for (int i = 0; i < listColumnOrder->count(); ++i)
        columns << listColumnOrder->item(i)->text();
    // The window may be gone when the call below returns, so self is tested before the label is
    // touched. Without a returned text the label keeps what it says.
    const QPointer<frmWizard> self(this);
    const std::optional<QString> label = setReportCriteria(m_context, columns, this);
    if (self && label)
        lblCriteria->setText(*label);
}

void frmWizard::unloadWindow()
{
    // close() leads to closeEvent, which makes this call a second time, so it has to bear
    // repetition.
    closeWizardHelp(m_help);
    close();
}

void frmWizard::closeEvent(QCloseEvent* e)
{
    // Cancel and Finish close the window; the title bar has no close box,
    // but Alt+F4 and the window manager are treated as Cancel.
    closeWizardHelp(m_help);
    // With WA_DeleteOnClose an accepted close also deletes the window.
    e->accept();
}

void frmWizard::keyPressEvent(QKeyEvent* e)
{
    // Plain F1 is normally taken by eventFilter before it gets here; F1 with Ctrl held is let
    // through there and can end up in this branch.
    if (e->key() == Qt::Key_F1) {
        help();
        return;
    }
    // Kept from QDialog, whose own Esc handling would dismiss the window even in step 5, where
    // Cancel is off; there the key is swallowed.
    if (e->key() == Qt::Key_Escape) {
        if (cmdNav[1]->isEnabled())   // Esc answers Cancel while Cancel is on
            navigate(1);
        return;
    }
    QDialog::keyPressEvent(e);
}

bool frmWizard::eventFilter(QObject* watched, QEvent* e)
{
    // The filter sits on both the box and the application; returning true ends the event at the
    // first of them, so one click opens one dialog.
    if (watched == txtOpenFile && (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick)) {
        chooseFile();
        return true;
    }
    // As a filter of the application this sees the keys of all windows, and also objects that are
    // no widgets, for which the cast below would be wrong.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(e);
        auto* w = static_cast<QWidget*>(watched);
        // Only F1 inside this dialog is taken, so other windows keep their own handling. The
        // keypad flag is masked out, as it does not count as a modifier held by the user.
        if (key->key() == Qt::Key_F1 && w->window() == this && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A held key is swallowed but opens the help only once.
            if (!key->isAutoRepeat())
                help();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace arq::wizard
