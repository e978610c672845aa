#pragma once
// The layout step: a report and its rows become pages, each a list of
// placed section bands (a section printed for one row at a place on the
// page) with the places of the controls that grew or moved. Pages hold no
// pictures of the page, so a report of many thousands of pages costs a few
// bytes per row; the painter (report_painter.h) draws a page when it is
// shown or printed. A long report can be laid out a share of rows at a time
// (ReportLayout), so that its first pages show while the rest is laid out.
#include "reports/engine/report.h"
#include <QDate>
#include <QHash>
#include <QVector>
#include <algorithm>
#include <memory>

class QTextLayout;

namespace arq::report {

// A control whose place differs from the layout's within one band.
struct PlacedControl {
    int control = 0;      // index in the section's controls
    int top = 0;          // twips from the band's top
    int height = 0;
};

struct Band {
    int section = 0;      // SectionKind as a number
    qint64 row = -1;      // the row it prints (-1: none)
    int left = 0;         // twips from the paper's left edge
    int top = 0;          // twips from the paper's top edge
    int height = 0;
    int firstPlaced = -1; // index into ReportDocument::placed, or -1
    int placedCount = 0;
};

struct Page {
    QVector<Band> bands;
};

class ReportDocument {
public:
    Report report;                         // the report as it was laid out (a copy)
    std::shared_ptr<const ReportData> data;
    QVector<Page> pages;
    QVector<PlacedControl> placed;
    QDate printDate;                       // "%D"
    // The column index of each control, per section (-1 when unbound or absent).
    std::array<QVector<int>, kSectionCount> fieldIndex;
    // The printed text of each function control, by section * 65536 + control index.
    QHash<int, QString> functionText;
    // False while rows are still being laid out: the last page may still
    // grow, the number of pages ("%P") and the functions are not known yet
    // and print empty.
    bool complete = true;

    int pageCount() const { return int(pages.size()); }
    // The pages that will not change any more: every page once the layout
    // is complete, else all but the last.
    int finishedPages() const { return complete ? pageCount() : std::max(0, pageCount() - 1); }
    // The text a text box, function or bar code prints for a row; a label's caption with its field codes replaced.
    QString controlText(int section, int control, qint64 row, int pageIndex) const;
};

// Lays the report out over the rows. today is "%D". A control bound to a
// column the rows do not hold is a fault of the report, not an empty value:
// the layout is refused (nullptr) and error names the report and the columns.
std::shared_ptr<ReportDocument> layoutReport(const Report& report, std::shared_ptr<const ReportData> data,
                                             const QDate& today = QDate::currentDate(), QString* error = nullptr);

// A report being laid out a share of rows at a time. Its document is
// incomplete until every row is placed; the pages it ends with are the ones
// layoutReport gives, page for page.
class ReportLayout {
public:
    // Begins the layout as layoutReport does, refusing it (nullptr) for the same faults.
    static std::unique_ptr<ReportLayout> start(const Report& report, std::shared_ptr<const ReportData> data,
                                               const QDate& today = QDate::currentDate(), QString* error = nullptr);
    ~ReportLayout();
    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    // Places up to rows more rows; when none are left, ends the report
    // (footers, functions, the number of pages). True once complete.
    bool advance(qint64 rows);
    // Places every row left and ends the report.
    void finish();
    bool complete() const { return m_doc->complete; }
    // The rows placed so far.
    qint64 rowsPlaced() const;
    std::shared_ptr<ReportDocument> document() const { return m_doc; }

private:
    class Layouter;
    ReportLayout() = default;
    std::shared_ptr<ReportDocument> m_doc;
    std::unique_ptr<Layouter> m_layouter;
};

// The text height in twips that a growing control needs for its text (its
// own height when that is enough).
int neededHeight(const ReportControl& c, const QString& text);

// A value's text as the lines it prints: its line breaks ("\r\n", "\n" or
// "\r") as line separators.
QString printedLines(const QString& text);

// Lays the layout's text out in lines of the width, aligned as given:
// wrapped at word boundaries, and inside a word only where the word alone is
// wider than the line. Returns the height of the lines.
qreal wrapText(QTextLayout& layout, qreal width, Qt::Alignment alignment);

} // namespace arq::report
