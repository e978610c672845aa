#pragma once
// How a printed grid is cut into pages: the columns into bands that fit the
// printable width, the rows into pages that fit the printable height, and a
// cell's text broken into lines of its width. Every measure is in twips (1440 an inch).
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace arq {

// One printed page: its columns and rows, counted from 1 (column k is the
// grid's column k - 1). A page of a grid without rows has lastRow 0.
struct PageBlock {
    int firstCol = 0;
    int lastCol = 0;
    qint64 firstRow = 0;
    qint64 lastRow = 0;
    bool operator==(const PageBlock&) const = default;
};

// A run of consecutive columns or rows, counted from 1.
struct BlockRange {
    qint64 first = 0;
    qint64 last = 0;
    bool operator==(const BlockRange&) const = default;
};

// The page frame: margins in inches, page size in twips.
struct PrintableArea {
    int top = 0;      // twips from the top of the page
    int left = 0;     // twips from the left of the page
    int width = 0;    // printable width
    int height = 0;   // printable height
};
PrintableArea printableArea(int pageWidth, int pageHeight, double topMargin, double bottomMargin,
                            double leftMargin, double rightMargin);

// Splits the columns into bands. A column as wide as the printable width or
// wider is narrowed to the printable width less one twip (widths are changed
// in place, as the grid keeps them narrowed).
QVector<BlockRange> columnBands(QVector<int>& widths, int printableWidth);

// Splits rowCount rows of rowHeight into pages under a header of headerHeight
// (counted only when printHeader). A row as tall as the printable height or
// taller is narrowed to it less one twip (rowHeight is changed in place).
// No rows gives one page without rows.
QVector<BlockRange> rowPages(qint64 rowCount, int& rowHeight, int headerHeight, bool printHeader,
                             int printableHeight);

// Splits rowCount rows whose heights differ into pages under a header of
// headerHeight (counted only when printHeader): a page holds the rows that
// fit, and at least one. rowHeightOf(r) gives the height of row r (from 1),
// each less than the printable height; the rows are asked for in order, once
// each. Rows of one height give the pages rowPages gives. No rows gives one
// page without rows.
QVector<BlockRange> rowPagesOfHeights(qint64 rowCount, const std::function<int(qint64)>& rowHeightOf,
                                      int headerHeight, bool printHeader, int printableHeight);

// The whole layout: every band's pages, band by band.
struct GridPageLayout {
    QVector<BlockRange> bands;
    QVector<BlockRange> rowPages;
    qint64 pageCount() const { return qint64(bands.size()) * rowPages.size(); }
    // Page number (from 1) of band b and row page q (both from 1).
    qint64 pageNumber(int band, qint64 rowPage) const { return (band - 1) * rowPages.size() + rowPage; }
    // The block of page p (from 1).
    PageBlock block(qint64 page) const;
};

// The footer of page n of m: "Page n of m".
QString pageFooterText(qint64 page, qint64 pageCount);

// The longest beginning of text whose printed width (measured by measure) is
// at most width; the whole text when it fits, empty when even the first
// character does not.
QString fitCellText(const QString& text, int width, const std::function<int(const QString&)>& measure);

// The lines of a cell's text, as the grid shows them: broken at CR LF, LF,
// CR and the Unicode line and paragraph separators. Line breaks at the end
// add no line; an empty text is one empty line.
QStringList cellTextLines(const QString& text);

// The lines a cell's text prints on in a column width wide: each of its own
// lines (cellTextLines) broken at spaces into lines whose printed width
// (measured by measure) is at most width, a word wider than that broken
// where it must (at least one character a line). The spaces where a line is
// broken are dropped; a line that fits is kept as it stands. A width of 0
// or less breaks nothing.
QStringList wrapCellText(const QString& text, int width, const std::function<int(const QString&)>& measure);

// ---- Margins as typed in the print panel (inches) -----------------------

// The typed text as a number of inches; nullopt when it is not a number.
std::optional<double> marginFromText(const QString& text);
// The text a margin box keeps when the user leaves it: below 0 "0.00", above
// 3 "3.00", otherwise (and for a text that is no number) the text as typed.
QString clampedMarginText(const QString& text);
// The message refusing a margin that is not a number; name is "Top",
// "Bottom", "Left" or "Right".
QString marginRefusalText(const QString& name, const QString& text);

// ---- Header-click sort ------------------------------------------------------

// The sort order a click on the header of field gives when the rows are
// sorted by current: field ascending, or descending when current is exactly
// field ascending.
QString nextSortOrder(const QString& current, const QString& field);

} // namespace arq
