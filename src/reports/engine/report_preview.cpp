/*
 * Shows a report in a window of its own, one page at a time, while the rest of it may still be
 * being laid out. A zero-interval timer places rows in short turns through layoutSome, and a
 * request for a page not yet finished runs the layout on the spot through layoutThrough. Page
 * changes go through setCurrentPage, and refresh hands document, page and scale to the PageView
 * that paints them. Printing and saving first finish the layout. While a layout is running,
 * m_layout fills the same document that m_doc points to; layoutDone lets the layout go and keeps
 * the document.
 */
#include "reports/engine/report_preview.h"

#include "platform/prompt.h"
#include "reports/engine/report_painter.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace arq::report {

namespace {

// The open windows by report name. A window deletes itself when closed, and its QPointer then
// reads null, so an old entry does no harm and is replaced when the report is next opened.
QMap<QString, QPointer<ReportPreview>>& openPreviews()
{
    static QMap<QString, QPointer<ReportPreview>> previews;
    return previews;
}

// The layout runs in shares of rows, each share a few milliseconds, for as
// long as one turn of the event loop may take without the window lagging.
constexpr qint64 kRowsPerShare = 50;
constexpr qint64 kTurnMs = 25;

// A page number no document reaches: layoutThrough then runs to the end of the rows, and
// setCurrentPage brings it down to the real last page.
constexpr int kLastPage = std::numeric_limits<int>::max();

} // namespace

