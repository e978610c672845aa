/*
 * Decides how a grid's columns look from their captions: which are hidden, how wide they are and
 * how their values are written. The caption rules are plain functions; the grid functions run them
 * over the columns of the bound model, so they do nothing until a model is set. Chosen formats
 * live in a delegate installed on the grid, which rewrites the text at paint time and leaves the
 * stored values alone. Row heights are handled apart from this, by an event filter that is a child
 * of the grid and measures again when the font changes.
 */
#include "platform/widgets/grid_format.h"

#include "platform/db/recordset.h"
#include "platform/widgets/recordset_model.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cmath>
#include <functional>

namespace arq {

namespace {

// Shows the values of formatted columns in their format; cells are edited
// as the data layer's grids edit them (typed dates, numbers, Yes/No). Formats
// are kept by column caption, so a grid bound again to other rows keeps no
// stale format.
class GridFormatDelegate : public db::RecordsetDelegate {
public:
    using db::RecordsetDelegate::RecordsetDelegate;

    void setFormat(const QString& caption, GridColumnFormat format) { m_formats.insert(caption, format); }
    GridColumnFormat format(const QString& caption) const
    {
        return m_formats.value(caption, GridColumnFormat::None);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        db::RecordsetDelegate::initStyleOption(option, index);
        const GridColumnFormat f = format(captionOf(index.model(), index.column()));
        // The line that adds a row shows nothing until its row exists.
        const auto* rows = qobject_cast<const db::RecordsetModel*>(index.model());
        if (f != GridColumnFormat::None && !(rows && rows->isNewRowLine(index.row()))) {
            // The format applies to the stored value, not to the text the
            // model would show for it (a date in the user's form, a Null as
            // empty).
            option->text = formatGridValue(f, index.data(Qt::EditRole));
            // The base class may leave this flag off for a Null value, and the style would then
            // draw no text; a Null in a Yes/No column has to show "No".
            option->features |= QStyleOptionViewItem::HasDisplay;
        }
    }

public:
    static QString captionOf(const QAbstractItemModel* model, int column)
    {
        return model ? model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    }

private:
    QHash<QString, GridColumnFormat> m_formats;
};

GridFormatDelegate* formatDelegate(QTableView* grid)
{
    // The delegate is reused so that the formats set by earlier calls survive. Any other kind of
    // delegate on the grid is replaced. setItemDelegate takes no ownership, so the grid is made
    // the parent.
    if (auto* d = dynamic_cast<GridFormatDelegate*>(grid->itemDelegate()))
        return d;
    auto* d = new GridFormatDelegate(grid);
    grid->setItemDelegate(d);
    return d;
}

// Applies a rule to every column of the grid, from the first to the last.
void forEachColumn(QTableView* grid, const std::function<void(int, const QString&)>& apply)
{
    if (!grid || !grid->model())
        return;
    const QAbstractItemModel* model = grid->model();
    const int count = model->columnCount();
    for (int c = 0; c < count; ++c)
        apply(c, GridFormatDelegate::captionOf(model, c));
}

// A caption for which the rule gives nothing keeps the format it had, which lets the Yes/No, date
// and currency rules run one after the other on the same delegate. Changing a format does not
// repaint by itself, hence the update at the end.
void applyFormats(QTableView* grid,
                  const std::function<std::optional<GridColumnFormat>(const QString&)>& rule)
{
    if (!grid || !grid->model())
        return;
    GridFormatDelegate* delegate = formatDelegate(grid);
    forEachColumn(grid, [&](int, const QString& caption) {
        if (const auto f = rule(caption))
            delegate->setFormat(caption, *f);
    });
    grid->viewport()->update();
}

// Whether the caption is exactly one of the names.
bool isOneOf(const QString& caption, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (caption == QLatin1String(name))
            return true;
    }
    return false;
}

} // namespace

