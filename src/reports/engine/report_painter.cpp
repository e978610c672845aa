/*
 * Draws the bands of laid-out pages as text, rules, frames, pictures and bar codes, in twips from
 * the paper's corner. Preview, PDF and printer output all pass through paintPageWith, which draws
 * a page's bands in turn; paintBand finds each control's place and draws it by its kind. The two
 * exporters set the twip scale once with useTwips and share one DrawCache over their pages, while
 * paintPage makes a fresh one for its single page. The document is only read, and must not change
 * while a cache is in use, because the cache knows controls by their address.
 */
#include "reports/engine/report_painter.h"

#include "platform/barcode.h"
#include "platform/owner_file.h"
#include "platform/print_memory.h"
#include "platform/prompt.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QTextLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QWidget>
#include <cmath>
#include <unordered_map>

namespace arq::report {

namespace {

// What drawing needs of each control's font, kept while pages are drawn:
// its metrics, and the shaped glyphs of the one-line texts it printed, since
// values repeat from row to row and shaping a text costs more than drawing it.
class DrawCache {
public:
    // A shaped text, laid out from the point (0, 0), so that the same runs can be drawn at the
    // place of any row.
    struct Line {
        qreal advance = 0;
        QList<QGlyphRun> runs;
    };

    const QFontMetricsF& metrics(const ReportControl& c)
    {
        auto it = m_metrics.find(&c);
        if (it == m_metrics.end())
            it = m_metrics.emplace(&c, QFontMetricsF(c.font)).first;
        return it->second;
    }

