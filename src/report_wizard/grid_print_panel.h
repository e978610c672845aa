#pragma once
// The print panel under a printable grid: grid lines, header and caption
// switches, four margins in inches, Print (through the printer dialog) and
// Print Preview. The owner tells the panel what to print.
#include "report_wizard/grid_printer.h"

#include <QFrame>
#include <QPrinter>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace arq::db {
class Recordset;
}

namespace arq {

class GridPrintPanel : public QFrame {
    Q_OBJECT
public:
    // What Print prints: the grid, the recordset it shows (or else the rows
    // it shows) and the caption.
    struct Source {
        QTableView* grid = nullptr;
        db::Recordset* recordset = nullptr;
        QString caption;
        std::shared_ptr<GridPrintRows> rows = {};
    };

    explicit GridPrintPanel(QWidget* parent = nullptr);
    ~GridPrintPanel() override;

    void setSource(std::function<Source()> source) { m_source = std::move(source); }

    // The panel's options as typed; nullopt (after telling the user) when a
    // margin is not a number.
    std::optional<GridPrintOptions> readOptions();

    // The printer the printer dialog sets up and the printout goes to; it
    // keeps its settings while the panel lives.
    QPrinter& printer() { return *m_printer; }

    // Print: the printer dialog, then the printout. Returns true when printed.
    // When the panel's window is closed and destroyed while a dialog is
    // open, nothing is printed and the panel is not touched again.
    bool print();
    // The print preview of the same printout.
    void preview();

    QCheckBox* chkGrid = nullptr;       // "Grid Lines"
    QCheckBox* chkHeader = nullptr;     // "Print Header"
    QCheckBox* chkCaption = nullptr;    // "Print Caption"
    QLineEdit* txtMarginTop = nullptr;
    QLineEdit* txtMarginBottom = nullptr;
    QLineEdit* txtMarginLeft = nullptr;
    QLineEdit* txtMarginRight = nullptr;
    QLabel* lblMargins[4] = {};         // Top, Bottom, Left, Right
    QPushButton* cmdPrint = nullptr;        // "Print"
    QPushButton* cmdPrintPreview = nullptr; // "Print Preview"

signals:
    // After every print attempt (printed, cancelled or failed): the grid may
    // have been narrowed, so its owner presents it again.
    void printFinished();

private:
    bool printTo(QPrinter& printer, const GridPrintOptions& options);

    std::function<Source()> m_source;
    // Shared with a print dialog that is open, which it must outlive.
    std::shared_ptr<QPrinter> m_printer;
};

} // namespace arq
