/*
 * Adds, takes back and deletes rows in a history grid, working through the window's connection.
 * Adding and taking back build their SQL from the same defaults, and the AddedRow returned by the
 * first carries the key the second deletes by. Statements run on the connection rather than
 * through the grid's recordset, so the grid is requeried and formatted again afterwards.
 */
#include "histories/grid_rows.h"

#include "platform/widgets/grid_format.h"
#include "platform/db/connection.h"
#include "platform/widgets/recordset_model.h"
#include "platform/prompt.h"

#include <QKeyEvent>
#include <QStringList>
#include <QTableView>

namespace arq {

std::optional<AddedRow> startAddedRow(HistoryFrame& window, HistoryGrid& grid, const NewRowDefaults& d)
{
    db::Connection& conn = window.connection();
    QStringList columns, marks;
    QVariantList values;
    // Columns, marks and values grow in step, so each placeholder meets its own value: two
    // defaults give "(?, ?)".
    for (const auto& [column, value] : d.values) {
        columns << u'"' + column + u'"';
        marks << QStringLiteral("?");
        values << value;
    }
    if (!conn.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                          .arg(d.table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                      values)) {
        window.reportWriteFailure(QStringLiteral("The new row was not added."), conn.lastError());
        return std::nullopt;
    }
    AddedRow row{d, conn.lastInsertId()};
    window.requeryGrid(grid);
    formatGrid(grid.view, QString());
    // Must follow the requery, which keeps the old row position; the new row is found by its key
    // instead.
    grid.selectRow(d.key, row.key, d.column);
    grid.view->setFocus();
    return row;
}

bool cancelAddedRow(HistoryFrame& window, HistoryGrid& grid, const AddedRow& row)
{
    db::Connection& conn = window.connection();
    const bool ok = conn.execute(
        QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(row.defaults.table, row.defaults.key), {row.key});
    if (!ok)
        window.reportWriteFailure(QStringLiteral("The added row was not taken back."), conn.lastError());
    // Runs after a refused delete too, so the grid shows what is stored.
    window.requeryGrid(grid);
    formatGrid(grid.view, QString());
    return ok;
}

bool isDeleteKey(const HistoryGrid& grid, QObject* watched, QEvent* event)
{
    return watched == grid.view && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete;
}

bool deleteCurrentRow(HistoryFrame& window, HistoryGrid& grid)
{
    if (window.readOnly() || !grid.hasCurrentRow() || grid.rs->fieldCount() == 0)
        return false;
    // The query's first field decides the catalogue and supplies the key, so its position matters.
    const auto cat = catalogueByKey(grid.rs->fieldInfo(0).name);
    const QVariant key = grid.currentValue(grid.rs->fieldInfo(0).name);
    // Without a catalogue or key, the model removes the row itself, with no reference count or
    // question.
    if (!cat || key.isNull())
        return grid.model->removeRows(grid.view->currentIndex().row(), 1);

    db::Connection& conn = window.connection();
    const db::ReadResult<qint64> counted = countCatalogueReferences(conn, *cat, key.toLongLong());
    // A failed count ends the deletion, since references could exist unasked about.
    if (counted.failed()) {
        window.reportWriteFailure(QStringLiteral("The row was not deleted."), counted.error());
        return false;
    }
    const qint64 refs = counted.value();
    db::DbError error;
    // Zero references skip the question; with 3, anything but Yes keeps the row.
    if (refs > 0
        && msgBox(deleteReferencedQuestion(*cat, refs), Buttons::YesNo, Icon::Question, QStringLiteral("ARQB Notice"))
               != Answer::Yes)
        return false;
    if (!deleteCatalogueRow(conn, *cat, key.toLongLong(), &error)) {
        window.reportWriteFailure(QStringLiteral("The row was not deleted."), error);
        return false;
    }
    window.requeryGrid(grid);
    formatGrid(grid.view, QString());
    return true;
}

} // namespace arq