// Matches a part anywhere in the caption, with letter case: "ItemID" is a key column, "Width" is
// not. A new column whose caption holds a capital "ID" will be hidden as well.
bool isKeyColumnCaption(const QString& caption)
{
    for (const char* part : {"ID", "seqKey", "general1", "general2", "general3", "general4"}) {
        if (caption.contains(QLatin1String(part), Qt::CaseSensitive))
            return true;
    }
    return false;
}

// The tests run from the narrow to the broad, and their order matters: "DataSheetTemplate" also
// contains "DataSheet" and would get 12000 instead of 8000 if the broader test came first.
// Likewise the exact "Notes" is settled before captions that merely contain it. No value means the
// caption has no set width, and setColumnWidths then fits the column to its caption.
std::optional<int> columnWidthTwips(const QString& caption, const QString& formName, const QString& gridName)
{
    const bool maintWindow = formName == QLatin1String("frmMaintGridArray")
                             || formName == QLatin1String("frmMaintGridArrayPrint");
    if (caption == QLatin1String("Notes")) {
        if (maintWindow)
            return 4000;
        if (formName == QLatin1String("frmMaintGridArray3") && gridName == QLatin1String("DataGrid2"))
            return 4000;
        return 2000;
    }
    if (caption.contains(QLatin1String("Notes")) || caption.contains(QLatin1String("Results")))
        return 2000;
    if (caption.contains(QLatin1String("DataSheetTemplate")))
        return 8000;
    if (caption.contains(QLatin1String("OperationDescription"))) {
        if (maintWindow && gridName == QLatin1String("DataGrid1"))
            return 4000;
        return std::nullopt;
    }
    if (caption.contains(QLatin1String("DataSheet")))
        return 12000;
    return std::nullopt;
}

std::optional<GridColumnFormat> yesNoFormatFor(const QString& caption)
{
    if (isOneOf(caption, {"CandR", "Accessory", "Cleaned", "Corrosive"}))
        return GridColumnFormat::YesNo;
    return std::nullopt;
}

std::optional<GridColumnFormat> dateFormatFor(const QString& caption)
{
    // Must precede the test for "Date", which this caption also contains.
    if (caption == QLatin1String("DateManufactured"))
        return GridColumnFormat::MonthYear;
    // A match inside a longer word counts too, as in "Updated"; formatGridValue shows values that
    // are no date as they are.
    if (caption.contains(QLatin1String("Date")) || caption.contains(QLatin1String("date")))
        return GridColumnFormat::Date;
    return std::nullopt;
}

std::optional<GridColumnFormat> currencyFormatFor(const QString& caption)
{
    if (isOneOf(caption, {"curValue", "InsuredValue", "salePrice", "purchPrice"}))
        return GridColumnFormat::Currency;
    return std::nullopt;
}

// Text that cannot be read in the asked format is returned unchanged rather than blanked, so the
// user still sees what is stored.
QString formatGridValue(GridColumnFormat format, const QVariant& value)
{
    const bool empty = !value.isValid() || value.isNull();
    switch (format) {
    case GridColumnFormat::None:
        return empty ? QString() : value.toString();
    case GridColumnFormat::YesNo: {
        if (empty)
            return QStringLiteral("No");
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
        // Numbers and numeric text count as flags: -1 and "1" give "Yes", "0" gives "No", while
        // text such as "maybe" is shown as it stands.
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        return number != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    case GridColumnFormat::Date:
    case GridColumnFormat::MonthYear: {
        if (empty)
            return QString();
        const auto date = dateOfValue(value);
        if (!date)
            return value.toString();
        // 5 March 2021 becomes "3/05/2021" as a date and "3/2021" as month and year.
        return date->date().toString(format == GridColumnFormat::Date ? QStringLiteral("M/dd/yyyy")
                                                                       : QStringLiteral("M/yyyy"));
    }
    case GridColumnFormat::Currency:
        // The program's one money format, as every grid shows money columns
        // ("$1,234.50", negative in parentheses), whatever the user's locale.
        return empty ? QString() : db::RecordsetModel::displayText(db::FieldType::Currency, value);
    }
    return value.toString();
}

// Date values are taken directly; anything else is read as text, trimmed, against each pattern in
// turn. A pattern has to fit the whole text, so "2021-03-05 10:00:00" is not cut short by the
// date-only pattern. Text without a time gives midnight.
std::optional<QDateTime> dateOfValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    for (const char* pattern : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "M/d/yyyy H:mm:ss",
                                "M/d/yyyy"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(pattern));
        if (dt.isValid())
            return dt;
    }
    return std::nullopt;
}

