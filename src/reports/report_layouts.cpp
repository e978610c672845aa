/*
 * Builds report layouts in code: the public functions return a filled Report by value, with
 * sections, controls, fonts and formats placed in twips, 1440 to the inch. A layout sets its width
 * and orientation, then its margins, then opens sections through section() and fills them with a
 * SectionBuilder. Related reports share helpers: descriptionBase and condensed for the description
 * reports, bookHeading and bookRowRules for the bound book, labelBase for the label sheets. No
 * records are read here; controls name the fields they show, so those strings must match the
 * data's column names.
 */
#include "reports/report_layouts.h"

#include "reports/engine/report_layout.h"

#include <QFontMetricsF>
#include <QRegularExpression>

namespace arq::reports {

using namespace arq::report;

namespace {

// Only the family names live at namespace scope. QFont objects need a running QGuiApplication, so
// fonts are made inside the functions, after start-up.
const QString kArial = QStringLiteral("Arial");
const QString kNarrow = QStringLiteral("Arial Narrow");
const QString kBlack = QStringLiteral("Arial Black");

// Builds the controls of one section; unnamed controls are numbered.
class SectionBuilder {
public:
    explicit SectionBuilder(ReportSection& s)
        : m_s(s)
    {
    }

    // Adds fixed text. The returned reference is the control held by the section, so a caller can
    // still change it, as the owner name labels do with canGrow. Callers here finish with it
    // before they add the next control.
    ReportControl& label(const QString& caption, QRect box, const QFont& font, Qt::Alignment align = Qt::AlignLeft,
                         const QString& name = {})
    {
        ReportControl c;
        c.kind = ControlKind::Label;
        c.name = name.isEmpty() ? nextName(QStringLiteral("Label")) : name;
        c.caption = caption;
        c.box = box;
        c.font = font;
        c.alignment = align;
        return m_s.add(c);
    }

    // Adds a box bound to a field. Growth is on by default, so layouts with fixed room, such as
    // the labels, must pass false for grow.
    ReportControl& text(const QString& field, QRect box, const QFont& font, Qt::Alignment align = Qt::AlignLeft,
                        FormatKind format = FormatKind::AsStored, bool grow = true, const QString& name = {})
    {
        ReportControl c;
        c.kind = ControlKind::TextBox;
        // The default name keeps the field's own letter case: purchPrice becomes txtpurchPrice.
        // Callers that need another spelling, such as txtPurchPrice, have to pass the name.
        c.name = name.isEmpty() ? QStringLiteral("txt") + field : name;
        c.field = field;
        c.box = box;
        c.font = font;
        c.alignment = align;
        c.format.kind = format;
        c.canGrow = grow;
        return m_s.add(c);
    }

    // Adds a total over a field, a count or a sum in these reports. There is no default name,
    // format or alignment, so the caller chooses them to match the column above the total.
    ReportControl& function(FunctionKind fn, const QString& field, QRect box, const QFont& font, FormatKind format,
                            Qt::Alignment align, const QString& name)
    {
        ReportControl c;
        c.kind = ControlKind::Function;
        c.name = name;
        c.function = fn;
        c.field = field;
        c.box = box;
        c.font = font;
        c.format.kind = format;
        c.alignment = align;
        return m_s.add(c);
    }

    // A rule is a Line control whose box has no height; vline does the same with no width. The
    // zero side is what tells the two directions apart. Qt calls such a QRect empty, so isEmpty()
    // can't be used to decide whether a line is there.
    ReportControl& hline(int x, int y, int w)
    {
        ReportControl c;
        c.kind = ControlKind::Line;
        c.name = nextName(QStringLiteral("Line"));
        c.box = QRect(x, y, w, 0);
        return m_s.add(c);
    }

    ReportControl& vline(int x, int y, int h)
    {
        ReportControl c;
        c.kind = ControlKind::Line;
        c.name = nextName(QStringLiteral("Line"));
        c.box = QRect(x, y, 0, h);
        return m_s.add(c);
    }

    // The bars are centred and go through BarCodeRule, while the readable copy of the value is a
    // separate text() control printed as stored. Both read the same field, so they need different
    // names.
    ReportControl& barCode(const QString& field, QRect box, const QString& name)
    {
        ReportControl c;
        c.kind = ControlKind::BarCode;
        c.name = name;
        c.field = field;
        c.box = box;
        c.alignment = Qt::AlignHCenter;
        c.format.kind = FormatKind::BarCodeRule;
        return m_s.add(c);
    }