    // Shapes a text at its first use and finds it by control and text afterwards. The reference
    // points into a hash that a later call may fill or clear, so use it before asking for another
    // line.
    const Line& line(const ReportControl& c, const QString& text)
    {
        auto& known = m_lines[&c];
        auto it = known.constFind(text);
        if (it != known.constEnd())
            return *it;
        // The bound holds for each control by itself and drops all its texts at once, so a column
        // whose values never repeat does not fill memory as the rows go by.
        if (known.size() > 20000)
            known.clear();
        QTextLayout layout(text, c.font);
        QTextOption option;
        // Without wrapping, the single line made below takes the whole text however wide it is,
        // and its natural width can then be compared with the box.
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine l = layout.createLine();
        l.setPosition(QPointF(0, 0));
        layout.endLayout();
        Line line;
        line.advance = l.isValid() ? l.naturalTextWidth() : 0;
        line.runs = layout.glyphRuns();
        return *known.insert(text, line);
    }

private:
    std::unordered_map<const ReportControl*, QFontMetricsF> m_metrics;
    std::unordered_map<const ReportControl*, QHash<QString, Line>> m_lines;
};

// Draws a text in one of two ways: from cached glyphs when it stays on one line, or through a new
// QTextLayout when it has line breaks or must wrap. The second way is shaped again at each
// drawing.
void drawText(QPainter& p, DrawCache& cache, const ReportControl& c, const QRectF& box, const QString& text)
{
    if (text.isEmpty())
        return;
    // Only the colour is compared, since a pen width left behind by a rule makes no difference to
    // glyphs.
    if (p.pen().color() != c.foreground)
        p.setPen(c.foreground);
    const bool breaks = text.contains(u'\n') || text.contains(u'\r');
    if (!breaks) {
        const DrawCache::Line& line = cache.line(c, text);
        // One line that fits, or a single word (such as an amount) in a box
        // that does not grow, which is not broken: its glyphs placed by hand.
        const bool oneWord = !text.contains(u' ') && !text.contains(u'\t');
        if (line.advance <= box.width() || (oneWord && !c.canGrow) || !c.wordWrap) {
            // The cached glyphs know no alignment, so it is worked out here. In a box 1440 wide, a
            // text 1000 wide starts 440 from the left edge when aligned right and 220 when
            // centred. A text wider than the box gets a negative offset and starts to the left of
            // it.
            qreal x = box.left();
            if (c.alignment & Qt::AlignRight)
                x = box.right() - line.advance;
            else if (c.alignment & Qt::AlignHCenter)
                x = box.left() + (box.width() - line.advance) / 2;
            // Only a control that does not wrap is cut at its box; a single word too wide for a
            // wrapping control is drawn in full across the edge.
            const bool clip = !c.wordWrap && line.advance > box.width();
            if (clip) {
                p.save();
                p.setClipRect(box.adjusted(0, 0, 0, 1));
            }
            for (const QGlyphRun& run : line.runs)
                p.drawGlyphRun(QPointF(x, box.top()), run);
            if (clip)
                p.restore();
            return;
        }
    }
    // Lines wrapped into the box, as the layout measured them.
    QTextLayout layout(printedLines(text), c.font);
    // The width and alignment must be those the layout step measured with, or the lines would
    // break elsewhere than the band's height allows for.
    wrapText(layout, box.width(), c.alignment);
    p.save();
    p.setClipRect(box.adjusted(0, 0, 0, 1));
    layout.draw(&p, box.topLeft());
    p.restore();
}

void drawImage(QPainter& p, const QImage& image, const QRectF& box)
{
    if (image.isNull() || box.isEmpty())
        return;
    QSizeF size = image.size();
    // Fits the picture into the box without distorting it and centres what is left over: a 400 by
    // 200 picture in a box of 1000 by 1000 becomes 1000 by 500, with 250 free above and below.
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                        size.width(), size.height());
    p.drawImage(target, image);
}

// Works out the width of the bars first, so that they can be aligned in the box like a text. A
// text that yields no Code 39 data draws nothing.
void drawBarCode(QPainter& p, const ReportControl& c, const QRectF& box, const QString& text)
{
    const QString data = code39Data(text);
    if (data.isEmpty())
        return;
    // Each character is 16 modules (with its gap); a module of 15 twips
    // (about a hundredth of an inch) reads well, narrower when the box is tight.
    const qreal modules = (data.size() + 2) * 16.0 - 1;
    const qreal module = std::min<qreal>(15.0, box.width() / modules);
    const qreal w = modules * module;
    qreal x = box.left();
    if (c.alignment & Qt::AlignRight)
        x = box.right() - w;
    else if (c.alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - w) / 2;
    paintCode39(&p, QRectF(x, box.top(), w, box.height()), text, c.showBarCodeText);
}

// Draws one section for one row. Controls are drawn in the order of the section's list, so a later
// one covers an earlier one where they overlap.
void paintBand(QPainter& p, DrawCache& metrics, const ReportDocument& doc, const Band& band, int pageIndex)
{
    const ReportSection& sec = doc.report.section(band.section);
    if (sec.background.isValid())
        p.fillRect(QRectF(band.left, band.top, doc.report.width, band.height), sec.background);
    const PlacedControl* placed = band.firstPlaced >= 0 ? doc.placed.constData() + band.firstPlaced : nullptr;
    int nextPlaced = 0;
    for (int i = 0; i < sec.controls.size(); ++i) {
        const ReportControl& c = sec.controls[i];
        QRectF box(band.left + c.box.left(), band.top + c.box.top(), c.box.width(), c.box.height());
        // The band's placed entries are walked in step with the controls, so they must be in
        // ascending order of control index; one out of order would hold back those after it. The
        // step comes before the test for visibility, so that a hidden control still uses up its
        // entry.
        if (placed && nextPlaced < band.placedCount && placed[nextPlaced].control == i) {
            box.moveTop(band.top + placed[nextPlaced].top);
            box.setHeight(placed[nextPlaced].height);
            ++nextPlaced;
        }
        if (!c.visible)
            continue;
        if (c.background.isValid() && c.kind != ControlKind::Line)
            p.fillRect(box, c.background);
        switch (c.kind) {
        case ControlKind::Label:
        case ControlKind::TextBox:
        case ControlKind::Function:
            drawText(p, metrics, c, box, doc.controlText(band.section, i, band.row, pageIndex));
            break;
        case ControlKind::Line: {
            // Rules follow one another with one pen: it is set only when it changes.
            QPen pen(c.foreground);
            pen.setWidthF(c.lineWidth);
            // With flat caps the rule ends exactly at its box; the pen's default square cap would
            // lengthen it by half its width at both ends.
            pen.setCapStyle(Qt::FlatCap);
            if (p.pen() != pen)
                p.setPen(pen);
            // The rule runs from the top left to the bottom right corner, so a box without height
            // gives a horizontal rule and one without width a vertical rule.
            p.drawLine(box.topLeft(), box.topLeft() + QPointF(box.width(), box.height()));
            break;
        }
        case ControlKind::Rect:
            if (c.border) {
                QPen pen(c.foreground);
                pen.setWidthF(c.lineWidth);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(box);
                // Puts a plain pen back, so the frame's width does not carry over to what is drawn
                // next.
                p.setPen(c.foreground);
            }
            break;
        case ControlKind::Image:
            drawImage(p, c.picture, box);
            break;
        case ControlKind::BarCode:
            drawBarCode(p, c, box, doc.controlText(band.section, i, band.row, pageIndex));
            break;
        }
    }
}

} // namespace

