/*
 * Lays out a printed grid in twips, first the page frame, then column bands and row pages, then
 * the text inside a cell. The functions share no state; results pass as ranges counted from 1,
 * where a last of 0 marks a page without rows. The band and row page functions can shrink the
 * sizes handed to them, so a caller must draw with the sizes as they stand afterwards. Text widths
 * come from a measure function supplied by the caller. The remaining functions read and limit
 * typed margins and build the footer and sort texts.
 */
#include "report_wizard/rules/grid_layout.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace arq {

// Right and bottom margins are turned into edges first, then subtracted. A page 12240 wide with
// margins of 1 inch has left 1440 and a right edge at 10800, so width is 9360.
PrintableArea printableArea(int pageWidth, int pageHeight, double topMargin, double bottomMargin,
                            double leftMargin, double rightMargin)
{
    PrintableArea a;
    a.top = int(std::lround(topMargin * 1440.0));
    a.left = int(std::lround(leftMargin * 1440.0));
    const int bottomEdge = pageHeight - int(std::lround(bottomMargin * 1440.0));
    const int rightEdge = pageWidth - int(std::lround(rightMargin * 1440.0));
    a.height = bottomEdge - a.top;
    a.width = rightEdge - a.left;
    return a;
}

// Fills each band greedily from the left. Widths 3000, 4000 and 5000 in 9360 give bands 1-2 and
// 3-3, because 7000 + 5000 no longer fits.
QVector<BlockRange> columnBands(QVector<int>& widths, int printableWidth)
{
    QVector<BlockRange> bands;
    if (widths.isEmpty())
        return bands;
    BlockRange band{1, 0};
    qint64 used = 0;
    for (int i = 0; i < widths.size(); ++i) {
        if (widths[i] >= printableWidth)
            widths[i] = printableWidth - 1;
        const int w = widths[i];
        if (i > 0 && used + w > printableWidth) {
            band.last = i;          // the column before, counted from 1
            bands.append(band);
            band = BlockRange{i + 1, 0};
            used = w;
        } else {
            used += w;
        }
    }
    // The band being filled is still open when the loop ends, so it is closed here with the last
    // column.
    band.last = widths.size();
    bands.append(band);
    return bands;
}

QVector<BlockRange> rowPages(qint64 rowCount, int& rowHeight, int headerHeight, bool printHeader,
                             int printableHeight)
{
    QVector<BlockRange> pages;
    if (rowHeight >= printableHeight)
        rowHeight = printableHeight - 1;
    const qint64 base = printHeader ? headerHeight : 0;
    if (rowCount <= 0) {
        // One empty range instead of none keeps the page count above zero, so a grid without rows
        // still prints its headings.
        pages.append(BlockRange{1, 0});
        return pages;
    }
    // Every page but the last holds the same number of rows: as many as fit
    // under the header, and at least one.
    qint64 perPage = rowHeight > 0 ? (printableHeight - base) / rowHeight : rowCount;
    // A header that leaves less than one row's height gives 0 here, and a step of 0 would never
    // end the loop below. With 100 rows of 300, a header of 400 and a height of 13000, perPage is
    // 42 and the pages are 1-42, 43-84 and 85-100.
    if (perPage < 1)
        perPage = 1;
    for (qint64 first = 1; first <= rowCount; first += perPage)
        pages.append(BlockRange{first, std::min(rowCount, first + perPage - 1)});
    return pages;
}

QVector<BlockRange> rowPagesOfHeights(qint64 rowCount, const std::function<int(qint64)>& rowHeightOf,
                                      int headerHeight, bool printHeader, int printableHeight)
{
    QVector<BlockRange> pages;
    if (rowCount <= 0) {
        pages.append(BlockRange{1, 0});
        return pages;
    }
    const qint64 base = printHeader ? headerHeight : 0;
    BlockRange page{1, 0};
    qint64 used = base;
    for (qint64 r = 1; r <= rowCount; ++r) {
        const int h = std::max(0, rowHeightOf(r));
        // The first test lets a page take its first row even when that row does not fit, so no
        // page is closed empty. Heights 500, 500 and 900 under a header of 200 in 1300 give pages
        // 1-2 and 3-3.
        if (r > page.first && used + h > printableHeight) {
            page.last = r - 1;
            pages.append(page);
            page = BlockRange{r, 0};
            used = base;
        }
        used += h;
    }
    page.last = rowCount;
    pages.append(page);
    return pages;
}

// Pages run through all the row pages of one band before the next band starts. With 2 bands and 3
// row pages, page 5 has quotient 1 and remainder 1, so it is the second band's second row page. A
// number out of range gives a block of zeros, and that test also keeps perBand from being zero in
// the division.
PageBlock GridPageLayout::block(qint64 page) const
{
    PageBlock b;
    if (page < 1 || page > pageCount())
        return b;
    const qint64 perBand = rowPages.size();
    const BlockRange cols = bands.at(int((page - 1) / perBand));
    const BlockRange rows = rowPages.at(int((page - 1) % perBand));
    b.firstCol = int(cols.first);
    b.lastCol = int(cols.last);
    b.firstRow = rows.first;
    b.lastRow = rows.last;
    return b;
}