    // The control gets a place and a name but no field, so its name is the only handle by which a
    // picture can be matched to it.
    ReportControl& image(QRect box, const QString& name)
    {
        ReportControl c;
        c.kind = ControlKind::Image;
        c.name = name;
        c.box = box;
        return m_s.add(c);
    }

private:
    // Labels and lines draw on one counter, so the numbers run through both kinds: two rules
    // followed by a caption give Line1, Line2, Label3. Inserting an unnamed control renumbers the
    // ones after it, so code that looks a control up by name should rely on explicit names only.
    QString nextName(const QString& prefix) { return prefix + QString::number(++m_counter); }
    // A reference, not a copy: the report that owns the section must outlive the builder, while
    // the builder itself may be a temporary.
    ReportSection& m_s;
    int m_counter = 0;
};

// Sets the height of a section and hands it back for filling. An empty name leaves the section's
// present name alone. Calling this again for the same kind overwrites the height, so code that
// adds to a finished section uses r.section() instead.
ReportSection& section(Report& r, SectionKind k, int height, const QString& name = {})
{
    ReportSection& s = r.section(k);
    s.height = height;
    if (!name.isEmpty())
        s.name = name;
    return s;
}

// Centres the report's width on the paper of its orientation.
void centre(Report& r, int top = 720, int bottom = 720)
{
    // Width and orientation must be set before this runs. The right margin takes what is left
    // over, so the margins and the report width add up to the page width: with 625 twips to share,
    // the left gets 312 and the right 313. A report wider than the page starts at the paper's left
    // edge.
    const int side = std::max(0, (r.pageSize().width() - r.width) / 2);
    r.setMargins(top, bottom, side, r.pageSize().width() - r.width - side);
}

// "Page ", "%p", "of", "%P" as four small labels ending at right.
void pageNumbers(SectionBuilder& b, int right, int y, const QFont& font, const QStringList& words)
{
    const int widths[4] = {560, 480, 360, 480};
    // The widths add up to 1880, so a row that ends at 15216 starts at 13336 and its last box
    // closes exactly on the right edge. The loop takes four entries from words, so the list must
    // hold at least that many.
    int x = right - (widths[0] + widths[1] + widths[2] + widths[3]);
    for (int i = 0; i < 4; ++i) {
        b.label(words[i], QRect(x, y, widths[i], 240), font, Qt::AlignHCenter);
        x += widths[i];
    }
}

// The header of the four description reports.
void descriptionHeader(Report& r, int height, const LayoutContext& ctx)
{
    SectionBuilder b(section(r, SectionKind::ReportHeader, height, QStringLiteral("ReportHeader")));
    b.label(QStringLiteral("Firearm Description Report for"), {0, 0, 4176, 360}, pointFont(kArial, 13.5, true),
            Qt::AlignRight);
    // The owner's name comes from the context and can be of any length, so this label may grow
    // while the fixed ones beside it keep their size.
    b.label(ctx.ownerName, {4320, 20, 5600, 320}, pointFont(kArial, 12), Qt::AlignLeft, QStringLiteral("lblRegisteredTo"))
        .canGrow = true;
    // For a width of 15216 the date box runs from 10144 to 15216. The owner box ends at 9920, so
    // the two stay 224 twips apart; a narrower report would bring them together.
    const int third = r.width / 3;
    b.label(QStringLiteral("%D"), {r.width - third, 60, third, 260}, pointFont(kArial, 9.75), Qt::AlignRight,
            QStringLiteral("lblDate"));
}

// The rule is optional because the condensed lists close the page with a line and the full
// descriptions do not. The page numbers sit at 90, below the rule at 40, so they keep their place
// either way.
void descriptionFooter(Report& r, bool rule)
{
    SectionBuilder b(section(r, SectionKind::PageFooter, 360, QStringLiteral("PageFooter")));
    if (rule)
        b.hline(0, 40, r.width);
    pageNumbers(b, r.width, 90, pointFont(kArial, 7.5, true),
                {QStringLiteral("Page "), QStringLiteral("%p"), QStringLiteral("of"), QStringLiteral("%P")});
}

// The common body of rptDescription and rptDescriptionCustom. The caller gives the detail height
// because the custom report adds rows below those laid here. The controls placed here reach down
// to 3168, the foot of the Notes box, so the height must not be less than that.
Report descriptionBase(const QString& name, const LayoutContext& ctx, int detailHeight)
{
    Report r(name);
    r.title = QStringLiteral("Description Report");
    r.caption = QStringLiteral(" Description Report");
    r.width = 15216;
    r.orientation = QPageLayout::Landscape;
    // Comes after width and orientation, since both go into the side margins.
    centre(r, 540, 540);
    descriptionHeader(r, 460, ctx);
    section(r, SectionKind::PageHeader, 20, QStringLiteral("PageHeader"));
    section(r, SectionKind::ReportFooter, 6, QStringLiteral("ReportFooter"));
    descriptionFooter(r, false);

    SectionBuilder b(section(r, SectionKind::Detail, detailHeight, QStringLiteral("CmdCR_Detail")));
    const QFont cap = pointFont(kNarrow, 9.75);
    const QFont val = pointFont(kNarrow, 9.75, true);
    b.hline(0, 288, r.width);
    b.hline(0, 432, r.width);
    // Both rows of values use these edges, the second row only the first five, so moving an edge
    // moves both. A width has to stay short of the next edge: 144 + 2100 = 2244, which leaves 60
    // twips before 2304.
    const int cols[7] = {144, 2304, 4464, 6336, 8208, 10512, 12960};
    const int widths[7] = {2100, 2100, 1800, 1800, 2200, 2300, 2200};
    // Captions and fields are paired by position, so the two lists must keep the same order and
    // length. The tests on i below also count on that order.
    const QStringList caps1 = {"Manufacturer", "Importer", "Model", "Type", "Caliber or gauge", "Serial No", "C and R?"};
    const QStringList vals1 = {"Manufacturer", "Importer", "Model", "Type", "CalOrGauge", "SerialNo", "CandR"};
    // The caption stands at 460 and its value at 720 in the same column. Index 6 is CandR, the one
    // field here shown as true or false.
    for (int i = 0; i < 7; ++i) {
        b.label(caps1[i], {cols[i], 460, widths[i], 260}, cap);
        b.text(vals1[i], {cols[i], 720, widths[i], 288}, val, Qt::AlignLeft,
               i == 6 ? FormatKind::TrueFalse : FormatKind::AsStored);
    }
    const QStringList caps2 = {"Condition", "Purchase Price", "Appraised Value", "Appraisal Date", "Appraised By"};
    const QStringList vals2 = {"ConditionCode", "purchPrice", "curValue", "dateCurValue", "AppraisedBy"};
    // Index 3 is dateCurValue, which takes the date rule. It also gets an explicit name, because
    // the default would be txtdateCurValue with a small d.
    for (int i = 0; i < 5; ++i) {
        b.label(caps2[i], {cols[i], 1152, widths[i], 260}, cap);
        b.text(vals2[i], {cols[i], 1440, widths[i], 288}, val, Qt::AlignLeft,
               i == 3 ? FormatKind::DateRule : FormatKind::AsStored, true,
               i == 3 ? QStringLiteral("txtDateCurValue") : QString());
    }
    b.label(QStringLiteral("Condition Comments"), {144, 1872, 3000, 260}, cap);
    b.text(QStringLiteral("CondComments"), {144, 2160, 14120, 288}, val);
    b.label(QStringLiteral("Notes"), {144, 2592, 3000, 260}, cap);
    b.text(QStringLiteral("Comments"), {144, 2880, 14120, 288}, val);
    return r;
}

// The two condensed lists; valueField and valueCaption name the money column.
Report condensed(const QString& name, const LayoutContext& ctx, const QString& valueCaption, const QString& valueField,
                 const QString& valueBox)
{
    // Both condensed lists are the same report but for column 6. The caller supplies its caption,
    // field and box name, and the same field feeds the sum in the report footer, so the column and
    // its total can't drift apart.
    Report r(name);
    r.title = QStringLiteral("Description Report");
    r.caption = QStringLiteral(" Description Report");
    r.width = 15216;
    r.orientation = QPageLayout::Landscape;
    centre(r, 540, 540);
    descriptionHeader(r, 350, ctx);
    descriptionFooter(r, true);
    const QFont cap = pointFont(kNarrow, 9.75);
    const QFont val = pointFont(kNarrow, 9.75, true);
    // Left and right edges of the eight columns. A column stops 48 twips before the next begins,
    // for example 1680 against 1728, so neighbouring texts don't touch. Header, detail and footer
    // all work from these arrays, which keeps them in line.
    const int cols[8] = {144, 1728, 3312, 6048, 8352, 10080, 11664, 12960};
    const int ends[8] = {1680, 3264, 6000, 8304, 10032, 11616, 12864, 15216};
    {
        // The block ends this builder's life before the next section opens, so the name b can be
        // used again and numbering starts afresh for that section.
        SectionBuilder b(section(r, SectionKind::PageHeader, 240, QStringLiteral("PageHeader")));
        b.hline(0, 0, r.width);
        const QStringList caps = {"Manufacturer", "Importer", "Model", "Type", "Caliber or gauge", "Condition",
                                  valueCaption, "Purchase Date"};
        for (int i = 0; i < 8; ++i)
            b.label(caps[i], {cols[i], 10, ends[i] - cols[i], 230}, cap, i == 6 ? Qt::AlignRight : Qt::AlignLeft);
    }
    {
        SectionBuilder b(section(r, SectionKind::Detail, 240, QStringLiteral("CmdCR_Detail")));
        b.hline(0, 0, r.width);
        const QStringList fields = {"Manufacturer", "Importer", "Model", "Type", "CalOrGauge", "ConditionCode",
                                    valueField, "RecDate"};
        for (int i = 0; i < 8; ++i) {
            // Column 6 is money and column 7 a date; the rest print as stored. These positions
            // must follow any change to the order of the fields list.
            const FormatKind f = i == 6 ? FormatKind::Currency : i == 7 ? FormatKind::DateRule : FormatKind::AsStored;
            // Left empty for the ordinary columns, which makes text() derive the name from the
            // field.
            QString boxName;
            if (i == 6)
                boxName = valueBox;
            else if (i == 7)
                boxName = QStringLiteral("txtRecDate");
            b.text(fields[i], {cols[i], 10, ends[i] - cols[i], 230}, val, i == 6 ? Qt::AlignRight : Qt::AlignLeft, f,
                   true, boxName);
        }
    }
    {
        SectionBuilder b(section(r, SectionKind::ReportFooter, 950, QStringLiteral("ReportFooter")));
        const QFont big = pointFont(kNarrow, 12, true);
        b.hline(144, 144, 11088);
        b.label(QStringLiteral("Total for"), {144, 288, 1000, 320}, big);
        b.function(FunctionKind::Count, QStringLiteral("Manufacturer"), {1200, 288, 900, 320}, big, FormatKind::Whole,
                   Qt::AlignHCenter, QStringLiteral("funCount"));
        b.label(QStringLiteral("Items"), {2160, 288, 800, 320}, big);
        // Two rules over the money column set off the total, exactly as wide as the column: 11664
        // to 12864.
        b.hline(cols[6], 144, ends[6] - cols[6]);
        b.hline(cols[6], 288, ends[6] - cols[6]);
        // The sum box starts 800 twips left of its column and is 800 wider, so it runs from 10864
        // to 12864. The right edge stays that of the column and the figures line up, while a total
        // with more digits than a single price has room to spread left.
        b.function(FunctionKind::Sum, valueField, {cols[6] - 800, 432, ends[6] - cols[6] + 800, 300}, val,
                   FormatKind::Currency, Qt::AlignRight, QStringLiteral("funSum"));
    }
    return r;
}

// The bound book's column edges and captions.
struct BookColumn {
    int left, right;
    const char* caption;
    double size;
};
// The columns touch: the right edge of one is the left edge of the next, so a single rule serves
// both. The row rules rely on this by drawing left edges only. rptCR1 addresses the columns by
// index, 0 to 11, so an inserted column shifts the numbers there too.
const BookColumn kBookColumns[] = {
    {0, 1152, "Manufacturer and/or Importer", 7.5},
    {1152, 2304, "Model", 7.5},
    {2304, 3312, "Serial No", 7.5},
    {3312, 4464, "Type", 7.5},
    {4464, 5184, "Caliber or gauge", 7.5},
    {5184, 5760, "Date", 7.5},
    {5760, 8640, "Name and Address or Name and License Number", 7.5},
    {8640, 9216, "Date", 7.5},
    {9216, 12096, "Name and Address or Name and License Number", 7.5},
    {12096, 12672, "Date of birth if non- licensee", 5.25},
    {12672, 13680, "Driver's license No. or other identification if non-licensee", 5.25},
    {13680, 14400, "For transfers to aliens, documentation used to establish residency", 5.25},
};
// Must equal the right edge of the last column, because the closing rule on the right is drawn
// from it. The book's tables use this width and not the report's own, which is 720 twips larger.
constexpr int kBookWidth = 14400;

// The font of the face at the largest size, at most points, in which every
// date ("12/28/2000" in the face's widest digits) prints whole in width twips.
QFont dateFont(const QString& family, double points, int width)
{
    QFont font = pointFont(family, points);
    // Tries sizes downward in quarter points and stops at the first that fits. If none does, the
    // last one tried is returned, so a very narrow column gets a font of about 4 points and not an
    // endless search. When points is already below 4, the font is returned as asked.
    for (double size = points; size >= 4.0; size -= 0.25) {
        font = pointFont(family, size);
        const QFontMetricsF fm(font);
        // Digits may differ in width, so the widest stands in for all eight. For example, digits
        // of 60 and slashes of 40 need 8 * 60 + 2 * 40 = 560, too much for a width of 528, and the
        // next smaller size is tried.
        qreal digit = 0;
        for (char d = '0'; d <= '9'; ++d)
            digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(d)));
        // Compares font metrics with a box width directly, so the fonts from pointFont must
        // measure in the same unit as the boxes.
        if (8 * digit + 2 * fm.horizontalAdvance(u'/') <= width)
            break;
    }
    return font;
}

