/*
 * Lays out a report on pages as lists of bands, a batch of rows at a time. ReportLayout::start
 * matches the bound columns with the data and begins the first page, advance places rows, and the
 * report footer follows the last row; layoutReport does all of it in one call. The Layouter writes
 * pages into the ReportDocument, which stores positions, while controlText works out the texts on
 * demand. Function totals must be written to the document before the controls that show them are
 * measured.
 */
#include "reports/engine/report_layout.h"

#include "platform/money.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace arq::report {

namespace {

bool isEmptyValue(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// A value as money, so that sums add up exactly; nothing for an empty value
// or one that is no number.
std::optional<Money> moneyValue(const QVariant& v)
{
    if (isEmptyValue(v))
        return std::nullopt;
    // Integers skip the detour through double, which cannot hold every whole number above 2^53.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return Money::fromWhole(v.toLongLong());
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return Money::fromAmount(d);
}

// Whether two boxes share some of their width (a rule, of no width, counts as one twip wide).
bool sharesColumns(const QRect& a, const QRect& b)
{
    // Boxes that merely touch do not share: one from 0 to 1000 and one starting at 1000 fail the
    // second test. A rule at 500 does share with the first box.
    return a.left() < b.left() + std::max(1, b.width()) && b.left() < a.left() + std::max(1, a.width());
}

enum class Edge { None, Down, Bottom };

// A rule down the whole band, or along its bottom edge: it keeps to the
// band's edges when the band grows.
Edge edgeRule(const ReportSection& sec, int i)
{
    const ReportControl& c = sec.controls[i];
    if (c.kind != ControlKind::Line)
        return Edge::None;
    const QRect& r = c.box;
    // Allows 15 twips of slack at either end: in a band of 300, a vertical rule from 10 to 290
    // still counts as running all the way down.
    if (r.width() == 0 && r.top() <= 15 && r.top() + r.height() >= sec.height - 15)
        return Edge::Down;
    if (r.height() == 0 && r.top() >= sec.height - 15)
        return Edge::Bottom;
    return Edge::None;
}

bool textShowing(const ReportControl& c)
{
    // Only these kinds can grow with their text; bar codes, pictures and boxes keep their designed
    // height.
    return c.kind == ControlKind::Label || c.kind == ControlKind::TextBox || c.kind == ControlKind::Function;
}

struct SectionPlan {
    QVector<int> order;          // controls by their top, then left
    QVector<int> growing;        // visible controls that may grow
    std::vector<QFontMetricsF> metrics;   // per control
    std::vector<QHash<QString, int>> growthOf;   // per control: growth by text
};

// The sums and counts of the function controls, added up row by row in
// the order of the rows.
class FunctionTotals {
public:
    // Reads the column indexes from doc.fieldIndex, which has to be filled before this runs.
    // Sections and controls are kept as indexes, not pointers.
    explicit FunctionTotals(const ReportDocument& doc)
    {
        for (int s = 0; s < kSectionCount; ++s) {
            const ReportSection& sec = doc.report.section(s);
            for (int i = 0; i < sec.controls.size(); ++i)
                if (sec.controls[i].kind == ControlKind::Function)
                    m_totals.push_back({s, i, doc.fieldIndex[size_t(s)][i]});
        }
    }

    void add(const ReportDocument& doc, qint64 from, qint64 to)
    {
        for (Total& t : m_totals) {
            // A function without a column keeps its starting zero, and that zero is what gets
            // printed.
            if (t.field < 0)
                continue;
            const bool count = doc.report.section(t.section).controls[t.control].function == FunctionKind::Count;
            for (qint64 r = from; r < to; ++r) {
                const QVariant v = doc.data->value(r, t.field);
                if (count) {
                    // Counts the filled values, whether or not they are numbers, while a sum skips
                    // whatever does not read as a number.
                    t.count += isEmptyValue(v) ? 0 : 1;
                } else if (const std::optional<Money> n = moneyValue(v)) {
                    qint64 sum = 0;
                    // Once the exact sum overflows the flag stays set and the exact sum is no
                    // longer used. The sum in double runs along from the first row, so it is
                    // complete when write() has to fall back on it.
                    t.overflow = t.overflow || __builtin_add_overflow(t.sum.tenThousandths(), n->tenThousandths(), &sum);
                    t.sum = Money::fromTenThousandths(sum);
                    t.doubleSum += n->amount();
                }
            }
        }
    }

    void write(ReportDocument& doc) const
    {
        for (const Total& t : m_totals) {
            const ReportControl& c = doc.report.section(t.section).controls[t.control];
            QVariant result;
            if (c.function == FunctionKind::Count)
                result = t.count;
            else
                result = t.overflow ? QVariant(t.doubleSum) : QVariant(t.sum.amount());
            // The key packs both indexes into one number, and controlText builds the same one:
            // control 2 of the report footer (section 4) is 4 * 65536 + 2 = 262146. Change both
            // places together.
            doc.functionText.insert(t.section * 65536 + t.control, formatValue(result, c.format));
        }
    }

private:
    struct Total {
        int section = 0, control = 0, field = -1;
        qint64 count = 0;
        Money sum;
        double doubleSum = 0;
        bool overflow = false;
    };
    std::vector<Total> m_totals;
};

} // namespace

// Places the sections row by row: begin() starts the first page, place()
// adds rows, end() adds the report footer and closes the last page.
class ReportLayout::Layouter {
public:
    explicit Layouter(ReportDocument& doc)
        : m_doc(doc)
        , m_report(doc.report)
        , m_totals(doc)
    {
        // The row count is read once, so the data must have all its rows before the layout starts.
        m_rows = m_doc.data ? m_doc.data->rowCount() : 0;
        const QSize page = m_report.pageSize();
        m_pageTop = m_report.topMargin;
        // With margins of 720, a portrait page has room from 720 down to 15120.
        m_pageBottom = page.height() - m_report.bottomMargin;
        for (int s = 0; s < kSectionCount; ++s) {
            const ReportSection& sec = m_report.section(s);
            SectionPlan& plan = m_plans[size_t(s)];
            for (int i = 0; i < sec.controls.size(); ++i) {
                plan.order << i;
                // Metrics and growth caches are indexed like sec.controls; only plan.order is
                // sorted.
                plan.metrics.emplace_back(sec.controls[i].font);
                plan.growthOf.emplace_back();
                const ReportControl& c = sec.controls[i];
                if (c.visible && c.canGrow && textShowing(c)) {
                    plan.growing << i;
                    // A growing function outside the report footer is measured with
                    // its total: the totals are added up before any row is placed.
                    m_totalsFirst = m_totalsFirst || (c.kind == ControlKind::Function && s != int(SectionKind::ReportFooter));
                }
            }
            // measure() walks this order row by row and needs every control above a given one to
            // come earlier. The stable sort keeps controls at the same spot in their design order.
            std::stable_sort(plan.order.begin(), plan.order.end(), [&sec](int a, int b) {
                const QRect& ra = sec.controls[a].box;
                const QRect& rb = sec.controls[b].box;
                return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
            });
        }
    }