int twipsToPixels(int twips, const QWidget* widget)
{
    const int dpi = widget ? widget->logicalDpiX() : 96;
    // An inch has 1440 twips, so at 96 dots per inch 2000 twips give 133 pixels, the fraction
    // dropped. The product is formed in 64 bits so that a large width cannot overflow.
    return int(qint64(twips) * dpi / 1440);
}

void formatGrid(QTableView* grid, const QString& formName)
{
    // Hiding comes first because fitColumnToCaption skips hidden columns. The three format rules
    // share no caption, so their order among themselves is free.
    hideKeyColumns(grid);
    setColumnWidths(grid, formName);
    formatYesNoColumns(grid);
    formatDateColumns(grid);
    formatCurrencyColumns(grid);
}

void hideKeyColumns(QTableView* grid)
{
    // Only ever hides: a column hidden earlier is not shown again when its caption is no longer a
    // key's.
    forEachColumn(grid, [grid](int column, const QString& caption) {
        if (isKeyColumnCaption(caption))
            grid->setColumnHidden(column, true);
    });
}

void fitColumnToCaption(QTableView* grid, int column)
{
    // Widens only; a column already wider than its caption keeps its width.
    if (!grid->isColumnHidden(column))
        grid->setColumnWidth(column, qMax(grid->columnWidth(column), grid->horizontalHeader()->sectionSizeHint(column)));
}

namespace {

// Lines of the text's height and their margins, at least the height a
// cell's editor (a line edit without a frame) needs in the grid's font; and
// the grid line. The cell lays its lines out one under the other, each as
// high as the font.
int rowHeightForLines(const QTableView* grid, int lines)
{
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, grid);
    // Never shown; it exists only to be asked its least height in the grid's font.
    QLineEdit editor;
    editor.setFrame(false);
    editor.setFont(grid->font());
    // Rounded up after multiplying, not per line: two lines of 15.4 pixels need 31, not 32.
    const int textLines = int(std::ceil(lines * QFontMetricsF(grid->font()).height()));
    const int text = qMax(textLines + 2 * margin, editor.minimumSizeHint().height());
    return text + (grid->showGrid() ? 1 : 0);
}

// A height in twips at the platform's standard font, in pixels at the
// grid's font: never less than the twips, more as the font is larger.
int leastHeightForFont(const QTableView* grid, int twips)
{
    if (twips <= 0)
        return 0;
    const qreal standard = QFontMetricsF(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).height();
    // Held at 1 or more so that a small grid font does not shrink the row. At 96 dots per inch 300
    // twips are 20 pixels; a font half as high again makes them 30.
    const qreal growth = standard > 0 ? qMax<qreal>(1.0, QFontMetricsF(grid->font()).height() / standard) : 1.0;
    return int(std::ceil(twipsToPixels(twips, grid) * growth));
}

// Sizes the grid's rows again when its font changes.
class RowsFollowFont : public QObject {
public:
    explicit RowsFollowFont(QTableView* grid) : QObject(grid) { grid->installEventFilter(this); }
    void size(QTableView* grid, GridRows rows)
    {
        // Kept within range here, so apply can rely on at least one line and no negative height;
        // rows() hands back these adjusted values.
        m_rows = {qMax(1, rows.lines), qMax(0, rows.leastTwips)};
        apply(grid);
    }
    GridRows rows() const { return m_rows; }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            if (auto* grid = qobject_cast<QTableView*>(watched))
                apply(grid);
        // The event is only observed; the grid must still handle its own font change.
        return false;
    }