// The captions and rules over the bound book's columns (the page header of
// the book, the top of the blank form).
void bookHeading(SectionBuilder& b, int y)
{
    const QFont band = pointFont(kBlack, 7.5);
    const QColor grey(192, 192, 192);
    // The group edges must fall on column edges: the first band covers columns 0 to 4, the second
    // 5 and 6, the third 7 to 11.
    const struct { int l, r; const char* text; } groups[] = {
        {0, 5184, "Description of firearm"}, {5184, 8640, "Receipt"}, {8640, kBookWidth, "Disposition"}};
    for (const auto& g : groups) {
        ReportControl& c = b.label(QString::fromLatin1(g.text), {g.l, y, g.r - g.l, 288}, band, Qt::AlignHCenter);
        c.background = grey;
        c.box.adjust(0, 0, 0, 0);
    }
    // Each caption keeps clear of the rules at 288 and 1008: a caption whose
    // lines would not fit between them takes a smaller size.
    for (const BookColumn& col : kBookColumns) {
        // The box runs from 296 to 996 below y, which leaves 8 twips under the upper rule and 12
        // above the lower one. The 20 twips on each side keep the text off the vertical rules.
        ReportControl& c = b.label(QString::fromLatin1(col.caption), {col.left + 20, y + 296, col.right - col.left - 40, 700},
                                   pointFont(kNarrow, col.size, true), Qt::AlignHCenter);
        // The test measures the font the caption has now, and only then is the next smaller size
        // set. A caption that fits at once keeps its size; a 5.25 point one that does not goes to
        // 5.0 and is measured again. At 4.0 the search ends whether or not the text fits.
        for (double size = col.size - 0.25; size >= 4.0 && neededHeight(c, c.caption) > c.box.height(); size -= 0.25)
            c.font = pointFont(kNarrow, size, true);
    }
    // The strip between 1008 and 1152 stays empty below the captions. The heading is therefore
    // 1152 tall, and whatever follows it on the same section must start at y + 1152.
    for (int at : {0, 288, 1008, 1152})
        b.hline(0, y + at, kBookWidth);
    // Through the band of group titles only the group edges are drawn, so no column rule cuts a
    // title. The column edges begin below it, at 288, and run the remaining 864.
    for (const auto& g : groups) {
        b.vline(g.l, y, 288);
    }
    b.vline(kBookWidth, y, 288);
    for (const BookColumn& col : kBookColumns)
        b.vline(col.left, y + 288, 864);
    b.vline(kBookWidth, y + 288, 864);
}