    void begin()
    {
        if (m_totalsFirst) {
            m_totals.add(m_doc, 0, m_rows);
            m_totals.write(m_doc);
        }
        // A label sheet starts its pages in placeLabel and prints neither report header nor page
        // header.
        if (labels())
            return;
        // The first page is opened without its page header, so that the report header can stand
        // above it.
        newPage(true);
        placeFlowing(int(SectionKind::ReportHeader), -1);
        placePageHeaderOnce();
    }

    // Places up to count more rows; true when every row is placed.
    bool place(qint64 count)
    {
        // The count is cut to the rows left before it is added, so the largest possible count from
        // finish() cannot overflow.
        const qint64 end = m_next + std::min(count, m_rows - m_next);
        // Totals follow the batches: each row is added once, in the same call that places it.
        if (!m_totalsFirst)
            m_totals.add(m_doc, m_next, end);
        for (qint64 r = m_next; r < end; ++r) {
            if (labels())
                placeLabel(r);
            else
                placeFlowing(int(SectionKind::Detail), r);
        }
        m_next = end;
        // With no rows at all this is true on the first call, and the report still gets its
        // footer.
        return m_next >= m_rows;
    }

    void end()
    {
        // Has to come before the report footer is placed, since a growing function there is
        // measured with its text.
        if (!m_totalsFirst)
            m_totals.write(m_doc);
        if (labels()) {
            // A label sheet without rows still gives one blank page, so the document is not left
            // without pages.
            if (m_doc.pages.isEmpty())
                m_doc.pages.append(Page{});
            return;
        }
        placeFlowing(int(SectionKind::ReportFooter), -1);
        finishPage();
    }

