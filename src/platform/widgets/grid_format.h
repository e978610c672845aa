#pragma once
// The common presentation of database rows in grids: key and spare columns
// hidden, widths for long text columns, Yes/No for flag columns, one date
// format and one money format. Every rule matches a column by its caption
// (the field name or alias the column shows), exactly and case-sensitively.
// Also the two small shared routines blankNullFields and barCodeText.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

class QTableView;
class QWidget;

namespace arq::db {
class Recordset;
}

namespace arq {

// How a column's values are shown.
enum class GridColumnFormat {
    None,
    YesNo,       // "Yes" for true, "No" for false and for an empty value
    Date,        // "M/dd/yyyy"
    MonthYear,   // "M/yyyy"
    Currency     // money: "$1,234.50", negative in parentheses
};

// formatGrid runs, in this order: hideKeyColumns, setColumnWidths,
// formatYesNoColumns, formatDateColumns, formatCurrencyColumns. formName is
// the name of the window holding the grid, or empty; the grid's objectName
// is its control name ("DataGrid1", "DataGrid2", ...).
void formatGrid(QTableView* grid, const QString& formName);
void hideKeyColumns(QTableView* grid);
void setColumnWidths(QTableView* grid, const QString& formName);
// Widens a shown column, or every shown column, whose caption is wider than it.
void fitColumnToCaption(QTableView* grid, int column);
void fitColumnsToCaptions(QTableView* grid);
// The rows a window asks of a grid: lines of text of the grid's font, and a
// height in twips the rows never go below, measured at the platform's
// standard font and grown in proportion as the grid's font is larger.
struct GridRows {
    int lines = 1;
    int leastTwips = 0;
};
// Gives the grid's rows the height its font needs, with the small margin
// above and below the text a desktop grid shows and room for a cell editor
// without a frame (instead of the style's fixed height, made for editors
// with a frame), now and whenever its font changes; the header follows the
// font by itself. A window that wants taller rows asks for lines of text
// or a least height (see GridRows); the rows are the larger of the two.
// Called again on the same grid, the new choice replaces the one before.
void sizeRowsToFont(QTableView* grid, GridRows rows = {});
// What the grid's rows were asked to be (the default for a grid never sized).
GridRows gridRowsOf(const QTableView* grid);
void formatYesNoColumns(QTableView* grid);
void formatDateColumns(QTableView* grid);
void formatCurrencyColumns(QTableView* grid);

// The format set on a column of the grid (None when none was set).
GridColumnFormat gridColumnFormat(const QTableView* grid, int column);

// The rules, by caption.
bool isKeyColumnCaption(const QString& caption);
// Width in twips for a column, or nullopt when the column is given the width
// its caption needs (or keeps its width when that is more).
std::optional<int> columnWidthTwips(const QString& caption, const QString& formName,
                                    const QString& gridName);
std::optional<GridColumnFormat> yesNoFormatFor(const QString& caption);
std::optional<GridColumnFormat> dateFormatFor(const QString& caption);
std::optional<GridColumnFormat> currencyFormatFor(const QString& caption);

// The text a cell of the grid shows, as the grid paints it: its column's
// format applied to the stored value.
QString gridShownText(const QTableView* grid, int row, int column);

// A value as a column of the given format shows it.
QString formatGridValue(GridColumnFormat format, const QVariant& value);

// A stored date (a date, a date and time, or their text: ISO or M/d/yyyy)
// as a date and time; nullopt for Null and for text that is no date.
std::optional<QDateTime> dateOfValue(const QVariant& value);

// Twips (1/1440 inch) to pixels on the widget's screen.
int twipsToPixels(int twips, const QWidget* widget);

// Readies a list for its grid: moves it to its first row. Null values are
// read as blank by the grid; nothing is written back to the table.
void blankNullFields(db::Recordset& rs);

// The text a Code 39 bar code carries for an item key: "*", the key's
// decimal digits (with "-" when negative), "*".
QString barCodeText(qint64 key);

} // namespace arq
