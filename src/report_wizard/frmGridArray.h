#pragma once
// The preview grid: the rows of one query in a grid that sorts by a click on
// a column header, with the print panel under it. One window serves every
// caller (the report wizard and the item histories), kept by its owner's
// PreviewGridKeeper; a later hand-off re-points it to other rows. In the
// library's build of the wizard the grid does not sort, shows no sort hint,
// keeps its design width and is not formatted again on activation or after
// printing.
//
// The rows are read from SQLite a window at a time as the grid shows them
// (WindowedRowsModel), in the query's own order or sorted by SQLite, so
// that a query of any size shows its first rows as soon as SQLite yields
// them and holds only a bounded number of rows; printing reads them through
// in shares, in the order shown.
#include "platform/db/recordset.h"
#include "platform/widgets/windowed_rows_model.h"
#include "report_wizard/rules/wizard_profile.h"

#include <QPointer>
#include <QVariantList>
#include <QWidget>
#include <memory>

class QLabel;
class QTableView;

namespace arq::db {
class Connection;
}

namespace arq {

class GridPrintPanel;

class frmGridArray : public QWidget {
    Q_OBJECT
public:
    // The window in the wizard's profile (the library's build: see above).
    explicit frmGridArray(db::Connection& conn, wizard::Profile profile = wizard::Profile::Program,
                          QWidget* parent = nullptr);
    ~frmGridArray() override;

    // A hand-off in one call: caption of the grid (printed as the page
    // caption), the window caption (empty keeps the standard one), the sort
    // hint shown or not, and the rows. Shows the window; false when the rows
    // were not shown: the query failed (the user was told; the window shows
    // no rows) or the user stopped it (a window that was not open is closed
    // again, an open one keeps what it showed).
    struct HandOff {
        QString sql;
        QVariantList params;
        QString gridCaption;
        QString windowCaption;
        bool showSortHint = true;
        // The report wizard's query: checked and run read-only.
        bool reportQuery = false;
        // What the user is told, before the reason, when the rows cannot be read.
        QString failureText = QStringLiteral("The rows could not be read: ");
        // The profile of the wizard that hands the rows (the histories': the program's).
        wizard::Profile profile = wizard::Profile::Program;
    };
    bool showRows(const HandOff& handOff);
    db::Connection& connection() const { return m_conn; }
    wizard::Profile profile() const { return m_profile; }

    // Opens the rows to show (the query with bound parameters) in the
    // query's own order and reads their first window; a query that cannot
    // run is reported and leaves the grid empty; one the user stops leaves
    // the grid as it was. False in both cases.
    bool setRecordSource(const QString& sql, const QVariantList& params = {});
    void setGridCaption(const QString& caption);
    QString gridCaption() const;
    // The rows shown, and their sort ("Field ASC" or "Field DESC"; empty:
    // the query's own order).
    WindowedRowsModel& rows() { return *m_model; }
    QString sort() const { return m_sort; }

    // What activating the window does: moves to the first row and presents
    // the grid (keys hidden, dates, Yes/No and money in their formats).
    void presentGrid();
    // A click on the header of column i.
    void headerClick(int column);

    QLabel* lblSortMsg = nullptr;
    QLabel* lblGridCaption = nullptr;
    QTableView* DataGrid1 = nullptr;
    GridPrintPanel* Picture1 = nullptr;

protected:
    void changeEvent(QEvent* e) override;

private:
    struct Opened {
        db::OrderedWindows windows;
        QVector<db::FieldInfo> fields;
        QVector<WindowedRowsModel::Row> first;
    };
    // Opens the rows of the query in the sort and reads their first window,
    // where the user can stop it. False when stopped (*cancelled) or failed (*error).
    bool openRows(const QString& sql, const QVariantList& params, const QString& sort, bool reportQuery,
                  Opened* opened, QString* error, bool* cancelled);
    // Shows the opened rows of the query in its own order (none: no rows).
    void takeRows(const QString& sql, const QVariantList& params, const Opened* opened);

    db::Connection& m_conn;
    WindowedRowsModel* m_model = nullptr;
    QString m_sql;
    QVariantList m_params;
    QString m_sort;
    const wizard::Profile m_profile;
    const bool m_server;
    bool m_reportQuery = false;
    QString m_failureText = QStringLiteral("The rows could not be read: ");
};

// The one preview grid window of its owner: the program's main window keeps
// one and hands it to the history windows and the report wizard it opens;
// the Rubrion library's object keeps its own for its wizard. Every hand-off
// goes to the window it keeps, which a later hand-off re-points.
class PreviewGridKeeper {
public:
    PreviewGridKeeper() = default;
    PreviewGridKeeper(const PreviewGridKeeper&) = delete;
    PreviewGridKeeper& operator=(const PreviewGridKeeper&) = delete;

    // Shows the hand-off's rows in the window kept (a new one on conn in the
    // hand-off's profile when none is open, or the open one is on another
    // connection or in another profile: that one is closed first). Returns
    // the window; nullptr when the rows were not shown (see HandOff).
    frmGridArray* showRows(db::Connection& conn, const frmGridArray::HandOff& handOff);
    // The open window, or nullptr.
    frmGridArray* existing() const { return m_window; }

private:
    QPointer<frmGridArray> m_window;
};

// A click on a column header of a grid over a recordset: sorts the rows by
// that column ascending, or descending when they are sorted ascending by it.
void sortByHeaderClick(db::Recordset& rs, int column);

} // namespace arq
