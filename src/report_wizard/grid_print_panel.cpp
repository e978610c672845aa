/*
 * Offers the print settings for a grid, and prints it or shows it in a preview. Both ways read the
 * check boxes and margins through readOptions, take the page orientation from the printer and end
 * in printTo, which asks m_source for the grid and its rows. Message boxes and dialogs run their
 * own event loops, during which the panel may be destroyed, so its members are touched afterwards
 * only once a guarded pointer shows it still exists. printFinished is emitted at the end of either
 * way, also after a cancelled or refused print.
 */
#include "report_wizard/grid_print_panel.h"

#include "platform/widgets/grid_format.h"
#include "platform/prompt.h"
#include "platform/widgets/wait_cursor.h"
#include "report_wizard/rules/grid_layout.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableView>
#include <optional>

namespace arq {

namespace {

// Positions in this panel are given in twips, 1440 to the inch: at 96 dpi a width of 1215 comes to
// 81 pixels.
QRect twipRect(int left, int top, int width, int height, const QWidget* w)
{
    return QRect(twipsToPixels(left, w), twipsToPixels(top, w), twipsToPixels(width, w),
                 twipsToPixels(height, w));
}

} // namespace

// The printer is shared so that print() and preview() can hold their own reference to it and keep
// it alive if the panel goes first. Both use this one object.
GridPrintPanel::GridPrintPanel(QWidget* parent)
    : QFrame(parent), m_printer(std::make_shared<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("Picture1"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    auto check = [this](const char* name, const char* text, int top) {
        auto* c = new QCheckBox(QString::fromLatin1(text), this);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(true);
        // Wide and high enough for its text in the font in force.
        QRect r = twipRect(360, top, 1215, 255, this);
        r.setSize(r.size().expandedTo(c->sizeHint()));
        c->setGeometry(r);
        return c;
    };
    chkGrid = check("chkGrid", "Grid Lines", 60);
    chkHeader = check("chkHeader", "Print Header", 360);
    chkCaption = check("chkCaption", "Print Caption", 660);

    auto margin = [this](const char* name, int left, int top) {
        auto* e = new QLineEdit(QStringLiteral("0.75"), this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(twipRect(left, top, 555, 285, this));
        // A margin is corrected when the user leaves the box or presses Enter, not while typing,
        // so a half-typed number is left alone.
        connect(e, &QLineEdit::editingFinished, e, [e] {
            const QString clamped = clampedMarginText(e->text());
            if (clamped != e->text())
                e->setText(clamped);
        });
        return e;
    };
    txtMarginTop = margin("txtMarginTop", 4320, 165);
    txtMarginBottom = margin("txtMarginBottom", 4320, 540);
    txtMarginLeft = margin("txtMarginLeft", 3060, 345);
    txtMarginRight = margin("txtMarginRight", 5700, 345);
    const struct { const char* text; int left, top; } labels[4] = {
        {"Top", 3540, 180}, {"Bottom", 3540, 555}, {"Left", 2160, 360}, {"Right", 4920, 360}};
    for (int i = 0; i < 4; ++i) {
        lblMargins[i] = new QLabel(QString::fromLatin1(labels[i].text), this);
        lblMargins[i]->setObjectName(QStringLiteral("lblMargins%1").arg(i));
        lblMargins[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblMargins[i]->setGeometry(twipRect(labels[i].left, labels[i].top, 735, 255, this));
    }
    cmdPrint = new QPushButton(QStringLiteral("Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(twipRect(7200, 120, 1455, 375, this));
    cmdPrintPreview = new QPushButton(QStringLiteral("Print Preview"), this);
    cmdPrintPreview->setObjectName(QStringLiteral("cmdPrintPreview"));
    cmdPrintPreview->setGeometry(twipRect(7200, 540, 1455, 375, this));
    // The children are placed by fixed geometry without a layout, so the panel must state its own
    // size. The buttons reach 7200 + 1455 = 8655 across and 540 + 375 = 915 down, just inside it.
    setMinimumSize(twipsToPixels(8800, this), twipsToPixels(975, this));

    connect(cmdPrint, &QPushButton::clicked, this, [this] { print(); });
    connect(cmdPrintPreview, &QPushButton::clicked, this, [this] { preview(); });
}

GridPrintPanel::~GridPrintPanel() = default;

// Gives nothing at the first margin that cannot be read, after telling the user and returning the
// focus to that box. The orientation is not set here; callers fill it in from the printer.
std::optional<GridPrintOptions> GridPrintPanel::readOptions()
{
    GridPrintOptions o;
    o.gridLines = chkGrid->isChecked();
    o.printHeader = chkHeader->isChecked();
    o.printCaption = chkCaption->isChecked();
    const struct { QLineEdit* box; const char* name; double* value; } margins[4] = {
        {txtMarginTop, "Top", &o.topMargin},
        {txtMarginBottom, "Bottom", &o.bottomMargin},
        {txtMarginLeft, "Left", &o.leftMargin},
        {txtMarginRight, "Right", &o.rightMargin}};
    for (const auto& m : margins) {
        const auto v = marginFromText(m.box->text());
        if (!v) {
            // The message box may outlive the panel and its edit boxes, hence the guarded pointer
            // before the focus is set.
            const QPointer<QLineEdit> box(m.box);
            msgBox(marginRefusalText(QString::fromLatin1(m.name), m.box->text()), Buttons::Ok, Icon::Warning);
            if (box)
                box->setFocus();
            return std::nullopt;
        }
        *m.value = *v;
    }
    return o;
}

// Returns true only when printDataGrid succeeded. The source is asked anew on each call, so a
// repainted preview takes the rows as they are then.
bool GridPrintPanel::printTo(QPrinter& printer, const GridPrintOptions& options)
{
    const Source s = m_source ? m_source() : Source{};
    if (!s.grid || (!s.recordset && !s.rows)) {
        msgBox(QStringLiteral("There are no rows to print."), Buttons::Ok, Icon::Information);
        return false;
    }
    QString error;
    // Rows supplied by the source take precedence; a recordset is wrapped only when there are
    // none. The wrapper is declared out here because rows refers to it until printing is over.
    std::optional<RecordsetPrintRows> recordsetRows;
    if (!s.rows)
        recordsetRows.emplace(*s.recordset);
    GridPrintRows& rows = s.rows ? *s.rows : *recordsetRows;
    if (!printDataGrid(s.grid, rows, s.caption, printer, options, &error)) {
        // An empty reason: the user stopped the count and has been told.
        if (!error.isEmpty())
            msgBox(QStringLiteral("The grid was not printed: ") + error, Buttons::Ok, Icon::Critical);
        return false;
    }
    return true;
}

bool GridPrintPanel::print()
{
    const QPointer<GridPrintPanel> self(this);
    const std::shared_ptr<QPrinter> printer = m_printer;
    bool printed = false;
    {
        // The inner block ends the wait cursor before printFinished is emitted.
        WaitCursor wait;
        std::optional<GridPrintOptions> options = readOptions();
        if (options && prompts().printer(printer.get(), QStringLiteral("Print"))) {
            if (!self)
                return false;   // the window went away while the dialog was open
            // Read after the dialog, since the user can change the orientation there.
            options->portrait = printer->pageLayout().orientation() == QPageLayout::Portrait;
            printed = printTo(*printer, *options);
        }
    }
    // Checked again because printTo can also show messages while the panel is being destroyed.
    if (!self)
        return false;
    emit printFinished();
    return printed;
}

void GridPrintPanel::preview()
{
    const QPointer<GridPrintPanel> self(this);
    std::optional<GridPrintOptions> options = readOptions();
    // Needed before m_printer and window() are used, as readOptions may have shown a message.
    if (!self)
        return;
    if (options) {
        const std::shared_ptr<QPrinter> printer = m_printer;
        // On the heap: the panel's window takes the dialog with it when it
        // is closed and destroyed while the preview is open.
        const QPointer<QPrintPreviewDialog> dialog = new QPrintPreviewDialog(printer.get(), window());
        dialog->setObjectName(QStringLiteral("dlgPrintPreview"));
        dialog->setWindowTitle(QStringLiteral("Print Preview"));
        // The preview asks for a repaint whenever its page setup changes. Margins and check boxes
        // stay as read when it was opened, while the orientation is taken afresh from the printer
        // each time.
        connect(dialog.data(), &QPrintPreviewDialog::paintRequested, this, [this, options](QPrinter* p) {
            GridPrintOptions o = *options;
            o.portrait = p->pageLayout().orientation() == QPageLayout::Portrait;
            printTo(*p, o);
        });
        prompts().exec(dialog.data());
        // If the window already destroyed the dialog, the pointer is null and the delete does
        // nothing. The local printer reference is still held here, so the dialog never outlasts
        // its printer.
        delete dialog.data();
        if (!self)
            return;
    }
    emit printFinished();
}

} // namespace arq
