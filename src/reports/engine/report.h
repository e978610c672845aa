#pragma once
// A banded report: five sections (report header, page header, detail, page
// footer, report footer) holding controls placed in twips (1440 to the
// inch). Sections and controls are found by name, so a report command can
// set a caption, a picture or a control's visibility before printing.
// The report itself holds no rows: layoutReport (report_layout.h) joins it
// with a ReportData and produces the pages.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>
#include <functional>
#include <memory>

namespace arq::report {

enum class SectionKind { ReportHeader = 0, PageHeader = 1, Detail = 2, PageFooter = 3, ReportFooter = 4 };
constexpr int kSectionCount = 5;

enum class ControlKind {
    Label,     // fixed caption; "%D", "%p" and "%P" in it are replaced when the page is drawn
    TextBox,   // the value of a column, through its format
    Function,  // report footer: sum or count of a column over all rows
    Line,      // a rule from the top left to the bottom right corner of its box
    Rect,      // a filled and/or outlined box
    Image,     // a picture scaled into its box, keeping its proportions
    BarCode,   // the column's value as a Code 39 symbol
};

enum class FunctionKind { Sum, Count };

// How a value becomes printed text.
enum class FormatKind {
    AsStored,    // the plain conversion of the value to text
    Currency,    // "$"#,##0.00
    Number2,     // #,##0.00
    Whole,       // 0
    TrueFalse,   // "True" for a non-zero value, "False" for zero or empty
    DateRule,    // "N/A" for an empty value, else the date without the time of day
    BarCodeRule, // "*" value "*"
};

struct ValueFormat {
    FormatKind kind = FormatKind::AsStored;
    // When set, replaces kind: the printed text of a value.
    std::function<QString(const QVariant&)> custom;
};

// Text of a value in a format. Numbers that do not read as numbers print as they stand.
QString formatValue(const QVariant& value, const ValueFormat& format);
// The plain conversion: stored dates "YYYY-MM-DD[ HH:MM:SS]" as M/d/yyyy
// (with the time when it is not midnight), numbers without trailing zeros.
QString plainText(const QVariant& value);
// "%D": the date in long form ("Monday, December 14, 2026").
QString longDate(const QDate& date);

struct ReportControl {
    QString name;
    ControlKind kind = ControlKind::Label;
    QRect box;                        // twips, from the section's top left corner
    QString caption;                  // labels
    QString field;                    // text boxes, functions and bar codes
    ValueFormat format;
    FunctionKind function = FunctionKind::Sum;
    QFont font;                       // pixel size in twips (see pointFont)
    Qt::Alignment alignment = Qt::AlignLeft;
    bool canGrow = false;             // grows with its text and pushes what lies below
    bool visible = true;
    bool wordWrap = true;
    QColor foreground = Qt::black;
    QColor background;                // invalid: transparent
    bool border = false;              // rectangles: outline
    int lineWidth = 15;               // twips
    QImage picture;                   // images
    bool showBarCodeText = false;     // bar codes: digits under the bars (drawn by the symbol)

    void setCaption(const QString& c) { caption = c; }
};

struct ReportSection {
    QString name;
    SectionKind kind = SectionKind::Detail;
    int height = 0;                   // twips; 0 prints nothing
    bool visible = true;
    QColor background;                // invalid: none
    QVector<ReportControl> controls;

    ReportControl* control(const QString& name);
    const ReportControl* control(const QString& name) const;
    // Adds a control and returns it for further settings.
    ReportControl& add(ReportControl c);
};

// A font of the given face and size in points, for report controls (its
// pixel size is in twips, 20 to the point).
QFont pointFont(const QString& family, double points, bool bold = false, bool italic = false);

// Where the labels of a label sheet go: one label per detail row, each at
// the sheet's pitch from the one above, as many to a page as the printable
// height holds. Page header and footer take no room on a label sheet.
struct LabelSheet {
    int pitch = 0;                    // twips from the top of one label to the next; 0: no label sheet
};

class Report {
public:
    Report(const QString& name = {});

    QString name;
    QString title;                    // the printed document's title
    QString caption;                  // the preview window's caption
    int width = 12240 - 2 * 720;      // printed width in twips
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int topMargin = 720, bottomMargin = 720, leftMargin = 720, rightMargin = 720;   // twips
    LabelSheet labelSheet;
    QFont defaultFont;

    ReportSection& section(SectionKind k) { return m_sections[size_t(k)]; }
    const ReportSection& section(SectionKind k) const { return m_sections[size_t(k)]; }
    ReportSection& section(int i) { return m_sections[size_t(i)]; }
    const ReportSection& section(int i) const { return m_sections[size_t(i)]; }
    // By name (nullptr when no section bears it).
    ReportSection* section(const QString& name);
    // The first control of that name in any section (nullptr when none).
    ReportControl* control(const QString& name);
    const ReportControl* control(const QString& name) const;
    // The control of that name in the named section.
    ReportControl* control(const QString& sectionName, const QString& name);

    // The page in twips for the orientation: letter paper.
    QSize pageSize() const;
    void setMargins(int top, int bottom, int left, int right);

    // The column names the report's controls read.
    QStringList boundFields() const;

private:
    std::array<ReportSection, kSectionCount> m_sections;
};

// The rows a report prints: named columns, read by row and column.
class ReportData {
public:
    virtual ~ReportData() = default;
    virtual qint64 rowCount() const = 0;
    virtual int fieldIndex(const QString& name) const = 0;   // -1 when absent; names compare without letter case
    virtual QVariant value(qint64 row, int field) const = 0;
};

// Rows held in memory, column by column.
class ReportTable : public ReportData {
public:
    explicit ReportTable(const QStringList& fields = {});
    qint64 rowCount() const override { return m_rows; }
    int fieldIndex(const QString& name) const override;
    QVariant value(qint64 row, int field) const override;
    const QStringList& fields() const { return m_fields; }
    void addRow(const QVariantList& values);   // in the order of fields()
    void reserve(qint64 rows);

private:
    QStringList m_fields;
    QVector<QVector<QVariant>> m_columns;
    qint64 m_rows = 0;
};

} // namespace arq::report