// An inch has 1440 twips, so a device of 600 dots per inch gets a scale of 600 / 1440, about
// 0.417. The scale multiplies the painter's present transform, so call it once for each painter.
void useTwips(QPainter& painter, const QPaintDevice& device, double zoom)
{
    painter.scale(device.logicalDpiX() / 1440.0 * zoom, device.logicalDpiY() / 1440.0 * zoom);
}

namespace {

// Draws nothing for a page number out of range. The painter's state is saved around the page, so
// pen, brush and font do not leak into the next page or back to the caller.
void paintPageWith(QPainter& painter, DrawCache& cache, const ReportDocument& doc, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= doc.pageCount())
        return;
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(doc.report.defaultFont);
    for (const Band& band : doc.pages[pageIndex].bands)
        paintBand(painter, cache, doc, band, pageIndex);
    painter.restore();
}

} // namespace

void paintPage(QPainter& painter, const ReportDocument& doc, int pageIndex)
{
    DrawCache cache;
    paintPageWith(painter, cache, doc, pageIndex);
}

// Writes the pages the document holds at the time of the call, so the caller has to finish the
// layout first. On failure the error is set if asked for, and the unfinished file is cancelled.
bool writePdf(const ReportDocument& doc, const QString& path, QString* error)
{
    auto fail = [&](const QString& cause) {
        if (error)
            *error = QStringLiteral("The file \"%1\" cannot be written: %2.").arg(QFileInfo(path).absoluteFilePath(), cause);
        return false;
    };
    // The pages hold the owner's data: the file is the owner's alone and
    // written whole or not at all, a full disk told by its cause.
    OwnerFile file(path);
    if (!file.open())
        return fail(file.cause());
    const PrintMemory memory;
    bool ended = false;
    {
        // The block ends the life of the painter and the writer, in that order, before the file
        // they write to is committed or cancelled.
        QPdfWriter writer(&file.device());
        writer.setResolution(1440);
        writer.setTitle(doc.report.title);
        writer.setCreator(QStringLiteral("Arquebel"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), doc.report.orientation, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (painter.begin(&writer)) {
            useTwips(painter, writer);
            DrawCache cache;
            for (int i = 0; i < doc.pageCount(); ++i) {
                if (i > 0)
                    writer.newPage();
                paintPageWith(painter, cache, doc, i);
            }
            ended = painter.end();
        }
    }
    if (!ended || file.writeFailed()) {
        // The cause is copied before cancel, so the message tells of the failed write.
        const QString cause = file.cause();
        file.cancel();
        return fail(cause);
    }
    if (!file.commit())
        return fail(file.cause());
    return true;
}

// Coordinates count from the paper's corner, so the printer is set to the full page instead of its
// printable area.
bool printPages(const ReportDocument& doc, QPrinter& printer, QString* error)
{
    printer.setFullPage(true);
    int from = 1, to = doc.pageCount();
    // Page numbers count from 1 here. A range of 3 to 99 on a document of 10 pages prints 3 to 10,
    // and a last page of 0 means up to the end.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(doc.pageCount(), printer.toPage() > 0 ? printer.toPage() : doc.pageCount());
    }
    const PrintMemory memory;
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("The printer \"%1\" cannot be used.").arg(printer.printerName());
        return false;
    }
    useTwips(painter, printer);
    DrawCache cache;
    for (int page = from; page <= to; ++page) {
        if (page > from)
            printer.newPage();
        paintPageWith(painter, cache, doc, page - 1);
    }
    painter.end();
    return true;
}

// The document must be complete on entry, since its page count presets the range offered in the
// dialog.
bool printWithDialog(const ReportDocument& doc, QWidget* window)
{
    const QPointer<QWidget> asking(window);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(doc.report.title.isEmpty() ? doc.report.caption.trimmed() : doc.report.title);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), doc.report.orientation, QMarginsF(0, 0, 0, 0)));
    printer.setFromTo(1, std::max(1, doc.pageCount()));
    if (!prompts().printer(&printer, QStringLiteral("Print")))
        return false;
    // The pointer alone cannot tell a destroyed window from none given, so both are tested; a call
    // without a window goes on to print.
    if (window && !asking)
        return false;   // the window went away while the dialog was open
    QString error;
    if (!printPages(doc, printer, &error)) {
        msgBox(error, Buttons::Ok, Icon::Critical);
        return false;
    }
    return true;
}

} // namespace arq::report
