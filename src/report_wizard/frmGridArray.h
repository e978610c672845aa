#pragma once
// The preview grid: the rows of one query in a grid that sorts by a click on
// a column header, with the print panel under it. One window serves every
// caller (the report wizard and the item histories); a later hand-off
// re-points it to other rows. In the library's build of the wizard the grid
// does not sort, shows no sort hint, keeps its design width and is not
// formatted again on activation or after printing.
#include "platform/db/recordset.h"

#include <QPointer>
#include <QVariantList>
#include <QWidget>
#include <memory>

class QLabel;
class QTableView;

namespace arq::db {
class Connection;
class RecordsetModel;
}

namespace arq {

class GridPrintPanel;

class frmGridArray : public QWidget {
    Q_OBJECT
public:
    explicit frmGridArray(db::Connection& conn, QWidget* parent = nullptr);
    ~frmGridArray() override;

    // The one window of the program: the open one, else a new one on conn.
    static frmGridArray* instance(db::Connection& conn);
    static frmGridArray* existing();

    // A hand-off in one call: caption of the grid (printed as the page
    // caption), the window caption (empty keeps the standard one), the sort
    // hint shown or not, and the rows. Shows the window and returns it.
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
    };
    static frmGridArray* showRows(db::Connection& conn, const HandOff& handOff);

    // Opens the rows to show (the query with bound parameters); a query that
    // cannot run is reported and leaves the grid empty.
    bool setRecordSource(const QString& sql, const QVariantList& params = {});
    void setGridCaption(const QString& caption);
    QString gridCaption() const;
    db::Recordset& recordset() { return *m_rs; }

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
    db::Connection& m_conn;
    std::unique_ptr<db::Recordset> m_rs;
    db::RecordsetModel* m_model = nullptr;
    const bool m_server;
    bool m_reportQuery = false;
    QString m_failureText = QStringLiteral("The rows could not be read: ");
    static QPointer<frmGridArray> s_instance;
};

// A click on a column header of a grid over a recordset: sorts the rows by
// that column ascending, or descending when they are sorted ascending by it.
void sortByHeaderClick(db::Recordset& rs, int column);

} // namespace arq