// The bound book's row rules (column edges from top to top + height).
void bookRowRules(SectionBuilder& b, int top, int height)
{
    // Left edges only, as neighbours share a rule; the line at kBookWidth closes the last column.
    for (const BookColumn& col : kBookColumns)
        b.vline(col.left, top, height);
    b.vline(kBookWidth, top, height);
}

// Margins are fixed here and not centred, so the book starts half an inch from the left edge of
// the paper.
Report bookBase(const QString& name)
{
    Report r(name);
    r.width = 15120;
    r.orientation = QPageLayout::Landscape;
    r.setMargins(540, 540, 720, 720);
    return r;
}

} // namespace

// Cleans a name and address joined with commas; rptCR1 hooks it in as the custom format of the two
// party columns. When the parts are all blank, only separators remain, and ", , " becomes an empty
// string. Any other text is just trimmed at the ends: " dealer, , " gives "dealer, ,", with its
// commas kept.
QString partyText(const QVariant& joined)
{
    const QString s = joined.isNull() ? QString() : joined.toString();
    // Static, so the pattern is compiled once and not for each record. It also matches the empty
    // string, which covers null input.
    static const QRegularExpression onlySeparators(QStringLiteral("^[\\s,]*$"));
    return onlySeparators.match(s).hasMatch() ? QString() : s.trimmed();
}

Report rptDescription(const LayoutContext& ctx)
{
    return descriptionBase(QStringLiteral("rptDescription"), ctx, 3250);
}

// Adds eight owner-defined fields under the standard description. The detail height of 6260 is
// passed in up front, as the last value box ends at 5616 + 288 + 288 = 6192.
Report rptDescriptionCustom(const LayoutContext& ctx)
{
    Report r = descriptionBase(QStringLiteral("rptDescriptionCustom"), ctx, 6260);
    // Opens the detail section that descriptionBase already filled and appends to it. Going
    // through section() here would only set the height again.
    SectionBuilder b(r.section(SectionKind::Detail));
    b.hline(0, 3312, r.width);
    const int rows[4] = {3456, 4176, 4896, 5616};
    // Fields 0 to 3 fill the left half and 4 to 7 the right, both from top to bottom. Field 5
    // therefore lands at x 7776 and, with 5 % 4 = 1, at y 4176.
    for (int i = 0; i < 8; ++i) {
        const int x = i < 4 ? 576 : 7776;
        const int y = rows[i % 4];
        // The caption list may be short or hold empty entries. Either way the field gets a
        // numbered caption, so index 5 reads Custom Field 6 and still belongs to Cust6.
        const QString caption = i < ctx.customCaptions.size() && !ctx.customCaptions[i].isEmpty()
            ? ctx.customCaptions[i]
            : QStringLiteral("Custom Field %1").arg(i + 1);
        b.label(caption, {x, y, 6800, 260}, pointFont(kNarrow, 9.75), Qt::AlignLeft,
                QStringLiteral("LabelCustom%1").arg(i + 1));
        b.text(QStringLiteral("Cust%1").arg(i + 1), {x, y + 288, 6800, 288}, pointFont(kNarrow, 9.75, true));
    }
    return r;
}

Report rptDescription2(const LayoutContext& ctx)
{
    return condensed(QStringLiteral("rptDescription2"), ctx, QStringLiteral("Purchase Price"), QStringLiteral("purchPrice"),
                     QStringLiteral("txtPurchPrice"));
}

Report rptDescription3(const LayoutContext& ctx)
{
    return condensed(QStringLiteral("rptDescription3"), ctx, QStringLiteral("Appraised At"), QStringLiteral("curValue"),
                     QStringLiteral("txtApprValue"));
}