// The page on view, drawn when the widget paints.
class PageView : public QWidget {
public:
    explicit PageView(QWidget* parent)
        : QWidget(parent)
    {
        // Qt does not clear the background of an opaque widget, so paintEvent has to fill the
        // whole rectangle, even with no document.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Keeps a bare pointer, so the preview must hold the document alive and call this again
    // whenever it changes documents. The scale is pixels per twip: at 96 / 1440 a Letter sheet of
    // 12240 by 15840 twips takes 816 by 1056 pixels, and the widget 840 by 1080 with the gap on
    // both sides.
    void show(const ReportDocument* doc, int page, double scale)
    {
        m_doc = doc;
        m_page = page;
        m_scale = scale;
        const QSize paper = doc ? doc->report.pageSize() : QSize(12240, 15840);
        setFixedSize(int(paper.width() * scale) + 2 * kGap, int(paper.height() * scale) + 2 * kGap);
        update();
    }
    // Counts paintings, not different pages: the same page painted twice counts as two.
    int drawn = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (!m_doc)
            return;
        const QSize paper = m_doc->report.pageSize();
        const QRectF sheet(kGap, kGap, paper.width() * m_scale, paper.height() * m_scale);
        p.fillRect(sheet.translated(3, 3), Qt::gray);
        p.fillRect(sheet, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The gap is in pixels, so the move comes before the scaling; the other way round it would
        // be 12 twips, less than a pixel at usual zooms.
        p.translate(kGap, kGap);
        p.scale(m_scale, m_scale);
        paintPage(p, *m_doc, m_page);
        ++drawn;
    }

private:
    static constexpr int kGap = 12;
    const ReportDocument* m_doc = nullptr;
    int m_page = 0;
    double m_scale = 0.05;
};

ReportPreview::ReportPreview(std::shared_ptr<const ReportDocument> doc)
    : QWidget(nullptr, Qt::Window)
    , m_doc(std::move(doc))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    auto tool = [bar, row](const QString& name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        row->addWidget(b);
        return b;
    };
    cmdFirst = tool(QStringLiteral("cmdFirst"), QStringLiteral("|<"), QStringLiteral("First page"));
    cmdPrevious = tool(QStringLiteral("cmdPrevious"), QStringLiteral("<"), QStringLiteral("Previous page"));
    txtPage = new QSpinBox(bar);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setMinimum(1);
    // A typed number counts only once the entry is finished; otherwise typing 120 would go to
    // pages 1 and 12 on the way and lay out rows for each.
    txtPage->setKeyboardTracking(false);
    row->addWidget(txtPage);
    lblPageCount = new QLabel(bar);
    lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
    row->addWidget(lblPageCount);
    cmdNext = tool(QStringLiteral("cmdNext"), QStringLiteral(">"), QStringLiteral("Next page"));
    cmdLast = tool(QStringLiteral("cmdLast"), QStringLiteral(">|"), QStringLiteral("Last page"));
    row->addSpacing(12);
    cmbZoom = new QComboBox(bar);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    // The item's data is what setZoom receives: 0 fits the whole page, a negative number fits the
    // width, and a positive one is the zoom factor itself.
    cmbZoom->addItem(QStringLiteral("Whole Page"), 0.0);
    cmbZoom->addItem(QStringLiteral("Page Width"), -1.0);
    for (int pct : {50, 75, 100, 150, 200})
        cmbZoom->addItem(QStringLiteral("%1%").arg(pct), pct / 100.0);
    // Chosen before the signal is connected, because setZoom would use m_view, which does not
    // exist yet. It follows that m_zoom has to start with a value that agrees with this choice.
    cmbZoom->setCurrentIndex(1);
    row->addWidget(cmbZoom);
    row->addSpacing(12);
    cmdPrint = tool(QStringLiteral("cmdPrint"), QStringLiteral("Print..."), QStringLiteral("Print the report"));
    cmdSavePdf = tool(QStringLiteral("cmdSavePdf"), QStringLiteral("Save as PDF..."), QStringLiteral("Save the report as a PDF file"));
    row->addStretch(1);
    cmdClose = tool(QStringLiteral("cmdClose"), QStringLiteral("Close"), QStringLiteral("Close the preview"));
    outer->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);
    outer->addWidget(m_scroll, 1);
    // The room for the page is known only once the window is laid out and
    // shown; a fitting zoom follows every change of it.
    m_scroll->viewport()->installEventFilter(this);

    connect(cmdFirst, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    connect(cmdPrevious, &QToolButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    connect(cmdNext, &QToolButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    connect(cmdLast, &QToolButton::clicked, this, [this] { setCurrentPage(kLastPage); });
    connect(txtPage, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    connect(cmbZoom, &QComboBox::currentIndexChanged, this, [this](int i) { setZoom(cmbZoom->itemData(i).toDouble()); });
    connect(cmdPrint, &QToolButton::clicked, this, [this] { printReport(); });
    connect(cmdSavePdf, &QToolButton::clicked, this, [this] { saveAsPdf(); });
    connect(cmdClose, &QToolButton::clicked, this, &QWidget::close);

    m_layoutTimer = new QTimer(this);
    // With an interval of 0 the timer fires on each turn of the event loop, so input and painting
    // get their chance between two turns of layout.
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, &ReportPreview::layoutSome);

    resize(900, 700);
}

// The child widgets are deleted later, by QWidget's destructor, so the timer and the filter are
// taken off while this object is still whole.
ReportPreview::~ReportPreview()
{
    m_layoutTimer->stop();
    m_scroll->viewport()->removeEventFilter(this);
}

ReportPreview* ReportPreview::openPreview(const QString& reportName)
{
    const auto it = openPreviews().constFind(reportName);
    return it == openPreviews().constEnd() ? nullptr : it->data();
}

ReportPreview* ReportPreview::showDocument(std::shared_ptr<const ReportDocument> doc)
{
    return showDocument(std::move(doc), nullptr);
}

ReportPreview* ReportPreview::showDocument(std::unique_ptr<ReportLayout> layout)
{
    // Fetched in a statement of its own: within one call, the move of layout could come before
    // document() is asked for, leaving a null pointer to call it on.
    std::shared_ptr<const ReportDocument> doc = layout->document();
    return showDocument(std::move(doc), std::move(layout));
}

// Keeps one window for each report name: an open one takes over the new document, and a new one is
// made only when there is none. The first page is ready before the window is shown.
ReportPreview* ReportPreview::showDocument(std::shared_ptr<const ReportDocument> doc,
                                           std::unique_ptr<ReportLayout> layout)
{
    const QString name = doc->report.name;
    ReportPreview* preview = openPreview(name);
    if (!preview) {
        preview = new ReportPreview(doc);
        openPreviews().insert(name, preview);
    }
    preview->showFirstPage(std::move(doc), std::move(layout));
    preview->show();
    preview->raise();
    preview->activateWindow();
    return preview;
}

// Changes documents. The timer stops first, and m_doc and m_layout are replaced together, since
// the layout must go on filling the document on view.
void ReportPreview::showFirstPage(std::shared_ptr<const ReportDocument> doc, std::unique_ptr<ReportLayout> layout)
{
    m_layoutTimer->stop();
    m_doc = std::move(doc);
    m_layout = std::move(layout);
    setWindowTitle(m_doc->report.caption.isEmpty() ? m_doc->report.title : m_doc->report.caption);
    // No page is on view now. Without this, setCurrentPage would take page 0 for the present page
    // and return early, and the view would keep its pointer to the previous document.
    m_page = -1;
    setCurrentPage(0);   // lays out page 1 first
    // A short report may already have been completed by the call above, which resets m_layout and
    // leaves the timer nothing to do.
    if (m_layout)
        m_layoutTimer->start();
}

// Blocks until every row is placed, so that a caller never gets a document without its totals and
// page count.
const ReportDocument& ReportPreview::document()
{
    layoutThrough(kLastPage);
    return *m_doc;
}

std::shared_ptr<const ReportDocument> ReportPreview::documentPtr()
{
    layoutThrough(kLastPage);
    return m_doc;
}

// Lays out until the page can no longer change. The last page of an unfinished layout does not
// count as finished, so page 0 needs a second page begun or the rows used up. A negative page asks
// for nothing.
void ReportPreview::layoutThrough(int page)
{
    if (!m_layout)
        return;
    while (!m_layout->complete() && m_doc->finishedPages() <= page)
        m_layout->advance(kRowsPerShare);
    if (m_layout->complete())
        layoutDone();
}

void ReportPreview::layoutSome()
{
    if (!m_layout) {
        m_layoutTimer->stop();
        return;
    }
    QElapsedTimer turn;
    turn.start();
    bool complete = false;
    // At least one share is placed each turn, and the clock is read only between shares, so a turn
    // can run past its limit by the length of one share.
    do
        complete = m_layout->advance(kRowsPerShare);
    while (!complete && turn.elapsed() < kTurnMs);
    if (complete)
        layoutDone();
    else
        updateNavigation();
}

// The document lives on in m_doc after the layout is gone. While a first page is being prepared
// m_page is -1, and the redraw is left to setCurrentPage.
void ReportPreview::layoutDone()
{
    m_layoutTimer->stop();
    m_layout.reset();
    updateNavigation();
    // The page on view gets its number of pages and totals.
    if (m_page >= 0)
        refresh();
}

void ReportPreview::updateNavigation()
{
    const bool complete = m_doc->complete;
    // Setting the maximum or the value would send valueChanged and so call setCurrentPage again
    // from within a page change.
    txtPage->blockSignals(true);
    // Until the number of pages is known, any page may be typed; setCurrentPage then lays out up
    // to it and corrects the number.
    txtPage->setMaximum(complete ? std::max(1, m_doc->pageCount()) : kLastPage);
    txtPage->setValue(m_page + 1);
    txtPage->blockSignals(false);
    lblPageCount->setText(complete ? QStringLiteral("of %1").arg(m_doc->pageCount()) : QStringLiteral("of ..."));
    const bool more = !complete || m_page + 1 < m_doc->pageCount();
    cmdFirst->setEnabled(m_page > 0);
    cmdPrevious->setEnabled(m_page > 0);
    cmdNext->setEnabled(more);
    cmdLast->setEnabled(more);
}

// Accepts any number, so callers need not check theirs: asking for page index 499 of a report that
// turns out to have 12 pages finishes the layout and shows index 11. When the page stays the same,
// the scroll position is kept.
void ReportPreview::setCurrentPage(int page)
{
    layoutThrough(page);
    page = std::clamp(page, 0, std::max(0, m_doc->finishedPages() - 1));
    if (page == m_page)
        return;
    m_page = page;
    updateNavigation();
    refresh();
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReportPreview::setZoom(double zoom)
{
    m_zoom = zoom;
    refresh();
}

// Gives pixels per twip. The 24 taken off is the PageView's gap on both sides. A viewport of 840
// by 816 leaves 816 by 792, so a Letter page gets 816 / 12240, about 0.067, by width and 792 /
// 15840 = 0.05 by height; the whole page takes the smaller. The lower bound of 1 keeps the scale
// positive in a tiny window.
double ReportPreview::effectiveScale() const
{
    const double screen = logicalDpiX() / 1440.0;
    const QSize paper = m_doc->report.pageSize();
    const QSize room = m_scroll->viewport()->size() - QSize(24, 24);
    if (m_zoom > 0)
        return screen * m_zoom;
    const double byWidth = std::max(1, room.width()) / double(paper.width());
    if (m_zoom < 0)
        return byWidth;
    return std::min(byWidth, std::max(1, room.height()) / double(paper.height()));
}

void ReportPreview::refresh()
{
    m_view->show(m_doc.get(), m_page, effectiveScale());
}

int ReportPreview::pagesDrawn() const
{
    return m_view->drawn;
}

bool ReportPreview::printReport()
{
    // The document stays alive across the dialog even if the window goes.
    const std::shared_ptr<const ReportDocument> doc = documentPtr();
    return printWithDialog(*doc, this);
}

bool ReportPreview::saveAsPdf()
{
    const QString base = (m_doc->report.title.isEmpty() ? m_doc->report.caption.trimmed() : m_doc->report.title);
    const QPointer<ReportPreview> self(this);
    QString path = prompts().saveFile(QStringLiteral("Save as PDF"),
                                      QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                          .filePath(base + QStringLiteral(".pdf")),
                                      QStringLiteral("PDF files (*.pdf)"));
    // The test of self comes before any use of a member, since the dialog runs an event loop in
    // which this window can be closed and deleted.
    if (!self || path.isEmpty())
        return false;   // cancelled, or the window went away while the dialog was open
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    // The layout is finished only here, once a path is chosen, so cancelling the dialog does not
    // cost a wait for the remaining rows.
    if (!writePdf(document(), path, &error)) {
        msgBox(error, Buttons::Ok, Icon::Critical);
        return false;
    }
    return true;
}

void ReportPreview::closeEvent(QCloseEvent* e)
{
    // A closed preview lays out no more rows until it is shown again.
    m_layoutTimer->stop();
    QWidget::closeEvent(e);
}

// A handled key returns at once; Home and End without Ctrl break out of the switch and go on to
// QWidget like any other key.
void ReportPreview::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_PageDown: setCurrentPage(m_page + 1); return;
    case Qt::Key_PageUp: setCurrentPage(m_page - 1); return;
    case Qt::Key_Home: if (e->modifiers() & Qt::ControlModifier) { setCurrentPage(0); return; } break;
    case Qt::Key_End: if (e->modifiers() & Qt::ControlModifier) { setCurrentPage(kLastPage); return; } break;
    case Qt::Key_Escape: close(); return;
    default: break;
    }
    QWidget::keyPressEvent(e);
}

// Only the fitting zooms depend on the viewport's size, so a fixed zoom is not redrawn here. The
// event is passed on, not swallowed, so the viewport still handles its own resize.
bool ReportPreview::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Resize && watched == m_scroll->viewport() && m_zoom <= 0 && m_page >= 0)
        refresh();
    return QWidget::eventFilter(watched, e);
}

} // namespace arq::report