QString pageFooterText(qint64 page, qint64 pageCount)
{
    return QStringLiteral("Page %1 of %2").arg(page).arg(pageCount);
}

QString fitCellText(const QString& text, int width, const std::function<int(const QString&)>& measure)
{
    if (measure(text) <= width)
        return text;
    // The smallest k whose first k characters print wider than width; the
    // printed width grows with k, so a binary search finds it.
    qsizetype lo = 1, hi = text.size();
    // The whole text is already known to be too wide, so hi is a valid answer from the start. Ten
    // characters of 100 each in 350 narrow to k = 4, and the first 3 are returned.
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (measure(text.left(mid)) > width)
            hi = mid;
        else
            lo = mid + 1;
    }
    return text.left(lo - 1);
}

QStringList cellTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n' && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            continue;
        lines << text.mid(start, i - start);
        // CR LF is one break; without this skip the LF would add an empty line.
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {

// text without the spaces at its end.
QString withoutTrailingSpaces(QString text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    text.truncate(n);
    return text;
}

// The longest beginning of word that fits in width, at least its first
// character (a pair of surrogates never split).
qsizetype fittingLength(const QString& word, int width, const std::function<int(const QString&)>& measure)
{
    qsizetype n = fitCellText(word, width, measure).size();
    // A cut between the halves of a surrogate pair gives the first half back to the next line.
    if (n > 0 && n < word.size() && word.at(n - 1).isHighSurrogate())
        --n;
    // Never returns 0 for a word, since the loop that cuts long words would otherwise remove
    // nothing and run forever.
    if (n == 0)
        n = word.size() > 1 && word.at(0).isHighSurrogate() ? 2 : 1;
    return n;
}

// One line of a cell broken to width, added to out.
void wrapLine(const QString& line, int width, const std::function<int(const QString&)>& measure, QStringList& out)
{
    if (measure(line) <= width) {
        out << line;
        return;
    }
    // Remembered so the end can tell whether this line has added anything to out.
    const qsizetype start = out.size();
    QString current;   // the line being filled, with the spaces after its last word
    const qsizetype size = line.size();
    for (qsizetype at = 0; at < size;) {
        qsizetype end = at;
        while (end < size && line.at(end) != u' ')
            ++end;
        qsizetype after = end;
        while (after < size && line.at(after) == u' ')
            ++after;
        QString word = line.mid(at, end - at);
        const QString spaces = line.mid(end, after - end);
        at = after;
        // The spaces after the word are not measured, so they cannot push a fitting word to the
        // next line. With room for 4 equal characters, "aaa bbbbbb" becomes "aaa", "bbbb" and
        // "bb".
        if (measure(current + word) <= width) {
            current += word + spaces;
            continue;
        }
        if (const QString done = withoutTrailingSpaces(current); !done.isEmpty())
            out << done;
        // The word starts a line of its own, broken where it is wider.
        while (measure(word) > width) {
            const qsizetype n = fittingLength(word, width, measure);
            out << word.left(n);
            word.remove(0, n);
        }
        current = word + spaces;
    }
    // A line of nothing but spaces wider than the column still gives one empty line, so it keeps
    // its place in the cell.
    if (const QString done = withoutTrailingSpaces(current); !done.isEmpty() || out.size() == start)
        out << done;
}

} // namespace

QStringList wrapCellText(const QString& text, int width, const std::function<int(const QString&)>& measure)
{
    const QStringList lines = cellTextLines(text);
    if (width <= 0)
        return lines;
    QStringList out;
    for (const QString& line : lines)
        wrapLine(line, width, measure, out);
    return out;
}

std::optional<double> marginFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The default locale is tried first and the C locale only when that fails, so a decimal point
    // can still be read where the locale writes a comma.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // Words such as "inf" and "nan" can parse as numbers, hence the finite test.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString clampedMarginText(const QString& text)
{
    const auto v = marginFromText(text);
    if (!v)
        return text;
    if (*v < 0)
        return QStringLiteral("0.00");
    if (*v > 3)
        return QStringLiteral("3.00");
    return text;
}

QString marginRefusalText(const QString& name, const QString& text)
{
    return QStringLiteral("The %1 margin \"%2\" is not a number. Please type the margin in inches, from 0 to 3.")
        .arg(name, text);
}

// The comparison is exact, so clicks on Title alternate "Title ASC" and "Title DESC", while a
// different current order starts at ascending.
QString nextSortOrder(const QString& current, const QString& field)
{
    const QString ascending = field + QStringLiteral(" ASC");
    if (current == ascending)
        return field + QStringLiteral(" DESC");
    return ascending;
}

} // namespace arq