// One item to a record, with a picture on the left and its facts in a column on the right. The
// paper orientation is left at the report's default, so centre() works from that.
Report rptDescriptionSingle(const LayoutContext& ctx)
{
    Report r(QStringLiteral("rptDescriptionSingle"));
    r.title = QStringLiteral("Single Item Description Report");
    r.caption = QStringLiteral(" Single Item Description Report");
    r.width = 11520;
    centre(r);
    {
        SectionBuilder b(section(r, SectionKind::ReportHeader, 930, QStringLiteral("ReportHeader")));
        b.label(QStringLiteral("Firearm Description Report for"), {144, 0, 4400, 360}, pointFont(kArial, 13.5, true));
        b.label(ctx.ownerName, {4600, 20, 6800, 320}, pointFont(kArial, 12), Qt::AlignLeft,
                QStringLiteral("lblRegisteredTo"))
            .canGrow = true;
        b.label(QStringLiteral("%D"), {144, 432, 5000, 260}, pointFont(kArial, 9.75), Qt::AlignLeft,
                QStringLiteral("lblDate"));
        b.hline(0, 720, r.width);
        b.hline(0, 864, r.width);
    }
    section(r, SectionKind::PageHeader, 20, QStringLiteral("PageHeader"));
    section(r, SectionKind::ReportFooter, 110, QStringLiteral("ReportFooter"));
    {
        SectionBuilder b(section(r, SectionKind::Detail, 8492, QStringLiteral("CmdCR_Detail")));
        // The picture spans 288 to 5618 and the twelve rows beside it end at 5328, so the comments
        // at 5904 clear both.
        b.image({144, 288, 6200, 5330}, QStringLiteral("Image1"));
        const QFont cap = pointFont(kNarrow, 9.75);
        const QFont val = pointFont(kNarrow, 9.75, true);
        const QStringList caps = {"Manufacturer", "Importer", "Model", "Type", "Caliber or gauge", "Serial No",
                                  "C and R?", "Condition", "Purchase Price", "Appraised Value", "Appraisal Date",
                                  "Appraised By"};
        const QStringList fields = {"Manufacturer", "Importer", "Model", "Type", "CalOrGauge", "SerialNo",
                                    "CandR", "ConditionCode", "purchPrice", "curValue", "dateCurValue", "AppraisedBy"};
        // The loop runs to the length of caps, so fields needs at least as many entries. Growth is
        // off because the rows stand at a fixed pitch of 432; row 11 starts at 288 + 432 * 11 =
        // 5040.
        for (int i = 0; i < caps.size(); ++i) {
            b.label(caps[i], {6480, 288 + 432 * i, 1500, 288}, cap);
            b.text(fields[i], {8064, 288 + 432 * i, 3400, 288}, val, Qt::AlignLeft, FormatKind::AsStored, false);
        }
        b.label(QStringLiteral("Condition Comments"), {144, 5904, 4000, 260}, cap);
        b.text(QStringLiteral("CondComments"), {144, 6192, 10512, 288}, val);
        b.label(QStringLiteral("Notes"), {144, 6624, 4000, 260}, cap);
        b.text(QStringLiteral("Comments"), {144, 6912, 10512, 288}, val);
    }
    {
        SectionBuilder b(section(r, SectionKind::PageFooter, 510, QStringLiteral("PageFooter")));
        pageNumbers(b, r.width, 150, pointFont(kArial, 7.5, true),
                    {QStringLiteral("Page "), QStringLiteral("%p"), QStringLiteral("of"), QStringLiteral("%P")});
    }
    return r;
}

Report rptStatistics(const LayoutContext& ctx)
{
    Report r(QStringLiteral("rptStatistics"));
    r.caption = QStringLiteral(" Statistics Report");
    r.title = QStringLiteral("Statistics Report");
    r.width = 12930;
    r.orientation = QPageLayout::Landscape;
    centre(r, 540, 540);
    {
        SectionBuilder b(section(r, SectionKind::ReportHeader, 435, QStringLiteral("ReportHeader")));
        b.label(QStringLiteral("Firearm Statistics Report for"), {144, 0, 4100, 360}, pointFont(kArial, 13.5, true));
        b.label(ctx.ownerName, {4320, 20, 5000, 320}, pointFont(kArial, 12), Qt::AlignLeft,
                QStringLiteral("lblRegisteredTo"))
            .canGrow = true;
        b.label(QStringLiteral("%D"), {9400, 60, 3530, 260}, pointFont(kArial, 9.75), Qt::AlignRight,
                QStringLiteral("lblDate"));
    }
    // Twelve edges for eleven columns: column i runs from cols[i] to cols[i + 1], and the last
    // edge is the report's width.
    const int cols[12] = {144, 1296, 2736, 4032, 5184, 6192, 7200, 8352, 9504, 10656, 11808, 12930};
    const QFont head = pointFont(kNarrow, 8.25, true);
    {
        SectionBuilder b(section(r, SectionKind::PageHeader, 875, QStringLiteral("PageHeader")));
        const QStringList caps = {"Manufacturer", "Model", "Type", "Caliber or\ngauge", "Serial No", "Condition",
                                  "Purchase Price", "Appraised Value", "Net Value", "Sales Price", "Realized Value"};
        for (int i = 0; i < 11; ++i) {
            // The caption of column 3 has two lines, so it starts higher, at 240, and is twice as
            // tall. It ends at 700 and the others at 710, which puts them all just above the rule
            // at 720.
            const bool centred = i == 3 || i >= 6;
            b.label(caps[i], {cols[i], i == 3 ? 240 : 480, cols[i + 1] - cols[i] - 72, i == 3 ? 460 : 230}, head,
                    centred ? Qt::AlignHCenter : Qt::AlignLeft);
            b.hline(cols[i], 720, cols[i + 1] - cols[i] - 144);
        }
    }
    {
        SectionBuilder b(section(r, SectionKind::Detail, 530, QStringLiteral("Section1")));
        const QFont val = pointFont(kNarrow, 8.25);
        const QStringList fields = {"Manufacturer", "Model", "Type", "CalOrGauge", "SerialNo", "ConditionCode",
                                    "purchPrice", "curValue", "netValue", "salePrice", "realizedValue"};
        for (int i = 0; i < 11; ++i) {
            // The five money columns start at index 6. They are aligned right and do not grow,
            // whereas the text columns may take more lines.
            const bool money = i >= 6;
            b.text(fields[i], {cols[i], 60, cols[i + 1] - cols[i] - 72, 230}, val,
                   money ? Qt::AlignRight : Qt::AlignLeft, money ? FormatKind::Number2 : FormatKind::AsStored, !money);
        }
    }
    {
        SectionBuilder b(section(r, SectionKind::PageFooter, 360, QStringLiteral("PageFooter")));
        pageNumbers(b, r.width, 90, pointFont(kNarrow, 8.25, false, true),
                    {QStringLiteral("Page "), QStringLiteral("%p"), QStringLiteral("of"), QStringLiteral("%P")});
    }
    {
        SectionBuilder b(section(r, SectionKind::ReportFooter, 876, QStringLiteral("ReportFooter")));
        const QFont big = pointFont(kNarrow, 12, true);
        // Stops 144 twips before the first money column, whose own rules start at 7200.
        b.hline(cols[0], 144, cols[6] - cols[0] - 144);
        b.label(QStringLiteral("Totals for"), {144, 477, 1100, 320}, big);
        b.function(FunctionKind::Count, QStringLiteral("Manufacturer"), {1296, 477, 900, 320}, big, FormatKind::Whole,
                   Qt::AlignHCenter, QStringLiteral("funCount"));
        b.label(QStringLiteral("Items"), {2300, 477, 800, 320}, big);
        const QStringList money = {"purchPrice", "curValue", "netValue", "salePrice", "realizedValue"};
        for (int i = 0; i < 5; ++i) {
            // The same edges and the same 72 twip gap as in the detail, so a total ends where its
            // column's figures end. For i = 0 the box runs from 7200 to 8280. The money list must
            // keep the order of the detail's last five fields.
            const int l = cols[6 + i], w = cols[7 + i] - l - 72;
            b.hline(l, 144, w);
            b.hline(l, 288, w);
            b.function(FunctionKind::Sum, money[i], {l, 432, w, 260}, pointFont(kNarrow, 8.25, true),
                       FormatKind::Currency, Qt::AlignRight, QStringLiteral("funSum") + money[i]);
        }
    }
    return r;
}