private:
    void apply(QTableView* grid) const
    {
        // The larger of the two wins, so the text always fits even when the design height is too
        // low for it.
        grid->verticalHeader()->setDefaultSectionSize(
            qMax(leastHeightForFont(grid, m_rows.leastTwips), rowHeightForLines(grid, m_rows.lines)));
    }
    GridRows m_rows;
};

RowsFollowFont* rowsFollowing(const QTableView* grid)
{
    for (QObject* child : grid->children())
        if (auto* follow = dynamic_cast<RowsFollowFont*>(child))
            return follow;
    return nullptr;
}

} // namespace

void sizeRowsToFont(QTableView* grid, GridRows rows)
{
    // Lowers the header's own least size so that it does not limit the heights computed here.
    grid->verticalHeader()->setMinimumSectionSize(1);
    // One follower per grid: a second call changes its rows instead of adding another filter that
    // would compete with it.
    RowsFollowFont* follow = rowsFollowing(grid);
    if (!follow)
        follow = new RowsFollowFont(grid);
    follow->size(grid, rows);
}

GridRows gridRowsOf(const QTableView* grid)
{
    const RowsFollowFont* follow = grid ? rowsFollowing(grid) : nullptr;
    // A grid never passed to sizeRowsToFont answers with the default GridRows.
    return follow ? follow->rows() : GridRows{};
}

void fitColumnsToCaptions(QTableView* grid)
{
    forEachColumn(grid, [grid](int column, const QString&) { fitColumnToCaption(grid, column); });
}

void setColumnWidths(QTableView* grid, const QString& formName)
{
    const QString gridName = grid ? grid->objectName() : QString();
    forEachColumn(grid, [&](int column, const QString& caption) {
        // A set width applies even where it is narrower than the caption; only the other columns
        // are fitted.
        if (const auto twips = columnWidthTwips(caption, formName, gridName))
            grid->setColumnWidth(column, twipsToPixels(*twips, grid));
        else
            fitColumnToCaption(grid, column);
    });
}

void formatYesNoColumns(QTableView* grid) { applyFormats(grid, yesNoFormatFor); }
void formatDateColumns(QTableView* grid) { applyFormats(grid, dateFormatFor); }
void formatCurrencyColumns(QTableView* grid) { applyFormats(grid, currencyFormatFor); }

GridColumnFormat gridColumnFormat(const QTableView* grid, int column)
{
    if (!grid)
        return GridColumnFormat::None;
    const auto* delegate = dynamic_cast<const GridFormatDelegate*>(grid->itemDelegate());
    if (!delegate)
        return GridColumnFormat::None;
    // Looked up by the column's present caption, so the answer follows the model now bound to the
    // grid.
    return delegate->format(GridFormatDelegate::captionOf(grid->model(), column));
}

QString gridShownText(const QTableView* grid, int row, int column)
{
    if (!grid || !grid->model())
        return {};
    const QModelIndex index = grid->model()->index(row, column);
    // GridFormatDelegate is a RecordsetDelegate too, so formatted grids answer here. The line
    // below serves grids with another delegate, for which the format is None and the stored value
    // is given as plain text.
    if (const auto* delegate = dynamic_cast<const db::RecordsetDelegate*>(grid->itemDelegate()))
        return delegate->shownText(index);
    return formatGridValue(gridColumnFormat(grid, column), index.data(Qt::EditRole));
}

void blankNullFields(db::Recordset& rs)
{
    // Changes no field: it puts an open recordset that has rows on its first record and leaves a
    // closed or empty one where it is.
    if (rs.isOpen() && rs.recordCount() > 0)
        rs.moveFirst();
}

QString barCodeText(qint64 key)
{
    // The key 42 gives "*42*".
    return QLatin1Char('*') + QString::number(key) + QLatin1Char('*');
}

} // namespace arq
