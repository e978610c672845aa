#pragma once
// Prints the rows of a recordset as a table laid out after the grid that
// shows them: columns in bands that fit the page width, rows (as tall as the
// lines of their cells need) in pages that fit the page height, an optional shaded header row, grid lines and
// caption, and "Page n of m" under every page.
#include "platform/db/ordered_windows.h"

#include <QString>
#include <QVariant>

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

// The rows a printout reads: counted first, then read in order from the
// first, once to cut the pages and once for each band of columns.
class GridPrintRows {
public:
    virtual ~GridPrintRows() = default;
    virtual int fieldCount() const = 0;
    // The number of rows; -1 when they could not be counted (error() tells
    // why; empty when the user was told already).
    virtual qint64 count() = 0;
    // A field of a row (from 0), typed as a recordset gives it.
    virtual QVariant value(qint64 row, int field) = 0;
    virtual QString error() const { return m_error; }
    // After the last page.
    virtual void finished() {}

protected:
    QString m_error;
};

// The rows of a recordset in its current order; it is left after the last row.
class RecordsetPrintRows : public GridPrintRows {
public:
    explicit RecordsetPrintRows(db::Recordset& rs) : m_rs(rs) {}
    int fieldCount() const override;
    qint64 count() override;
    QVariant value(qint64 row, int field) override;
    void finished() override;

private:
    db::Recordset& m_rs;
};

// The rows of windows read from SQLite in their order, a share at a time,
// so that a printout of any number of rows holds only that share. The count
// is taken by a query the user can stop.
class WindowedPrintRows : public GridPrintRows {
public:
    static constexpr qint64 kShare = 1024;
    WindowedPrintRows(const db::OrderedWindows& windows, const QVector<db::FieldInfo>& fields)
        : m_windows(windows), m_fields(fields)
    {
    }
    int fieldCount() const override { return int(m_fields.size()); }
    qint64 count() override;
    QVariant value(qint64 row, int field) override;

private:
    db::OrderedWindows m_windows;
    QVector<db::FieldInfo> m_fields;
    qint64 m_first = 0;                        // the row of m_share's first
    QVector<db::OrderedWindows::Row> m_share;  // the rows read last
};

// Prints on printer (a real printer or a PDF file) the rows in their order;
// column i of grid must show field i of the rows. The rest as below.
bool printDataGrid(QTableView* grid, GridPrintRows& rows, const QString& caption, QPrinter& printer,
                   const GridPrintOptions& options, QString* error = nullptr);

// Prints on printer (a real printer or a PDF file) the rows of rs in its
// current order; column i of grid must show field i of rs. The grid gives
// the column widths and names (hidden columns print too), the fonts and the
// row height; a cell's lines print one under the other, each broken at
// spaces to the column's width (a word wider than the column broken where it
// must), and a row grows to hold the most lines of its cells.
// caption is printed above each page when asked. A column wider than the
// page is narrowed in the grid too. The printer's orientation is
// restored afterwards. Returns false with a message in *error when the job
// could not be done; the unfinished document is then discarded.
bool printDataGrid(QTableView* grid, db::Recordset& rs, const QString& caption, QPrinter& printer,
                   const GridPrintOptions& options, QString* error = nullptr);

} // namespace arq