    qint64 placed() const { return m_next; }

private:
    bool printable(int s) const
    {
        const ReportSection& sec = m_report.section(s);
        return sec.visible && sec.height > 0;
    }

    int footerHeight() const
    {
        // This room is kept free on each page while bands are placed; finishPage() fills it.
        return printable(int(SectionKind::PageFooter)) ? m_report.section(SectionKind::PageFooter).height : 0;
    }

    void newPage(bool first)
    {
        // The page has to be there first, as addBand() writes to the last page of the document.
        m_doc.pages.append(Page{});
        m_y = m_pageTop;
        m_pageHeaderDone = false;
        if (!first)
            placePageHeaderOnce();
    }

    void placePageHeaderOnce()
    {
        // Keeps it to one header a page, whether the call comes from begin() or from newPage().
        if (m_pageHeaderDone)
            return;
        m_pageHeaderDone = true;
        const int s = int(SectionKind::PageHeader);
        if (!printable(s))
            return;
        addBand(s, -1, m_y, m_report.section(s).height, {});
        m_y += m_report.section(s).height;
    }

    void finishPage()
    {
        const int s = int(SectionKind::PageFooter);
        if (printable(s)) {
            const int h = m_report.section(s).height;
            // The page footer sits against the bottom margin however far down the rows reach.
            addBand(s, -1, m_pageBottom - h, h, {});
        }
    }

    void addBand(int s, qint64 row, int top, int height, const QVector<PlacedControl>& placed)
    {
        Band b;
        b.section = s;
        b.row = row;
        b.left = m_report.leftMargin;
        b.top = top;
        b.height = height;
        // Moved controls of all bands share one list in the document, and a band keeps only its
        // first index and the count. A band that did not grow adds nothing to the list.
        if (!placed.isEmpty()) {
            b.firstPlaced = int(m_doc.placed.size());
            b.placedCount = int(placed.size());
            m_doc.placed += placed;
        }
        m_doc.pages.last().bands.append(b);
    }

