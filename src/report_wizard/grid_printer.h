#pragma once
// Prints the rows of a recordset as a table laid out after the grid that
// shows them: columns in bands that fit the page width, rows in pages that
// fit the page height, an optional shaded header row, grid lines and
// caption, and "Page n of m" under every page.
#include <QString>

class QPrinter;
class QTableView;

namespace arq::db {
class Recordset;
}

namespace arq {

struct GridPrintOptions {
    bool portrait = true;
    bool gridLines = true;
    bool printHeader = true;
    bool printCaption = true;
    double topMargin = 0.75;      // inches
    double bottomMargin = 0.75;
    double leftMargin = 0.75;
    double rightMargin = 0.75;
};

// Prints on printer (a real printer or a PDF file) the rows of rs in its
// current order; column i of grid must show field i of rs. The grid gives
// the column widths and names (hidden columns print too), the fonts and the
// row height; caption is printed above each page when asked. A column wider
// than the page is narrowed in the grid too. The printer's orientation is
// restored afterwards. Returns false with a message in *error when the job
// could not be done; the unfinished document is then discarded.
bool printDataGrid(QTableView* grid, db::Recordset& rs, const QString& caption, QPrinter& printer,
                   const GridPrintOptions& options, QString* error = nullptr);

} // namespace arq