// Needs no context, because neither the owner's name nor a custom caption appears in the list.
Report rptBarCodes()
{
    Report r(QStringLiteral("rptBarCodes"));
    r.caption = QStringLiteral(" Bar Codes");
    r.title = QStringLiteral("Bar Codes");
    r.width = 11130;
    centre(r);
    {
        SectionBuilder b(section(r, SectionKind::ReportHeader, 315, QStringLiteral("Section4")));
        b.label(QStringLiteral("Bar Code List"), {144, 0, 4000, 315}, pointFont(kArial, 13.5, true));
    }
    const int cols[6] = {2160, 4320, 6336, 8352, 9792, 11130};
    const QFont bold = pointFont(kNarrow, 9.75, true);
    {
        SectionBuilder b(section(r, SectionKind::PageHeader, 540, QStringLiteral("Section2")));
        const QStringList caps = {"Manufacturer", "Model", "Type", "Caliber or gauge", "Serial No"};
        for (int i = 0; i < 5; ++i) {
            b.label(caps[i], {cols[i], 144, cols[i + 1] - cols[i] - 72, 260}, bold);
            // The rule is capped at 1300 so wide columns don't get a long line. Manufacturer, 2160
            // wide, is cut to 1300, while Caliber or gauge at 1440 gives 1296 and Serial No at
            // 1338 gives 1194.
            b.hline(cols[i], 432, std::min(1300, cols[i + 1] - cols[i] - 144));
        }
    }
    {
        SectionBuilder b(section(r, SectionKind::Detail, 990, QStringLiteral("Section1")));
        // Bars and readable text share the strip from 144 to 2016, left of the first column at
        // 2160. The bars end at 540 and the text starts at 576, so they don't run into each other.
        b.barCode(QStringLiteral("BarCodeValue"), {144, 120, 1872, 420}, QStringLiteral("txtBarCode"));
        b.text(QStringLiteral("BarCodeValue"), {144, 576, 1872, 288}, bold, Qt::AlignHCenter, FormatKind::AsStored, false,
               QStringLiteral("txtBarCodeValue"));
        const QStringList fields = {"Manufacturer", "Model", "Type", "CalOrGauge", "SerialNo"};
        for (int i = 0; i < 5; ++i)
            b.text(fields[i], {cols[i], 144, cols[i + 1] - cols[i] - 72, 288}, bold);
    }
    {
        SectionBuilder b(section(r, SectionKind::PageFooter, 528, QStringLiteral("Section3")));
        const QFont small = pointFont(kArial, 8.25);
        b.label(QStringLiteral("Printed:"), {0, 144, 900, 260}, small, Qt::AlignRight);
        b.label(QStringLiteral("%D"), {960, 144, 4000, 260}, small);
        pageNumbers(b, r.width, 144, pointFont(kArial, 7.5, true),
                    {QStringLiteral("Page "), QStringLiteral("%p"), QStringLiteral("of"), QStringLiteral("%P")});
    }
    section(r, SectionKind::ReportFooter, 3, QStringLiteral("ReportFooter"));
    return r;
}

