/*
 * Prints a grid's rows as a paged table, working in twips (1/1440 inch) and leaving the painter's
 * scale to turn them into device dots. printDataGrid counts the rows, takes widths and fonts from
 * the grid, cuts the columns into bands and the rows into pages, then paints one band through its
 * row pages before the next. Row heights are measured while the pages are cut and looked up again
 * while painting, so a row source must give the same values on each pass. One source reads an open
 * recordset by position, the other holds a single share of rows and reads on as the printout
 * advances.
 */
#include "report_wizard/grid_printer.h"

#include "platform/widgets/grid_format.h"
#include "platform/db/recordset.h"
#include "platform/print_memory.h"
#include "platform/widgets/interruptible_query.h"
#include "report_wizard/rules/grid_layout.h"

#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTableView>
#include <cmath>

namespace arq {

namespace {

// The grid's fonts as the printer uses them: name, size and weight only,
// sized in twips (the painter draws in twips).
QFont printFont(const QFont& gridFont)
{
    QFont f(gridFont.family());
    // Qt gives -1 as the point size of a font that was sized in pixels; 8.25 points then stands
    // in.
    const double points = gridFont.pointSizeF() > 0 ? gridFont.pointSizeF() : 8.25;
    // A point is 20 twips, so 8.25 points become 165. The size is set in pixels because a painter
    // unit is a twip here; a point size would be converted by the device's resolution as well.
    f.setPixelSize(std::max(1, int(std::lround(points * 20.0))));
    f.setBold(gridFont.bold());
    f.setKerning(false);
    return f;
}

// At 96 dpi a column of 64 pixels is 64 * 1440 / 96 = 960 twips. No widget, or a resolution of
// zero, counts as 96 dpi.
int pixelsToTwips(int px, const QWidget* w)
{
    const int dpi = w ? w->logicalDpiX() : 96;
    return int(std::lround(double(px) * 1440.0 / (dpi > 0 ? dpi : 96)));
}

// The same for heights, by the vertical resolution, which can differ from the horizontal one.
int pixelsToTwipsY(int px, const QWidget* w)
{
    const int dpi = w ? w->logicalDpiY() : 96;
    return int(std::lround(double(px) * 1440.0 / (dpi > 0 ? dpi : 96)));
}

// The way back, for widths written to the grid: 960 twips are 64 pixels at 96 dpi. Both ways
// round, so a width can come back slightly changed.
int twipsToPx(int twips, const QWidget* w)
{
    const int dpi = w ? w->logicalDpiX() : 96;
    return int(std::lround(double(twips) * (dpi > 0 ? dpi : 96) / 1440.0));
}

// The lines a body cell's text prints on in a column width wide, in the
// font of fm: its own lines, each broken at spaces to the width.
QStringList bodyLines(const QString& text, int width, const QFontMetrics& fm)
{
    return wrapCellText(text, width, [&fm](const QString& t) { return fm.horizontalAdvance(t); });
}

// Draws cells at twip positions on a painter it borrows. Fonts must be changed through setFont, or
// m_fm would measure another font than the one drawn.
class PagePrinter {
public:
    PagePrinter(QPainter& p, bool gridLines) : m_p(p), m_gridLines(gridLines), m_fm(p.font()) {}

    void setFont(const QFont& f)
    {
        // The metrics come from the font alone, as rowMetrics in printDataGrid does, so text
        // breaks on the page just where it broke when the row heights were measured.
        m_p.setFont(f);
        m_fm = QFontMetrics(f);
    }

    // A header cell: shaded, framed when grid lines are on; its text cut to
    // the cell's width.
    void cell(int x, int y, int width, int height, const QString& text, bool shaded)
    {
        const QRect box(x, y, width, height);
        m_p.fillRect(box, shaded ? QColor(224, 224, 224) : QColor(Qt::white));
        if (m_gridLines) {
            // A pen of width 0 is cosmetic in Qt: one device dot wide whatever the painter's
            // scale.
            m_p.setPen(QPen(Qt::black, 0));
            m_p.drawLine(x, y, x + width, y);
            m_p.drawLine(x, y, x, y + height);
            m_p.drawLine(x + width, y, x + width, y + height);
            m_p.drawLine(x, y + height, x + width, y + height);
        }
        // Header text keeps its own lines and is not wrapped to the width, since the header's
        // height is fixed beforehand.
        lines_(x, y, width, height, cellTextLines(text));
    }