    // The band's height with its growing controls, and the controls it moved.
    int measure(int s, qint64 row, QVector<PlacedControl>* placed)
    {
        const ReportSection& sec = m_report.section(s);
        SectionPlan& plan = m_plans[size_t(s)];
        // Bands without growing controls leave here, so plain rows need no text at all for their
        // layout.
        if (plan.growing.isEmpty())
            return sec.height;
        // Growth of each growing control.
        m_growth.fill(0, sec.controls.size());
        bool any = false;
        for (int i : plan.growing) {
            const ReportControl& c = sec.controls[i];
            // Page index -1 leaves "%p" and "%P" as they stand, because the page is not settled
            // while the band is being measured.
            const QString text = m_doc.controlText(s, i, row, -1);
            if (text.isEmpty())
                continue;
            // Values repeat (makers, types, dates), so each text is measured once.
            auto& known = plan.growthOf[size_t(i)];
            auto hit = known.constFind(text);
            if (hit == known.constEnd()) {
                int growth = 0;
                const QFontMetricsF& fm = plan.metrics[size_t(i)];
                // Text without line breaks that fits the width of its box needs no wrapping, which
                // spares most short values the costly layout.
                if (text.contains(u'\n') || text.contains(u'\r') || fm.horizontalAdvance(text) > c.box.width())
                    growth = std::max(0, neededHeight(c, text) - c.box.height());
                // Keeps the cache from growing without end on columns whose values hardly repeat.
                // The insert below sets the iterator anew after a clear.
                if (known.size() > 4096)
                    known.clear();
                hit = known.insert(text, growth);
            }
            if (*hit > 0) {
                m_growth[i] = *hit;
                any = true;
            }
        }
        if (!any)
            return sec.height;
        // Each control moves down by the largest move-plus-growth of the
        // controls above it in its own columns (a cell that grows in one
        // column leaves the others where they are), and the controls of one
        // row move together.
        m_shift.fill(0, sec.controls.size());
        // Say A lies at 0 with height 200 and grows by 150, and B and C both start at 200, B under
        // A and C in other columns. B finds 0 + 150 from A, so rowShift is 150 and C moves along
        // with it.
        for (int first = 0; first < plan.order.size();) {
            const int rowTop = sec.controls[plan.order[first]].box.top();
            int last = first;
            int rowShift = 0;
            for (; last < plan.order.size() && sec.controls[plan.order[last]].box.top() == rowTop; ++last) {
                const QRect& ri = sec.controls[plan.order[last]].box;
                for (int oj = 0; oj < last; ++oj) {
                    const int j = plan.order[oj];
                    const QRect& rj = sec.controls[j].box;
                    if (rj.top() + rj.height() <= ri.top() && sharesColumns(ri, rj))
                        rowShift = std::max(rowShift, m_shift[j] + m_growth[j]);
                }
            }
            // Written once the whole row is known; later rows read these moves and so pass them
            // further down.
            for (int oi = first; oi < last; ++oi)
                m_shift[plan.order[oi]] = rowShift;
            first = last;
        }
        // The band grows by as much as its lowest content moved down, so the
        // room under it stays; rules down the whole band and along its
        // bottom edge go with the band's edges.
        int oldBottom = 0, newBottom = 0;
        for (int i = 0; i < sec.controls.size(); ++i) {
            // A rule that reaches the bottom edge would count as the lowest content and swallow
            // the growth. In a band of 500 whose text ends at 400 and grows by 150, it would leave
            // 50 instead of 150.
            if (edgeRule(sec, i) != Edge::None)
                continue;
            const QRect& r = sec.controls[i].box;
            oldBottom = std::max(oldBottom, r.top() + r.height());
            newBottom = std::max(newBottom, r.top() + r.height() + m_shift[i] + m_growth[i]);
        }
        // Growth that stays above the lowest content costs no height: a cell that ended at 200 and
        // now ends at 350, beside one ending at 400, leaves the band as it was.
        const int bandGrowth = std::max(0, newBottom - oldBottom);
        const int height = sec.height + bandGrowth;
        // Lists the controls that moved or grew, plus the edge rules; the others keep their
        // designed box and are not listed.
        for (int i = 0; i < sec.controls.size(); ++i) {
            const QRect& r = sec.controls[i].box;
            const Edge edge = edgeRule(sec, i);
            if (edge == Edge::Down)
                placed->append({i, r.top(), r.height() + bandGrowth});
            else if (edge == Edge::Bottom)
                placed->append({i, r.top() + bandGrowth, r.height()});
            else if (m_shift[i] || m_growth[i])
                placed->append({i, r.top() + m_shift[i], r.height() + m_growth[i]});
        }
        return height;
    }