namespace {

// The rows every label carries; rows are distances from the label's top.
Report labelBase(const QString& name, const QString& caption, int height, int pitch, const int rows[4], double size,
                 bool withValue)
{
    Report r(name);
    r.caption = caption;
    // Captions carry a leading space, which the title drops: " Print Labels" becomes "Print
    // Labels".
    r.title = caption.trimmed();
    r.width = 5760;
    // The side margins and the label add up to 6300 + 5760 + 180 = 12240 twips, 8.5 inches, so the
    // labels stand in the right half of a sheet of that width. Changing the label's width means
    // changing a margin with it.
    r.setMargins(720, 720, 6300, 180);
    // The pitch is the distance from one label's top to the next. The detail height passed with it
    // must not exceed it, or a label would reach into its neighbour.
    r.labelSheet.pitch = pitch;
    // Label stock has no room for headings, so the sections around the detail are set to no
    // height.
    for (SectionKind k : {SectionKind::ReportHeader, SectionKind::PageHeader, SectionKind::PageFooter,
                          SectionKind::ReportFooter})
        r.section(k).height = 0;
    SectionBuilder b(section(r, SectionKind::Detail, height, QStringLiteral("Section1")));
    const QFont f = pointFont(kNarrow, size, true);
    // A point is 20 twips, and 1.3 leaves room for the line's ascent and descent: 9.75 points give
    // 253 and 8.25 give 214, with the fraction cut off.
    const int h = int(size * 20 * 1.3);
    // Growth is off for these boxes so that a long value can't push the label past its pitch. Only
    // rows[0] to rows[2] are read here; rows[3] belongs to the caller.
    b.text(QStringLiteral("Manufacturer"), {144, rows[0], 2500, h}, f, Qt::AlignLeft, FormatKind::AsStored, false);
    b.text(QStringLiteral("Model"), {2736, rows[0], 2880, h}, f, Qt::AlignRight, FormatKind::AsStored, false);
    b.text(QStringLiteral("Type"), {144, rows[1], 1850, h}, f, Qt::AlignLeft, FormatKind::AsStored, false);
    b.text(QStringLiteral("SerialNo"), {2016, rows[1], 1150, h}, f, Qt::AlignHCenter, FormatKind::AsStored, false);
    b.text(QStringLiteral("CalOrGauge"), {3312, rows[1], 2304, h}, f, Qt::AlignRight, FormatKind::AsStored, false);
    b.text(QStringLiteral("ConditionCode"), {144, rows[2], 3100, h}, f, Qt::AlignLeft, FormatKind::AsStored, false);
    if (withValue)
        b.text(QStringLiteral("curValue"), {3312, rows[2], 2304, h}, f, Qt::AlignRight, FormatKind::Currency, false);
    return r;
}

} // namespace

Report rptLabels()
{
    const int rows[4] = {288, 576, 864, 1152};
    // Avery 2163 and 8163 labels are two inches high: one every 2880 twips.
    Report r = labelBase(QStringLiteral("rptLabels"), QStringLiteral(" Print Labels"), 2840, 2880, rows, 9.75, true);
    // A temporary builder is enough for one more control, since the section keeps what was added.
    // The comments box ends at 1152 + 1150 = 2302, inside the label's 2840, and does not grow.
    SectionBuilder(r.section(SectionKind::Detail))
        .text(QStringLiteral("Comments"), {144, rows[3], 5040, 1150}, pointFont(kNarrow, 9.75, true), Qt::AlignLeft,
              FormatKind::AsStored, false);
    return r;
}

Report rptAV05444Labels()
{
    // The height equals the pitch on this stock, so the labels follow each other with no gap
    // between the details. The comments end at 1008 + 1152 = 2160.
    const int rows[4] = {144, 432, 720, 1008};
    Report r = labelBase(QStringLiteral("rptAV05444Labels"), QStringLiteral(" Print Labels"), 2920, 2920, rows, 9.75,
                         true);
    SectionBuilder(r.section(SectionKind::Detail))
        .text(QStringLiteral("Comments"), {144, rows[3], 4900, 1152}, pointFont(kNarrow, 9.75, true), Qt::AlignLeft,
              FormatKind::AsStored, false);
    return r;
}

Report rptAV05961Labels()
{
    // These labels are one inch high, so the rows are closer and the type smaller than on the
    // two-inch stock. The comments box gets what remains, 720 + 403 = 1123 of 1440.
    const int rows[4] = {116, 317, 519, 720};
    Report r = labelBase(QStringLiteral("rptAV05961Labels"), QStringLiteral(" Print Labels"), 1440, 1440, rows, 8.25,
                         true);
    r.section(SectionKind::PageHeader).height = 90;   // takes no room on the sheet
    SectionBuilder(r.section(SectionKind::Detail))
        .text(QStringLiteral("Comments"), {144, rows[3], 4824, 403}, pointFont(kNarrow, 8.25, true), Qt::AlignLeft,
              FormatKind::AsStored, false);
    return r;
}

Report rptBarCodeLabels()
{
    // The last entry is a filler: this label has no comments, and labelBase does not read it. The
    // value is left off too, and the bar code takes the lower half.
    const int rows[4] = {288, 576, 864, 0};
    Report r = labelBase(QStringLiteral("rptBarCodeLabels"), QStringLiteral(" Bar Code Labels"), 2840, 2880, rows, 9.75,
                         false);
    SectionBuilder b(r.section(SectionKind::Detail));
    b.barCode(QStringLiteral("BarCodeValue"), {864, 1584, 3312, 432}, QStringLiteral("txtBarCode"));
    b.text(QStringLiteral("BarCodeValue"), {864, 2160, 3312, 288}, pointFont(kNarrow, 9.75, true), Qt::AlignHCenter,
           FormatKind::AsStored, false, QStringLiteral("txtBarCodeValue"));
    return r;
}