    // A body cell's text on the white page, its lines broken to the cell's
    // width (bodyLines); the cell's lines are drawn for the whole block at
    // once (the same lines, far fewer strokes).
    void text_(int x, int y, int width, int height, const QString& text)
    {
        // The same wrapping as in heightOf, with the same width and font, so the lines fit the
        // height reserved for the row unless that was capped at the page.
        if (!text.isEmpty())
            lines_(x, y, width, height, bodyLines(text, width, m_fm));
    }

private:
    // Each line prints under the one before, cut to the cell's width; the
    // first always prints, the others while they fit in the cell's height.
    void lines_(int x, int y, int width, int height, const QStringList& lines)
    {
        const int spacing = m_fm.lineSpacing();
        for (int i = 0; i < lines.size(); ++i) {
            const int top = i * spacing;
            // With a spacing of 200 and a height of 500, the lines at 0 and 200 print; the third
            // would end at 600 and is dropped with those after it.
            if (i > 0 && top + spacing > height)
                break;
            const QString fitted =
                fitCellText(lines.at(i), width, [this](const QString& t) { return m_fm.horizontalAdvance(t); });
            // drawText takes the baseline, so the ascent is added to the line's top.
            if (!fitted.isEmpty())
                m_p.drawText(x, y + top + m_fm.ascent(), fitted);
        }
    }

private:
    QPainter& m_p;
    bool m_gridLines;
    QFontMetrics m_fm;
};

} // namespace

int RecordsetPrintRows::fieldCount() const { return m_rs.fieldCount(); }

qint64 RecordsetPrintRows::count()
{
    if (!m_rs.isOpen()) {
        m_error = QStringLiteral("The rows to print are not open.");
        return -1;
    }
    return m_rs.recordCount();
}

QVariant RecordsetPrintRows::value(qint64 row, int field) { return m_rs.valueAt(row, field); }

// Moving on from the last row leaves the recordset past its end. An empty one has no last row to
// go to and stays as it is.
void RecordsetPrintRows::finished()
{
    if (m_rs.recordCount() > 0) {
        m_rs.moveLast();
        m_rs.moveNext();
    }
}

qint64 WindowedPrintRows::count()
{
    db::Connection* conn = m_windows.connection();
    if (!conn) {
        m_error = QStringLiteral("The rows to print are not open.");
        return -1;
    }
    QVariantList values;
    // Tells a query that failed from one the user stopped: the first leaves this false, the second
    // makes runInterruptible return false.
    bool counted = false;
    if (!runInterruptible(*conn, [&] { counted = m_windows.aggregate(QStringLiteral("count(*)"), {}, &values); }))
        return -1;   // stopped by the user, who has been told
    if (!counted || values.isEmpty()) {
        m_error = m_windows.lastError().description;
        return -1;
    }
    return values.first().toLongLong();
}

// Answers from the share in memory and replaces it when row lies outside. Reading in order takes
// the cheap ways: row 0 reads from the start, row 1024 goes on after the key of row 1023, and the
// next band begins again at row 0. Any other jump first has to look up the key at that row.
QVariant WindowedPrintRows::value(qint64 row, int field)
{
    using From = db::OrderedWindows::From;
    if (row < m_first || row >= m_first + m_share.size()) {
        QVector<db::OrderedWindows::Row> rows;
        if (row == m_first + m_share.size() && !m_share.isEmpty() && !m_share.last().isEmpty()) {
            m_windows.read(From::After, m_windows.keyOf(m_share.last()), kShare, &rows);
        } else if (row == 0) {
            m_windows.read(From::Start, {}, kShare, &rows);
        } else {
            QVariantList key;
            if (m_windows.keyAt(row, &key) && !key.isEmpty())
                m_windows.read(From::AtOrAfter, key, kShare, &rows);
        }
        m_first = row;
        m_share = rows;
    }
    const qint64 at = row - m_first;
    // A row the read did not reach, or a field outside m_fields, gives an invalid QVariant.
    if (at >= m_share.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    return db::fromStorage(m_fields.at(field).type, m_share.at(at).value(field));
}

bool printDataGrid(QTableView* grid, db::Recordset& rs, const QString& caption, QPrinter& printer,
                   const GridPrintOptions& options, QString* error)
{
    RecordsetPrintRows rows(rs);
    return printDataGrid(grid, rows, caption, printer, options, error);
}

bool printDataGrid(QTableView* grid, GridPrintRows& rows, const QString& caption, QPrinter& printer,
                   const GridPrintOptions& options, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!grid || !grid->model())
        return fail(QStringLiteral("There is no grid to print."));
    // Counted before the printer is touched, so a failed or stopped count leaves its settings
    // alone.
    const qint64 rowCount = rows.count();
    if (rowCount < 0)
        return fail(rows.error());

    const QPageLayout::Orientation savedOrientation = printer.pageLayout().orientation();
    printer.setPageOrientation(options.portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    // Puts the origin at the paper's corner instead of the printer's printable area, so the
    // margins count from the paper's edge.
    printer.setFullPage(true);
    auto restore = [&] { printer.setPageOrientation(savedOrientation); };

    const QRectF paperPoints = printer.pageLayout().fullRect(QPageLayout::Point);
    // Points to twips: Letter paper of 612 by 792 points is 12240 by 15840.
    const int pageWidth = int(std::lround(paperPoints.width() * 20.0));
    const int pageHeight = int(std::lround(paperPoints.height() * 20.0));
    const PrintableArea area = printableArea(pageWidth, pageHeight, options.topMargin, options.bottomMargin,
                                             options.leftMargin, options.rightMargin);
    // Past this check area.height - 1 is at least 1, which the caps on row height below rely on.
    if (area.width <= 1 || area.height <= 1) {
        restore();
        return fail(QStringLiteral("The margins leave no room to print on the page."));
    }

    // What the layout reads from the grid: widths, names, fonts, row height.
    const QHeaderView* header = grid->horizontalHeader();
    // Columns without a field, or fields without a column, are left out.
    const int columns = std::min(grid->model()->columnCount(), rows.fieldCount());
    QVector<int> widths(columns);
    QStringList names;
    for (int c = 0; c < columns; ++c) {
        // Qt reports a width of 0 for a hidden column, so it prints at the header's default width.
        const int px = grid->isColumnHidden(c) ? header->defaultSectionSize() : grid->columnWidth(c);
        widths[c] = pixelsToTwips(px, grid);
        names << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    const QFont headerFont = printFont(header->font());
    const QFont rowFont = printFont(grid->font());
    // Just the font's size, 200 twips for 10 points. That can be less than a line's spacing, and
    // the text still prints because lines_ always draws the first line.
    const int headerHeight = int(std::lround(QFontInfo(header->font()).pointSizeF() * 20.0));
    const int gridRowHeight = pixelsToTwipsY(grid->verticalHeader()->defaultSectionSize(), grid);

    // The shown text of each cell: the value in the column's grid format.
    QVector<GridColumnFormat> formats(columns);
    for (int c = 0; c < columns; ++c)
        formats[c] = gridColumnFormat(grid, c);

    // Every row is as tall as the grid's rows, or taller to hold the lines of
    // its cells, broken to their columns' widths (never as tall as the page).
    // The rows taller than the grid's are noted as the pages are cut, so each
    // band prints the same rows.
    const QFontMetrics rowMetrics(rowFont);
    const int lineSpacing = rowMetrics.lineSpacing();
    const int rowHeight = std::min(gridRowHeight, area.height - 1);
    QHash<qint64, int> tallRows;   // row (from 1) -> its height
    // Measures row r (from 1, while value() counts from 0) and notes it only when it differs from
    // rowHeight. With a spacing of 200 and a rowHeight of 300, one line gives 300 and three lines
    // give 600, which is stored. It sees widths by reference, so it must run after columnBands has
    // settled them.
    auto heightOf = [&](qint64 r) {
        qsizetype lines = 1;
        for (int c = 0; c < columns; ++c) {
            const QString text = formatGridValue(formats[c], rows.value(r - 1, c));
            if (!text.isEmpty())
                lines = std::max(lines, bodyLines(text, widths[c], rowMetrics).size());
        }
        const int h = int(std::min<qint64>(area.height - 1, std::max<qint64>(rowHeight, lines * lineSpacing)));
        if (h != rowHeight)
            tallRows.insert(r, h);
        return h;
    };

    GridPageLayout layout;
    const QVector<int> before = widths;
    // May narrow entries of widths; it has to come before the rows are measured, or the text would
    // be wrapped to widths that do not print.
    layout.bands = columnBands(widths, area.width);
    layout.rowPages = rowPagesOfHeights(rowCount, heightOf, headerHeight, options.printHeader, area.height);
    for (int c = 0; c < columns; ++c) {
        // Hidden columns are skipped, as their printed width was never their own. The change is
        // made before printing starts and stays even if the printout then fails.
        if (widths[c] != before[c] && !grid->isColumnHidden(c))
            grid->setColumnWidth(c, twipsToPx(widths[c], grid));
    }

    const PrintMemory memory;
    QPainter p;
    if (!p.begin(&printer)) {
        restore();
        return fail(QStringLiteral("The printer could not start the printout."));
    }
    // Device dots per twip: at 600 dpi 600 / 1440, so 1440 twips cover 600 dots.
    const double sx = printer.logicalDpiX() / 1440.0;
    const double sy = printer.logicalDpiY() / 1440.0;
    PagePrinter cells(p, options.gridLines);
    const qint64 total = layout.pageCount();
    qint64 pageNo = 0;
    for (int b = 1; b <= layout.bands.size(); ++b) {
        for (qint64 q = 1; q <= layout.rowPages.size(); ++q) {
            const PageBlock block = layout.block(layout.pageNumber(b, q));
            // begin() has already opened the first page, so a new one is asked for only from the
            // second on.
            if (pageNo > 0 && !printer.newPage()) {
                p.end();
                printer.abort();
                restore();
                return fail(QStringLiteral("The printer refused a new page."));
            }
            // The transform outlasts the page; without the reset each page would be scaled on top
            // of the one before.
            p.resetTransform();
            p.scale(sx, sy);
            ++pageNo;
            int y = area.top;
            if (options.printHeader) {
                cells.setFont(headerFont);
                int x = area.left;
                for (int c = block.firstCol; c <= block.lastCol; ++c) {
                    cells.cell(x, y, widths[c - 1], headerHeight, names.at(c - 1), true);
                    x += widths[c - 1];
                }
                y += headerHeight;
            }
            cells.setFont(rowFont);
            const int bodyTop = y;
            QVector<int> rowEdges{y};   // the top of every row and the bottom of the last
            // The test for r >= 1 keeps a block starting at row 0 from asking for row -1.
            for (qint64 r = block.firstRow; r <= block.lastRow && r >= 1; ++r) {
                const int height = tallRows.value(r, rowHeight);
                int x = area.left;
                for (int c = block.firstCol; c <= block.lastCol; ++c) {
                    const QString text = formatGridValue(formats[c - 1], rows.value(r - 1, c - 1));
                    cells.text_(x, y, widths[c - 1], height, text);
                    x += widths[c - 1];
                }
                y += height;
                rowEdges << y;
            }
            // Draws the lines of the whole body at once: for n rows n + 1 horizontals, and a
            // vertical at each column edge. A page without rows gets none.
            if (options.gridLines && y > bodyTop) {
                int right = area.left;
                for (int c = block.firstCol; c <= block.lastCol; ++c)
                    right += widths[c - 1];
                p.setPen(QPen(Qt::black, 0));
                for (int ly : rowEdges)
                    p.drawLine(area.left, ly, right, ly);
                int lx = area.left;
                p.drawLine(lx, bodyTop, lx, y);
                for (int c = block.firstCol; c <= block.lastCol; ++c) {
                    lx += widths[c - 1];
                    p.drawLine(lx, bodyTop, lx, y);
                }
            }
            // The painter still has the row font from cells.setFont, so these metrics centre the
            // caption and footer as they are drawn.
            const QFontMetrics fm(rowFont);
            if (options.printCaption && !caption.isEmpty()) {
                p.setPen(Qt::black);
                // The caption sits 100 twips below the paper's top edge, whatever the top margin.
                p.drawText((pageWidth - fm.horizontalAdvance(caption)) / 2, 100 + fm.ascent(), caption);
            }
            const QString footer = pageFooterText(pageNo, total);
            p.setPen(Qt::black);
            // The footer starts where the bottom margin begins: on a page 15840 high with 0.75
            // inch, at 15840 - 1080 = 14760.
            p.drawText((pageWidth - fm.horizontalAdvance(footer)) / 2,
                       pageHeight - int(std::lround(options.bottomMargin * 1440.0)) + fm.ascent(), footer);
        }
    }
    if (!p.end()) {
        restore();
        return fail(QStringLiteral("The printout could not be finished."));
    }
    // Reached only by a complete printout; after a failure the source is not told.
    rows.finished();
    restore();
    return true;
}

} // namespace arq