    void placeFlowing(int s, qint64 row)
    {
        if (!printable(s))
            return;
        QVector<PlacedControl> placed;
        const int h = measure(s, row, &placed);
        const int limit = m_pageBottom - footerHeight();
        // A page that holds nothing or just its page header counts as empty. A band too tall for
        // any page is then placed where it is, running past the limit, instead of leaving a blank
        // page behind.
        const bool pageEmpty = m_doc.pages.last().bands.isEmpty()
            || (m_doc.pages.last().bands.size() == 1 && m_doc.pages.last().bands[0].section == int(SectionKind::PageHeader));
        // A band is never split: if it does not fit above the page footer, it moves whole to the
        // next page.
        if (m_y + h > limit && !pageEmpty) {
            finishPage();
            newPage(false);
        }
        addBand(s, row, m_y, h, placed);
        m_y += h;
    }

    bool labels() const { return m_report.labelSheet.pitch > 0; }

    void placeLabel(qint64 r)
    {
        const ReportSection& detail = m_report.section(SectionKind::Detail);
        const int pitch = m_report.labelSheet.pitch;
        const int avail = m_pageBottom - m_pageTop;
        // The last label needs its own height, not a full pitch. With 14400 twips of room, labels
        // of 1440 and a pitch of 1500, that is 1 + 12960 / 1500 = 9 to a page. A label taller than
        // the page still gets one.
        const int perPage = avail >= detail.height ? 1 + (avail - detail.height) / pitch : 1;
        // With 9 to a page, row 20 goes to slot 2 of the third page. Slot 0 opens a page, so rows
        // have to come in order from row 0.
        const int slot = int(r % perPage);
        if (slot == 0)
            m_doc.pages.append(Page{});
        if (printable(int(SectionKind::Detail)))
            addBand(int(SectionKind::Detail), r, m_pageTop + slot * pitch, detail.height, {});
    }