Report rptCR1(const LayoutContext& ctx)
{
    Report r = bookBase(QStringLiteral("rptCR1"));
    r.title = QStringLiteral("C&R Bound Book");
    r.caption = QStringLiteral(" C&R Report");
    {
        SectionBuilder b(section(r, SectionKind::ReportHeader, 410, QStringLiteral("ReportHeader")));
        b.label(QStringLiteral("Bound Book for"), {0, 0, 3100, 360}, pointFont(kArial, 13.5, true));
        b.label(ctx.ownerName, {3168, 60, 4400, 260}, pointFont(kArial, 9.75), Qt::AlignLeft,
                QStringLiteral("lblRegisteredTo"))
            .canGrow = true;
        ReportControl& ffl = b.label(QStringLiteral("FFL Number"), {7632, 60, 3300, 260}, pointFont(kArial, 9.75),
                                     Qt::AlignHCenter, QStringLiteral("lblFFLNumber"));
        // Without a licence number the label stays in the report under its name but is hidden,
        // with its caption unchanged. Code that looks it up still finds it.
        ffl.visible = !ctx.licenseNumber.isEmpty();
        if (ffl.visible)
            ffl.caption = ctx.licenseNumber;
        // Wide enough for the longest date on one line ("Wednesday, September 30, 2026").
        b.label(QStringLiteral("%D"), {10944, 60, kBookWidth - 10944, 260}, pointFont(kArial, 9.75), Qt::AlignRight,
                QStringLiteral("lblDate"));
    }
    {
        SectionBuilder b(section(r, SectionKind::PageHeader, 1158, QStringLiteral("PageHeader")));
        bookHeading(b, 0);
    }
    {
        SectionBuilder b(section(r, SectionKind::Detail, 864, QStringLiteral("CmdCR_Detail")));
        const QFont f = pointFont(kNarrow, 7.5);
        // The date columns are the narrowest: a ten-character date takes a
        // smaller size of the face, so that it prints whole between the rules.
        constexpr int kDateInset = 24;
        // The three date columns, 5, 7 and 9, are each 576 twips wide, so one measurement serves
        // them all: 576 - 2 * 24 = 528. If one of them is made narrower, the font must be worked
        // out from that one.
        const QFont date = dateFont(kNarrow, 7.5, kBookColumns[5].right - kBookColumns[5].left - 2 * kDateInset);
        // Places a field in a book column by index, so the detail follows the edges used by the
        // heading. The inset for dates must be the same one that was taken off the width for
        // dateFont; with a larger inset a date that was measured to fit no longer would. An empty
        // name falls back to the one text() makes from the field.
        auto cell = [&](int col, const QString& field, int top, int height, FormatKind format, const QString& name,
                        Qt::Alignment align = Qt::AlignHCenter) -> ReportControl& {
            const BookColumn& c = kBookColumns[col];
            const int inset = format == FormatKind::DateRule ? kDateInset : 30;
            return b.text(field, {c.left + inset, top, c.right - c.left - 2 * inset, height},
                          format == FormatKind::DateRule ? date : f, align, format, true, name);
        };
        cell(0, QStringLiteral("Manufacturer"), 40, 240, FormatKind::AsStored, {}, Qt::AlignLeft);
        // Shares column 0 with the manufacturer, one line below it: that box ends at 280 and this
        // one starts at 288.
        cell(0, QStringLiteral("Importer"), 288, 240, FormatKind::AsStored, {}, Qt::AlignLeft);
        cell(1, QStringLiteral("Model"), 40, 240, FormatKind::AsStored, {});
        cell(2, QStringLiteral("SerialNo"), 40, 240, FormatKind::AsStored, {});
        cell(3, QStringLiteral("Type"), 40, 240, FormatKind::AsStored, {});
        cell(4, QStringLiteral("CalOrGauge"), 40, 240, FormatKind::AsStored, {});
        cell(5, QStringLiteral("RecDate"), 40, 240, FormatKind::DateRule, QStringLiteral("txtqryReceiptsDate"));
        // The formatter is set on the returned control, after the box has been added, because
        // text() only takes the kind of format.
        cell(6, QStringLiteral("RecName"), 40, 240, FormatKind::AsStored, QStringLiteral("txtRecName")).format.custom =
            partyText;
        cell(7, QStringLiteral("DispDate"), 40, 240, FormatKind::DateRule, QStringLiteral("txtqryDispositionsDate"));
        cell(8, QStringLiteral("DispName"), 40, 240, FormatKind::AsStored, QStringLiteral("txtDispName")).format.custom =
            partyText;
        cell(9, QStringLiteral("DispNonLicDOB"), 40, 240, FormatKind::DateRule, QStringLiteral("Text17"));
        cell(10, QStringLiteral("DispNonLicID"), 40, 240, FormatKind::AsStored, {});
        cell(11, QStringLiteral("DispAlienResDoc"), 40, 240, FormatKind::AsStored, {});
        // The row rules run the full 864 of the detail and meet the heading's edges, and the line
        // below closes the row.
        bookRowRules(b, 0, 864);
        b.hline(0, 864, kBookWidth);
    }
    {
        SectionBuilder b(section(r, SectionKind::PageFooter, 432, QStringLiteral("PageFooter")));
        const QFont bold = pointFont(kArial, 7.5, true);
        const QFont plain = pointFont(kArial, 7.5);
        b.label(QStringLiteral("Page:"), {0, 120, 480, 240}, bold);
        b.label(QStringLiteral("%p"), {480, 120, 480, 240}, bold, Qt::AlignHCenter);
        b.label(QStringLiteral("of:"), {960, 120, 300, 240}, plain);
        b.label(QStringLiteral("%P"), {1260, 120, 480, 240}, plain, Qt::AlignHCenter);
    }
    section(r, SectionKind::ReportFooter, 300, QStringLiteral("ReportFooter"));
    return r;
}

// A form to be filled in by hand. The whole table is drawn in the page header and the detail holds
// no controls, so nothing on the form depends on a record.
Report rptCRBlank(const LayoutContext& ctx)
{
    Report r = bookBase(QStringLiteral("rptCRBlank"));
    r.title = QStringLiteral("Blank Receipts and Dispositions");
    r.caption = QStringLiteral(" Blank Receipt and Disposition");
    {
        SectionBuilder b(section(r, SectionKind::ReportHeader, 432, QStringLiteral("ReportHeader")));
        b.label(QStringLiteral("Blank Receipts and Dispositions for"), {0, 0, 5600, 360}, pointFont(kArial, 13.5, true));
        b.label(ctx.ownerName, {5700, 20, 5000, 320}, pointFont(kArial, 12), Qt::AlignLeft,
                QStringLiteral("lblRegisteredTo"))
            .canGrow = true;
        b.label(QStringLiteral("%D"), {10800, 60, kBookWidth - 10800, 260}, pointFont(kArial, 9.75), Qt::AlignRight,
                QStringLiteral("lblDate"));
    }
    {
        SectionBuilder b(section(r, SectionKind::PageHeader, 7628, QStringLiteral("PageHeader")));
        bookHeading(b, 0);
        for (int row = 0; row < 4; ++row) {
            // Rows are one inch tall and start where the heading ends, at 1152, 2592, 4032 and
            // 5472. The last closes at 6912, which leaves 144 twips before the notes at 7056.
            // Another row would need the notes and the section height of 7628 moved down.
            const int top = 1152 + row * 1440;
            bookRowRules(b, top, 1440);
            b.hline(0, top + 1440, kBookWidth);
        }
        b.label(QStringLiteral("Notes:"), {0, 7056, 1500, 300}, pointFont(kBlack, 9.75, true));
    }
    section(r, SectionKind::Detail, 138, QStringLiteral("Detail"));
    section(r, SectionKind::PageFooter, 186, QStringLiteral("PageFooter"));
    section(r, SectionKind::ReportFooter, 246, QStringLiteral("ReportFooter"));
    return r;
}

} // namespace arq::reports