    ReportDocument& m_doc;
    const Report& m_report;
    FunctionTotals m_totals;
    std::array<SectionPlan, kSectionCount> m_plans;
    // Working space of measure(), indexed by control and kept between rows so that its memory is
    // used again.
    QVector<int> m_growth, m_shift;
    int m_pageTop = 0, m_pageBottom = 0, m_y = 0;
    bool m_pageHeaderDone = false;
    bool m_totalsFirst = false;
    qint64 m_rows = 0, m_next = 0;
};

QString ReportDocument::controlText(int s, int i, qint64 row, int pageIndex) const
{
    const ReportControl& c = report.section(s).controls[i];
    switch (c.kind) {
    case ControlKind::Label: {
        if (!c.caption.contains(u'%'))
            return c.caption;
        QString t = c.caption;
        // replace() heeds letter case, which keeps "%p" for the page number apart from "%P" for
        // the page count.
        t.replace(QStringLiteral("%D"), longDate(printDate));
        if (pageIndex >= 0) {
            t.replace(QStringLiteral("%p"), QString::number(pageIndex + 1));
            // The page count stays blank until the layout is complete, since it can still rise.
            t.replace(QStringLiteral("%P"), complete ? QString::number(pageCount()) : QString());
        }
        return t;
    }
    case ControlKind::Function:
        // Empty until the totals have been written, which for most reports happens just before the
        // report footer is placed.
        return functionText.value(s * 65536 + i);
    case ControlKind::TextBox:
    case ControlKind::BarCode: {
        const int f = fieldIndex[size_t(s)][i];
        // Outside the detail section the row is -1 and the value empty, yet it still goes through
        // the format, so a date rule prints "N/A" there.
        const QVariant v = (f >= 0 && data && row >= 0) ? data->value(row, f) : QVariant();
        return formatValue(v, c.format);
    }
    default:
        return {};
    }
}

int neededHeight(const ReportControl& c, const QString& text)
{
    if (text.isEmpty())
        return c.box.height();
    QTextLayout layout(printedLines(text), c.font);
    // The result is never below the designed height, so callers get growth and no shrinking.
    // Alignment has no bearing on the height.
    return std::max(c.box.height(), int(std::ceil(wrapText(layout, c.box.width(), Qt::AlignLeft))));
}

QString printedLines(const QString& text)
{
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString s = text;
    // The pair goes first; replaced one by one, "\r\n" would make two line breaks. QTextLayout
    // breaks a line at the separator, not at "\n".
    s.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    s.replace(u'\n', QChar::LineSeparator);
    s.replace(u'\r', QChar::LineSeparator);
    return s;
}

// Stacks the lines from 0 downwards and returns their total height. The lines stay in the layout,
// so the caller can draw it afterwards. Width and height are in the font's pixels, which for
// report fonts are twips.
qreal wrapText(QTextLayout& layout, qreal width, Qt::Alignment alignment)
{
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    // Breaks inside a word too long for the width, so that a long code without blanks does not
    // stick out of its box.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

std::shared_ptr<ReportDocument> layoutReport(const Report& report, std::shared_ptr<const ReportData> data,
                                             const QDate& today, QString* error)
{
    const auto layout = ReportLayout::start(report, std::move(data), today, error);
    if (!layout)
        return nullptr;
    layout->finish();
    return layout->document();
}

std::unique_ptr<ReportLayout> ReportLayout::start(const Report& report, std::shared_ptr<const ReportData> data,
                                                  const QDate& today, QString* error)
{
    auto doc = std::make_shared<ReportDocument>();
    // The document keeps its own copy of the report, so later changes to the caller's report do
    // not reach this layout.
    doc->report = report;
    doc->data = std::move(data);
    doc->printDate = today;
    QStringList missing;
    for (int s = 0; s < kSectionCount; ++s) {
        const ReportSection& sec = doc->report.section(s);
        auto& idx = doc->fieldIndex[size_t(s)];
        idx.resize(sec.controls.size());
        for (int i = 0; i < sec.controls.size(); ++i) {
            const QString& field = sec.controls[i].field;
            // The index -1 stands for a control without a column. Without data every bound column
            // comes out as missing, so only a report that binds none can be laid out that way.
            idx[i] = field.isEmpty() ? -1 : doc->data ? doc->data->fieldIndex(field) : -1;
            if (!field.isEmpty() && idx[i] < 0 && !missing.contains(field, Qt::CaseInsensitive))
                missing << field;
        }
    }
    // All missing columns are gathered first, so that one message names them together.
    if (!missing.isEmpty()) {
        if (error)
            *error = QStringLiteral("The report \"%1\" prints the field%2 %3, which its rows do not hold.")
                         .arg(report.name, missing.size() > 1 ? QStringLiteral("s") : QString(),
                              missing.join(QStringLiteral(", ")));
        return nullptr;
    }
    doc->complete = false;
    std::unique_ptr<ReportLayout> layout(new ReportLayout);
    layout->m_doc = std::move(doc);
    // The Layouter refers to the document without owning it; the layout holds both. The column
    // indexes have to be filled by now, as its constructor reads them for the totals.
    layout->m_layouter = std::make_unique<Layouter>(*layout->m_doc);
    layout->m_layouter->begin();
    return layout;
}

// Defined here because deleting the Layouter needs its full definition, which this file alone
// holds.
ReportLayout::~ReportLayout() = default;

bool ReportLayout::advance(qint64 rows)
{
    // Calls after the end change nothing, so the report footer cannot be placed twice.
    if (m_doc->complete)
        return true;
    // A negative count is taken as zero; for a report without rows even that completes the
    // document.
    if (m_layouter->place(std::max<qint64>(0, rows))) {
        m_layouter->end();
        m_doc->complete = true;
    }
    return m_doc->complete;
}

void ReportLayout::finish()
{
    advance(std::numeric_limits<qint64>::max());
}

qint64 ReportLayout::rowsPlaced() const
{
    return m_layouter->placed();
}

} // namespace arq::report
